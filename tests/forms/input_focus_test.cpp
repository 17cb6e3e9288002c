/*
 * Follows what happens to an input box as the focus enters and leaves it. The Tag selects the
 * treatment: on entry the box gets its entry colours and an editable text, on exit the text is
 * checked, completed or formatted. Most tests put the focus into txtEins, type, and then move to
 * txtZwei, because that move is what triggers the exit handling. Shared input state holds the text
 * found at entry and the lock that switches both routines off.
 */
#include "platform/dialog/scripted_dialog_host.h"
#include "tests/forms/forms_fixture.h"

namespace bau::test {
namespace {

using InputFocus = FormsTest;

constexpr int32_t kFensterHintergrund = static_cast<int32_t>(0x80000005u);
constexpr int32_t kFensterText = static_cast<int32_t>(0x80000008u);

// Entry removes the thousands points, and exit writes the number back in the format given by the
// Tag. In the last row the caret stands in front of the text: of the typed 15 only the 1 belongs
// to the set 0123, so 1234 becomes 11234 and is not formatted on exit.
TEST_F(InputFocus, NumberFieldDropsItsFormatWhileEdited) {
    struct Fall {
        const char* tag;
        const char* vorher;
        const char* beimEintritt;
        const char* getippt;
        const char* beimVerlassen;
    } faelle[] = {
        {"#,##0.00", "1.234,50", "1234,50", "", "1.234,50"},
        {"#,##0.00", "", "", "1234,5", "1.234,50"},
        {"#,##0.00", "", "", "12 3", "123,00"},  // blanks are taken out
        {"0.000", "", "", "-2,5", "-2,500"},
        {"#,##0.00", "", "", "1+2", ""},        // not a number: emptied, no message
        {"\\0123", "1.234", "1234", "15", "11234"},  // an own set is no number field
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.tag) + " <" + f.vorher + "> + <" + f.getippt + ">");
        EingabeTestForm form;
        // The helper sets Tag and text before it moves the focus, since the entry handling works
        // from both.
        Control& c = feld(form, f.tag, f.vorher);
        EXPECT_EQ(c.Text(), f.beimEintritt);
        form.typeText(f.getippt);
        form.focus("txtZwei");
        EXPECT_EQ(c.Text(), f.beimVerlassen);
    }
    // Counted over the whole table, so even the entry that is no number must pass without a
    // message.
    EXPECT_EQ(texte_->calls().size(), 0u);
}

TEST_F(InputFocus, DateFieldsCompleteTheCenturyAndRefuseWrongDays) {
    struct Fall {
        const char* eingabe;
        const char* ergebnis;
        bool abgelehnt;
    } faelle[] = {
        {"010205", "01.02.2005", false},   // two-digit year below 50: 20yy
        {"010285", "", true},              // not completed, then refused by the year
        {"31132005", "", true},
        {"31022005", "", true},            // no 31 February
        {"29022024", "29.02.2024", false}, // leap year
        {"29022023", "", true},
        {"01012031", "01.01.2031", false}, // years after 2030 are dates too
        {"17092069", "17.09.2069", false}, // the last day a stored day number holds
        {"18092069", "", true},
        {"31121919", "", true},
        {"01011920", "01.01.1920", false},
        {"", "", false},                   // an empty field is left alone
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.eingabe);
        EingabeTestForm form;
        Control& c = form.control("txtEins");
        // The mask supplies the points, so only digits are typed: 010205 stands as 01.02.05 before
        // the exit handling completes the year.
        c.setMask("##.##.####");
        c.setUseFillChar(true);
        c.setFillChar("_");
        feld(form, "D");
        form.typeText(f.eingabe);
        // Taken after the typing, so that only the check on leaving the field is counted.
        const int32_t beeps = desktop().beeps();
        form.focus("txtZwei");
        EXPECT_EQ(c.Text(), f.ergebnis);
        EXPECT_EQ(desktop().beeps() - beeps, f.abgelehnt ? 1 : 0);
        // A refused date keeps the focus in its field, with entry colours.
        EXPECT_EQ(form.ActiveControl(), f.abgelehnt ? &c : &form.control("txtZwei"));
        EXPECT_EQ(c.BackColor(), f.abgelehnt ? einstellungen().glHfE : kFensterHintergrund);
    }
    // One message for each of the six refused rows in the table.
    EXPECT_EQ(meldungen("MeldungZeigen 780 17020"), 6);
}

TEST_F(InputFocus, DateCheckBeepsEvenWithoutTheBeepSetting) {
    // With the setting off, the two refused dates still beep, whereas L_Beep obeys the setting and
    // leaves the count at 2.
    einstellungen().glBeep = false;
    EXPECT_EQ(L_DatumPruefen(Variant("31.04.2010")).toString(), "");
    EXPECT_EQ(L_DatumPruefen(Variant("30.04.2010")).toString(), "30.04.2010");
    EXPECT_EQ(L_DatumPruefen(Variant("ab.cd.efgh")).toString(), "");
    EXPECT_EQ(desktop().beeps(), 2);
    L_Beep();
    EXPECT_EQ(desktop().beeps(), 2);
}

