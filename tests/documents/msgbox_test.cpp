/*
 * Drives the QV4MsgBoxV4Frm message box through a scripted dialog host and checks its buttons,
 * layout, focus, result and remembered tick. A test queues the user's actions first, then calls
 * ShowDialog or ShowCheckDialog, which plays them and returns the value of the pressed button.
 * Afterwards the box object tells how it was laid out and the host tells which forms were shown.
 * ShowCheckDialog also goes through the registry: a stored "1" for an id suppresses the box and
 * gives the caller's default.
 */
#include "documents/msgbox_form.h"

#include "base/registry_layer.h"
#include "base/settings.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "tests/support/test_support.h"

#include <memory>
#include <vector>

namespace bau {
namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own host and an empty
// list of shown forms.
class MsgBoxTest : public test::ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(host_);
        einstellungen().glRegProgramm = "Software\\Tevo\\Bauserver";
        einstellungen().glAppTitel = "Tevo Bauserver";
    }
    // The user presses button i; `tick` ticks the box first.
    void press(int16_t i, bool tick = false) {
        // The order matters: the tick has to come before the press, since the press answers the
        // box.
        std::vector<FormAction> a;
        if (tick) a.push_back(FormAction::check("chkDontShowAgain", 1));
        a.push_back(FormAction::press("Cmd", i));
        host_->form(a);
    }
    std::string stored(const std::string& id) {
        // The empty default makes an id that was never written read as "", which is how a test
        // sees that nothing was stored.
        return Reg_GetValue(reg::HKEY_CURRENT_USER, dontShowAgainKey(), id, Variant("")).toString();
    }
    std::shared_ptr<ScriptedDialogHost> host_ = std::make_shared<ScriptedDialogHost>();
};

TEST_F(MsgBoxTest, ButtonSetsAndDefaultButtons) {
    // The index is the button code, the entries are the return values from left to right. Codes 11
    // to 15 have no buttons.
    const std::vector<std::vector<Long>> sets = {
        {1}, {1, 2}, {3, 4, 5}, {6, 7, 2}, {6, 7}, {4, 2}, {6, 7, 8}, {6, 7, 9}, {6, 7, 8, 9}, {1, 10}, {11, 12, 2},
        {}, {}, {}, {}, {}};
    for (Long code = 0; code <= 15; ++code) {
        for (Long def : {0, 256, 512, 768, 1024}) {
            QV4MsgBoxV4Frm box;
            const auto& want = sets[std::size_t(code)];
            Integer n = Integer(want.size());
            // Pressing the last button makes the expected result want.back(). Without buttons
            // nothing is queued and the result is 0.
            if (n > 0) press(n);
            Long result = box.ShowDialog("Text", code + def, "Titel");
            EXPECT_EQ(box.buttonCount(), n) << code;
            for (Integer i = 1; i <= n; ++i) EXPECT_EQ(box.button(i).value, want[std::size_t(i - 1)]) << code;
            EXPECT_EQ(result, n > 0 ? want.back() : 0) << code << " " << def;
            // 0, 256, 512 and 768 name buttons 1 to 4, and 1024 names none. With code 4 (two
            // buttons) and 512 the index is 3, beyond the count, so 0 is expected.
            Integer index = def == 1024 ? 0 : Integer(def / 256 + 1);
            EXPECT_EQ(box.defaultButton(), index <= n ? index : 0) << code << " " << def;
        }
    }
    QV4MsgBoxV4Frm box;
    press(1);
    box.ShowDialog("Text", 0, "");
    EXPECT_EQ(host_->forms().back().title, "Tevo Bauserver");  // an empty title shows the application's
}

TEST_F(MsgBoxTest, IconCodes) {
    struct Case {
        Long icon;
        bool flag;
        bool picture;
    };
    // 80 is 16 + 64: it still counts as an icon code, but no picture belongs to it.
    for (Case c : {Case{0, false, false}, Case{16, true, true}, Case{32, true, true}, Case{64, true, true},
                   Case{80, true, false}}) {
        QV4MsgBoxV4Frm box;
        press(1);
        box.ShowDialog("Kurz", c.icon, "T");
        EXPECT_EQ(box.iconFlag(), c.flag) << c.icon;
        EXPECT_EQ(box.control("PictureIcon").Visible(), c.picture) << c.icon;
        // With any icon code the text starts right of the picture column.
        EXPECT_EQ(box.control("lblText").Left() > 975, c.flag) << c.icon;
    }
}

