/*
 * Covers the path of a key through an input box. Key-down handling deals with shortcuts, paste and
 * arrow keys and may rewrite the key, while key-press handling filters characters by the box's Tag
 * against sets built for the current language. Both take the key by reference, and a code of 0
 * means that it is dropped. The language and separators must be set before a key is sent. Many
 * tests type through the form, others call the handlers directly to see the changed code.
 */
#include "base/key_send.h"
#include "platform/clipboard/clipboard.h"
#include "platform/helperservice/hilfsdienst.h"
#include "tests/forms/forms_fixture.h"

#include <vector>

namespace bau::test {
namespace {

using InputKeys = FormsTest;

TEST_F(InputKeys, CharacterSetsFollowTheLanguage) {
    // A reference to the shared state, so the checks below see the sets as rebuilt by each sprache
    // call. Sizes needed later must be copied, as fDeutsch is.
    const InputFieldState& z = inputFieldState();
    EXPECT_EQ(z.glZeichenA.size(), 103u);
    EXPECT_NE(z.glZeichenA.find("ü"), std::string::npos);
    EXPECT_EQ(z.glZeichenA.back(), '"');
    EXPECT_EQ(z.glZeichenNum, "1234567890+-,. ");
    EXPECT_EQ(z.glZeichenF.find_first_of("/\\?*<>|.:°½¼\""), std::string::npos);
    const std::size_t fDeutsch = z.glZeichenF.size();

    // A first start-up before the language is written: every code 32-255.
    sprache("");
    // Codes 32 to 255 are 224 characters, one byte each.
    EXPECT_EQ(z.glZeichenA.size(), 224u);
    EXPECT_EQ(static_cast<unsigned char>(z.glZeichenA.front()), 32);
    EXPECT_EQ(static_cast<unsigned char>(z.glZeichenA.back()), 255);

    sprache("Russland");
    // The added groups make 90 characters more than the set built for Austria.
    EXPECT_EQ(z.glZeichenF.size(), fDeutsch + 46 + 4 + 2 + 9 + 2 + 15 + 12);
    EXPECT_EQ(z.glZeichenSprache, "Russland");
}

TEST_F(InputKeys, TypedCharactersByFieldType) {
    struct Fall {
        const char* tag;
        const char* getippt;
        const char* ergebnis;
    } faelle[] = {
        {"", "aB1ä§ ?", "aB1ä§ ?"},       // free text: set A as typed
        {"a", "xY", "xY"},
        {"A", "aä1ß", "AÄ1ß"},           // capitals; sharp s has no capital
        {"M", "aä-x_", "A-X_"},           // Ä is not in set M
        {"m", "q", "Q"},
        {"F", "a/b?c.d", "abcd"},
        {"Z", "1 2a,", "1 2"},
        {"D", "01.02", "0102"},
        {"t", "9:30", "930"},
        {"\\ABC", "abcdA", "ABCA"},      // own set, capitals by its first letter
        {"\\abc", "aAbBd", "ab"},
        {"\\", "abc", ""},
        {"Q", "abc1 ", ""},               // unknown type: every printable key dropped
        {"#,##0.00", "1a2-+ ", "12-+ "},
    };
    // The focus stays in the box, so the text is the bare result of the filter; no exit handling
    // has emptied or formatted it. For \ABC the capital first letter turns typed small letters
    // into capitals, so abcdA gives ABCA with the d dropped. For \abc case counts, and the typed A
    // and B are lost.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string("Tag ") + f.tag);
        EingabeTestForm form;
        Control& c = feld(form, f.tag);
        form.typeText(f.getippt);
        EXPECT_EQ(c.Text(), f.ergebnis);
    }
}

TEST_F(InputKeys, FilterFlagAndSpecialCodes) {
    struct Fall {
        const char* tag;
        Integer code;
        Integer danach;
        int flag;  // 1 true, 0 false, -1 untouched
    } faelle[] = {
        {"A", 13, 0, -1},  {"A", 27, 0, -1},  // Enter and Escape dropped in any field
        {"Q", 9, 9, -1},                      // Tab passes untouched
        {"Q", 8, 8, 1},                       // Backspace passes every filter
        {"Z", 22, 22, 1},  {"Z", 3, 3, 1},    // Ctrl+V and Ctrl+C are not filtered
        {"Z", 'a', 0, 0},  {"Z", '5', '5', 1},
        {"L", 'a', 0, -1},                    // locked: dropped with a beep
    };
    EingabeTestForm form;
    Control& c = form.control("txtEins");
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.tag) + " " + std::to_string(f.code));
        c.setTag(f.tag);
        Integer code = f.code;
        // One call starts with true and the other with false. A flag the handler does not touch
        // keeps both values, which a single call could not tell apart from a flag that was set.
        bool flag = true, flag2 = false;
        L_KeyPress(c, code, &flag);
        Integer code2 = f.code;
        L_KeyPress(c, code2, &flag2);
        EXPECT_EQ(code, f.danach);
        if (f.flag == -1) {
            EXPECT_TRUE(flag);
            EXPECT_FALSE(flag2);
        } else {
            EXPECT_EQ(flag, f.flag == 1);
        }
    }
    // The other dropped keys in the table make no sound.
    EXPECT_EQ(desktop().beeps(), 2);  // the locked field, twice
}

