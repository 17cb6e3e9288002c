/*
 * Exercises how modal forms and message boxes are answered with nobody at the screen. Two small
 * forms supply handlers that note what reached them. A host set with setDialogHost then either
 * closes the form by itself or plays a queued list of actions against it, and the tests compare
 * the form's own fields with the record the host kept. The host has to be set, and a scripted one
 * filled with its actions and answers, before showModal runs. The last test needs no host: it
 * checks the list part of a control and the numbers of the errors raised for bad indexes.
 */
#include "core/automation_error.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/helperservice/hilfsdienst.h"
#include "tests/support/test_support.h"

#include <functional>

namespace bau {
namespace {

using test::ApartmentTest;
using DialogHostForms = ApartmentTest;

// A small dialog in the manner of the server's forms: Abbrechen (0) and
// Wiederholen (1) answer and hide, Drucken (2) acts and stays up, F1 asks
// for help, and the close box answers like Abbrechen.
class AskForm : public FormModel {
public:
    AskForm() : FormModel("AskFrm") {
        for (int16_t i = 0; i < 3; ++i) addControl("Cmd1", ControlKind::CommandButton, i);
        addControl("SE1", ControlKind::TextBox);
    }
    // -1 stands for "no button yet". Form_Unload goes by the sign to tell this from Abbrechen,
    // whose answer is 0.
    int16_t answer = -1;
    int loads = 0;
    int prints = 0;
    std::vector<std::string> changes;
    bool refuseClose = false;

protected:
    void Form_Load() override {
        ++loads;
        setCaption("Frage");
        control("Cmd1", 0).setCaption("Abbrechen");
        control("Cmd1", 1).setCaption("Wiederholen");
        control("Cmd1", 2).setCaption("Drucken");
    }
    void Click(Control& c) override {
        // The handler gets whichever control was clicked, so anything outside the Cmd1 array is
        // dropped before the index is taken as an answer.
        if (c.Name() != "Cmd1") return;
        if (c.Index() == 2) {
            ++prints;
            return;
        }
        // Stored before Hide, because hiding ends the showing and the caller reads the field next.
        answer = c.Index();
        Hide();
    }
    // A scripted setText comes through here too, so the test can tell that the handler ran and not
    // merely that the text was stored.
    void Change(Control& c) override { changes.push_back(c.Text()); }
    void KeyDown(Control*, int16_t& keyCode, int16_t) override {
        // 112 is the key code of F1. The form passes itself, so the recorded call carries its
        // name.
        if (keyCode == 112) hilfsdienst().KontextHilfe(*this, "", "");
    }
    // A nonzero cancel refuses the close; the form then stays loaded even though its showing has
    // ended.
    void QueryUnload(int16_t& cancel, int16_t) override {
        if (refuseClose) cancel = 1;
    }
    void Form_Unload(int16_t&) override {
        // Only a form closed without an answer still has a negative value here; an answer given
        // earlier survives a later unload.
        if (answer < 0) answer = 0;
    }
};

TEST(DialogAnswers, DefaultAnswersFollowTheButtonSet) {
    struct Case {
        int32_t style;
        int16_t cancelling;
        int16_t accepting;
    };
    // A style is a sum of button set, icon and default button, for example vbYesNo + vbQuestion +
    // vbDefaultButton2 = 4 + 32 + 256 = 292. Icon and default button must not change the choice:
    // that row accepts with vbYes although the second button, No, is the default. With vbOKOnly
    // both hosts can only return vbOK, and vbRetryCancel gives vbCancel from both.
    const Case cases[] = {
        {vbOKOnly + vbCritical, vbOK, vbOK},
        {vbOKCancel, vbCancel, vbOK},
        {vbAbortRetryIgnore + vbExclamation, vbAbort, vbIgnore},
        {vbYesNoCancel, vbCancel, vbYes},
        {vbYesNo + vbQuestion + vbDefaultButton2, vbNo, vbYes},
        {vbRetryCancel, vbCancel, vbCancel},
    };
    DefaultDialogHost cancel(DefaultAnswer::Cancel);
    DefaultDialogHost accept(DefaultAnswer::Accept);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(cancel.messageBox("?", c.style, "T"), c.cancelling);
        EXPECT_EQ(accept.messageBox("?", c.style, "T"), c.accepting);
    }
}

TEST_F(DialogHostForms, DefaultHostClosesFormsWithoutAButton) {
    std::vector<std::string> echo;
    auto host = std::make_shared<DefaultDialogHost>(DefaultAnswer::Cancel);
    host->setEcho([&](const std::string& line) { echo.push_back(line); });
    setDialogHost(host);

    AskForm form;
    // The host presses nothing and closes the form, so the 0 comes from Form_Unload and not from
    // Click.
    dialogHost().showModal(form);
    EXPECT_EQ(form.answer, 0);
    EXPECT_FALSE(form.Loaded());
    // The line carries the caption set in Form_Load, so that handler must have run before the line
    // is built.
    EXPECT_EQ(echo, std::vector<std::string>{"[AskFrm] Frage -> geschlossen"});

    // A form that refuses its close box is still ended: nothing waits.
    AskForm stubborn;
    stubborn.refuseClose = true;
    dialogHost().showModal(stubborn);
    EXPECT_FALSE(stubborn.modalActive());
    EXPECT_TRUE(stubborn.Loaded());
}

TEST_F(DialogHostForms, ScriptedFormActionsReachTheHandlers) {
    auto host = std::make_shared<ScriptedDialogHost>();
    // The final press of Cmd1(0) probes for an early stop: if it were still carried out after
    // Cmd1(1) hid the form, the answer would be 0 and not 1.
    host->form({FormAction::setText("SE1", "geheim"), FormAction::press("Cmd1", 2), FormAction::press("Cmd1", 2),
                FormAction::key(112), FormAction::press("Cmd1", 1), FormAction::press("Cmd1", 0)});
    setDialogHost(host);
    auto helper = std::make_shared<RecordingHelperService>();
    // Must be in place before the showing, since key 112 makes KeyDown call hilfsdienst() while
    // the form is up.
    setHilfsdienst(helper);

    AskForm form;
    dialogHost().showModal(form);
    EXPECT_EQ(form.answer, 1);
    EXPECT_EQ(form.prints, 2);
    EXPECT_EQ(form.loads, 1);
    EXPECT_EQ(form.changes, std::vector<std::string>{"geheim"});
    EXPECT_EQ(form.control("SE1").Text(), "geheim");
    EXPECT_EQ(helper->calls(), std::vector<std::string>{"KontextHilfe AskFrm"});
    EXPECT_TRUE(form.Loaded());  // hidden, not unloaded: the caller reads the answer

    ASSERT_EQ(host->forms().size(), 1u);
    ShownDialog rec = host->forms()[0];
    EXPECT_EQ(rec.formName, "AskFrm");
    EXPECT_EQ(rec.title, "Frage");
    EXPECT_FALSE(rec.closedWithoutButton);
    // The showing ended with Wiederholen; the last action was never done.
    EXPECT_EQ(rec.actions, (std::vector<std::string>{"text SE1 = geheim", "press Cmd1(2)", "press Cmd1(2)", "key 112",
                                                     "press Cmd1(1)"}));
}

TEST_F(DialogHostForms, UnreachableButtonIsRecordedAndTheFormIsClosed) {
    auto host = std::make_shared<ScriptedDialogHost>();
    // The callback disables the button during the showing, so the next press finds it but cannot
    // use it, while Cmd9 does not exist at all. Both get the same note, and the script goes on to
    // its next action.
    host->form({FormAction::call([](FormModel& f) { f.control("Cmd1", 1).setEnabled(false); }, "disable"),
                FormAction::press("Cmd1", 1), FormAction::press("Cmd9")});
    setDialogHost(host);

    AskForm form;
    dialogHost().showModal(form);
    EXPECT_EQ(form.answer, 0);  // Form_Unload of the close box
    ShownDialog rec = host->forms().at(0);
    // The actions ran out with the form still up, so the host closed it, which adds the "close"
    // entry.
    EXPECT_TRUE(rec.closedWithoutButton);
    EXPECT_EQ(rec.actions, (std::vector<std::string>{"disable", "press Cmd1(1) (nicht erreichbar)",
                                                     "press Cmd9 (nicht erreichbar)", "close"}));
}

// A form whose button asks a question while the form is up: both showings
// are answered and recorded in the order they happened.
class ConfirmForm : public FormModel {
public:
    ConfirmForm() : FormModel("ConfirmFrm") { addControl("Cmd", ControlKind::CommandButton, 0); }
    int16_t reply = 0;

protected:
    // The box is shown inside the press the host is carrying out, so the host is entered a second
    // time before that press returns.
    void Click(Control&) override {
        reply = dialogHost().messageBox("Wirklich?", vbYesNo, "Frage");
        if (reply == vbYes) Hide();
    }
};

TEST_F(DialogHostForms, BoxesShownFromAFormHandlerAreAnsweredInOrder) {
    auto host = std::make_shared<ScriptedDialogHost>();
    // vbNo answers the first press and keeps the form up for the second; vbYes then lets it hide.
    host->answer(vbNo).answer(vbYes);
    host->form({FormAction::press("Cmd", 0), FormAction::press("Cmd", 0)});
    setDialogHost(host);

    ConfirmForm form;
    dialogHost().showModal(form);
    EXPECT_EQ(form.reply, vbYes);
    // Forms and boxes share one list. The form stands first because it was shown first, although
    // its showing ends last.
    ASSERT_EQ(host->shown().size(), 3u);
    EXPECT_EQ(host->shown()[0].formName, "ConfirmFrm");
    EXPECT_EQ(host->shown()[0].actions.size(), 2u);
    EXPECT_EQ(host->shown()[1].answer, vbNo);
    EXPECT_EQ(host->shown()[2].answer, vbYes);
    EXPECT_EQ(host->pendingAnswers(), 0u);
}

TEST(Controls, ListsKeepIndexAndTextTogether) {
    Control list("Lst", -1, ControlKind::ComboBox);
    list.AddItem("A");
    list.AddItem("C");
    list.AddItem("B", 1);
    // The insert at 1 made the list A, B, C, so index 2 is C. Removing A moves C to index 1 and
    // the selection goes with it; removing C, the selected entry, leaves index -1 and an empty
    // text.
    list.setListIndex(2);
    EXPECT_EQ(list.Text(), "C");
    list.RemoveItem(0);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(list.List(1), "C");
    list.RemoveItem(1);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.Text(), "");

    struct Bad {
        const char* name;
        std::function<void()> call;
        int32_t number;
    };
    // Only B is left in the list, so index 1 is already past the end. Reading or removing at a bad
    // index raises 381, assigning a bad ListIndex 380.
    const Bad bad[] = {
        {"List past the end", [&] { (void)list.List(5); }, 381},
        {"RemoveItem of none", [&] { list.RemoveItem(-1); }, 381},
        {"ListIndex past the end", [&] { list.setListIndex(1); }, 380},
        {"missing control", [] { FormModel f("F"); (void)f.control("X", 2); }, 730},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        try {
            b.call();
            // Without this line a call that raises nothing would skip the number check and pass.
            ADD_FAILURE() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), b.number);
        }
    }
}

}  // namespace
}  // namespace bau
