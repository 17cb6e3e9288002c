// The project values as the open loads them: the repairs of the currency and
// the decimals, the tables, the formats and the price lists.

#include "base/project_basics.h"
#include "project/header_fields.h"
#include "layouts/project_header_layout.h"
#include "records/field_access.h"
#include "tests/project/project_fixture.h"

namespace bau::test {
namespace {

namespace P = layout::LVKopfProjekt;
namespace K = layout::LVKopfKalkulation;
namespace A = layout::LVKopfAufmass;

// A project P opened once; `setzen` writes header fields through its open
// channel, `wieder` opens it again so the values are loaded afresh.
class ProjectValues : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        prj_ = neuesPRJ();
        // The first call creates project P and the later ones reopen it. prj_ must already be set,
        // because wieder opens through it.
        wieder();
    }
    // Writes through the channel the open project holds, so it may only follow a successful
    // wieder. Values that the open loads into werte change only with the next wieder. The ASSERT
    // leaves just this helper, so after a failed write the calling test still runs on.
    void setzen(int32_t satz, Field f, const Variant& wert) {
        ASSERT_TRUE(feldSchreiben(projektZustand().PLVKan, satz, 384, f, wert));
    }
    void wieder() {
        // A new local on each call, because DBOpen rewrites its argument to the normalised path. A
        // name kept from the last open would no longer be plain "P".
        std::string name = "P";
        ASSERT_EQ(oeffnen(*prj_, name), Variant(int16_t(-1)));
    }
    ProjektWerte& w() { return projektZustand().werte; }

};

TEST_F(ProjectValues, NewProjectDefaults) {
    EXPECT_EQ(prj_->WaehRu(), 0);
    EXPECT_EQ(prj_->LvMgRu(), 2);
    EXPECT_EQ(w().AnsatzNachkomma, 4);
    EXPECT_EQ(w().K7Nachkomma, 0);
    EXPECT_EQ(w().AufmassNachkomma, 2);
    EXPECT_EQ(w().KostenartSpalte, (std::array<int16_t, 10>{}));
    // An index no entry was stored for still gives a fixed-length text of 40 blanks, not an empty
    // string.
    EXPECT_EQ(prj_->ZS_Bez(99), std::string(40, ' '));
    EXPECT_EQ(prj_->GF_VorHr(0), 1.0);
    EXPECT_EQ(w().FormatWaehRuLeer, "#,0;;\\ \\");
    // Six NULs are no missing currency: nothing is written.
    EXPECT_EQ(satz("P.PLV", 2, 384).text(P::Waeh), std::string(6, '\0'));
}

// The repair goes back into the file, not only into the loaded value, so each row checks both: the
// getter gives the trimmed code, the record the six characters padded with blanks. An empty string
// is stored as blanks and counts as missing, unlike the NULs of a new project. "ÖS" is recognised
// in either case and with a leading blank.
TEST_F(ProjectValues, MissingOrOldCurrencyBecomesATSInTheFile) {
    const struct {
        const char* gespeichert;
        const char* waeh;
        const char* imFeld;  // the field afterwards
    } faelle[] = {
        {"", "ATS", "ATS   "},
        {"ös", "ATS", "ATS   "},
        {" ÖS", "ATS", "ATS   "},
        {"EUR", "EUR", "EUR   "},
        {"ats", "ats", "ats   "},  // a code of its own: only blank and "ÖS" are repaired
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.gespeichert);
        setzen(2, P::Waeh, Variant(f.gespeichert));
        wieder();
        EXPECT_EQ(prj_->Waeh(), f.waeh);
        EXPECT_EQ(satz("P.PLV", 2, 384).text(P::Waeh), f.imFeld);
    }
}

