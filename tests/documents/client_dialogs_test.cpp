/*
 * Scripted answers stand in for the user while the client's picker and input form are shown, and
 * the tests check what goes into the form and what comes back. A test builds a ClientForm with the
 * members the dialog code looks for, hands it in, queues the answer at the host and only then
 * calls the dialog function. The answer runs while the form shows, so it is also where a state
 * that lasts only that long can be read. Failures are checked by their error number, and the start
 * form only by its size and place.
 */
#include "documents/client_dialogs.h"

#include "base/host_form.h"
#include "core/automation_error.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "tests/support/test_support.h"

#include <memory>

namespace bau {
namespace {

using test::raisedError;

// The client's picker as its members show it; the script sets the answer.
std::shared_ptr<ClientForm> picker() {
    auto form = std::make_shared<ClientForm>("frmTextbausteine");
    for (const char* m : {"TopMost", "pTbNr", "pFilter", "pOk", "pSaNr"}) form->declareMember(m);
    return form;
}

// The control "Im" is needed only for a password character: a call that passes one to a form
// without it ends in error 438.
std::shared_ptr<ClientForm> inputForm(bool withIm) {
    auto form = std::make_shared<ClientForm>("frmEingabe");
    for (const char* m : {"frmCaption", "LCaption", "ImText", "Eingabe"}) form->declareMember(m);
    if (withIm) form->addControl("Im", ControlKind::TextBox);
    return form;
}

class ClientDialogsTest : public test::ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(host_);
    }
    // The user's answer: the members set, then the form hides.
    void answerWith(std::function<void(ClientForm&)> fill) {
        // The action keeps its own copy of `fill`, but what `fill` captured by reference must
        // still live when the dialog is shown.
        host_->form({FormAction::call([fill](FormModel& f) {
            // The cast is unchecked, so the answer has to meet a ClientForm and no other kind of
            // form.
            fill(static_cast<ClientForm&>(f));
            f.Hide();
        })});
    }
    std::shared_ptr<ScriptedDialogHost> host_ = std::make_shared<ScriptedDialogHost>();
};

// Confirmed is -1 only if pOk is true and the record number is above 0. The number itself is
// handed back either way: "-3" gives 0 and -3, and a refused "12" gives 0 and 12.
TEST_F(ClientDialogsTest, PickerConfirmsOnlyAPositiveRecordNumber) {
    struct Case {
        Variant pOk;
        Variant pSaNr;
        Integer confirmed;
        Long record;
    };
    const Case cases[] = {
        {true, "17", -1, 17},
        {true, "0", 0, 0},
        {true, "", 0, 0},
        {true, "-3", 0, -3},
        {true, 2.5, -1, 2},    // rounded to even
        {true, "3.5", -1, 4},  // the text's number reads "." as the decimal point
        {false, "12", 0, 12},
    };
    for (const Case& c : cases) {
        // A new form for each case keeps the members of one answer out of the next.
        auto form = picker();
        setTextbausteinformular(form);
        answerWith([&](ClientForm& f) {
            f.letMember("pOk", c.pOk);
            f.letMember("pSaNr", c.pSaNr);
        });
        // 99 is no expected result in the table, so an argument left unwritten fails the checks.
        Integer confirmed = 99;
        Long record = 99;
        ShowTextModuleDialog("T1", "   X   ", confirmed, record, true);
        EXPECT_EQ(confirmed, c.confirmed) << c.pSaNr.toString();
        EXPECT_EQ(record, c.record) << c.pSaNr.toString();
        // The filter's blanks arrive untrimmed.
        EXPECT_EQ(form->getMember("pFilter").toString(), "   X   ");
        EXPECT_TRUE(form->getMember("TopMost").toBool());
        EXPECT_FALSE(form->Loaded());
    }
}