TEST_F(MsgBoxTest, CheckDialogRemembersTheTick) {
    QV4MsgBoxV4Frm box;
    // Empty id: the default, nothing shown, nothing written.
    EXPECT_EQ(box.ShowCheckDialog("T", "", 4, "X", 42), 42);
    EXPECT_TRUE(host_->forms().empty());

    // Another stored text shows the box; a tick with "No" stores "1".
    Reg_SetValue(reg::HKEY_CURRENT_USER, dontShowAgainKey(), "Dlg1", Variant("0"));
    press(2, true);
    EXPECT_EQ(box.ShowCheckDialog("T", "Dlg1", 4, "X", 42), 7);
    EXPECT_EQ(stored("Dlg1"), "1");
    // A stored "1" returns the default at once.
    EXPECT_EQ(box.ShowCheckDialog("T", "Dlg1", 4, "X", 42), 42);
    // Still one form: the call answered from the stored "1" opened none.
    EXPECT_EQ(host_->forms().size(), 1u);

    // Without a tick nothing is written.
    press(1);
    EXPECT_EQ(box.ShowCheckDialog("T", "Dlg2", 4, "X", 42), 6);
    EXPECT_EQ(stored("Dlg2"), "");
}

TEST_F(MsgBoxTest, IdReachesOneShowingOnly) {
    QV4MsgBoxV4Frm box;
    press(1);
    box.ShowDialog("T", 0, "X");
    // Copied as a number because the next showing lays out the same object again.
    const int32_t plain = box.Height();
    EXPECT_FALSE(box.control("chkDontShowAgain").Visible());

    press(1);
    box.ShowCheckDialog("T", "Dlg3", 0, "X", 0);
    EXPECT_EQ(box.Height(), plain + 4 * 60);  // 4 x fy with the tick box
    EXPECT_TRUE(box.control("chkDontShowAgain").Visible());

    // A later plain showing on the same object has no tick box to tick.
    press(1, true);
    box.ShowDialog("T", 0, "X");
    EXPECT_EQ(box.Height(), plain);
    EXPECT_FALSE(box.control("chkDontShowAgain").Visible());
    // The hidden tick box does not stop the script: the tick is noted as unreachable and the press
    // still answers the box.
    EXPECT_EQ(host_->forms().back().actions.front(), "check chkDontShowAgain = 1 (nicht erreichbar)");
}

TEST_F(MsgBoxTest, LongTextWrapsAtHalfTheScreen) {
    QV4MsgBoxV4Frm shortBox, longBox;
    press(1);
    shortBox.ShowDialog("Kurz", 0, "T");
    std::string text;
    for (int i = 0; i < 300; ++i) text += "Wort" + std::to_string(i) + " ";
    press(1);
    longBox.ShowDialog(text, 0, "T");
    const Control& label = longBox.control("lblText");
    const int32_t half = desktop().screen().widthTwips() / 2;
    EXPECT_LE(label.Width(), half);
    // Together with the upper limit this keeps the label between 40 and 50 percent of the screen
    // width.
    EXPECT_GT(label.Width(), half * 8 / 10);
    EXPECT_GE(label.Height(), 3 * shortBox.control("lblText").Height());
    EXPECT_GT(longBox.Width(), label.Width());
    EXPECT_GT(longBox.Height(), shortBox.Height());
}

TEST_F(MsgBoxTest, FocusGoesToTheDefaultOrTheFirstButton) {
    QV4MsgBoxV4Frm box;
    Control* focused = nullptr;
    // The callback runs while the form is up, before the press, so it sees the initial focus.
    host_->form({FormAction::call([&](FormModel& f) { focused = f.ActiveControl(); }), FormAction::press("Cmd", 1)});
    // Two buttons (4), an icon (32) and the second button as default (256).
    box.ShowDialog("T", 4 + 32 + 256, "X");
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->Index(), 2);

    QV4MsgBoxV4Frm other;
    host_->form({FormAction::call([&](FormModel& f) { focused = f.ActiveControl(); }), FormAction::press("Cmd", 1)});
    other.ShowDialog("T", 0 + 768, "X");  // names a button beyond the count
    ASSERT_NE(focused, nullptr);
    // 768 names button 4 of 1, so there is no default button and the focus falls back to the
    // first.
    EXPECT_EQ(focused->Index(), 1);
}

}  // namespace
}  // namespace bau
