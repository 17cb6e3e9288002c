// The records DB_NewKey writes, byte for byte, as the stored layouts give
// them; and the rating slot that must not keep an earlier occupant's bytes.

#include "base/date_text.h"
#include "base/settings.h"
#include "records/keyed_file.h"
#include "tests/keyed/keyed_fixture.h"
#include "tests/support/layout_bytes.h"

namespace bau::test {
namespace {

// The bytes of a new record as the stored layout reads
// (tests/support/layout_bytes.h), with K the key from the item's start, U
// the user code, D the day as Integer and L as Long.
std::string expectedBytes(std::size_t length, const std::string& spec, const std::string& key, int32_t day,
                          const std::string& user) {
    return layoutBytes(length, spec, [&](const std::string& what, std::size_t i, std::size_t) -> std::optional<char> {
        if (what == "K") return i < key.size() ? key[i] : ' ';
        if (what == "U") return i < user.size() ? user[i] : ' ';
        if (what == "D" || what == "L") return char((day >> (8 * i)) & 0xFF);
        return std::nullopt;
    });
}

const std::string kResourceHead = "1 =?; 2-15 K; 16-61 T; 62-63 D; 64-69 U; 70-73 0; 74-109 0; ";

TEST_F(KeyedTest, NewRecordsHoldTheirKindsEmptyState) {
    einstellungen().glUsr = "HUBER77";  // cut to 6
    struct Case {
        int16_t code;
        const char* file;
        const char* key;      // as passed
        const char* stored;   // the key as it lands in the record
        char letter;
        std::string layout;
    };
    const Case cases[] = {
        {1, "P.BML", "r-17", "R-17", 'L',
         kResourceHead + "110-115 M; 116-119 0; 120-125 T; 126-169 0; 170-220 0"},
        {2, "P.BMM", "m\xFC" "1", "M\xDC" "1", 'M',
         kResourceHead + "110-115 M; 116-163 0; 164-183 T; 184-203 0; 204-207 T; 208-220 0"},
        {3, "P.BMG", "g1", "G1", 'G',
         kResourceHead + "110-115 M; 116-119 0; 120-131 T; 132-155 0; 156-158 T; 159-202 0; 203-204 T; 205-220 0"},
        {4, "P.BMA", "a1", "A1", 'A', kResourceHead + "110-113 T; 114-121 0; 122-220 0"},
        {10, "P.PAV", "b1", "B1", 'V', "1 =V; 2-9 K; 10-43 T; 44-67 0; 68-69 D; 70-71 0; 72-77 U; 78-83 T; 84-128 0"},
        {20, "Angebotsbuch.ABB", "2024000010001aut", "2024000010001AUT", 0,
         "1-16 K; 17-20 L; 21-232 T; 233-238 0; 239-281 T; 282-297 0; 298-330 T; 331-350 0; 351-390 T; 391-512 0"},
        {52, "STAMM___.ADB", "maier", "MAIER", 0, "1-10 K; 11-256 0"},
        {70, "P.PEL", "e1", "E1", 0, "1-14 K; 15-61 T; 62-128 0"},
        {90, "P.PST", "a123", "A123", 0, "1-11 K; 12-51 T; 52-128 0"},
    };
    const int32_t today = todayDayNumber();
    for (const Case& c : cases) {
        makeFile(c.file, c.code, {});
        Opened o = open(c.file, access::kRecordsShared);
        std::string key = c.key;
        int32_t anz = 0, position = 0;
        bool ok = false;
        DB_KeyTeileLeeren();
        DB_NewKey(at(c.file), key, c.code, o.kanal, anz, position, ok);
        DB_Close(o.kanal, o.wasOpen);
        ASSERT_TRUE(ok) << c.file;
        const DateiArtInfo& kind = *dateiArtInfo(c.code);
        EXPECT_EQ(position, kind.firstRecord);
        std::string layout = c.layout;
        if (c.letter != 0 && layout[2] == '=') layout[3] = c.letter;
        ASSERT_EQ(records(c.file, c.code).size(), 1u) << c.file;
        EXPECT_EQ(records(c.file, c.code)[0],
                  expectedBytes(std::size_t(kind.recordLength), layout, c.stored, today, "HUBER7"))
            << c.file;
    }
}

TEST_F(KeyedTest, NewRatingLeavesNothingOfTheSlotsEarlierRecord) {
    // Three ratings whose every byte is 'x' (their text-chain heads at
    // 241-244 included); the new one goes between the first two, into the
    // slot the shift leaves with the second rating's bytes.
    makeFile("STAMM___.ADB", 52, {"A", "C", "E"}, 'x');
    Opened o = open("STAMM___.ADB", access::kRecordsShared);
    std::string key = "b";
    int32_t anz = 0, position = 0;
    bool ok = false;
    DB_KeyTeileLeeren();
    DB_NewKey(at("STAMM___.ADB"), key, 52, o.kanal, anz, position, ok);
    DB_Close(o.kanal, o.wasOpen);
    ASSERT_TRUE(ok);
    EXPECT_EQ(position, 3);
    const std::vector<std::string> recs = records("STAMM___.ADB", 52);
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[1], "B" + std::string(9, ' ') + std::string(246, '\0'));
    EXPECT_EQ(recs[2].substr(0, 1), "C");
    EXPECT_EQ(recs[2].substr(68), std::string(188, 'x'));
}

}  // namespace
}  // namespace bau::test