TEST_F(InputKeys, CzechCapitalsKeepTheirCase) {
    EingabeTestForm form;
    Control& c = form.control("txtEins");
    c.setTag("A");
    sprache("Polen");  // set A of every code, capitals as usual
    Integer code = 232;
    L_KeyPress(c, code);
    EXPECT_EQ(code, 200);
    sprache("Tschechien");
    // The first call changed the code to 200 in place, so it has to be set again. Under Tschechien
    // the same letter in a capitals field stays 232.
    code = 232;
    L_KeyPress(c, code);
    EXPECT_EQ(code, 232);
}

// A number holds one decimal separator, so typing another moves the existing one to the caret. For
// 12,5 with the caret at 1, the old comma goes, 125 is left, and the new one gives 1,25 with the
// caret at 2. For 1,25 with the caret at 4, removing the comma shifts the caret to 3, and the
// result is 125, with the caret at 4. Point and comma both count as the separator and are written
// as the one set.
TEST_F(InputKeys, SecondDecimalSeparatorMovesTheFirst) {
    struct Fall {
        const char* trenner;
        const char* text;
        int32_t caret;
        const char* getippt;
        const char* ergebnis;
        int32_t caretDanach;
    } faelle[] = {
        {",", "12,5", 1, ".", "1,25", 2},   // separator right of the caret moves left
        {",", "12,5", 2, ",", "12,5", 3},   // right behind the caret: the caret jumps it
        {",", "1,25", 4, ",", "125,", 4},   // left of the caret moves right
        {",", "125", 1, ".", "1,25", 2},    // the first separator is simply typed
        {".", "12.5", 1, ",", "1.25", 2},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.text) + " caret " + std::to_string(f.caret) + " " + f.getippt);
        // Set before the box gets the focus, because entry and typing both work with these
        // separators.
        einstellungen().glDezimalTrenner = f.trenner;
        einstellungen().glTausenderTrenner = std::string(f.trenner) == "," ? "." : ",";
        EingabeTestForm form;
        Control& c = feld(form, "#,##0.00", f.text);
        c.setSelStart(f.caret);
        form.typeText(f.getippt);
        EXPECT_EQ(c.Text(), f.ergebnis);
        EXPECT_EQ(c.SelStart(), f.caretDanach);
    }
}