TEST_F(ClientDialogsTest, PointerIsHourglassOnlyWhileThePickerShows) {
    auto form = picker();
    setTextbausteinformular(form);
    int16_t during = -1;
    // The pointer is read inside the answer, the one moment at which the form is up; -1 would
    // remain if the answer never ran.
    answerWith([&](ClientForm& f) {
        during = MDIMain().MousePointer();
        f.letMember("pSaNr", "5");
    });
    Integer confirmed = 0;
    Long record = 0;
    ShowTextModuleDialog("", "", confirmed, record, false);
    EXPECT_EQ(during, 11);
    EXPECT_EQ(MDIMain().MousePointer(), 0);

    // The picker fails while it is shown: the pointer is reset all the same.
    host_->form({FormAction::call([](FormModel&) { throw AutomationError(5, "frmTextbausteine", "x"); })});
    // The picker's own error number reaches the caller unchanged, after the pointer was put back.
    EXPECT_EQ(raisedError([&] { ShowTextModuleDialog("", "", confirmed, record, false); }), 5);
    EXPECT_EQ(MDIMain().MousePointer(), 0);
}

// The picker has TopMost but lacks the other members, so the call fails partway and the pointer
// must be back at 0 on that path too.
TEST_F(ClientDialogsTest, MissingMembersRaise438) {
    auto form = std::make_shared<ClientForm>("frmTextbausteine");
    form->declareMember("TopMost");
    setTextbausteinformular(form);
    Integer confirmed = 0;
    Long record = 0;
    EXPECT_EQ(raisedError([&] { ShowTextModuleDialog("", "", confirmed, record, false); }), 438);
    EXPECT_EQ(MDIMain().MousePointer(), 0);

    setEingabeformular(inputForm(false));
    EXPECT_EQ(raisedError([] { ShowInputDialog("C", "L", "x", 20, "A", "*"); }), 438);
}

TEST_F(ClientDialogsTest, InputDialogHandsOverAndAnswers) {
    auto form = inputForm(true);
    // Set beforehand, so that the call without a password character can be seen to leave it alone.
    form->control("Im").setProperty("PasswordChar", "#");
    setEingabeformular(form);
    answerWith([](ClientForm& f) { f.letMember("Eingabe", "Dach"); });
    Variant answer = ShowInputDialog("Filter", "Worte", "alt", 20, "A");
    EXPECT_EQ(answer.toString(), "Dach");
    EXPECT_EQ(form->getMember("frmCaption").toString(), "Filter");
    EXPECT_EQ(form->getMember("LCaption").toString(), "Worte");
    // The third to fifth arguments land in ImText at the indexes 1 to 3.
    EXPECT_EQ(form->memberAt("ImText", 1).toString(), "alt");
    EXPECT_EQ(form->memberAt("ImText", 2).toInteger(), 20);
    EXPECT_EQ(form->memberAt("ImText", 3).toString(), "A");
    // Without a password character the control keeps its own.
    EXPECT_EQ(form->control("Im").property("PasswordChar"), "#");
    EXPECT_FALSE(form->Loaded());

    answerWith([](ClientForm&) {});
    ShowInputDialog("C", "L", "", 1, "A", "*");
    EXPECT_EQ(form->control("Im").property("PasswordChar"), "*");
}

// Holds only as long as no picker handed in by an earlier test is still set.
TEST_F(ClientDialogsTest, NoFormHandedInRaises91) {
    Integer confirmed = 0;
    Long record = 0;
    EXPECT_EQ(raisedError([&] { ShowTextModuleDialog("", "", confirmed, record, false); }), 91);
}

// At 15 twips a pixel the screen is 15000 by 12000 and the form 6000 by 3000, so both Left and Top
// come to 4500. The larger form is 18000 by 15000, which puts its corner at negative coordinates.
TEST_F(ClientDialogsTest, StartFormCentresOnTheScreen) {
    desktop().screen().widthPixels = 1000;
    desktop().screen().heightPixels = 800;
    frmStartForm small({"start.bmp", 400, 200});
    small.Show();
    EXPECT_TRUE(small.Visible());
    EXPECT_EQ(small.control("Picture1").property("Picture"), "start.bmp");
    EXPECT_EQ(small.Width(), 6000);
    EXPECT_EQ(small.Left(), (15000 - 6000) / 2);
    EXPECT_EQ(small.Top(), (12000 - 3000) / 2);

    frmStartForm large({"gross.bmp", 1200, 1000});
    large.Show();
    EXPECT_LT(large.Left(), 0);
    EXPECT_LT(large.Top(), 0);
}

}  // namespace
}  // namespace bau
