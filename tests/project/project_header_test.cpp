// The project header: the DBPut round trip, texts a client never assigned,
// the lets and their errors.

#include "project/header_fields.h"
#include "layouts/project_header_layout.h"
#include "tests/project/project_fixture.h"

namespace bau::test {
namespace {

namespace P = layout::LVKopfProjekt;
namespace Z = layout::ZuschlagEintrag;

// Checks the project header by setting fields on a PRJ object, writing them with DBPut and looking
// at the result twice: as raw records of the project file and through the getters of another
// object. Opening the same base name again reaches the same project, which is how a test reads
// back what it wrote. Values out of range are expected to leave the stored value alone and to
// appear in meldungen_.
class ProjectHeader : public ProjectTest {
protected:
    std::unique_ptr<PRJ> offen(const std::string& basis = "P") {
        auto prj = neuesPRJ();
        std::string name = basis;
        EXPECT_EQ(oeffnen(*prj, name), Variant(int16_t(-1)));
        return prj;
    }
};

TEST_F(ProjectHeader, DBPutWritesEveryFieldAndTheSurchargesAndReadsThemBack) {
    {
        auto prj = offen();
        prj->setNr("2024-117");
        prj->setBez1("Wohnanlage Süd");
        prj->setBez2("Bauteil B");
        prj->setGew("Baumeister");
        // SetEPText takes its texts by reference, and its result is the number of entries set,
        // here all four.
        std::string l = "Lohn", m = "Material", g = "Geräte", s = "Sonstiges";
        EXPECT_EQ(prj->SetEPText(l, m, g, s), 4);
        prj->setWaeh("EUR");
        prj->setWaehRu(2);
        prj->setMwst(20.0);
        prj->setPrBas("01/2024");
        prj->setLvMgRu(3);
        prj->setLVKenn(Variant(int16_t(1)));
        prj->setStatus(Variant("Angebot"));
        prj->setTxtPlaner("Architekt Huber");
        prj->setTxtK1(std::string(300, 'k'));
        // 0 and 99 are the first and last valid surcharge index; index 100 is refused in a later
        // test.
        int16_t i0 = 0, i99 = 99;
        std::string b0 = "Wagnis", b99 = "Letzter";
        double w0 = 3.5, w99 = 1.25;
        prj->SetZS(i0, b0, w0);
        prj->SetZS(i99, b99, w99);
        prj->DBPut();
        // A let is not read back before DBPut, a text get reads the file.
        EXPECT_EQ(prj->TxtPlaner(), "Architekt Huber");
    }
    // Record 2 starts at byte 384. In the file the texts are blank-filled to their width,
    // "2024-117" to 12 characters, while the getters below return them trimmed.
    const Record r2 = satz("P.PLV", 2, 384);
    EXPECT_EQ(r2.text(P::Nr), "2024-117    ");
    EXPECT_EQ(r2.text(P::EPText(3)), "Geräte    ");
    EXPECT_EQ(r2.text(P::EPText(4)), "Sonstiges ");
    EXPECT_EQ(r2.text(P::PrBas), "01/2024   ");
    EXPECT_EQ(r2.text(P::Gew), "Baumeister     ");
    EXPECT_EQ(r2.int16(P::WaehRu.pos), 2);
    EXPECT_EQ(r2.dbl(P::Mwst.pos), 20.0);
    // The kind is stored as the character "1"; the getter turns it into the word "Standardform".
    EXPECT_EQ(r2.text(P::LVKenn), "1");
    EXPECT_EQ(r2.text(P::Status), "Angebot" + std::string(18, ' '));

    auto prj = offen();
    EXPECT_EQ(prj->Nr(), "2024-117");
    EXPECT_EQ(prj->Bez1(), "Wohnanlage Süd");
    EXPECT_EQ(prj->Bez2(), "Bauteil B");
    EXPECT_EQ(prj->Gew(), "Baumeister");
    EXPECT_EQ(prj->EPText(2), "Material");
    EXPECT_EQ(prj->PaCounter(), 4);
    EXPECT_EQ(prj->Waeh(), "EUR");
    EXPECT_EQ(prj->WaehRu(), 2);
    EXPECT_EQ(prj->Mwst(), 20.0);
    EXPECT_EQ(prj->PrBas(), "01/2024");
    EXPECT_EQ(prj->LvMgRu(), 3);
    EXPECT_EQ(prj->LVKenn(), "Standardform");
    EXPECT_EQ(prj->Status(), "Angebot");
    EXPECT_EQ(prj->TxtPlaner(), "Architekt Huber");
    EXPECT_EQ(prj->TxtK1(), std::string(300, 'k'));
    EXPECT_EQ(prj->TxtBauherr(), "");
    // Unlike the header texts, a surcharge name comes back in full width: 6 characters and 34
    // blanks make 40.
    EXPECT_EQ(prj->ZS_Bez(0), "Wagnis" + std::string(34, ' '));
    EXPECT_EQ(prj->ZS_Wert(0), 3.5);
    EXPECT_EQ(prj->ZS_Wert(99), 1.25);
    // An entry between the two that were set, never assigned, reads as 0.
    EXPECT_EQ(prj->ZS_Wert(50), 0.0);
    EXPECT_EQ(prj->ZWaehrungUmr_Weahr(), "EUR");
    EXPECT_EQ(prj->ZWaehrungUmr_Faktor(), 1.0);

    // The chunks of chain "Z" carry their index and NULs from position 55.
    ProjektZustand& z = projektZustand();
    std::vector<int32_t> bloecke;
    // The head of the surcharge chain is kept as a Long in record 4 of the project file; the chain
    // itself is read through the PK7 channel.
    const int32_t kopf = feldLong(z.PLVKan, 4, 384, layout::LVKopfKalkulation::surchargeHead);
    const std::vector<std::string> chunks = pk7KetteLesen(z.PK7Kan, z.PK7Ind, "Z", kopf, 100, bloecke);
    // One chunk comes before the 100 entries, so entry i is found at position i + 1.
    ASSERT_EQ(chunks.size(), 101u);
    for (int16_t i : {0, 1, 99}) {
        const Record c(chunks[std::size_t(i) + 1]);
        EXPECT_EQ(c.int16(1), i);
        EXPECT_EQ(c.text(Z::nulls), std::string(63, '\0'));
    }
    EXPECT_TRUE(meldungen_.empty());
}

TEST_F(ProjectHeader, TextsNeverAssignedSurviveAnotherObjectsDBPut) {
    auto a = offen();
    a->setTxtPlaner("Planer A");
    a->setTxtBauherr("Bauherr A");
    a->DBPut();
    // This object opens nothing: it works on the project that a opened, through the shared project
    // state.
    PRJ b;
    b.setTxtBieter("Bieter B");
    b.DBPut();
    // b never assigned these two, so its DBPut must leave them as stored instead of writing its
    // own empty values.
    EXPECT_EQ(b.TxtPlaner(), "Planer A");
    EXPECT_EQ(b.TxtBauherr(), "Bauherr A");
    // a was written before b and still sees b's text, since the getter goes to the file.
    EXPECT_EQ(a->TxtBieter(), "Bieter B");
    // A text assigned empty is removed.
    b.setTxtPlaner("");
    // Assigning an empty text differs from not assigning one: this put does remove the planner.
    b.DBPut();
    EXPECT_EQ(a->TxtPlaner(), "");
}

TEST_F(ProjectHeader, LetsWithinTheirRangesOthersReportedAsNine) {
    auto prj = offen();
    // 1 is accepted and stays when 3 is refused. LvMgRu was not set before, so after the refused 4
    // it still reads 2.
    prj->setWaehRu(1);
    prj->setWaehRu(3);
    prj->setLvMgRu(4);
    EXPECT_EQ(prj->WaehRu(), 1);
    EXPECT_EQ(prj->LvMgRu(), 2);
    // Price part texts count from 1 to 4, so 0 and 5 lie just outside; surcharges count from 0, so
    // 100 is the first one too many.
    EXPECT_EQ(prj->EPText(0), "");
    EXPECT_EQ(prj->EPText(5), "");
    EXPECT_EQ(prj->ZS_Wert(100), 0.0);
    EXPECT_EQ(prj->GF_VorHr(-1), 0.0);
    EXPECT_EQ(prj->Preislisten(3), "");
    int16_t i = 100;
    std::string bez = "x";
    double wert = 1;
    prj->SetZS(i, bez, wert);
    // The sources stand in the order of the calls. The valid setWaehRu(1) left no report, which
    // makes eight.
    const std::vector<std::string> quellen{"PRJ:WaehRu", "PRJ:LvMgRu", "PRJ:EPText", "PRJ:EPText", "PRJ:ZS_Wert",
                                           "PRJ:GF_VorHr", "PRJ:Preislisten", "PRJ:SetZS"};
    // Stops the test on a different count, as the loop would otherwise index past the end of
    // meldungen_.
    ASSERT_EQ(meldungen_.size(), quellen.size());
    for (std::size_t k = 0; k < quellen.size(); ++k) {
        EXPECT_EQ(meldungen_[k].nr, 9);
        EXPECT_EQ(meldungen_[k].quelle, quellen[k]);
        EXPECT_EQ(meldungen_[k].text, "Index außerhalb des Bereiches");
    }
}

TEST_F(ProjectHeader, LVKennAndSetEPText) {
    auto prj = offen();
    const struct {
        int16_t let;
        const char* wort;
    } kenn[] = {{0, "Leistungsbuch"}, {1, "Standardform"}, {3, "Umnummerierte Standardform"}, {7, "Frei Form"}};
    for (const auto& k : kenn) {
        prj->setLVKenn(Variant(k.let));
        EXPECT_EQ(prj->LVKenn(), k.wort) << k.let;
    }
    std::string a = "A", b = "B", c = "C", d = "D";
    // Fills all four entries first, so the shorter call below has old texts to leave in place.
    ASSERT_EQ(prj->SetEPText(a, b, c, d), 4);
    // Stops at the first empty text; the entries after it keep their texts.
    std::string lohn = "Lohn", leer, geraete = "Geräte";
    // Entry 1 is set, the empty second text ends the call, and the result is 1. "Geräte" is not
    // stored, so entry 3 still reads "C", although PaCounter now gives 1.
    EXPECT_EQ(prj->SetEPText(lohn, leer, geraete, leer), 1);
    EXPECT_EQ(prj->PaCounter(), 1);
    EXPECT_EQ(prj->EPText(2), "B");
    EXPECT_EQ(prj->EPText(3), "C");
    // With the first text empty nothing is set: the result is -1 and entry 1 keeps "Lohn".
    EXPECT_EQ(prj->SetEPText(leer, lohn, lohn, lohn), -1);
    EXPECT_EQ(prj->EPText(1), "Lohn");
}

}  // namespace
}  // namespace bau::test