TEST_F(InputKeys, YesNoFieldHoldsXOrBlank) {
    EingabeTestForm form;
    Control& c = feld(form, "J");
    // The blank works as a switch: it turns an empty or blank field into X, and an X into a blank.
    form.typeText(" ");
    EXPECT_EQ(c.Text(), "X");
    form.typeText(" ");
    EXPECT_EQ(c.Text(), " ");
    form.typeText("n");
    EXPECT_EQ(c.Text(), "");  // an N empties the field and is dropped itself
    form.typeText("j");
    EXPECT_EQ(c.Text(), "X");
    // Calls the handler directly to show that a typed small x is changed to a capital in the code
    // itself.
    Integer code = 'x';
    L_KeyPress(c, code);
    EXPECT_EQ(code, 'X');
}

TEST_F(InputKeys, ShortcutsUndoClearAndCase) {
    EingabeTestForm form;
    Control& c = feld(form, "a", "Alter Text");
    form.typeText(" neu");
    // After the focus change the caret stands at the start, so typed text goes in front.
    EXPECT_EQ(c.Text(), " neuAlter Text");
    form.pressKey('Z', kCtrlMask);
    // Undo goes back to the text the field had when it got the focus, not just one character.
    EXPECT_EQ(c.Text(), "Alter Text");
    form.typeText("x");
    form.pressKey(vk::kBack, kAltMask);  // Alt+Backspace acts as Ctrl+Z
    EXPECT_EQ(c.Text(), "Alter Text");
    form.pressKey('G', kCtrlMask);
    EXPECT_EQ(c.Text(), "ALTER TEXT");
    form.pressKey('K', kCtrlMask);
    EXPECT_EQ(c.Text(), "alter text");
    c.setSelStart(5);
    form.pressKey('D', kCtrlMask);  // deletes from the caret to the end
    EXPECT_EQ(c.Text(), "alter");
    form.pressKey('Y', kCtrlMask);
    EXPECT_EQ(c.Text(), "");

    // Ctrl+K lowers only free-text fields; a read-only field keeps its text.
    Control& z = feld(form, "A", "ABC", "txtZwei");
    form.pressKey('K', kCtrlMask);
    EXPECT_EQ(z.Text(), "ABC");
    z.setReadOnly(true);
    form.pressKey('Y', kCtrlMask);
    form.pressKey('Z', kCtrlMask);
    EXPECT_EQ(z.Text(), "ABC");
}

// A paste is taken whole or not at all: one character outside the set leaves the field empty, with
// one message and one beep. The check differs from typing in both directions: a number field
// marked Z refuses a pasted blank, while a date field accepts pasted points that it would drop
// when typed.
TEST_F(InputKeys, PasteIsCheckedAgainstTheFieldsSet) {
    struct Fall {
        const char* tag;
        const char* ablage;
        bool angenommen;
    } faelle[] = {
        {"Z", "12 34", false},        // a typed blank passes, a pasted one does not
        {"Z", "1234", true},
        {"", "Hallo, Welt!", true},   // a free-text field takes set A
        {"", "a\tb", false},
        {"F", "a/b", false},
        {"#,##0.00", "1.234,5", true},
        {"D", "01.02.2005", true},
        {"J", "X", true},
        {"\\AB", "ABBA", true},
        {"\\AB", "ABC", false},
    };
    for (const Fall& f : faelle) {
        // Ctrl+V and Shift+Insert must give the same result, so each row runs with both.
        for (const bool shiftInsert : {false, true}) {
            SCOPED_TRACE(std::string("Tag ") + f.tag + " <" + f.ablage + ">" + (shiftInsert ? " Shift+Einfg" : ""));
            clipboardSetText(f.ablage);
            EingabeTestForm form;
            Control& c = feld(form, f.tag);
            // Both counters run on through the loop, so only the difference belongs to this paste.
            const int meldungenVorher = meldungen("MeldungZeigen 780 18970");
            const int32_t beepsVorher = desktop().beeps();
            if (shiftInsert)
                form.pressKey(vk::kInsert, kShiftMask);
            else
                form.pressKey('V', kCtrlMask);
            EXPECT_EQ(c.Text(), f.angenommen ? f.ablage : "");
            EXPECT_EQ(meldungen("MeldungZeigen 780 18970") - meldungenVorher, f.angenommen ? 0 : 1);
            EXPECT_EQ(desktop().beeps() - beepsVorher, f.angenommen ? 0 : 1);
            EXPECT_EQ(form.ActiveControl(), &c);
        }
    }
}

