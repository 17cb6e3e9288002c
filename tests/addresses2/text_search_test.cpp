// The free-text search of the search dialog and its narrowing, and the
// detail view of an address.

#include "tests/addresses/address_fixture.h"

#include "addresses/search_dialog.h"
#include "base/startup.h"
#include "base/strings.h"
#include "core/automation_error.h"
#include "tests/support/forked.h"

#include <chrono>
#include <set>

namespace bau::test {
namespace {

class TextSearch : public AddressTest {
protected:
    void SetUp() override {
        AddressTest::SetUp();
        ServerStart();
        auto e = engine();
        struct Row {
            const char* code;
            const char* nam1;
            const char* nam2;
            const char* street;
            const char* plz;
            const char* place;
            const char* remark;
            const char* person;
        } rows[] = {
            {"ALT", "Zach Bau", "", "Ringstraße 1", "1010", "Wien", "Stammkunde", ""},
            {"BAUER", "Bauer Hoch", "Tief", "Wiener Straße 5", "8010", "Graz", "", "Franz Huber"},
            {"GRUBER", "Gruber märz", "", "Hauptplatz", "4020", "Linz", "", ""},
            // A first name line that fills all 40 places.
            {"MEIER", "Meier und Partner Baugesellschaft mbH XX", "YZ", "", "1100", "Wien", "Wien-Favoriten", ""},
        };
        for (const Row& r : rows) {
            std::string code = r.code;
            int32_t nr = e->NewADR(code);
            e->GetADR(nr);
            e->setNam1(r.nam1);
            e->setNam2(r.nam2);
            e->setStr(r.street);
            e->setPLZ(r.plz);
            e->setOrt(r.place);
            (void)e->AnmTxt();
            e->setAnmTxt(r.remark);
            int16_t n = 0;
            e->GetAnspPers(n);
            if (*r.person) {
                e->setapNam1(1, Left(r.person, 5));
                e->setapNam2(1, Mid(r.person, 7));
            }
            e->PutAnspPers();
            e->PutADR();
        }
        e->CloseADR();
    }
    // Shows the dialog on its search tab and runs `f` while it is shown.
    void onSearchTab(const std::function<void(ADRSuchen3Frm&)>& f) {
        ADRSuchen3Frm d;
        d.setpF2F3Key(114);
        d.setTopMost(true);
        dialogs_->form({FormAction::call([&](FormModel& m) { f(static_cast<ADRSuchen3Frm&>(m)); })});
        d.Form_Open();
    }
    static void choose(ADRSuchen3Frm& d, const std::string& boxes) {
        for (int16_t i = 0; i < 6; ++i) d.control("ChkIn", i).setValue(boxes[std::size_t(i)] == 'x' ? 1 : 0);
    }
    static std::vector<std::string> shown(ADRSuchen3Frm& d) {
        std::vector<std::string> out;
        GridModel& g = d.SS(1);
        if (!g.Visible()) return out;
        for (int32_t r = 1; r <= g.MaxRows(); ++r)
            if (g.rowHeight(r) > 0) out.push_back(Trim(g.cellText(r, 1)));
        return out;
    }
};

TEST_F(TextSearch, NewSearchesTestTheChosenFields) {
    // Boxes: match code, name, postcode, place (and street), remark, persons.
    struct Case {
        const char* boxes;
        const char* text;
        std::vector<std::string> hits;
    } cases[] = {
        {".x....", "BAU", {"ALT", "BAUER", "MEIER"}},
        {"x.....", "BAU", {"BAUER"}},
        {".xx...", "1010", {"ALT"}},
        {".x.x..", "WIEN MEIER", {"MEIER"}},       // several words, any order
        {".x.x..", "MEIER.WIEN", {"MEIER"}},
        {".x.x..", "WIEN", {"ALT", "BAUER", "MEIER"}},  // the street too
        {".x....", "ER", {"BAUER", "GRUBER", "MEIER"}},  // parts of words
        {".x....", "MÄRZ", {"GRUBER"}},             // a stored ä matches Ä
        {".x....", "XYZ", {"MEIER"}},               // across two name lines
        {"....x.", "FAVORITEN", {"MEIER"}},
        {".....x", "HUBER", {"BAUER"}},
        {".x....", "NIEMAND", {}},
    };
    for (const Case& c : cases) {
        onSearchTab([&](ADRSuchen3Frm& d) {
            choose(d, c.boxes);
            d.control("Im").setText(c.text);
            d.SearchAddresses(1);
            EXPECT_EQ(shown(d), c.hits) << c.boxes << " " << c.text;
            // Without hits the next search is a new one again.
            EXPECT_EQ(d.control("ChkSucheNeu").Value(), c.hits.empty() ? 1 : 0) << c.text;
            EXPECT_EQ(d.control("L1", 2).Caption(), c.hits.empty() ? "Suchtext nicht gefunden!" : "") << c.text;
        });
    }
}

TEST_F(TextSearch, NarrowingKeepsOnlyRowsMatchingEverySearch) {
    onSearchTab([](ADRSuchen3Frm& d) {
        choose(d, ".x.x..");
        EXPECT_EQ(d.ActiveControl(), &d.SS(1));  // where the dialog opened
        d.focus("Im");
        d.control("Im").setText("E");
        d.pressKey(vk::kReturn);
        ASSERT_EQ(shown(d), (std::vector<std::string>{"ALT", "BAUER", "GRUBER", "MEIER"}));
        EXPECT_FALSE(d.control("ChkIn", 4).Enabled());
        d.focus("Im");
        d.control("Im").setText("WIEN");
        d.pressKey(vk::kReturn);
        EXPECT_EQ(shown(d), (std::vector<std::string>{"ALT", "MEIER"}));  // the street is not in the list
        EXPECT_EQ(d.activeRow(1), 1);
        // GRUBER matches now but stays hidden.
        d.focus("Im");
        d.control("Im").setText("LINZ");
        d.pressKey(vk::kReturn);
        EXPECT_TRUE(shown(d).empty());
        EXPECT_EQ(d.SS(1).MaxRows(), 4);
        EXPECT_EQ(d.control("ChkSucheNeu").Value(), 1);
        EXPECT_TRUE(d.control("ChkIn", 4).Enabled());
        EXPECT_EQ(d.ActiveControl(), &d.control("Im"));
    });
}

TEST_F(TextSearch, TypeAheadInTheHitsScansOnFromTheLastFind) {
    onSearchTab([](ADRSuchen3Frm& d) {
        choose(d, "x.....");
        d.focus("Im");
        d.control("Im").setText("E");
        d.pressKey(vk::kReturn);
        ASSERT_EQ(shown(d), (std::vector<std::string>{"BAUER", "GRUBER", "MEIER"}));
        d.typeText("g");
        EXPECT_EQ(d.activeRow(1), 2);
        d.typeText("z");  // "GZ": the first code from row 2 on that is not below it
        EXPECT_EQ(d.activeRow(1), 3);
        d.typeText("zzzzzzzz");  // nothing at or above "GZZZZZZZZZ": no move
        EXPECT_EQ(d.activeRow(1), 3);
        EXPECT_EQ(d.statusPanel(1), "GZZZZZZZZZ");
    });
}

TEST_F(TextSearch, TheDetailListsEveryLineWithItsLabel) {
    onSearchTab([](ADRSuchen3Frm& d) {
        d.ShowAddressDetail(4);
        const std::vector<DetailLine>& l = d.detailLines();
        ASSERT_EQ(l.size(), 19u);
        EXPECT_EQ(l[0], (DetailLine{"Matchcode", "BAUER", false}));
        EXPECT_EQ(l[3], (DetailLine{"", "Tief", false}));
        EXPECT_EQ(l[6], (DetailLine{"UID-Nummer", "", true}));
        EXPECT_EQ(l[7], (DetailLine{"Straße", "Wiener Straße 5", false}));
        EXPECT_EQ(l[10], (DetailLine{"", "", true}));  // no country
        EXPECT_EQ(l[16], (DetailLine{"Ansprechpersonen", "Franz Huber", false}));
        EXPECT_EQ(l[17], (DetailLine{"", "", true}));
        EXPECT_EQ(l[18], (DetailLine{"Anmerkungen", "", false}));
        EXPECT_TRUE(d.Tx().Visible());
        EXPECT_EQ(d.Tx().number("TabStop1"), 2268);
        EXPECT_EQ(d.Tx().Text().substr(0, 16), "Matchcode\tBAUER\n");
    });
}

TEST_F(TextSearch, ARemarkHitIsTheAddressOfThatRemarkWhileAnotherUserShiftsTheMaster) {
    // Addresses with the word in their remark next to ones without: each
    // a neighbour the lookup of the other could meet.
    std::set<std::string> holders{"ALT"};
    {
        auto e = engine();
        for (int i = 0; i < 20; ++i) {
            std::string code = "K" + std::to_string(10 + i);
            int32_t nr = e->NewADR(code);
            e->GetADR(nr);
            (void)e->AnmTxt();
            e->setAnmTxt(i % 2 == 0 ? "Stammkunde" : "Neukunde");
            e->PutADR();
            if (i % 2 == 0) holders.insert(Trim(code));
        }
        e->CloseADR();
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    // One user inserts and deletes in front of all; two others search.
    const std::vector<int> exits = runForked(3, [&](int who) {
        if (who == 0) {
            ADRV3Cls e;
            e.OpenADR(101);
            while (std::chrono::steady_clock::now() < until) {
                try {
                    std::string front = "AAA";
                    int32_t hint = 3;
                    if (e.NewADR(front) == 0) (void)e.deleteByKey(front, hint);
                } catch (const AutomationError& x) {
                    if (x.number() != 70) throw;
                }
            }
            return 0;
        }
        int wrong = 0;
        onSearchTab([&](ADRSuchen3Frm& d) {
            d.control("Im").setText("STAMMKUNDE");
            while (wrong == 0 && std::chrono::steady_clock::now() < until) {
                // A search with hits unticks the remark box for narrowing.
                choose(d, "....x.");
                try {
                    d.SearchAddresses(1);
                } catch (const AutomationError& x) {
                    if (x.number() != 70) throw;
                    continue;
                }
                // A scan cut short by the other user's shift finds less.
                for (const std::string& h : shown(d))
                    if (!holders.count(h)) wrong = 1;
            }
        });
        return wrong;
    });
    EXPECT_EQ(exits, (std::vector<int>{0, 0, 0}));
}

}  // namespace
}  // namespace bau::test