TEST_F(InputFocus, TimeFieldsAreNormalisedOnExit) {
    struct Fall {
        const char* eingabe;
        const char* ergebnis;
    } faelle[] = {{"24", "24:00"}, {"2400", "24:00"}, {"0930", "09:30"}, {"1230", "12:30"}, {"", "__:__"}};
    // Hours alone are completed with 00 minutes, and 24:00 is accepted as a time. An untouched
    // field keeps its placeholders instead of being emptied.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.eingabe);
        EingabeTestForm form;
        Control& c = form.control("txtEins");
        c.setMask("##:##");
        c.setUseFillChar(true);
        c.setFillChar("_");
        c.setText("__:__");
        // The placeholder text is passed again because the helper sets the text itself and would
        // empty the box by default.
        feld(form, "T", "__:__");
        form.typeText(f.eingabe);
        form.focus("txtZwei");
        EXPECT_EQ(c.Text(), f.ergebnis);
    }
}

TEST_F(InputFocus, EntryColoursTextAtEntryAndInsertMode) {
    EingabeTestForm form;
    Control& c = form.control("txtEins");
    c.setText("Wert   ");
    form.beginModal();
    // Cleared after the form is shown and before the focus moves, so that only keys posted by this
    // entry are counted.
    desktop().clearPostedKeys();
    form.focus("txtEins");
    EXPECT_EQ(c.Text(), "Wert");  // no mask: right-trimmed on entry
    EXPECT_EQ(inputFieldState().glAlterText, "Wert");
    EXPECT_EQ(c.BackColor(), einstellungen().glHfE);
    EXPECT_EQ(c.ForeColor(), einstellungen().glVfE);
    // The insert flag was on: the Insert key went to the box.
    ASSERT_EQ(desktop().postedKeys().size(), 2u);
    EXPECT_EQ(desktop().postedKeys()[0].keyCode, vk::kInsert);

    // A selection is made on purpose, so that the check after the move can show that leaving the
    // field removes it.
    c.setSelLength(2);
    form.focus("txtZwei");
    EXPECT_EQ(c.BackColor(), kFensterHintergrund);
    EXPECT_EQ(c.ForeColor(), kFensterText);
    EXPECT_EQ(c.SelLength(), 0);
    EXPECT_TRUE(c.Insert());  // glInsert

    // While Alt is held no Insert key is sent; a read-only box keeps its colours.
    desktop().clearPostedKeys();
    // Two conditions are set up for one entry: the held Alt key must suppress the Insert key, and
    // the read-only state must suppress the entry colours.
    desktop().setKeyDown(vk::kMenu, true);
    c.setReadOnly(true);
    form.focus("txtEins");
    EXPECT_TRUE(desktop().postedKeys().empty());
    EXPECT_EQ(c.BackColor(), kFensterHintergrund);
}

TEST_F(InputFocus, FocusRoutinesRestWhileLocked) {
    EingabeTestForm form;
    Control& c = feld(form, "#,##0.00", "1.234,00");
    inputFieldState().glFokusGesperrt = true;
    // Gaining the focus has already removed the thousands point, so the formatted text is put
    // back. If the lock did not hold, L_GotFocus would turn it into 1234,00 again and L_LostFocus
    // would take away the entry colour.
    c.setText("1.234,00");
    L_GotFocus(c);
    L_LostFocus(c);
    EXPECT_EQ(c.Text(), "1.234,00");
    EXPECT_EQ(c.BackColor(), einstellungen().glHfE);
}

TEST_F(InputFocus, FocusGoesOnlyToVisibleEnabledControls) {
    EingabeTestForm form;
    feld(form, "a");
    Control& zwei = form.control("txtZwei");
    zwei.setEnabled(false);
    L_FocusSetzen(zwei);
    EXPECT_EQ(form.ActiveControl()->Name(), "txtEins");
    // Enabled again before it is hidden, so that each obstacle is tested on its own. A refused
    // call leaves the focus where it was and raises nothing.
    zwei.setEnabled(true);
    zwei.setVisible(false);
    L_FocusSetzen(zwei);
    EXPECT_EQ(form.ActiveControl()->Name(), "txtEins");
    zwei.setVisible(true);
    L_FocusSetzen(zwei);
    EXPECT_EQ(form.ActiveControl()->Name(), "txtZwei");
}

TEST_F(InputFocus, ScriptedUserFillsAFormThroughTheHost) {
    auto host = std::make_shared<ScriptedDialogHost>();
    std::string eins, zwei;
    // The Down key moves on to txtZwei only because the form is created as an "M" form. The focus
    // then goes to cmdOK before the texts are read, since the number is formatted only when its
    // field is left.
    host->form({FormAction::focus("txtEins"), FormAction::type("ab1"), FormAction::key(vk::kDown),
                FormAction::type("1234,5"), FormAction::focus("cmdOK"), FormAction::call([&](FormModel& f) {
                    eins = f.control("txtEins").Text();
                    zwei = f.control("txtZwei").Text();
                })});
    setDialogHost(host);
    EingabeTestForm form("M");
    form.control("txtEins").setTag("M");
    form.control("txtZwei").setTag("#,##0.00");
    dialogHost().showModal(form);
    EXPECT_EQ(eins, "AB1");
    EXPECT_EQ(zwei, "1.234,50");
    EXPECT_EQ(host->forms().at(0).actions.at(2), "key 40");
}

}  // namespace
}  // namespace bau::test
