// ADR_V3 as a cursor: where each move lands with its EOF and BOF, the
// seek by key, inserting and deleting, and the errors it reports.

#include "tests/addresses/address_fixture.h"

#include "base/strings.h"
#include "tests/support/refusals.h"

#include <algorithm>
#include <fstream>

namespace bau::test {
namespace {

using AddressCursor = AddressTest;

// What a caller can see of the cursor at one moment. The steps compare all four members at once,
// so a right key with a wrong flag or record number still fails.
struct State {
    std::string key;
    int32_t rec;
    bool eof, bof;
    bool operator==(const State&) const = default;
};

// GoogleTest finds this by its argument's namespace and prints both states when a comparison
// fails.
std::ostream& operator<<(std::ostream& os, const State& s) {
    return os << "{" << s.key << ", " << s.rec << ", eof " << s.eof << ", bof " << s.bof << "}";
}

// Key() comes back without its padding: "ALPHA" here, where codes() gives the stored ten
// characters, blanks included.
State state(ADR_V3& a) { return {a.Key(), a.Rec(), a.Eof(), a.Bof()}; }

TEST_F(AddressCursor, AnEmptyMasterIsAtBothEnds) {
    ADR_V3 a;
    // Before the first move neither flag is set, even on an empty master. Only MoveFirst finds
    // that there is nothing to stand on.
    EXPECT_EQ(state(a), (State{"", 0, false, false}));
    a.MoveFirst();
    EXPECT_EQ(state(a), (State{"", 0, true, true}));
    EXPECT_EQ(a.Anz(), 0);
}

TEST_F(AddressCursor, MovesSetEofOnlyPastTheLastAndBofOnTheFirst) {
    addresses({"ALPHA", "BETA", "GAMMA"});
    ADR_V3 a;
    EXPECT_EQ(a.Anz(), 3);
    struct Step {
        const char* what;
        std::function<void(ADR_V3&)> move;
        State after;
    } steps[] = {
        {"MoveFirst", [](ADR_V3& c) { c.MoveFirst(); }, {"ALPHA", 1, false, true}},
        {"MoveNext", [](ADR_V3& c) { c.MoveNext(); }, {"BETA", 2, false, false}},
        {"MoveLast", [](ADR_V3& c) { c.MoveLast(); }, {"GAMMA", 3, false, false}},
        {"MoveNext past the end", [](ADR_V3& c) { c.MoveNext(); }, {"GAMMA", 3, true, false}},
        {"MovePrevious", [](ADR_V3& c) { c.MovePrevious(); }, {"BETA", 2, false, false}},
        {"MovePrevious", [](ADR_V3& c) { c.MovePrevious(); }, {"ALPHA", 1, false, true}},
        {"MovePrevious before the start", [](ADR_V3& c) { c.MovePrevious(); }, {"ALPHA", 1, false, true}},
        {"Rec 0", [](ADR_V3& c) { c.setRec(0); }, {"ALPHA", 1, false, true}},
        {"Rec 2", [](ADR_V3& c) { c.setRec(2); }, {"BETA", 2, false, false}},
        {"Rec beyond Anz", [](ADR_V3& c) { c.setRec(99); }, {"GAMMA", 3, false, false}},
        {"Key found, any case", [](ADR_V3& c) { c.setKey("beta"); }, {"BETA", 2, false, false}},
    };
    // The steps share one cursor, so each expected state rests on the step before it, and a new
    // row changes what the later ones must expect. EOF needs a move past GAMMA, while BOF already
    // holds on record 1. After EOF the record is still 3, so MovePrevious goes to BETA. Rec is
    // held to its range: 0 gives 1, and 99 gives 3.
    for (const Step& s : steps) {
        s.move(a);
        EXPECT_EQ(state(a), s.after) << s.what;
    }
    // Running over either end and giving a record number out of range are no errors.
    EXPECT_TRUE(reports_.empty());
}

TEST_F(AddressCursor, AWalkEndsAtTheLastAddressTheFileHolds) {
    addresses({"A", "B"});
    {
        // Opened for reading and writing, the file keeps its contents, and the write at offset 0
        // replaces just the four-byte number of the last record.
        std::fstream f(adr_.path() / "STAMM___.ADR", std::ios::binary | std::ios::in | std::ios::out);
        const char far[4] = {0x40, 0x42, 0x0F, 0x00};  // 1,000,000
        f.write(far, 4);
    }
    ADR_V3 a;
    std::vector<std::string> seen;
    int moves = 0;
    // The limit of 10 ends the loop if the cursor believes the false number. With two addresses,
    // the second MoveNext sets EOF.
    for (a.MoveFirst(); !a.Eof() && moves < 10; a.MoveNext(), ++moves) seen.push_back(Trim(a.Key()));
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(a.Anz(), 2);
    // The damage is told once, though every move and Anz() could meet it again.
    EXPECT_EQ(std::count_if(reports_.begin(), reports_.end(), [](const Reported& r) { return r.nr == 62; }), 1);
}

TEST_F(AddressCursor, AKeyNotFoundLeavesNoCurrentAddressToSave) {
    addresses({"ALPHA", "BETA"});
    ADR_V3 a;
    // The failed seek starts from EOF with a branch number already set, so it has to clear both
    // the position and the unsaved values.
    a.MoveLast();
    a.MoveNext();  // EOF
    a.setBrNr(1, "MAUER");
    a.setKey("NIEMAND");
    EXPECT_EQ(state(a), (State{"", 0, true, false}));
    EXPECT_EQ(a.BrNr(1), "");
    // Taken after the failed seek. The save and the delete must each be refused without changing a
    // byte, as there is no current address they could apply to.
    const std::string before = master();
    a.setNam1("überschrieben");
    a.DBPut();
    a.DBDelete();
    EXPECT_EQ(master(), before);
    EXPECT_EQ(reports_, (std::vector<Reported>{{99003, "ADR_V3:Key"}, {99003, "ADR_V3:DBPut"},
                                               {99003, "ADR_V3:DBDelete"}}));
}

TEST_F(AddressCursor, InsertReportsEmptyAndPresentCodes) {
    addresses({"ALPHA"});
    ADR_V3 a;
    std::string blank = "   ";
    // A code of blanks alone counts as empty and gives 990073.
    a.DBInsertKey(blank);
    std::string present = "alpha";
    // Case makes no difference: "alpha" meets ALPHA and gives 990072. No move came before, yet the
    // cursor then stands on ALPHA.
    a.DBInsertKey(present);
    EXPECT_EQ(state(a), (State{"ALPHA", 1, false, true}));
    std::string longer = "neueadresse1";
    // The twelve characters are upper-cased and cut to ten, and the caller's own string receives
    // the code as stored.
    a.DBInsertKey(longer);
    EXPECT_EQ(longer, "NEUEADRESS");
    EXPECT_EQ(a.Key(), "NEUEADRESS");
    EXPECT_EQ(a.Anz(), 2);
    EXPECT_EQ(reports_, (std::vector<Reported>{{990073, "ADR:DBInsertKey"}, {990072, "ADR:DBInsertKey"}}));
}

TEST_F(AddressCursor, SaveBeforeAnyMoveAndDeleteOfTheLastAddress) {
    addresses({"EINZIG"});
    ADR_V3 a;
    a.DBPut();
    a.MoveFirst();
    // The only address does go, and 99013 reports that none is left to move to. The file shrinks
    // to its two header records, 2 × 896 = 1792 bytes.
    a.DBDelete();
    EXPECT_EQ(state(a), (State{"", 0, true, true}));
    EXPECT_EQ(a.Anz(), 0);
    EXPECT_EQ(master().size(), 1792u);
    EXPECT_EQ(reports_, (std::vector<Reported>{{99003, "ADR_V3:DBPut"}, {99013, "ADR_V3:DBDelete"}}));
}

TEST_F(AddressCursor, DeleteMovesToTheFollowingAddress) {
    addresses({"A", "B", "C"});
    ADR_V3 a;
    a.setKey("B");
    a.DBDelete();
    // C has moved down into record 2, so the record number stays while the address under it
    // changes.
    EXPECT_EQ(state(a), (State{"C", 2, false, false}));
    // C is now the last address and has none after it, so the cursor falls back to A.
    a.DBDelete();
    EXPECT_EQ(state(a), (State{"A", 1, false, true}));
    EXPECT_EQ(codes(), std::vector<std::string>{"A         "});
}

TEST_F(AddressCursor, DeleteRemovesTheCurrentAddressAfterAnotherUsersInsert) {
    addresses({"B", "C"});
    ADR_V3 a;
    a.setKey("C");
    {
        ADR_V3 other;
        std::string code = "A";
        // C was record 2 for the first object and is now 3, with B in its old place. A delete by
        // the remembered number would remove B, so it has to go by the code.
        other.DBInsertKey(code);  // C moves up one record
    }
    a.DBDelete();
    EXPECT_EQ(codes(), (std::vector<std::string>{"A         ", "B         "}));
    EXPECT_TRUE(reports_.empty());
}

TEST_F(AddressCursor, IndexesOutsideTheirRangeAreReported) {
    addresses({"A"});
    ADR_V3 a;
    a.MoveFirst();
    // A bad index is reported as error 9 and the call still returns: a text reads as empty, Zuo
    // and AP_ZuO as 0, KO_Art as -1, and a setter changes nothing.
    EXPECT_EQ(a.BrNr(61), "");
    a.setBrNr(0, "X");
    EXPECT_EQ(a.AP_Anm(0), "");
    EXPECT_EQ(a.WA_Match(51), "");
    EXPECT_EQ(a.WA_Anm(0), "");
    EXPECT_EQ(a.Zuo(11), 0);
    EXPECT_EQ(a.AP_Nam1(101), "");
    EXPECT_EQ(a.AP_ZuO(0, 1), 0);
    // With no entries here, even index 1 is out of range for KO_Thema and KO_Art below. KO_Anz
    // itself reports nothing.
    EXPECT_EQ(a.KO_Anz(), 0);
    EXPECT_EQ(a.KO_Thema(1), "");
    EXPECT_EQ(a.KO_Art(1), -1);
    EXPECT_EQ(a.KO_Arten(11), "");
    EXPECT_EQ(a.KO_Arten(2), "Telefon");
    EXPECT_EQ(reports_, (std::vector<Reported>{{9, "ADR_V3:BrNr"},
                                               {9, "ADR_V3:BrNr"},
                                               {9, "ADR_V3:AP_Anm"},
                                               {9, "ADR_V3:WA_Match"},
                                               {9, "ADR_V3:WA_Anm"},
                                               {9, "ADR_V3:ZuO"},
                                               {9, "ADR_V3:AP_Nam1"},
                                               {9, "ADR_V3:AP_ZuO"},
                                               {9, "ADR_V3:KO_Thema"},
                                               {9, "ADR_V3:KO_Art"},
                                               {9, "ADR_V3:KO_Arten"}}));
}

TEST_F(AddressCursor, FieldsAndCountryPassThrough) {
    // The temporary stream is closed at the end of the statement, so the table is complete on the
    // disk before an address asks for its country.
    std::ofstream(exe_.path() / "ADR_L\xC3\xA4ndercodes.csv") << "Code;Austria;Deutschland\nAT;Österreich;Austria\n";
    addresses({"A"});
    ADR_V3 a;
    a.MoveFirst();
    a.setLandID("at");
    a.setNam1("Bau GmbH");
    a.setKuSeit("01.02.2003");
    a.setSkonto1Proz(2.5);
    a.DBPut();
    // A second object has nothing of the first one's memory, so what it returns has been through
    // the file. The country id comes back upper-cased.
    ADR_V3 b;
    b.MoveFirst();
    EXPECT_EQ(b.LandID(), "AT");
    EXPECT_EQ(b.Land(), "\xD6sterreich");
    EXPECT_EQ(b.Nam1(), "Bau GmbH");
    EXPECT_EQ(b.KuSeit(), "01.02.2003");
    EXPECT_EQ(b.Skonto1Proz(), 2.5);
    EXPECT_EQ(b.ADRZuordnungsFile(), adr_.folder() + "ADRZuOd.INI");
}

TEST_F(AddressCursor, TheSearchDialogChoosesTheCurrentAddress) {
    addresses({"A", "B"});
    ADR_V3 a;
    EXPECT_FALSE(a.AdresseSuchen());  // no dialog: nothing chosen
    int16_t asked = 0;
    setAddressSearchDialog([&](int16_t key) {
        asked = key;
        // This is the number in the file, where the two header records count: A is 3 and B is 4,
        // which the cursor itself calls 2.
        return AddressChoice{true, 4, {}};  // a record number alone
    });
    EXPECT_TRUE(a.AdresseSuchen(TextSuchen));
    EXPECT_EQ(asked, 114);
    EXPECT_EQ(a.Key(), "B");
}

// Puts a file system that can refuse calls under the cursor and stores A and Z, so the codes N1 or
// D1 of a round go in between them.
class AddressChangeOutcome : public AddressTest {
protected:
    void SetUp() override {
        AddressTest::SetUp();
        faulty_ = std::make_shared<FaultyFileSystem>(currentFileSystem());
        setFileSystem(faulty_);
        addresses({"A", "Z"});
    }
    // Compares all ten characters, so the code must already be padded as the rounds below do it.
    bool stored(const std::string& code) const {
        const std::vector<std::string> c = codes();
        return std::find(c.begin(), c.end(), code) != c.end();
    }
    std::shared_ptr<FaultyFileSystem> faulty_;
};

TEST_F(AddressChangeOutcome, AnInsertReportsTheOutcomeOnDisk) {
    int round = 0;
    std::string code;
    std::unique_ptr<ADR_V3> a;
    eachLockRefusal(
        *faulty_,
        [&](int) {
            // A new code for each round, since an earlier round may have stored its own and the
            // insert would then be refused as a duplicate.
            code = "N" + std::to_string(++round);
            code.resize(10, ' ');
            a = std::make_unique<ADR_V3>();
        },
        [&] {
            // The insert may change the string it is given, and the check afterwards still needs
            // the code as it was.
            std::string k = code;
            a->DBInsertKey(k);
        },
        [&](int) { return stored(code); });
}

// The reload after the delete meets the refusal too: the address is gone
// by then, and the client must not hear that the delete failed.
TEST_F(AddressChangeOutcome, ADeleteReportsTheOutcomeOnDisk) {
    int round = 0;
    std::string code;
    std::unique_ptr<ADR_V3> a;
    eachLockRefusal(
        *faulty_,
        [&](int) {
            code = "D" + std::to_string(++round);
            code.resize(10, ' ');
            // Each round stores its own address and puts a new cursor on it, so an earlier round's
            // delete has no part in the outcome.
            addresses({code});
            a = std::make_unique<ADR_V3>();
            a->setKey(code);
        },
        [&] { a->DBDelete(); },
        [&](int) { return !stored(code); });
}

}  // namespace
}  // namespace bau::test