// The rows sit on both sides of each upper limit: WaehRu 3 is kept and 4 becomes 2,
// AnsatzNachkomma 8 is kept and 9 becomes 4, AufmassNachkomma 3 is kept and 4 becomes 2. LvMgRu is
// also limited from below, as a stored 1 becomes 2.
TEST_F(ProjectValues, DecimalsOutOfRangeTakeTheirDefaults) {
    const struct {
        int32_t satz;
        Field feld;
        int16_t gespeichert;
        int16_t ProjektWerte::*wert;  // nullptr: WaehRu
        int16_t geladen;
    } faelle[] = {
        {2, P::WaehRu, 3, nullptr, 3},  // a stored 3 loads, though a let refuses it
        {2, P::WaehRu, 4, nullptr, 2},
        {2, P::WaehRu, -1, nullptr, 2},
        {2, P::LvMgRu, 3, &ProjektWerte::LvMgRu, 3},
        {2, P::LvMgRu, 1, &ProjektWerte::LvMgRu, 2},
        {4, K::AnsatzNachkomma, 8, &ProjektWerte::AnsatzNachkomma, 8},
        {4, K::AnsatzNachkomma, 9, &ProjektWerte::AnsatzNachkomma, 4},
        {5, A::AufmassNachkomma, 3, &ProjektWerte::AufmassNachkomma, 3},
        {5, A::AufmassNachkomma, 4, &ProjektWerte::AufmassNachkomma, 2},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::to_string(f.feld.pos) + " = " + std::to_string(f.gespeichert));
        setzen(f.satz, f.feld, Variant(f.gespeichert));
        wieder();
        // The pointer to member lets one loop read whichever loaded value the row names. Rows with
        // nullptr go through the getter.
        EXPECT_EQ(f.wert ? w().*f.wert : prj_->WaehRu(), f.geladen);
    }
}

TEST_F(ProjectValues, ColumnsAndCalculationDecimalsFollowTheShares) {
    // EPText counts from 1, KostenartSpalte below from 0. Shares 2 and 3 are filled and 1 and 4
    // are empty, so a gap stands before the first filled share.
    setzen(2, P::EPText(1), Variant(""));
    setzen(2, P::EPText(2), Variant("Lohn"));
    setzen(2, P::EPText(3), Variant("Gerät"));
    setzen(2, P::EPText(4), Variant(""));
    setzen(2, P::WaehRu, Variant(int16_t(2)));
    setzen(4, K::K7Nachkomma, Variant(int16_t(0)));
    // Columns 0, 3 and 9 go to the indexes 0, 1 and 2. The cast makes each Variant a two-byte
    // integer, as the loaded column is.
    for (int k : {0, 1, 2}) setzen(4, K::KostenartSpalte(k), Variant(int16_t(std::array{0, 3, 9}[std::size_t(k)])));
    wieder();
    // Two filled shares give a PaCounter of 2. The stored columns 3 and 9 lie above it and load as
    // 2, while 0 stays 0.
    EXPECT_EQ(prj_->PaCounter(), 2);
    EXPECT_EQ(w().KostenartSpalte[0], 0);
    EXPECT_EQ(w().KostenartSpalte[1], 2);
    EXPECT_EQ(w().KostenartSpalte[2], 2);
    // Stored as 0, but loaded as 2, the value just set for WaehRu. In a new project, where WaehRu
    // is 0, it stays 0.
    EXPECT_EQ(w().K7Nachkomma, 2);
    // The decimals decide the zeros after the point: 2 gives "0.00" and 4 gives "0.0000", while 0
    // drops the point as well.
    EXPECT_EQ(w().FormatK7Leer, "#,0.00;;\\ \\");
    EXPECT_EQ(w().FormatWaehRuLeer, "#,0.00;;\\ \\");
    EXPECT_EQ(w().FormatAnsatzLeer, "#,0.0000;;\\ \\");
}

TEST_F(ProjectValues, EquipmentFactorsAreRepairedByKind) {
    namespace G = layout::GeraeteFaktorEintrag;
    // Builds one 117-byte entry. GF_AuV is 2.5 in each of them, so a test can tell an entry that
    // was kept from one that was reset.
    auto eintrag = [](const char* art, double vorHr) {
        Record c(117, ' ');
        c.setText(G::GF_Bez, std::string("Gerät ") + art);
        c.setText(G::GF_Art, art);
        c.setDbl(G::GF_AuV.pos, 2.5);
        c.setDbl(G::GF_VorHr.pos, vorHr);
        return c.bytes();
    };
    ProjektZustand& z = projektZustand();
    // Element 0 is only a filler: the entries start at 1, so chunks[1] is read back as index 0 and
    // bloecke[1] is the head of the chain.
    std::vector<std::string> chunks{"", eintrag("R", 0.0005), eintrag("X", 80), eintrag("L", 150), eintrag("V", 80),
                                    eintrag("l", 0)};
    std::vector<int32_t> bloecke;
    ASSERT_EQ(pk7KetteSchreiben(z.PK7Kan, z.PK7Ind, "G", chunks, bloecke), ChainResult::Complete);
    setzen(4, K::equipmentHead, Variant(bloecke[1]));
    wieder();
    // Kind "R" with a GF_VorHr of 0.0005, practically zero, takes 170. The rest of the entry
    // stays, as the 2.5 shows.
    EXPECT_EQ(prj_->GF_VorHr(0), 170.0);
    EXPECT_EQ(prj_->GF_AuV(0), 2.5);
    // An unknown kind clears the whole entry: blank kind and name, GF_AuV 0 and GF_VorHr 1, the
    // same GF_VorHr that the unused index 99 gives.
    EXPECT_EQ(prj_->GF_Art(1), " ");
    EXPECT_EQ(prj_->GF_Bez(1), std::string(40, ' '));
    EXPECT_EQ(prj_->GF_AuV(1), 0.0);
    EXPECT_EQ(prj_->GF_VorHr(1), 1.0);
    EXPECT_EQ(prj_->GF_VorHr(2), 150.0);
    // Kind "V" does not keep its stored 80, whereas "L" above keeps its 150.
    EXPECT_EQ(prj_->GF_VorHr(3), 1.0);
    EXPECT_EQ(prj_->GF_Art(4), " ");  // kinds compare exactly
    EXPECT_EQ(prj_->GF_VorHr(99), 1.0);
}

