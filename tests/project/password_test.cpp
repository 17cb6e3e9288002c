// The project password: the prompt's steps through the scripted dialog host,
// the refused open, the stored form and the length limit.

#include "platform/utility/scramble.h"
#include "project/password.h"
#include "tests/project/project_fixture.h"

namespace bau::test {
namespace {

class Password : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        basis_ = neuesProjektOeffnen("P");
    }
    static std::vector<FormAction> eingeben(const std::string& text) {
        return {FormAction::setText("SE1", text), FormAction::press("Cmd1", 0)};
    }
    // Sets the password through the confirm step.
    void setzen(const std::string& pwd) {
        dialogs_->form(eingeben(pwd));
        std::string neu = pwd;
        ASSERT_TRUE(DateiPasswortPruefen(2, basis_, neu, 1));
    }

    std::string basis_;
};

TEST_F(Password, WithoutPasswordNoPrompt) {
    EXPECT_TRUE(dialogs_->forms().empty());
    std::string leer;
    DateiPasswortLesenSchreiben(1, basis_, leer, 1);
    EXPECT_EQ(leer, "");
}

TEST_F(Password, SetIsConfirmedStoredScrambledAndAskedAtOpen) {
    setzen("Geheim-42");
    ASSERT_EQ(dialogs_->forms().size(), 1u);
    EXPECT_EQ(dialogs_->forms()[0].title, "Passwort bestätigen");
    const std::string feld = satz("P.PLV", 2, 384).text(305, 15);
    EXPECT_EQ(feld.find("Geheim"), std::string::npos);
    std::string gelesen;
    DateiPasswortLesenSchreiben(1, basis_, gelesen, 1);
    EXPECT_EQ(gelesen, "Geheim-42");

    // Opening asks: a wrong entry is told and tried again, the right one opens.
    dialogs_->clear();
    dialogs_->form({FormAction::setText("SE1", "geheim-42"), FormAction::press("Cmd1", 0),
                    FormAction::setText("SE1", "Geheim-42"), FormAction::key(13)});
    std::string name = "p";
    EXPECT_EQ(oeffnen(*prj_, name), Variant(int16_t(-1)));
    ASSERT_EQ(dialogs_->messageBoxes().size(), 1u);
    EXPECT_EQ(dialogs_->messageBoxes()[0].text, "Das Passwort ist falsch.");
    EXPECT_TRUE(meldungen_.empty());
}

TEST_F(Password, TypedKeyByKeyThroughTheInputField) {
    setzen("Geheim-42");
    dialogs_->clear();
    // The entry field filters what is typed as a free-text field does: a
    // brace is no character of its set and is dropped. Enter is OK.
    dialogs_->form({FormAction::focus("SE1"), FormAction::type("Ge{heim-42}"), FormAction::key(13)});
    std::string name = "p";
    EXPECT_EQ(oeffnen(*prj_, name), Variant(int16_t(-1)));
    EXPECT_TRUE(dialogs_->messageBoxes().empty());
    EXPECT_TRUE(meldungen_.empty());
}

TEST_F(Password, CancelledPromptOpensNothing) {
    setzen("abc");
    for (auto abbruch : {FormAction::press("Cmd1", 1), FormAction::key(27), FormAction::close()}) {
        SCOPED_TRACE(abbruch.describe());
        meldungen_.clear();
        dialogs_->form({abbruch});
        std::string name = " " + pfad("p.plv");
        const Variant ergebnis = prj_->DBOpen(name);
        EXPECT_TRUE(ergebnis.isEmpty());
        EXPECT_EQ(name, basis_);
        EXPECT_EQ(openChannels(), 0);
        EXPECT_EQ(meldungen_, (std::vector<Meldung>{{99001, "PRJ:DBOpen", "Ungültiges Passwort"}}));
    }
}

TEST_F(Password, ChangeAsksTheOldOneFirstThenConfirmsTheNewOne) {
    setzen("alt");
    dialogs_->clear();
    // Old password, then the new one twice: a mismatch is told and asked again.
    dialogs_->form({FormAction::setText("SE1", "alt"), FormAction::press("Cmd1", 0),
                    FormAction::setText("SE1", "neu?"), FormAction::press("Cmd1", 0),
                    FormAction::setText("SE1", "neu"), FormAction::press("Cmd1", 0)});
    std::string neu = "neu";
    EXPECT_TRUE(DateiPasswortPruefen(2, basis_, neu, 1));
    ASSERT_EQ(dialogs_->messageBoxes().size(), 1u);
    EXPECT_EQ(dialogs_->messageBoxes()[0].text, "Die Passwörter stimmen nicht überein.");
    std::string gelesen;
    DateiPasswortLesenSchreiben(1, basis_, gelesen, 1);
    EXPECT_EQ(gelesen, "neu");
}

TEST_F(Password, LongerThanTheFieldIsRefusedWhenSet) {
    setzen("fünfzehnZeiche");  // 15 characters fit
    std::string neu(16, 'x');
    EXPECT_FALSE(DateiPasswortPruefen(2, basis_, neu, 1));
    ASSERT_EQ(dialogs_->messageBoxes().size(), 1u);
    EXPECT_NE(dialogs_->messageBoxes()[0].text.find("15 Zeichen"), std::string::npos);
    EXPECT_EQ(dialogs_->forms().size(), 1u);  // only the one of setzen
    DateiPasswortLesenSchreiben(2, basis_, neu, 1);  // refused here too
    std::string gelesen;
    DateiPasswortLesenSchreiben(1, basis_, gelesen, 1);
    EXPECT_EQ(gelesen, "fünfzehnZeiche");
}

TEST_F(Password, MeasurementSheetKindsUseTheirOwnFields) {
    for (int16_t art : {2, 3}) {
        std::string pwd = "m" + std::to_string(art);
        DateiPasswortLesenSchreiben(2, basis_, pwd, art);
    }
    std::string a, b;
    DateiPasswortLesenSchreiben(1, basis_, a, 2);
    DateiPasswortLesenSchreiben(1, basis_, b, 3);
    EXPECT_EQ(a, "m2");
    EXPECT_EQ(b, "m3");
}

}  // namespace
}  // namespace bau::test
