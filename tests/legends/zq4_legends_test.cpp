// The Zq4 module's headings: the names that share a drawing differ only in
// their own captions; the open-invoice list ends both its lines.

#include "tests/legends/office_fixture.h"

namespace bau {
namespace {

using test::Zuege;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class Zq4LegendTest : public test::OfficeLegendTest {};

TEST_F(Zq4LegendTest, PriceListsOneAndTwo) {
    Zuege pr01;
    pr01.C(0, "Art. Nr.", 1).C(300, "Artikelbezeichnung", 1).C(1550, "EH", 1).CW("Datum", 2).AL();
    pr01.C(500, "Lohn", 2).C(800, "Sonstiges", 2).C(1100, "Listenpreis", 2);
    // List 2 begins with exactly the calls of list 1 and carries on along the same second line, so
    // its expectation starts as a copy.
    Zuege pr02 = pr01;
    pr02.C(1300, "RGr", 2).C(1500, "Rabatt in %", 2).CW("VK-Preis", 2).AL().CW("EK-Preis", 2);
    EXPECT_EQ(zeichnen(Zq4LegendeDrucken, "Leg_Zq4PR_01"), pr01.lines());
    EXPECT_EQ(zeichnen(Zq4LegendeDrucken, "Leg_Zq4PR_02"), pr02.lines());
}

TEST_F(Zq4LegendTest, PriceListsThreeToSix) {
    for (const char* name : {"Leg_Zq4PR_03", "Leg_Zq4PR_04"}) {
        SCOPED_TRACE(name);
        Zuege z;
        z.C(0, "Art. Nr.", 1).C(300, "Artikelbezeichnung", 1).C(1240, "EH", 1);
        // This one caption is the sole difference between lists 3 and 4.
        z.C(1570, std::string(name) == "Leg_Zq4PR_03" ? "Listenpreis" : "Nettopreis", 2).CW("Bruttopreis", 2, true);
        EXPECT_EQ(zeichnen(Zq4LegendeDrucken, name), z.lines());
    }
    Zuege pr05;
    pr05.C(0, "Art. Nr.", 1).C(300, "Artikelbezeichnung", 1).C(1000, "EH", 1);
    // The copy is taken before the closing "Verkaufspreis" is added, because list 6 puts two more
    // columns in front of it. Both lists then get the closing caption separately.
    Zuege pr06 = pr05;
    pr06.C(1300, "Listenpreis", 2).C(1550, "Rabatt in %", 2);
    pr05.CW("Verkaufspreis", 2, true);
    pr06.CW("Verkaufspreis", 2, true);
    EXPECT_EQ(zeichnen(Zq4LegendeDrucken, "Leg_Zq4PR_05"), pr05.lines());
    EXPECT_EQ(zeichnen(Zq4LegendeDrucken, "Leg_Zq4PR_06"), pr06.lines());
}

TEST_F(Zq4LegendTest, OpenInvoicesAndOfferListOnSevenLines) {
    Zuege op;
    // "Name" ends the first line, which is why "RE-Nummer" can stand at the same x of 250 below
    // it.
    op.C(0, "Kunden-Nummer", 1).C(250, "Name", 1, true).C(250, "RE-Nummer", 1).C(450, "RE-Titel", 1);
    op.C(1050, "RE-Datum", 1).C(1300, "Planzahldatum", 1).CW("Betrag", 2, true);
    EXPECT_EQ(zeichnen(Zq4LegendeDrucken, "Leg_OPListe"), op.lines());
    Zuege an;
    an.C(0, "Anbotnummer", 1).C(200, "Name 1", 1).C(1200, "Bauvorhaben", 1).CW("Status", 2).AL();
    an.C(200, "Name 2", 1).C(1200, "Datum", 1).CW("Betrag", 2).AL();
    an.C(200, "Ansprechperson", 1).C(1200, "E-Datum", 1).CW("Zeichen", 2).AL();
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, the "e" would become part of the character code.
    an.C(200, "Stra\xDF" "e", 1).C(1200, "Kundennummer", 1).AL().C(200, "Plz", 1).C(350, "Ort", 1).AL();
    // Six breaks make seven lines, and the last line stays open.
    an.C(200, "Telefon, Fax, Email", 1).AL().C(200, "Kontakte und Notizen", 1);
    EXPECT_EQ(zeichnen(Zq4LegendeDrucken, "Leg_Zq4AnLi02"), an.lines());
}

}  // namespace
}  // namespace bau