TEST_F(ProjectValues, PriceListTakesTheProjectCurrencyAndNeverAnotherProjectsValues) {
    std::string liste = pfad("PREIS.BML");
    Kanal k;
    int32_t anz = 0;
    bool warOffen = false;
    DB_Open(liste, access::kRecordsShared, k, anz, warOffen);
    // Both values in record 1 are unusable: the old currency code and 7 decimals. The open must
    // replace them with the project's EUR and with 2, and write both back into the list.
    ASSERT_TRUE(DB_WriteByte(k, 1, 220, 71, 4, Variant("ös ")));
    ASSERT_TRUE(DB_WriteByte(k, 1, 220, 75, 2, Variant(int16_t(7))));
    DB_Close(k, warOffen);
    setzen(2, P::Waeh, Variant("EUR"));
    setzen(4, K::Preisliste1, Variant("PREIS"));
    wieder();
    EXPECT_EQ(w().PL1Waeh, "EUR");
    EXPECT_EQ(w().PL1Nachkomma, 2);
    EXPECT_EQ(satz("PREIS.BML", 1, 220).text(71, 4), "EUR ");
    EXPECT_EQ(satz("PREIS.BML", 1, 220).int16(75), 2);

    std::string offen = pfad("PREIS.BML");
    DB_Open(offen, access::kRecordsShared, k, anz, warOffen);
    // 3 is accepted and differs from the default 2. Without it, a value left over from this list
    // could not be told from a fresh default further down.
    ASSERT_TRUE(DB_WriteByte(k, 1, 220, 75, 2, Variant(int16_t(3))));
    DB_Close(k, warOffen);
    wieder();
    ASSERT_EQ(w().PL1Nachkomma, 3);

    // A project without a price list starts from empty values.
    setzen(4, K::Preisliste1, Variant("FEHLT"));
    setzen(2, P::Waeh, Variant("DEM"));
    wieder();
    EXPECT_EQ(w().PL1Waeh, "DEM");
    EXPECT_EQ(w().PL1Nachkomma, 2);
    EXPECT_EQ(w().FormatPL1Leer, "#,0.00;;\\ \\");
}

TEST_F(ProjectValues, SecondCurrencyFromTheEuroRate) {
    setzen(2, P::Waeh, Variant("ATS"));
    wieder();
    EXPECT_EQ(w().ZWaehrung, "EUR");
    // One euro is 13.7603 ATS, so the factor from ATS to EUR is the inverse: 100 ATS give about
    // 7.27 EUR.
    EXPECT_DOUBLE_EQ(prj_->ZWaehrungUmr_Faktor(), 1 / 13.7603);
    // No wieder follows these writes, so the getters below must take the fields from the header
    // itself and not from values loaded at the open.
    setzen(4, K::zweitWaehrungCode, Variant("USD"));
    setzen(4, K::zweitWaehrungFaktor, Variant(0.0));
    setzen(4, K::zweitWaehrungFormel, Variant("1 EUR = x USD"));
    EXPECT_EQ(prj_->ZWaehrungUmr_Weahr(), "USD");
    // A stored factor of 0 is given out as 1, so a conversion leaves the amount as it is.
    EXPECT_EQ(prj_->ZWaehrungUmr_Faktor(), 1.0);
    EXPECT_EQ(prj_->ZweitWaehrungUmr_Formel(), "1 EUR = x USD");
}

}  // namespace
}  // namespace bau::test
