// The central rating file: the rating list, the guarded delete, the
// criteria of "ADRKriterien.INI", and an overwrite while another process
// inserts ratings.

#include "tests/exchange/rating_fixture.h"

#include "core/automation_error.h"
#include "tests/helpers/peer_process.h"

#include <gtest/gtest.h>

namespace bau::test {
namespace {

using RatingListTest = RatingTest;

TEST_F(RatingListTest, ColumnsAndTotalsRow) {
    importFile(workbook("Bewertung_PLT.xls"));
    ratings_->OpenLiefBeuAdr();
    grid_.setMaxRows(1);
    // Column 27 is filled in advance to show that listing the ratings leaves it alone.
    grid_.setCellText(1, 27, "bleibt");
    ratings_->LiefBeurtAdrToSS(grid_, "MAYER");
    ASSERT_EQ(grid_.MaxRows(), 2);
    // Texts keep the padding of their record fields, as in "MAYER     ". Column 26 holds the
    // record number, 3 here because the header takes number 1 and HUBER number 2.
    const std::vector<std::pair<int32_t, std::string>> cells = {
        {1, "MAYER     "},          {2, "Baustelle Nord"},      {3, padded("Maurer", 15)},
        {4, padded("Sub Bauleiter", 30)}, {6, "Eigener BL"},    {7, padded("Eigener OBL", 30)},
        {8, "anna  "},              {9, "01.03.2024"},          {13, "04.03.2024"},
        {14, "3"},                  {15, "2"},                  {16, "4"},
        {17, ""},                   {23, "1"},                  {24, "2,45"},
        {25, "Gute Arbeit, p\xFCnktlich"}, {26, "3"},          {27, "bleibt"}};
    for (const auto& [col, text] : cells) EXPECT_EQ(grid_.cellText(1, col), text) << col;
    EXPECT_EQ(grid_.cellText(2, 2), "Gesamtwertung");
    // With a single rating the averages equal its own marks, and a column without a mark stays
    // empty instead of showing 0.
    EXPECT_EQ(grid_.cellText(2, 14), "3");
    EXPECT_EQ(grid_.cellText(2, 17), "");
    EXPECT_EQ(grid_.cellText(2, 24), "2,45");
    ASSERT_EQ(grid_.borders().size(), 1u);
    const GridModel::Border& b = grid_.borders()[0];
    EXPECT_EQ(std::vector<int32_t>({b.col, b.row, b.col2, b.row2, b.edges, b.color, b.style}),
              std::vector<int32_t>({1, 2, 24, 2, 4, -1, 1}));
    // Locked and bold over the totals row; two decimals in 14 to 24.
    EXPECT_TRUE(dispBool(grid_.cellAttribute(2, 5, grid::kValue64)));
    EXPECT_TRUE(dispBool(grid_.cellAttribute(2, 5, grid::kFlag207)));
    EXPECT_FALSE(dispBool(grid_.cellAttribute(1, 5, grid::kFlag207)));
    EXPECT_EQ(dispNumber(grid_.cellAttribute(2, 20, grid::kCellType)), 2);
    EXPECT_EQ(dispNumber(grid_.cellAttribute(2, 20, grid::kTypeSetting162)), 2);
}

TEST_F(RatingListTest, AveragesCountMarksAboveZeroAndTheCountIsReadAfresh) {
    ratings_->OpenLiefBeuAdr();  // the count is 0 now
    // Column 14 has 2, 4 and an empty cell: 6 / 2 = 3. Column 24 has 1, 2 and 0: 3 / 2 = 1,5, as
    // the zero does not count in the divisor. The marks of "Y" must not enter either average.
    importFile(memoryBook("M_PLT.xls", {row("X", "A", "T", "2", "1", ""), row("X", "B", "T", "4", "2", ""),
                                        row("X", "C", "T", "", "0", ""), row("Y", "D", "T", "5", "5", "")}));
    ratings_->LiefBeurtAdrToSS(grid_, "X");
    ASSERT_EQ(grid_.MaxRows(), 4);
    EXPECT_EQ(grid_.cellText(3, 14), "");
    EXPECT_EQ(grid_.cellText(4, 14), "3");    // 2, 4 and an empty cell
    EXPECT_EQ(grid_.cellText(4, 24), "1,5");  // 1, 2 and 0
    EXPECT_EQ(grid_.cellText(1, 26), "2");
    // Case-sensitive, untrimmed, and no ratings: the totals row alone.
    for (const std::string code : {"x", "X ", "Z"}) {
        GridModel g("g");
        ratings_->LiefBeurtAdrToSS(g, code);
        EXPECT_EQ(g.MaxRows(), 1) << code;
        EXPECT_EQ(g.cellText(1, 2), "Gesamtwertung");
        EXPECT_EQ(g.cellText(1, 14), "");
    }
}

TEST_F(RatingListTest, DeleteTakesTheListedRatingByItsKey) {
    importFile(workbook("Bewertung_PLT.xls"));  // HUBER in 2, MAYER in 3
    ratings_->OpenLiefBeuAdr();
    ratings_->LiefBeurtAdrToSS(grid_, "MAYER");
    const std::string before = central();
    // The call takes the number by reference and may change it, hence the copy. Number 2 is a real
    // rating, HUBER, but the list was filled for MAYER, so it is refused like the impossible ones.
    for (int32_t nr : {1, 0, 4, 2}) {  // header, none, beyond the count, not listed
        int32_t n = nr;
        ratings_->LiefBeurtAdrDel(n);
        EXPECT_EQ(central(), before) << nr;
    }
    ASSERT_EQ(reports_.size(), 4u);
    EXPECT_EQ(reports_[0], (Reported{99003, "ADRV3Cls:LiefBeurtAdrDel"}));

    // Another user inserts two ratings before it: number 3 of the list
    // still deletes "MAYER".
    insertRating("AAA", "eins", "T");
    insertRating("AAA", "zwei", "T");
    // A new rating holds its whole key from the insert on.
    EXPECT_EQ(slots()[0], key("AAA", "eins", "T") + std::string(188, '\0'));
    int32_t nr = 3;
    // The inserts moved HUBER to 4 and MAYER to 5. The delete finds the record by the key
    // remembered for number 3 and writes its present number back, so `nr` becomes 5.
    ratings_->LiefBeurtAdrDel(nr);
    EXPECT_EQ(nr, 5);
    const std::vector<std::string> s = slots();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[2].substr(0, 5), "HUBER");
    // Three ratings and the header record.
    EXPECT_EQ(ratings_->adbCount(), 4);
    // Deleted once; the number is not shown any more.
    nr = 3;
    ratings_->LiefBeurtAdrDel(nr);
    EXPECT_EQ(slots().size(), 3u);
}

// While the question is up, a second process inserts ratings before the one
// to overwrite; the answer Yes writes over the right rating.
class PeerInsertingHost : public ScriptedDialogHost {
public:
    // The peer is held by reference and must be alive for as long as the import can ask its
    // question.
    PeerInsertingHost(PeerProcess& peer, std::string folder) : peer_(peer), folder_(std::move(folder)) {}
    int16_t messageBox(const std::string& text, int32_t style, const std::string& title) override {
        // The search text leaves out the umlaut at the start of the word, so neither its case nor
        // its encoding matters. Other messages go to the scripted answers.
        if (text.find("berschreiben?") == std::string::npos) return ScriptedDialogHost::messageBox(text, style, title);
        // The reply is awaited before Yes is returned, so the 20 inserts are complete when the
        // import goes on to write.
        answer_ = peer_.ask("insert 20 " + folder_);
        return vbYes;
    }
    // Stays empty if the question never came, so the test's check of it also proves that the
    // import asked.
    std::string answer_;

private:
    PeerProcess& peer_;
    std::string folder_;
};

TEST_F(RatingListTest, OverwriteWhileAnotherProcessInserts) {
    importFile(workbook("Bewertung_PLT.xls"));
    PeerProcess peer("rating_peer");
    auto host = std::make_shared<PeerInsertingHost>(peer, adr_.folder());
    setDialogHost(host);
    // The same three key parts as the stored MAYER rating, which is what brings up the question.
    host->fileAnswer(memoryBook("Neu_PLT.xls", {row("MAYER", "Baustelle Nord", "Maurer", "5", "5", "")}));
    ratings_->LiefBeurtAdrImport(grid_);
    EXPECT_EQ(host->answer_, "inserted 20");
    const std::vector<std::string> s = slots();
    // 20 inserted ratings sort before the two old ones, which moves HUBER from slot 0 to 20 and
    // MAYER from 1 to 21.
    ASSERT_EQ(s.size(), 22u);
    EXPECT_EQ(s[21].substr(0, 68), key("MAYER", "Baustelle Nord", "Maurer"));
    // The mark 5 is stored in hundredths, as 500. HUBER still having 100 shows that the write did
    // not go to a neighbour.
    EXPECT_EQ(Record(s[21]).int16(219), 500);
    EXPECT_EQ(s[20].substr(0, 5), "HUBER");
    EXPECT_EQ(Record(s[20]).int16(219), 100);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(s[std::size_t(i)].substr(0, 10), "AAA       ") << i;
}

class RatingCriteriaTest : public RatingTest {
protected:
    void ini(const std::string& lines) {
        // Binary mode keeps the line ends as written, and opening the stream replaces an earlier
        // file.
        std::ofstream(adr_.path() / "ADRKriterien.INI", std::ios::binary) << "[KRITERIEN]\r\n" << lines;
    }
    Variant table() {
        Variant t;
        ratings_->GetLiefBeuKritTab(t);
        return t;
    }
};

TEST_F(RatingCriteriaTest, TablesAndMessages) {
    const std::string wrongCount = "Die Anzah der Zeilen ist falsch!", tooMany = "Maximal 10 Kriterien m\xF6glich!",
                      badSum = "Die Summe der Gewichtungen muss 100 betragen!";
    std::string ten;
    // Twelve lines of weight 10 in spite of the name. Only the first ten are taken, and 10 x 10 =
    // 100, so the sum raises no second message.
    for (int i = 1; i <= 12; ++i) ten += "Z" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=K|10\r\n";
    std::string elevenths;
    // 8 x 11,1 = 88,8, and with the ninth weight of 11,2 the sum is 100. The case shows that
    // decimal weights pass the check without a rounding error setting off the message.
    for (int i = 1; i <= 8; ++i) elevenths += "Z0" + std::to_string(i) + "=K|11,1\r\n";
    struct Case {
        const char* what;
        std::string file;  // empty: no file
        int rows;
        std::vector<std::string> boxes;
        Variant weight1;
    };
    // A count of 0 or a word gives a message and then a table of one row. A line without "|" keeps
    // its row with an empty weight, and 60 + 40 still makes 100. With 60 + 30 = 90 the weight is
    // replaced by the number 0.
    const std::vector<Case> cases = {
        {"no file", "", 1, {}, Variant()},
        {"50/30/20", "Anzahlzeilen=3\r\nZ01=Preis|50\r\nZ02=Termin|30\r\nZ03=Qualit\xE4t|20\r\n", 3, {}, Variant("50")},
        {"11,1 x 8 + 11,2", "Anzahlzeilen=9\r\n" + elevenths + "Z09=K|11,2\r\n", 9, {}, Variant("11,1")},
        {"count 0", "Anzahlzeilen=0\r\nZ01=A|100\r\n", 1, {wrongCount}, Variant("100")},
        {"count no number", "Anzahlzeilen=viele\r\nZ01=A|100\r\n", 1, {wrongCount}, Variant("100")},
        {"count 12", "Anzahlzeilen=12\r\n" + ten, 10, {tooMany}, Variant("10")},
        {"no |", "Anzahlzeilen=3\r\nZ01=A|60\r\nZ02=B\r\nZ03=C|40\r\n", 3, {}, Variant("60")},
        {"sum 90", "Anzahlzeilen=2\r\nZ01=A|60\r\nZ02=B|30\r\n", 2, {badSum}, Variant(Integer{0})},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(adr_.path() / "ADRKriterien.INI");
        if (!c.file.empty()) ini(c.file);
        dialogs_->clear();
        const Variant t = table();
        EXPECT_EQ(boxTexts(), c.boxes) << c.what;
        ASSERT_EQ(t.ubound(1), c.rows) << c.what;
        EXPECT_EQ(t.ubound(2), 2) << c.what;
        EXPECT_TRUE(t.at(1, 2) == c.weight1) << c.what;
        // The type counts as well as the value: accepted weights stay text as read from the file,
        // while the one set after a wrong sum is an Integer.
        EXPECT_EQ(t.at(1, 2).type(), c.weight1.type()) << c.what;
        if (std::string(c.what) == "no |") {
            EXPECT_EQ(t.at(3, 1).toString(), "C");
            EXPECT_TRUE(t.at(2, 2).isEmpty());
        }
    }
}

TEST_F(RatingCriteriaTest, MalformedLinesRaiseNamingTheirKey) {
    struct Case {
        std::string line;
        int32_t number;
    };
    // A second "|" gives error 9, subscript out of range; a weight that is empty or a word gives
    // 13, type mismatch.
    for (const Case& c : {Case{"Z02=B|30|x", 9}, Case{"Z02=B|", 13}, Case{"Z02=B|drei", 13}}) {
        ini("Anzahlzeilen=2\r\nZ01=A|70\r\n" + c.line + "\r\n");
        // Declared outside the `try` so that the partly filled table can still be read after the
        // error.
        Variant t;
        try {
            ratings_->GetLiefBeuKritTab(t);
            ADD_FAILURE() << c.line;
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), c.number) << c.line;
            EXPECT_NE(e.description().find("Z02"), std::string::npos) << c.line;
        }
        EXPECT_EQ(t.at(1, 1).toString(), "A");  // the lines read so far
    }
}

}  // namespace
}  // namespace bau::test
