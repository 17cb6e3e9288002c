// Number texts, the syntax check and the text routines around the
// evaluator: substitution, the line with values and the comment split.

#include "calc/formula_number.h"
#include "calc/formula_substitution.h"
#include "calc/formula_syntax.h"
#include "calc/global_variables.h"

#include "platform/dialog/scripted_dialog_host.h"
#include "tests/support/test_support.h"

#include <memory>

namespace bau {
namespace {

using test::ApartmentTest;

// Checks the text side of the formula code against tables of inputs and expected outputs: number
// formatting and reading, the syntax check, the replacement of names by values, and the split of
// formula and comment. The fixture installs a scripted dialog host before each test, so that
// warnings are recorded and can be counted. Most routines change their text in place and report
// through a status, so the loops start each row with a fresh copy and status 0.
class FormelTexte : public ApartmentTest {
protected:
    // The base set-up runs first, then the host is installed.
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(host_);
    }
    // Shared, so the fixture can still read the recorded message boxes after handing the host
    // over.
    std::shared_ptr<ScriptedDialogHost> host_ = std::make_shared<ScriptedDialogHost>();
};

// From 0.0001 up a fraction has no zero before the point, as in ".0001"; smaller values have one,
// as in "0.00001".
TEST_F(FormelTexte, NumberTexts) {
    const struct {
        double wert;
        const char* text;
    } faelle[] = {
        {0, "0"}, {0.5, ".5"}, {-0.25, "-.25"}, {1.0 / 3, ".333333333333333"}, {0.0001, ".0001"}, {12.5, "12.5"},
        {123456789012345, "123456789012345"}, {7, "7"}, {-1234.5, "-1234.5"},
        // below 0.0001 written out, beginning with "0."
        {0.00001, "0.00001"}, {0.000015, "0.000015"}, {-0.00000025, "-0.00000025"}, {0.000099999, "0.000099999"},
        // 15 significant digits
        {2.0 / 3, ".666666666666667"}, {123456.7890123456, "123456.789012346"},
    };
    for (const auto& f : faelle) EXPECT_EQ(ZahlOhneExponent(f.wert), f.text) << f.wert;
    // None of the values above may raise a warning.
    EXPECT_TRUE(host_->messageBoxes().empty());
}

TEST_F(FormelTexte, NumbersFromOneE15OnHaveNoTextAndWarn) {
    EXPECT_EQ(ZahlOhneExponent(1e15), "");
    // The limit applies after rounding to 15 digits, so a value just below 1E15 has no text
    // either.
    EXPECT_EQ(ZahlOhneExponent(999999999999999.9), "");  // rounds to 1E15
    EXPECT_EQ(ZahlOhneExponent(-2e20), "");
    // One warning for each call. ASSERT stops the test here if the count is wrong, since the next
    // line reads the first entry.
    ASSERT_EQ(host_->messageBoxes().size(), 3u);
    EXPECT_EQ(host_->messageBoxes()[0].style, vbExclamation);
}

TEST_F(FormelTexte, LeadingNumbersAndPlainNumbers) {
    EXPECT_EQ(formelLeadingNumber("1.5E3*2"), 1500);
    // Blanks are passed over even between digits.
    EXPECT_EQ(formelLeadingNumber(" - 2 5"), -25);
    EXPECT_EQ(formelLeadingNumber("2D-1"), 0.2);
    EXPECT_EQ(formelLeadingNumber("X2"), 0);
    // Too small reads as 0, while too large raises error 6.
    EXPECT_EQ(formelLeadingNumber("1E-400"), 0);
    EXPECT_EQ(test::raisedError([] { formelLeadingNumber("1E400"); }), 6);
    EXPECT_TRUE(formelIstZahl("7"));
    EXPECT_TRUE(formelIstZahl("+7"));
    // A plain number must match its own number text: 7.0 is written "7" and 0.5 is written ".5",
    // and 1E15 has no text at all.
    EXPECT_FALSE(formelIstZahl("7.0"));
    EXPECT_FALSE(formelIstZahl("0.5"));
    EXPECT_FALSE(formelIstZahl("1000000000000000"));
}

// The text is rewritten as well as checked: commas become points, square brackets round ones,
// letters upper case, and a closed quoted note turns into as many blanks ("'area'" and the blank
// behind it leave seven). The rewriting shows even when a status is set, as in the row with the
// open quote. "_" passes left of "=" only.
TEST_F(FormelTexte, SyntaxCheck) {
    const struct {
        const char* vorher;
        const char* nachher;
        int16_t status;
    } faelle[] = {
        {"A = 2,5 * [3 + 4]", "A = 2.5 * (3 + 4)", 0},
        {"X='area' 2*3", "X=       2*3", 0},
        {"X=2 'open", "X=2 'OPEN", 17},
        {"2*3;note 'x", "2*3", 0},
        {"5.+3", "5 +3", 0},
        {"1.2.3", "1.2.3", 20},
        {"2+.*3", "2+ *3", 21},
        {"3(4)", "3(4)", 16},
        {"3 (4)", "3 (4)", 16},
        {"(4)", "(4)", 0},
        {"2*(3+)", "2*(3+)", 19},
        {"2*3-", "2*3-", 19},
        {"2+/3", "2+/3", 10},
        {"2--3", "2--3", 0},
        {"2+-3", "2+-3", 0},
        {"A_B=2", "A_B=2", 0},
        {"A=B_C", "A=B_C", 3},
        {"2~3", "2~3", 3},
        {"", "", 0},
        {";nur Kommentar", "", 0},
        // umlauts are upper-cased, sharp s stays
        {"\xE4x\xDF=1", "\xC4X\xDF=1", 0},
    };
    for (const auto& f : faelle) {
        std::string text = f.vorher;
        int16_t status = 0;
        FormelSyntaxPruefen(text, status);
        EXPECT_EQ(text, f.nachher) << f.vorher;
        EXPECT_EQ(status, f.status) << f.vorher;
    }
}

TEST_F(FormelTexte, SubstitutionReplacesVariablesAndConstants) {
    std::vector<GlobVarZeile> zeilen(2);
    zeilen[0].text.assign("&LvMg=0 ;");
    zeilen[1].text.assign("&B1 = 4");
    zeilen[1].wert = 4;
    // Loads a global &B1 with the value 4, which the rows below must not see, because the formula
    // has its own &B1 with 9.
    GlobVarTabelleLaden(zeilen);
    // Names and values belong together by index.
    const std::vector<std::string> namen{"&B1", "A"};
    const std::vector<double> werte{9, 2.5};
    const struct {
        const char* vorher;
        const char* nachher;
        int16_t status;
    } faelle[] = {
        {"A*(&B1+1)", "2.5*(9+1)", -1},  // the formula variable &B1 hides the global one
        {"2*PI", "2*3.141592654", 0},
        {"ARCSIN(0.5)*AR", "ARCSIN(0.5)*57.29577951", 0},
        {"3**2", "3^2", 0},
        {"1.5E3", "1.5E3", 2},
        {"A*X*2", "2.5*X*2", 2},
        {"A * 'x' 2", "2.5*'x'2", -1},
        {"A*|PI", "2.5*|PI", 2},  // a piece is reserved only as a whole name of the list
    };
    for (const auto& f : faelle) {
        std::string text = f.vorher;
        // Ends as -1 when a name was replaced, 0 when only constants or nothing changed, and 2 at
        // an unknown name. "1.5E3" gives 2 because the point separates pieces and "5E3" then
        // counts as a name.
        int16_t status = 0;
        VariablenEinsetzen(text, namen, werte, status);
        EXPECT_EQ(text, f.nachher) << f.vorher;
        EXPECT_EQ(status, f.status) << f.vorher;
    }
    // Without formula variables the global value 4 is used.
    std::string global = "&B1*2";
    int16_t status = 0;
    VariablenEinsetzen(global, {}, {}, status);
    EXPECT_EQ(global, "4*2");
    EXPECT_EQ(status, -1);
}

TEST_F(FormelTexte, LineWithValuesAndComment) {
    const std::vector<std::string> namen{"A"};
    const std::vector<double> werte{3};
    int16_t status = 0;
    std::string zeile = "A*2";
    // With 1 as the last argument the original line is added in quotes behind three blanks; the
    // call with 0 below adds nothing.
    FormelMitWerten(zeile, namen, werte, status, 1);
    EXPECT_EQ(zeile, "3*2   'A*2'");
    zeile = "A*2 'note' +1";
    FormelMitWerten(zeile, namen, werte, status, 0);
    // Blanks are gone, but the quoted note stays where it was.
    EXPECT_EQ(zeile, "3*2'note'+1");
    EXPECT_EQ(status, -1);

    // The first ";" outside quotes begins the comment and stays with it; blanks at the end of the
    // formula are cut.
    const struct {
        const char* zeile;
        const char* formel;
        const char* kommentar;
    } faelle[] = {{"A=1;x", "A=1", ";x"}, {"A='p;q' 1;z", "A='p;q' 1", ";z"}, {"A=1   ", "A=1", ""}, {"", "", ""}};
    for (const auto& f : faelle) {
        // Starts with "?" so that an output left unwritten would show, above all where an empty
        // text is expected.
        std::string formel = "?", kommentar = "?";
        KommentarAbtrennen(f.zeile, formel, kommentar);
        EXPECT_EQ(formel, f.formel) << f.zeile;
        EXPECT_EQ(kommentar, f.kommentar) << f.zeile;
    }
}

}  // namespace
}  // namespace bau
