// The search table ".PST" and the info variables.

#include "project/info_table.h"
#include "layouts/project_header_layout.h"
#include "project/header_fields.h"
#include "records/field_access.h"
#include "tests/project/project_fixture.h"

namespace bau::test {
namespace {

// Each test fills P.PST after the project is open. This works because GetSuchTab opens the table
// itself on each call.
class SearchTable : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        (void)neuesProjektOeffnen("P");
    }
    // Writes the entries (already in key order) as data records from 2; an
    // entry without a category as a record of NUL bytes.
    void eintraege(const std::vector<std::array<std::string, 3>>& liste) {
        std::string name = pfad("P.PST");
        Kanal k;
        int32_t anz = 0;
        bool warOffen = false;
        DB_Open(name, access::kRecordsShared, k, anz, warOffen);
        int32_t r = 2;
        for (const auto& e : liste) {
            if (e[0].empty()) {
                ASSERT_TRUE(writeRecord(k, r++, std::string(128, '\0')).ok());
                continue;
            }
            // Record layout: category in byte 1, number in bytes 2 to 11, description in bytes 12
            // to 51, the rest blank. The first two form the key, so the caller has to pass the
            // entries sorted by them.
            Record s(128, ' ');
            s.setText(1, 1, e[0]);
            s.setText(2, 10, e[1]);
            s.setText(12, 40, e[2]);
            ASSERT_TRUE(writeRecord(k, r++, s.bytes()).ok());
        }
        // r is already one past the last record written. Four entries fill records 2 to 5, so the
        // stored count is 5, header record included.
        DB_PutAnz(r - 1, k);
        DB_Close(k, warOffen);
    }
};

// The count of 5 shows up only for "Q", which has no match and gets five empty strings. With
// matches the arrays shrink to them. Numbers are padded with zeros to three digits for "A" and to
// four for "F", while "B" keeps its ten stored characters.
TEST_F(SearchTable, NumbersFormattedByCategoryAndArraysCutToTheMatches) {
    eintraege({{"A", "1", "Aushub"}, {"A", "2", "Abbruch"}, {"B", "7", "Beton"}, {"F", "12", "Fenster"}});
    const struct {
        const char* was;
        std::vector<std::string> nummern;
    } faelle[] = {
        {"A", {"001", "002"}},
        {"F", {"0012"}},                      // one match: one entry, not the file's count
        {"B", {"7         "}},               // other categories as stored
        {"Q", std::vector<std::string>(5)},  // none: the file's record count, empty
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        std::string was = f.was;
        // The old content must be gone after the call, whatever the number of matches.
        std::vector<std::string> nr{"alt"}, bez;
        prj_->GetSuchTab(was, nr, bez);
        // The argument is changed in place to the full key length: one character of category and
        // ten blanks for the number.
        EXPECT_EQ(was, std::string(f.was) + std::string(10, ' '));
        EXPECT_EQ(nr, f.nummern);
        EXPECT_EQ(bez.size(), nr.size());
    }
    std::string was = "A";
    std::vector<std::string> nr, bez;
    prj_->GetSuchTab(was, nr, bez);
    // Descriptions come back untrimmed in their 40 characters: 7 letters and 33 blanks.
    EXPECT_EQ(bez[1], "Abbruch" + std::string(33, ' '));
    EXPECT_TRUE(meldungen_.empty());
}

// Entries a power cut left as NUL bytes, before and among a category's
// entries: passed over, every entry of the category listed, and told once.
TEST_F(SearchTable, EntriesWithoutTheirKeyArePassedOverAndTold) {
    // The NUL records stand at the start, between two entries of "A" and before "B". A search that
    // relied on sorted keys throughout, or stopped at the first record without a key, would lose
    // entries.
    eintraege({{"", "", ""}, {"A", "1", "Aushub"}, {"", "", ""}, {"A", "2", "Abbruch"}, {"A", "3", "Anker"},
               {"", "", ""}, {"B", "7", "Beton"}});
    for (const char* w : {"A", "B"}) {
        std::string was = w;
        std::vector<std::string> nr, bez;
        prj_->GetSuchTab(was, nr, bez);
        const std::vector<std::string> erwartet =
            w[0] == 'A' ? std::vector<std::string>{"001", "002", "003"} : std::vector<std::string>{"7         "};
        EXPECT_EQ(nr, erwartet) << w;
    }
    // Three damaged records, but one message per call: the loop calls GetSuchTab twice, which
    // makes two.
    ASSERT_EQ(meldungen_.size(), 2u) << "once for each open of the table";
    EXPECT_EQ(meldungen_[0].nr, 62);
    EXPECT_NE(meldungen_[0].text.find("P.PST"), std::string::npos) << meldungen_[0].text;
}

TEST_F(SearchTable, TableThatCannotBeOpenedReportsNineAndGivesEmptyArrays) {
    // A directory in the table's place makes its open fail. The arrays start with "alt" to show
    // that they are emptied and not just left alone.
    std::filesystem::create_directory(dir_.path() / "P.PST");
    std::string was = "A";
    std::vector<std::string> nr{"alt"}, bez{"alt"};
    prj_->GetSuchTab(was, nr, bez);
    EXPECT_TRUE(nr.empty());
    EXPECT_TRUE(bez.empty());
    EXPECT_EQ(meldungen_, (std::vector<Meldung>{{9, "PRJ:GetSuchTab", "Index außerhalb des Bereiches"}}));
}

TEST_F(SearchTable, InfoVariablesReadBackTrimmed) {
    std::array<std::array<std::string, 2>, 20> info;
    // Filled beforehand, so the loop below proves that a project without info variables clears the
    // caller's array.
    info[0] = {"x", "y"};
    prj_->GetInfoVariablen(info);
    for (const auto& zeile : info) EXPECT_EQ(zeile, (std::array<std::string, 2>{"", ""}));

    InfoTabelle tabelle;
    tabelle[0] = {"Bauleiter", "Ing. Maier"};
    tabelle[2] = {"Baubeginn", "03.2025"};
    // The slots start at 0, as no block exists yet. The call puts the first block of the chain
    // into bloecke[1], and the header must then point to it, or the entries would not be found.
    std::vector<int32_t> bloecke(22, 0);
    PositionsInfoLesenSchreiben(2, bloecke, tabelle);
    ASSERT_GT(bloecke[1], 1);
    ASSERT_TRUE(feldSchreiben(projektZustand().PLVKan, 2, 384, layout::LVKopfProjekt::infoHead, Variant(bloecke[1])));
    // Read again without reopening the project. Row 1 was left empty and must come back empty in
    // its place, not be closed up by row 2.
    prj_->GetInfoVariablen(info);
    EXPECT_EQ(info[0], (std::array<std::string, 2>{"Bauleiter", "Ing. Maier"}));
    EXPECT_EQ(info[1], (std::array<std::string, 2>{"", ""}));
    EXPECT_EQ(info[2], (std::array<std::string, 2>{"Baubeginn", "03.2025"}));
    EXPECT_EQ(info[3], (std::array<std::string, 2>{"", ""}));
}

}  // namespace
}  // namespace bau::test
