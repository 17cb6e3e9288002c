// The sorted insert of positions and the position-number table.

#include "base/settings.h"
#include "project/position_numbers.h"
#include "tests/lv/lv_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace bau::test {
namespace {

// Checks sorted inserts through the `LV` cursor, an insert at a chosen record, and the number
// table behind `PositionsNummernTabelle`. The fixture opens project "P" with its sorted flag set,
// the tests add positions, and `nummern()` reads the stored numbers straight from the bytes of
// "P.PLV". Two counts meet here: positions start at file record 41, so the cursor's `Rec()` 2 is
// record 42 in the table and in `position()`. Reports gather in `meldungen_` and message boxes in
// `dialogs_`, so a case that counts them clears both after its setup.
class PositionNumbers : public LVTest {
protected:
    std::vector<std::string> boxen() const {
        std::vector<std::string> out;
        for (const ShownDialog& d : dialogs_->messageBoxes()) out.push_back(d.title + ": " + d.text);
        return out;
    }
};

TEST_F(PositionNumbers, SortedInsertFindsItsPlaceAndRefusesEmptyAndExistingKeys) {
    // `DBInsertKey` writes back into its argument: the number padded to 14 characters when stored,
    // empty when it exists already, and unchanged when it was blank.
    struct Fall {
        std::initializer_list<const char*> vorhanden;
        const char* neu;
        std::vector<std::string> danach;
        int32_t rec;          // of the cursor after the insert
        Long bericht;         // 0: none
        const char* box;      // "" : none
        const char* zurueck;  // NewLVNr afterwards
    };
    const Fall faelle[] = {
        {{"A", "C"}, "B", {"A", "B", "C"}, 2, 0, "", "B             "},
        {{}, "A", {"A"}, 1, 0, "", "A             "},
        {{"B", "C"}, "A", {"A", "B", "C"}, 1, 0, "", "A             "},
        // By character code "A2" is greater than "A10".
        {{"A1", "A10"}, "A2", {"A1", "A10", "A2"}, 3, 0, "", "A2            "},
        {{"A1", "A10"}, "A1", {"A1", "A10"}, 0, 990072,
         "Hinweis: Die Positionsnummer A1             ist bereits vorhanden.", ""},
        {{"A"}, "", {"A"}, 0, 990073, "Hinweis: Bitte geben Sie eine Positionsnummer an.", ""},
        {{"A"}, "   ", {"A"}, 0, 990073, "Hinweis: Bitte geben Sie eine Positionsnummer an.", "   "},
        // Stored in upper case, so the lookups find it.
        {{"A"}, "b", {"A", "B"}, 2, 0, "", "B             "},
        {{"A"}, "a", {"A"}, 0, 990072, "Hinweis: Die Positionsnummer A              ist bereits vorhanden.", ""},
    };
    for (const Fall& f : faelle) {
        frischesProjekt();
        anlegen(f.vorhanden);
        // `anlegen` leaves its reports standing, so they are cleared here and the checks below
        // count only the insert under test.
        meldungen_.clear();
        dialogs_->clear();
        LV lv;
        std::string nr = f.neu;
        lv.DBInsertKey(nr);
        EXPECT_EQ(nummern(), f.danach) << f.neu;
        EXPECT_EQ(lv.Rec(), f.rec) << f.neu;
        EXPECT_EQ(nr, f.zurueck) << f.neu;
        if (f.bericht == 0) {
            EXPECT_TRUE(meldungen_.empty()) << f.neu;
            EXPECT_EQ(RTrim(lv.Key()), Trim(UCase(f.neu))) << f.neu;
        } else {
            // An assert, because the next line reads element 0.
            ASSERT_EQ(meldungen_.size(), 1u) << f.neu;
            EXPECT_EQ(meldungen_[0].nr, f.bericht) << f.neu;
            EXPECT_EQ(boxen(), std::vector<std::string>{f.box}) << f.neu;
        }
    }
    // A lower-case number is found in either case.
    frischesProjekt();
    anlegen({"a", "c"});
    LV lv;
    for (const char* k : {"c", "C"}) {
        lv.setKey(k);
        EXPECT_EQ(lv.Rec(), 2) << k;
    }
}

// A bill larger than one read of the search: the place and an existing
// number are found by halves, wherever the halving stops.
TEST_F(PositionNumbers, SortedInsertInALargeBill) {
    std::vector<std::string> soll;
    LV lv;
    // Only even numbers go in, P0000 to P0998, so 500 positions leave an odd gap between any two
    // neighbours.
    for (int i = 0; i < 1000; i += 2) {
        char nr[8];
        std::snprintf(nr, sizeof nr, "P%04d", i);
        soll.push_back(nr);
        std::string k = nr;
        lv.DBInsertKey(k);
    }
    ASSERT_EQ(nummern(), soll);
    for (const std::string& vorhanden : std::vector<std::string>(soll)) {
        std::string k = vorhanden;
        lv.DBInsertKey(k);
        // A refused number comes back empty, and each refusal adds one report, which gives the 500
        // counted below.
        EXPECT_EQ(k, "") << vorhanden;
    }
    EXPECT_EQ(nummern(), soll);
    EXPECT_EQ(meldungen_.size(), soll.size());
    // Places at both ends and inside: "A" goes before all, P1001 behind all, P0255 between P0254
    // and P0256.
    for (const char* neu : {"P0001", "P0255", "P0501", "P0997", "P1001", "A"}) {
        std::string k = neu;
        lv.DBInsertKey(k);
        soll.insert(std::lower_bound(soll.begin(), soll.end(), std::string(neu)), neu);
        EXPECT_EQ(RTrim(lv.Key()), neu);
    }
    EXPECT_EQ(nummern(), soll);
}

TEST_F(PositionNumbers, InsertAtAGivenPlace) {
    anlegen({"A", "B"});
    ProjektZustand& z = projektZustand();
    struct Fall {
        int32_t stelle;
        int32_t ergebnis;
        std::vector<std::string> danach;
    };
    // A and B fill records 41 and 42, so 43 is the last place allowed; 44 would leave a gap and
    // gives 0 with nothing changed. Once X has gone in at 42, B is at 43 and the same 44 is the
    // next free place.
    for (const Fall& f : {Fall{44, 0, {"A", "B"}}, Fall{42, 42, {"A", "X", "B"}}, Fall{44, 44, {"A", "X", "B", "Y"}}}) {
        std::string nr = f.ergebnis == 44 ? "Y" : "X", art = "GP";
        int16_t code = 0;
        EXPECT_EQ(LVPositionEinfuegen(AktPrjPfad() + ".PLV", 101, z.PLVKan, z.PLVInd, z.PLVKanWasOpen, 0, nr, art,
                                      f.stelle, code),
                  f.ergebnis);
        EXPECT_EQ(nummern(), f.danach);
        EXPECT_EQ(code, 0);
    }
    EXPECT_EQ(position(42).text(layout::LVSatz::SaA), "GP");
    EXPECT_EQ(z.PLVInd, 44);
}

// The first argument picks the operation, and every call works on the same loaded table, so each
// step depends on those before it.
TEST_F(PositionNumbers, TableOperations) {
    anlegen({"A", "B", "C"});
    int32_t anz = 0, satz = 0;
    std::string key;
    ASSERT_EQ(PositionsNummernTabelle(0, anz, key, satz), 0);
    EXPECT_EQ(anz, 43);
    auto finde = [&](std::string k) {
        // Starts at -7, so a search that leaves the record number unset returns 7 and fails the
        // comparison with 0.
        int32_t r = -7;
        const int16_t gefunden = PositionsNummernTabelle(2, anz, k, r);
        EXPECT_EQ(k.size(), 14u);
        return gefunden == -1 ? r : -r;
    };
    EXPECT_EQ(finde("B"), 42);
    EXPECT_EQ(finde("D"), 0);
    key = "B";
    satz = 42;
    EXPECT_EQ(PositionsNummernTabelle(1, anz, key, satz), 0);  // only record 42 holds it
    // With 0 no record is exempt, so record 42 itself counts as a holder of "B".
    satz = 0;
    EXPECT_EQ(PositionsNummernTabelle(1, anz, key, satz), -1);

    // The caller passes the count as it stands after the change: 44 for the insert, which moves C
    // from 43 to 44, and 43 for the removal, which moves it back.
    anz = 44;
    key = "X             ";
    satz = 42;
    PositionsNummernTabelle(3, anz, key, satz);
    EXPECT_EQ(finde("X"), 42);
    EXPECT_EQ(finde("C"), 44);
    anz = 43;
    PositionsNummernTabelle(4, anz, key, satz);
    EXPECT_EQ(finde("B"), 42);
    EXPECT_EQ(finde("C"), 43);
    key = "Z             ";
    satz = 41;
    // Operation 5 replaces the number at record 41 and shifts nothing; operation 6 then empties
    // the table.
    PositionsNummernTabelle(5, anz, key, satz);
    EXPECT_EQ(finde("Z"), 41);
    PositionsNummernTabelle(6, anz, key, satz);
    EXPECT_EQ(finde("B"), 0);
}

TEST_F(PositionNumbers, ABillBeyondTheTableIsNotLoaded) {
    anlegen({"A"});
    const auto datei = dir_.path() / "P.PLV";
    int32_t anz = 0, satz = 0;
    std::string key;
    // Only the file's length changes between the two loads, so the limit follows from it: 100041
    // records less the 40 in front leave 100001 positions, and one more is refused.
    std::filesystem::resize_file(datei, 100041ull * 384);
    EXPECT_EQ(PositionsNummernTabelle(0, anz, key, satz), 0);
    EXPECT_TRUE(dialogs_->messageBoxes().empty());
    std::filesystem::resize_file(datei, 100042ull * 384);
    EXPECT_EQ(PositionsNummernTabelle(0, anz, key, satz), -1);
    EXPECT_EQ(boxen(), std::vector<std::string>{
                           "Hinweis: Das Leistungsverzeichnis ist zu groß und kann nicht geladen werden."});
    setAktPrjPfad(pfad("FEHLT"));
    EXPECT_EQ(PositionsNummernTabelle(0, anz, key, satz), -1);
}

}  // namespace
}  // namespace bau::test
