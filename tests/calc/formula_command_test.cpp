// The formula commands: assignments and the variable table, rounding, the
// reserved names, and the message buffer in its quiet and collect modes.

#include "calc/formula_command.h"

#include "calc/formula_eval.h"
#include "calc/global_variables.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/textservice/textdienst.h"
#include "tests/support/test_support.h"

#include <memory>

namespace bau {
namespace {

using namespace formel;

class FormelBefehle : public test::ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(host_);
    }

    struct Antwort {
        double wert;
        int16_t status;
        std::string zeile;
    };
    Antwort befehl(int16_t opcode, std::string zeile, int16_t nachkomma = 2, double wert = 0) {
        int16_t status = 0;
        FormelBefehl(opcode, zeile, wert, nachkomma, status);
        return {wert, status, zeile};
    }
    std::vector<std::string> namen() { return formelVariablen().namen; }
    std::size_t boxen() { return host_->messageBoxes().size(); }

    std::shared_ptr<ScriptedDialogHost> host_ = std::make_shared<ScriptedDialogHost>();
};

TEST_F(FormelBefehle, AssignAndEvaluate) {
    Antwort a = befehl(kZuweisen, "A = 2,5*3");
    EXPECT_EQ(a.wert, 7.5);
    EXPECT_EQ(a.status, kGespeichert);
    a = befehl(kRechnen, "A*2");
    EXPECT_EQ(a.wert, 15);
    EXPECT_EQ(a.status, kEingesetzt);
    // reassigning keeps the place
    befehl(kZuweisen, "B = 1");
    befehl(kZuweisen, "A = 4");
    EXPECT_EQ(namen(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(formelVariablen().werte[0], 4);
    // a line without "=" through opcode 11 is evaluated
    EXPECT_EQ(befehl(kZuweisen, "A+1").wert, 5);
    befehl(kLeeren, "");
    EXPECT_TRUE(namen().empty());
    EXPECT_EQ(boxen(), 0u);
}

TEST_F(FormelBefehle, NamesAreOrderedByLength) {
    befehl(kZuweisen, "AB=1");
    befehl(kZuweisen, "ABC=2");
    befehl(kZuweisen, "A=3");
    befehl(kZuweisen, "XY=4");
    EXPECT_EQ(namen(), (std::vector<std::string>{"ABC", "AB", "XY", "A"}));
    // the longest name is replaced first, so ABC is not read as AB and C
    EXPECT_EQ(befehl(kRechnen, "ABC+AB+A").wert, 6);
}

TEST_F(FormelBefehle, Rounding) {
    const struct {
        const char* zeile;
        int16_t nachkomma;
        double wert;
    } faelle[] = {{"2.345", 2, 2.35}, {"-2.345", 2, -2.34}, {"1234", -2, 1200}, {"2/3", 0, 1}, {"1/3", 3, 0.333}};
    for (const auto& f : faelle) EXPECT_EQ(befehl(kRechnen, f.zeile, f.nachkomma).wert, f.wert) << f.zeile;
}

TEST_F(FormelBefehle, RefusedAssignments) {
    befehl(kStillAn, "");
    const struct {
        const char* zeile;
        int16_t status;
    } faelle[] = {
        {"PI = 3", kReserviert}, {"SIN = 1", kReserviert}, {"E = 1", kReserviert}, {"A.B = 1", kReserviert},
        {"A B = 1", kReserviert}, {"&X = 1", kReserviert},
        {"2X = 3", kNameVorOperand}, {"A = 1 = 2", kGleichheit},
        {"A = 1/", 19}, {"A = 1.2.3", 20},
        // a failed evaluation is reported and stores nothing
        {"C = 5/0", kDivisionNull}, {"C = 10^15", kZuGross},
        // with an empty table the evaluator sees the name itself
        {"B = X*2", kNameVorOperand},
    };
    for (const auto& f : faelle) EXPECT_EQ(befehl(kZuweisen, f.zeile).status, f.status) << f.zeile;
    EXPECT_TRUE(namen().empty());
    EXPECT_EQ(befehl(kRechnen, "A = 3").status, kGleichheit);
    // with a variable in the table the substitution finds the unknown name
    befehl(kZuweisen, "A = 1");
    EXPECT_EQ(befehl(kZuweisen, "B = X*2").status, kNameVorOperand);
    EXPECT_EQ(namen(), std::vector<std::string>{"A"});
    EXPECT_EQ(boxen(), 0u);
}

TEST_F(FormelBefehle, SyntaxFaultsSurviveTheSubstitutionExceptForbiddenCharacters) {
    befehl(kStillAn, "");
    befehl(kZuweisen, "A_B = 2");
    // "_" in a name: the substitution replaces it, the line computes (stored sheets use such names)
    Antwort a = befehl(kRechnen, "A_B*3");
    EXPECT_EQ(a.wert, 6);
    EXPECT_EQ(a.status, kEingesetzt);
    // an operator pair or a bracket beside a number stays a fault
    befehl(kZuweisen, "A = 2");
    EXPECT_EQ(befehl(kRechnen, "A*/2").status, 10);
    EXPECT_EQ(befehl(kRechnen, "3.(A)").status, 16);
}

TEST_F(FormelBefehle, StoreDeleteAndExists) {
    Antwort a = befehl(kSpeichern, "menge = egal", 2, 12.5);
    EXPECT_EQ(a.status, kGespeichert);
    EXPECT_EQ(a.zeile, "MENGE = EGAL");
    EXPECT_EQ(namen(), std::vector<std::string>{"menge"});  // stored as written, never found by the substitution
    befehl(kZuweisen, "M = 1");
    EXPECT_EQ(befehl(kVorhanden, "m = 0", 2).status, kExistiert);
    EXPECT_EQ(boxen(), 1u);  // with decimals the box asks
    EXPECT_EQ(befehl(kVorhanden, "M = 0", 0).status, kExistiert);
    EXPECT_EQ(boxen(), 1u);  // without decimals it stays silent
    EXPECT_EQ(befehl(kLoeschen, "Q = 0").status, 0);
    EXPECT_EQ(befehl(kLoeschen, "M = 0").status, 0);
    EXPECT_EQ(namen(), std::vector<std::string>{"menge"});
}

TEST_F(FormelBefehle, ReplaceVariablesInTheLine) {
    befehl(kZuweisen, "A = 3");
    EXPECT_EQ(befehl(kMitWerten, "A*2,5").zeile, "3*2.5");
    EXPECT_EQ(befehl(kMitWertenUndBemerkung, "A*2 ;Menge").zeile, "3*2   'A*2 ';Menge");
}

TEST_F(FormelBefehle, MessagesOneBoxPerFault) {
    auto& texte = textdienst();
    befehl(kRechnen, "5/0");
    ASSERT_EQ(boxen(), 1u);
    const ShownDialog box = host_->messageBoxes()[0];
    EXPECT_EQ(box.text, "5/0\r\n" + texte.GetText(14470));
    EXPECT_EQ(box.title, texte.GetText(14505) + " 15");
    EXPECT_EQ(box.style, vbExclamation);
    befehl(kZuweisen, "PI = 1");
    EXPECT_EQ(host_->messageBoxes()[1].text, "PI = 1\r\n'PI' " + texte.GetText(14415));
    // a partial result of 1E15 or more is reported once, through the message step
    befehl(kRechnen, "10^15+1");
    ASSERT_EQ(boxen(), 3u);
    EXPECT_EQ(host_->messageBoxes()[2].text, "10^15+1\r\n" + texte.GetText(14510));
    // opcode 10 reports the status passed in
    int16_t status = 3;
    std::string zeile;
    double wert = 0;
    FormelBefehl(kLeeren, zeile, wert, 2, status);
    EXPECT_EQ(host_->messageBoxes()[3].text, "\r\n" + texte.GetText(14425));
}

TEST_F(FormelBefehle, QuietModeShowsNothing) {
    befehl(kStillAn, "");
    EXPECT_EQ(befehl(kRechnen, "5/0").status, kDivisionNull);
    EXPECT_EQ(befehl(kRechnen, "10^15").status, kZuGross);  // no warning box either
    befehl(kStillAus, "");
    EXPECT_EQ(boxen(), 0u);
}

TEST_F(FormelBefehle, CollectModeGathersIntoOneBox) {
    auto& texte = textdienst();
    befehl(kSammelnAn, "");
    befehl(kRechnen, "5/0");
    befehl(kRechnen, "LN(0)");
    befehl(kRechnen, "2(3)");
    EXPECT_EQ(boxen(), 0u);
    befehl(kSammelnAus, "");
    ASSERT_EQ(boxen(), 1u);
    const ShownDialog box = host_->messageBoxes()[0];
    EXPECT_EQ(box.text, "5/0  " + texte.GetText(14470) + " (15)\r\nLN(0)  " + texte.GetText(14455) +
                            " (12)\r\n2(3)  " + texte.GetText(14475) + " (16)");
    // the title shows the code 0 as blanks only
    const std::string titel = texte.GetText(14505);
    EXPECT_EQ(box.title.substr(0, titel.size() + 1), titel + " ");
    EXPECT_EQ(box.title.find_first_not_of(' ', titel.size()), std::string::npos);

    // past 500 characters the buffer ends with "..." and grows no more
    befehl(kSammelnAn, "");
    for (int i = 0; i < 40; ++i) befehl(kRechnen, "1234567890/0");
    befehl(kSammelnAus, "");
    ASSERT_EQ(boxen(), 2u);
    const std::string lang = host_->messageBoxes()[1].text;
    EXPECT_LT(lang.size(), 600u);
    EXPECT_EQ(lang.substr(lang.size() - 5), "\r\n...");
}

}  // namespace
}  // namespace bau