TEST_F(InputKeys, ArrowKeysMoveBetweenFieldsOfAnMForm) {
    EingabeTestForm form("M");
    feld(form, "a", "eins");
    form.pressKey(vk::kDown);
    EXPECT_EQ(form.ActiveControl()->Name(), "txtZwei");
    form.pressKey(vk::kUp);
    EXPECT_EQ(form.ActiveControl()->Name(), "txtEins");

    // The counterpart: without the form type "M" the Down key leaves the focus where it is.
    EingabeTestForm andere("");
    feld(andere, "a", "eins");
    andere.pressKey(vk::kDown);
    EXPECT_EQ(andere.ActiveControl()->Name(), "txtEins");
}

TEST_F(InputKeys, ShiftTabOfATFormBecomesAltLeft) {
    EingabeTestForm form("T");
    Control& c = feld(form, "a");
    Integer k = vk::kTab, s = kShiftMask;
    // The handler changes both key and shift state, so later handling sees Alt+Left instead of
    // Shift+Tab.
    L_KeyDown("T", c, k, s);
    EXPECT_EQ(k, vk::kLeft);
    EXPECT_EQ(s, kAltMask);
    k = vk::kControl, s = kCtrlMask;
    L_KeyDown("", c, k, s);  // a modifier key alone is dropped
    EXPECT_EQ(k, 0);
    EXPECT_EQ(s, 0);
}

TEST_F(InputKeys, FieldEditorRunsWithTheFocusRoutinesLocked) {
    auto dienst = std::make_shared<RecordingHelperService>();
    setHilfsdienst(dienst);
    EingabeTestForm form;
    Control& c = feld(form, "A", "Text");
    // The length decides whether Ctrl+R opens the editor: with 5 characters the service is not
    // called, with 80 it is.
    c.setMaxLength(5);
    form.pressKey('R', kCtrlMask);
    EXPECT_TRUE(dienst->calls().empty());
    c.setMaxLength(80);
    form.pressKey('R', kCtrlMask);
    ASSERT_EQ(dienst->calls().size(), 1u);
    EXPECT_EQ(dienst->calls()[0], "TextfeldBearbeiten 1 txtEins");
    // The lock has to be released once the editor returns. If it stayed on, L_GotFocus and
    // L_LostFocus would do nothing for the fields used afterwards.
    EXPECT_FALSE(inputFieldState().glFokusGesperrt);
}

// Each event holds key code, scan code and whether the key goes up. The modifier is pressed before
// the key and released after it: 1 sends Shift (16), 2 Ctrl (17) and 4 Alt (18). The combined
// value 3 matches no single key, so events with code 0 surround the key instead.
TEST_F(InputKeys, SimulatedKeysArePostedAroundTheModifier) {
    struct Fall {
        Integer taste;
        Variant modifier;
        std::vector<KeyEvent> ereignisse;
    } faelle[] = {
        {9, Variant::missing(), {{9, 15, false}, {9, 15, true}}},
        {9, Variant(Integer(1)), {{16, 42, false}, {9, 15, false}, {9, 15, true}, {16, 42, true}}},
        {45, Variant(Integer(2)), {{17, 29, false}, {45, 82, false}, {45, 82, true}, {17, 29, true}}},
        {37, Variant(Integer(4)), {{18, 56, false}, {37, 75, false}, {37, 75, true}, {18, 56, true}}},
        {65, Variant(Integer(3)), {{0, 0, false}, {65, 30, false}, {65, 30, true}, {0, 0, true}}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.taste);
        // The desktop collects posted keys until they are cleared, and the comparison below covers
        // the whole list including its order.
        desktop().clearPostedKeys();
        L_TasteSenden(f.taste, f.modifier);
        EXPECT_EQ(desktop().postedKeys(), f.ereignisse);
    }
}

}  // namespace
}  // namespace bau::test
