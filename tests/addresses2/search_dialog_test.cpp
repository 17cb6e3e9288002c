// The address search dialog driven as a person drives it: keys through the
// form, clicks on tabs, headings and rows, scrolling; and ADR_V3's choice by
// the dialog.

#include "tests/addresses/address_fixture.h"

#include "addresses/search_dialog.h"
#include "base/startup.h"
#include "base/strings.h"
#include "platform/dialog/desktop.h"
#include "platform/fs/faulty_file_system.h"
#include "records/record_clearing.h"
#include "tests/support/forked.h"

#include <fstream>

namespace bau::test {
namespace {

namespace A = layout::ADRV3Satz;

// One address to store, with its fields in the order of the brace lists below: the place stands
// before the postcode. An empty string leaves the field blank, as for the country of BAUER.
struct Addr {
    std::string code, name, place, plz, country;
};

// A typical case stores addresses, prepares an ADRSuchen3Frm and passes it to show with a list of
// steps. The form belongs to the case and outlives show, so the answer (pOk, pAdrSaNr, pAdrMatch)
// can still be read once the dialog is hidden.
class SearchDialog : public AddressTest {
protected:
    void SetUp() override {
        AddressTest::SetUp();
        // The dialog's callers run the start-up first (the input fields'
        // character sets among it).
        ServerStart();
    }
    // Stores each address in two stages: NewADR creates the record for the code and returns its
    // number, then GetADR loads that record so that the setters and PutADR can fill it. The number
    // is used at once, because a later insertion in front would shift the record.
    void add(const std::vector<Addr>& list) {
        auto e = engine();
        for (const Addr& a : list) {
            // NewADR gets a working copy, so the caller's constant list stays as it is.
            std::string code = a.code;
            int32_t nr = e->NewADR(code);
            e->GetADR(nr);
            e->setNam1(a.name);
            e->setOrt(a.place);
            e->setPLZ(a.plz);
            e->setLndKen(a.country);
            e->PutADR();
        }
        e->CloseADR();
    }
    // The four towns of most cases, in match-code order.
    void towns() {
        // The first address becomes record 3, so in match-code order the record number is the row
        // plus 2: ALT 3, BAUER 4, GRUBER 5, MEIER 6. The cases count on these numbers. ALT carries
        // the last name in the alphabet, so that sorting by name gives a different order from
        // sorting by code.
        add({{"ALT", "Zach Bau", "Wien", "1010", "A"},
             {"BAUER", "Bauer Hoch", "Graz", "8010", ""},
             {"GRUBER", "Gruber märz", "Linz", "4020", "A"},
             {"MEIER", "Meier", "Wien", "1100", "A"}});
    }
    using Step = std::function<void(ADRSuchen3Frm&)>;
    // Shows the dialog and performs the steps while it is shown.
    void show(ADRSuchen3Frm& d, std::vector<Step> steps) {
        // The script must be handed to dialogs_ before Form_Open, which plays it while the dialog
        // is up. It need not end with a closing step; several cases stop after a check.
        std::vector<FormAction> actions;
        for (Step& s : steps)
            actions.push_back(FormAction::call([s](FormModel& f) { s(static_cast<ADRSuchen3Frm&>(f)); }));
        dialogs_->form(std::move(actions));
        d.setTopMost(true);  // as ADR_V3 opens it: the focus starts in the list
        d.Form_Open();
    }
    static Step key(int16_t code) {
        return [code](ADRSuchen3Frm& d) { d.pressKey(code); };
    }
    static Step type(std::string text) {
        return [text](ADRSuchen3Frm& d) { d.typeText(text); };
    }
    // Returns the function unchanged; it only marks a step in the list as one that holds
    // expectations.
    static Step check(std::function<void(ADRSuchen3Frm&)> f) { return f; }
    // Codes of the rows of a list, in row order (hidden rows left out).
    static std::vector<std::string> column1(ADRSuchen3Frm& d, int16_t list) {
        // Narrowing a search hides rows by giving them height 0 and keeps their numbers, so the
        // height decides here and not MaxRows. Trim is needed because the result list holds codes
        // padded to ten places.
        std::vector<std::string> out;
        GridModel& g = d.SS(list);
        for (int32_t r = 1; r <= g.MaxRows(); ++r)
            if (g.rowHeight(r) > 0) out.push_back(Trim(g.cellText(r, 1)));
        return out;
    }
};

TEST_F(SearchDialog, OpensAtTheStartMatchAndConfirmsTheActiveRow) {
    towns();
    ADRSuchen3Frm d;
    // 113 is the code of F2 and opens the dialog on the address list; 114, F3, opens it on the
    // search tab.
    d.setpF2F3Key(113);
    d.setpStartMatch("GRUBER");
    show(d, {check([](ADRSuchen3Frm& d) {
                 EXPECT_EQ(d.currentTab(), ADRSuchen3Frm::kListTab);
                 EXPECT_EQ(d.activeRow(0), 3);
                 EXPECT_EQ(d.topRow(0), 3);
                 EXPECT_EQ(d.statusPanel(2), d.engine() ? einstellungen().glAdrPf + "STAMM___" : "");
                 // The third column joins country and postcode with a dash. BAUER in row 2 has no
                 // country, so its postcode stands alone without a dash.
                 EXPECT_EQ(d.SS(0).cellText(3, 3), "A-4020");
                 EXPECT_EQ(d.SS(0).cellText(2, 3), "8010");
             }),
             key(vk::kUp), key(vk::kReturn)});
    EXPECT_TRUE(d.pOk());
    // The dialog opened on row 3 and the Up key moved to row 2, which is BAUER at record 4. The
    // answer thus follows the active row and not the start match.
    EXPECT_EQ(d.pAdrSaNr(), 4);
    EXPECT_EQ(d.pAdrMatch(), "BAUER");
    EXPECT_EQ(d.pAdrName(), "Bauer Hoch");
}

TEST_F(SearchDialog, TheLayoutFollowsTheFrameMetrics) {
    towns();
    // The metrics are set before the form is built and opened, so that its layout is computed from
    // them.
    desktop().screen().frameWidth = 6;
    desktop().screen().frameHeight = 5;
    ADRSuchen3Frm d;
    d.setpF2F3Key(113);
    show(d, {check([](ADRSuchen3Frm& d) {
        // The metrics are pixels and the controls are measured in twips, 15 to a pixel here: the
        // margins come to 90 across and 75 down.
        const int32_t mx = 6 * 15, my = 5 * 15;
        const Control& tab = d.control("SSTab");
        const Control& list = d.control("Pic", 0);
        const Control& bar = d.control("StatBar");
        const Control& cmd0 = d.control("Cmd", 0);
        const Control& cmd1 = d.control("Cmd", 1);
        const Control& search = d.control("CmdSuchen");
        EXPECT_EQ(tab.Top() + tab.Height(), bar.Top());
        EXPECT_EQ(list.Left(), mx);
        EXPECT_EQ(list.Width(), tab.Width() - 2 * mx);
        EXPECT_EQ(d.SS(0).Width(), list.Width() - mx);
        EXPECT_EQ(d.SS(0).Height(), list.Height() - my);
        // The buttons are stacked upwards from the status bar: Cmd 1 ends one margin above it, Cmd
        // 0 one margin above Cmd 1, and CmdSuchen three margins above Cmd 0.
        EXPECT_EQ(cmd1.Top() + cmd1.Height(), bar.Top() - my);
        EXPECT_EQ(cmd0.Top() + cmd0.Height(), cmd1.Top() - my);
        EXPECT_EQ(search.Top() + search.Height(), cmd0.Top() - 3 * my);
        // The button's width stands on both sides and cancels out: Cmd 0 starts one margin to the
        // right of the tab control.
        EXPECT_EQ(tab.Width() + 2 * mx + cmd0.Width(), cmd0.Left() + cmd0.Width() + mx);
        // The columns fill the list's visible width.
        double twips = 0;
        // Column 0, the row heading, counts towards the width too. Column widths are in the grid's
        // own unit and are converted to twips before the sum is compared, with one unit of
        // tolerance for rounding.
        for (int32_t c = 0; c <= 5; ++c) twips += d.SS(0).colWidth(c) * d.SS(0).twipsPerWidthUnit;
        EXPECT_NEAR(twips, d.SS(0).clientWidth(), d.SS(0).twipsPerWidthUnit);
        EXPECT_EQ(d.SS(0).colWidth(5), 0);  // the record number is never shown
    })});
}

TEST_F(SearchDialog, AMasterThatCannotBeOpenedShowsNoDialog) {
    // The folder does not exist, so opening the master fails while the form is still loading.
    einstellungen().glAdrPf = adr_.folder() + "fehlt/";
    ADRSuchen3Frm d;
    d.setpF2F3Key(113);
    d.Form_Open();  // no address folder; the error dialog is cancelled
    EXPECT_FALSE(d.Loaded());
    // The error dialog may be among the shown forms, so the check looks for the search dialog by
    // name instead of expecting an empty list.
    for (const ShownDialog& f : dialogs_->forms()) EXPECT_NE(f.formName, "ADRSuchen3Frm");
    EXPECT_FALSE(d.pOk());
    EXPECT_EQ(d.pAdrSaNr(), 0);
    EXPECT_EQ(d.pAdrMatch(), "");
}

TEST_F(SearchDialog, AStartMatchNotFoundExactlyLeavesTheListAtItsTop) {
    towns();
    ADRSuchen3Frm d;
    d.setpF2F3Key(113);
    // GRU is only the beginning of GRUBER. A start match must equal a whole code, unlike
    // type-ahead, where "gr" is enough to reach the same row.
    d.setpStartMatch("GRU");
    show(d, {check([](ADRSuchen3Frm& d) {
        EXPECT_EQ(d.activeRow(0), 0);
        EXPECT_EQ(d.topRow(0), 1);
    })});
    EXPECT_FALSE(d.pOk());
    EXPECT_EQ(d.pAdrSaNr(), 0);  // no active row: nothing to hand back
    EXPECT_EQ(d.pAdrMatch(), "");
}

TEST_F(SearchDialog, TypeAheadPositionsOnlyWhileTheListIsInMatchCodeOrder) {
    towns();
    ADRSuchen3Frm d;
    d.setpF2F3Key(113);
    show(d, {type("gr"),
             check([](ADRSuchen3Frm& d) {
                 EXPECT_EQ(d.statusPanel(1), "GR");
                 EXPECT_EQ(d.activeRow(0), 3);
             }),
             key(vk::kDown),  // empties the prefix and moves on
             check([](ADRSuchen3Frm& d) {
                 // An arrow key ends the prefix. The "b" typed next therefore starts a new one and
                 // finds BAUER in row 2, although the active row was already 4; kept as "GRB" it
                 // would not.
                 EXPECT_EQ(d.statusPanel(1), "");
                 EXPECT_EQ(d.activeRow(0), 4);
             }),
             type("b"),
             check([](ADRSuchen3Frm& d) { EXPECT_EQ(d.activeRow(0), 2); }),
             // Name, descending: type-ahead is off.
             [](ADRSuchen3Frm& d) { d.clickCell(0, 2, 0); },
             check([](ADRSuchen3Frm& d) {
                 // Sorted by name from the end: Zach, Meier, Gruber, Bauer. The first argument of
                 // clickCell is the list, the second the column, and row 0 is the heading.
                 EXPECT_EQ(column1(d, 0), (std::vector<std::string>{"ALT", "MEIER", "GRUBER", "BAUER"}));
                 EXPECT_FALSE(d.naturalOrder(0));
             }),
             type("m"),  // ignored: the prefix stays as it was
             check([](ADRSuchen3Frm& d) {
                 EXPECT_EQ(d.statusPanel(1), "B");
                 // The active row is a position: row 2 stays active although it now holds MEIER
                 // instead of BAUER.
                 EXPECT_EQ(d.activeRow(0), 2);
             }),
             // Match code: the direction flips, so ascending, and type-ahead works again.
             [](ADRSuchen3Frm& d) { d.clickCell(0, 1, 0); },
             check([](ADRSuchen3Frm& d) {
                 EXPECT_EQ(column1(d, 0), (std::vector<std::string>{"ALT", "BAUER", "GRUBER", "MEIER"}));
                 EXPECT_TRUE(d.naturalOrder(0));
             }),
             key(vk::kUp), type("m"),
             check([](ADRSuchen3Frm& d) { EXPECT_EQ(d.activeRow(0), 4); }),
             // A first click on the match code of a fresh list sorts descending.
             [](ADRSuchen3Frm& d) { d.clickCell(0, 1, 0); },
             check([](ADRSuchen3Frm& d) {
                 EXPECT_EQ(column1(d, 0), (std::vector<std::string>{"MEIER", "GRUBER", "BAUER", "ALT"}));
                 EXPECT_FALSE(d.naturalOrder(0));
             }),
             [](ADRSuchen3Frm& d) { d.dblClickCell(0, 2, 2); }});
    EXPECT_TRUE(d.pOk());
    EXPECT_EQ(d.pAdrMatch(), "GRUBER");
    // Row 2 of the descending list is GRUBER. Its record is still 5, so the number comes with the
    // row's address and cannot be derived from the row as 2 + 2.
    EXPECT_EQ(d.pAdrSaNr(), 5);
}

TEST_F(SearchDialog, TheTypeAheadPrefixTakesTenMatchCodeCharacters) {
    add({{"ABCDEFGHIJ", "", "", "", ""}, {"ZZ", "", "", "", ""}});
    ADRSuchen3Frm d;
    d.setpF2F3Key(113);
    // Eleven letters are typed and the "k" is dropped, since a match code has ten places.
    show(d, {type("abcdefghijk"),
             check([](ADRSuchen3Frm& d) { EXPECT_EQ(d.statusPanel(1), "ABCDEFGHIJ"); }),
             type("!"),  // not a match-code character
             check([](ADRSuchen3Frm& d) { EXPECT_EQ(d.statusPanel(1), "ABCDEFGHIJ"); }),
             key(vk::kBack),
             check([](ADRSuchen3Frm& d) { EXPECT_EQ(d.statusPanel(1), "ABCDEFGHI"); }),
             key(vk::kEscape)});
    EXPECT_FALSE(d.pOk());
}

TEST_F(SearchDialog, EscapeCancelButtonAndCloseBoxLeaveNothingChosen) {
    towns();
    // The start match gives the list an active row, so there is something that could be chosen,
    // and each way out must still leave pOk false. Every way gets a fresh form, because a form
    // keeps its answer until it is unloaded.
    const std::vector<Step> ways[] = {{key(vk::kEscape)},
                                      {[](ADRSuchen3Frm& d) { d.pressButton("Cmd", 1); }},
                                      {[](ADRSuchen3Frm& d) { d.closeBox(); }}};
    for (const auto& way : ways) {
        ADRSuchen3Frm d;
        d.setpF2F3Key(113);
        d.setpStartMatch("MEIER");
        show(d, way);
        EXPECT_FALSE(d.pOk());
        EXPECT_TRUE(d.Loaded());  // hidden, not unloaded: the caller reads the answer
        d.Unload();
    }
}

TEST_F(SearchDialog, AnEmptyMasterClosesUnconfirmed) {
    addresses({});
    // Return and the Cmd 0 button normally confirm the active row. With no row to confirm, both
    // still have to close the dialog, but without an answer.
    for (int way = 0; way < 2; ++way) {
        ADRSuchen3Frm d;
        d.setpF2F3Key(113);
        show(d, {[way](ADRSuchen3Frm& d) {
            EXPECT_EQ(d.SS(0).MaxRows(), 0);
            d.clickCell(0, 1, 0);  // nothing to sort
            if (way == 0) d.pressKey(vk::kReturn);
            else d.pressButton("Cmd", 0);
        }});
        EXPECT_FALSE(d.Visible());
        EXPECT_FALSE(d.pOk());
        EXPECT_EQ(d.pAdrSaNr(), 0);
    }
}

TEST_F(SearchDialog, SearchNarrowDetailAndConfirmOnTheSearchTab) {
    towns();
    ADRSuchen3Frm d;
    d.setpF2F3Key(113);
    show(d,
         {key(114),  // F3 from the address list
          check([](ADRSuchen3Frm& d) {
              EXPECT_EQ(d.currentTab(), ADRSuchen3Frm::kSearchTab);
              EXPECT_EQ(d.ActiveControl(), &d.control("Im"));
              EXPECT_TRUE(d.control("CmdSuchen").Enabled());
          }),
          [](ADRSuchen3Frm& d) { d.setCheck("ChkIn", 1, 3); },  // place too
          type("wien"), key(vk::kReturn),
          check([](ADRSuchen3Frm& d) {
              EXPECT_EQ(d.control("Im").Text(), "WIEN");
              // The place matches for both addresses in Wien; BAUER is in Graz and GRUBER in Linz.
              EXPECT_EQ(column1(d, 1), (std::vector<std::string>{"ALT", "MEIER"}));
              // The result list shows the fields at their full stored width: ten places for the
              // code, and two for the country before the dash. The address list shows the same
              // data trimmed, as "A-4020".
              EXPECT_EQ(d.SS(1).cellText(1, 1), "ALT       ");
              EXPECT_EQ(d.SS(1).cellText(1, 3), "A -1010   ");
              EXPECT_EQ(d.SS(1).cellText(2, 5), "6");
              EXPECT_EQ(d.control("ChkSucheNeu").Value(), 0);  // the next search narrows
              // Narrowing tests the text of the rows already found, and the remark is not among
              // their columns, so its box is locked until a new search starts.
              EXPECT_FALSE(d.control("ChkIn", 4).Enabled());
              EXPECT_EQ(d.ActiveControl(), &d.SS(1));
          }),
          [](ADRSuchen3Frm& d) { d.focus("Im"); },
          [](ADRSuchen3Frm& d) { d.control("Im").setText("MEI"); },
          [](ADRSuchen3Frm& d) { d.pressButton("CmdSuchen"); },
          check([](ADRSuchen3Frm& d) {
              EXPECT_EQ(column1(d, 1), (std::vector<std::string>{"MEIER"}));
              // ALT is hidden but still occupies row 1, so MEIER remains row 2 and becomes the
              // active row there.
              EXPECT_EQ(d.activeRow(1), 2);
          }),
          key(120),  // F9: the detail of the active hit
          check([](ADRSuchen3Frm& d) {
              EXPECT_EQ(d.currentTab(), ADRSuchen3Frm::kDetailTab);
              // Nothing can be confirmed from the detail tab, which is why the steps go back to
              // the search tab before pressing Cmd 0.
              EXPECT_FALSE(d.control("Cmd", 0).Enabled());
              ASSERT_GE(d.detailLines().size(), 3u);
              EXPECT_EQ(d.detailLines()[0], (DetailLine{"Matchcode", "MEIER", false}));
              EXPECT_EQ(d.detailLines()[9], (DetailLine{"PLZ/Ort", "A-1100 Wien", false}));
          }),
          [](ADRSuchen3Frm& d) { d.clickTab(ADRSuchen3Frm::kSearchTab); },
          check([](ADRSuchen3Frm& d) { EXPECT_EQ(d.ActiveControl(), &d.control("Im")); }),
          [](ADRSuchen3Frm& d) { d.pressButton("Cmd", 0); }});
    EXPECT_TRUE(d.pOk());
    EXPECT_EQ(d.pAdrSaNr(), 6);
    // The code comes from the result list with its padding; chosen in the address list it arrives
    // trimmed, as "BAUER" does in the first case.
    EXPECT_EQ(d.pAdrMatch(), "MEIER     ");
}

TEST_F(SearchDialog, TheDetailIsTheChosenRowsAddressAfterAnotherUserInsertedBeforeIt) {
    towns();
    ADRSuchen3Frm d;
    d.setpF2F3Key(113);
    show(d, {type("M"),
             check([](ADRSuchen3Frm& d) { ASSERT_EQ(Trim(d.SS(0).cellText(d.activeRow(0), 1)), "MEIER"); }),
             [](ADRSuchen3Frm&) {
                 // Another user puts an address in front of all.
                 EXPECT_EQ(runForked([] {
                               ADRV3Cls e;
                               e.OpenADR(101);
                               std::string front = "AAA";
                               // The child's exit code carries the result back, 0 for a successful
                               // insertion.
                               return e.NewADR(front) > 0 ? 0 : 1;
                           }),
                           0);
             },
             [](ADRSuchen3Frm& d) { d.clickTab(ADRSuchen3Frm::kDetailTab); },
             check([](ADRSuchen3Frm& d) {
                 ASSERT_GE(d.detailLines().size(), 3u);
                 EXPECT_EQ(d.detailLines()[0], (DetailLine{"Matchcode", "MEIER", false}));
             }),
             [](ADRSuchen3Frm& d) { d.pressButton("Cmd", 1); }});
}

TEST_F(SearchDialog, FunctionKeysSwitchOnlyFromTheOtherList) {
    towns();
    ADRSuchen3Frm d;
    // The search finds hits and moves the focus into the result list, so the F3 that follows is
    // pressed in that list and not in the text field.
    d.setpF2F3Key(114);
    show(d, {check([](ADRSuchen3Frm& d) { EXPECT_EQ(d.currentTab(), ADRSuchen3Frm::kSearchTab); }),
             [](ADRSuchen3Frm& d) { d.control("Im").setText("BAU"); },
             key(vk::kReturn),
             key(114),  // F3 in the result list: nothing
             check([](ADRSuchen3Frm& d) { EXPECT_EQ(d.currentTab(), ADRSuchen3Frm::kSearchTab); }),
             key(113),  // F2 there: the list tab
             check([](ADRSuchen3Frm& d) {
                 EXPECT_EQ(d.currentTab(), ADRSuchen3Frm::kListTab);
                 EXPECT_EQ(d.ActiveControl(), &d.SS(0));
             }),
             key(113),  // F2 in the address list: nothing
             check([](ADRSuchen3Frm& d) { EXPECT_EQ(d.currentTab(), ADRSuchen3Frm::kListTab); }),
             key(112)});  // F1: the context help
    EXPECT_FALSE(d.pOk());
}

TEST_F(SearchDialog, TheListReadsOnlyTheRowsInView) {
    // Creates the empty master file, which is then filled directly.
    addresses({});
    {
        // 10,000 addresses written straight into the master.
        std::fstream f(adr_.path() / "STAMM___.ADR", std::ios::in | std::ios::out | std::ios::binary);
        Record r(static_cast<std::size_t>(A::kLength));
        for (int i = 0; i < 10000; ++i) {
            ADRV3SatzLeeren(r);
            char code[16];
            // The codes run from A00000 to A09999 and are written in sorted order, as the list
            // needs them. Code number i stands in row i + 1, so A09900, the first one beginning
            // with A099, is row 9901.
            std::snprintf(code, sizeof code, "A%05d", i);
            r.setText(A::Nr, code);
            // Two record lengths are skipped before the first address, so code number i is record
            // i + 3 when counting from 1.
            f.seekp(std::streamoff(2 + i) * A::kLength);
            f.write(r.bytes().data(), std::streamsize(r.bytes().size()));
        }
        // The first four bytes of the file hold the number of the last record, 2 + 10000. Closing
        // the stream at the end of the block writes everything out before the dialog reads it.
        Record head(std::size_t(4));
        head.setInt32(1, 10002);
        f.seekp(0);
        f.write(head.bytes().data(), 4);
    }
    // The wrapper passes calls on to the current file system and counts them. It is installed
    // before the dialog opens, so that the reads of opening are counted as well.
    auto counter = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(counter);
    ADRSuchen3Frm d;
    d.setpF2F3Key(113);
    show(d, {check([&](ADRSuchen3Frm& d) {
                 // Three rows more than are visible get loaded.
                 const int32_t shown = d.visibleRowCount() + 3;
                 EXPECT_GT(d.visibleRowCount(), 5);
                 EXPECT_EQ(d.SS(0).MaxRows(), 10000);
                 int32_t loaded = 0;
                 for (int32_t r = 1; r <= 10000; ++r) loaded += d.SS(0).cellText(r, 1).empty() ? 0 : 1;
                 EXPECT_EQ(loaded, shown);
                 EXPECT_LT(counter->calls(FsCall::read), 2 * shown + 20);
                 const int before = counter->calls(FsCall::read);
                 d.scrollTo(0, 5000);
                 EXPECT_EQ(d.SS(0).cellText(5000, 1), "A04999");
                 // The last loaded row is 5000 + shown - 1, and its record is two higher. With 23
                 // rows loaded that is row 5022 and record 5024; the row after it is still empty.
                 EXPECT_EQ(d.SS(0).cellText(5000 + shown - 1, 5), std::to_string(5000 + shown + 1));
                 EXPECT_TRUE(d.SS(0).cellText(5000 + shown, 1).empty());
                 EXPECT_LE(counter->calls(FsCall::read) - before, shown);
             }),
             type("a099"),
             check([](ADRSuchen3Frm& d) { EXPECT_EQ(d.topRow(0), 9901); }),
             // The text search reads the master in blocks of 50 records.
             key(114),
             check([&](ADRSuchen3Frm& d) {
                 d.setCheck("ChkIn", 1, 0);
                 // Both words must occur in the code. "A0" is in all of them and "A09999" in just
                 // one, so a single hit remains, at record 9999 + 3.
                 d.control("Im").setText("A09999 A0");
                 const int before = counter->calls(FsCall::read);
                 d.SearchAddresses(1);
                 EXPECT_EQ(d.SS(1).MaxRows(), 1);
                 EXPECT_EQ(d.SS(1).cellText(1, 5), "10002");
                 // 10000 records in blocks of 50 make 200 reads, with 5 allowed for everything
                 // else.
                 EXPECT_LE(counter->calls(FsCall::read) - before, 10000 / 50 + 5);
             }),
             key(vk::kEscape)});
}

TEST_F(SearchDialog, AdresseSuchenMovesByTheMatchCodeChosen) {
    towns();
    ADR_V3 a;
    a.MoveFirst();
    // Connects ADR_V3 to the real dialog; AdresseSuchen opens it through this function.
    setAddressSearchDialog(showAddressSearchDialog);
    // The user picks GRUBER (record 5); meanwhile another user inserts a
    // code before it, so GRUBER stands at record 6 when the choice arrives.
    dialogs_->form({FormAction::type("gr"), FormAction::call([&](FormModel&) { addresses({"AAA"}); }),
                    FormAction::key(vk::kReturn)});
    EXPECT_TRUE(a.AdresseSuchen(NummerSuchen));
    // After the insertion record 5 is BAUER, so moving by the record number would land on the
    // wrong address.
    EXPECT_EQ(a.Key(), "GRUBER");
    EXPECT_EQ(a.Nam1(), "Gruber märz");
    // Cancelled: the cursor stays.
    dialogs_->form({FormAction::key(vk::kEscape)});
    EXPECT_FALSE(a.AdresseSuchen(TextSuchen));
    EXPECT_EQ(a.Key(), "GRUBER");
}

}  // namespace
}  // namespace bau::test
