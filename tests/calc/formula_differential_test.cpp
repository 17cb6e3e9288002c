// The evaluator against the literal transcription of the text rewriting, on
// a seeded stream of generated formulas: well-formed sheet formulas and
// texts with the irregular pieces that make the rewriting read operands its
// own way. The first formula on which a value, a status or a raised error
// differs is named.

#include "calc/formula_eval.h"
#include "calc/formula_substitution.h"

#include "core/automation_error.h"
#include "tests/calc/formula_reference.h"
#include "tests/support/test_support.h"

#include <random>

namespace bau {
namespace {

using test::ApartmentTest;

struct Ausgang {
    double wert = 7.25;
    int16_t status = 0;
    int32_t fehler = 0;
    bool operator==(const Ausgang& o) const {
        return fehler == o.fehler && status == o.status && (wert == o.wert || (wert != wert && o.wert != o.wert));
    }
};

template <class F>
Ausgang ausfuehren(F rechne, const std::string& text, int16_t statusVorher) {
    Ausgang a;
    a.status = statusVorher;
    try {
        rechne(text, a.wert, a.status);
    } catch (const AutomationError& e) {
        a.fehler = e.number();
    }
    return a;
}

class Erzeuger {
public:
    explicit Erzeuger(uint32_t seed) : rng_(seed) {}

    int zahl(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    std::string literal() {
        static const char* const feste[] = {"0", "1", "2", "3", "0.5", ".5", "10", "2.5", "100", "0.001", "7",
                                            "1000000", "0.00002", "12.345", "99999999", "PI", "AG", "AR",
                                            "1.23456789012345678", "3.50", "007"};
        return feste[zahl(21)];
    }

    std::string ausdruck(int tiefe) {
        std::string s;
        const int teile = 1 + zahl(4);
        for (int i = 0; i < teile; ++i) {
            if (i > 0) {
                static const char* const ops[] = {"+", "-", "*", "/", "+", "-", "*", "/", "^", "**"};
                s += ops[zahl(10)];
            }
            const int vorzeichen = zahl(10);
            if (vorzeichen == 0) s += "-";
            if (vorzeichen == 1) s += "+";
            if (vorzeichen == 2) s += "--";
            const int art = zahl(tiefe > 2 ? 2 : 5);
            if (art <= 1) {
                s += literal();
            } else if (art == 2) {
                s += "(" + ausdruck(tiefe + 1) + ")";
            } else {
                static const char* const fn[] = {"SIN", "COS", "TAN", "COT", "ARCSIN", "ARCCOS", "ARCTAN",
                                                 "ARCCOT", "EXP", "ABS", "LN", "LG", "W"};
                s += std::string(fn[zahl(13)]) + "(" + ausdruck(tiefe + 1) + ")";
            }
        }
        return s;
    }

    // A well-formed formula with, now and then, one character changed,
    // inserted or dropped, from the pieces the rewriting reads its own way.
    std::string formel() {
        std::string s = ausdruck(0);
        const int stoerungen = zahl(3) == 0 ? 1 + zahl(2) : 0;
        // Lower-case "e" and "d" are no exponent letters: a direct caller
        // may pass them, and both ways must read them as other text.
        static const char* const stuecke[] = {"E",  "X",  "(", ")", ".", "-", "+",  "*",  "/",  "^", " ",
                                              "1E", "D", ",", "SIN", "0", "\"", "AR", "+-", "()", "1e", "d"};
        for (int k = 0; k < stoerungen && !s.empty(); ++k) {
            const std::size_t pos = static_cast<std::size_t>(zahl(static_cast<int>(s.size())));
            const int wie = zahl(3);
            if (wie == 0) s.erase(pos, 1);
            else s.insert(pos, stuecke[zahl(int(std::size(stuecke)))]);
        }
        return s;
    }

    // A text of the characters formulas are made of, in any order.
    std::string zeichenSuppe() {
        static const std::string_view zeichen = "0123456789..++--**//^^(())EDedXSINWLGPIAR,\" &_";
        std::string s;
        const int n = zahl(16);
        for (int i = 0; i < n; ++i) s += zeichen[static_cast<std::size_t>(zahl(static_cast<int>(zeichen.size())))];
        return s;
    }

    // One of the irregular pieces, put at a random place.
    void stoeren(std::string& s, int anzahl) {
        static const char* const stuecke[] = {"\"", "PI", "**", "SIN", "LNG", "EXPI", "E", "(1)", "X", "-", "+-",
                                              ".", "AR", "ARCSIN(", ")", "("};
        for (int k = 0; k < anzahl && !s.empty(); ++k) {
            const std::size_t pos = static_cast<std::size_t>(zahl(static_cast<int>(s.size())));
            s.insert(pos, stuecke[zahl(int(std::size(stuecke)))]);
        }
    }

    // Brackets nested `tiefe` deep, each level with a few operands of its
    // own around the inner one.
    std::string verschachtelt(int tiefe) {
        static const char* const vorne[] = {"", "", "2*", "-", "SIN", "ABS", "1+", "PI*", "W", "--", "COS"};
        static const char* const hinten[] = {"", "", "/2", "+1", "-.5", "/3", "^2", "+PI", "**1"};
        std::string s = ausdruck(3);
        for (int i = 0; i < tiefe; ++i)
            s = std::string(vorne[zahl(int(std::size(vorne)))]) + "(" + (zahl(4) == 0 ? "ABS(" + s + ")" : s) + ")" +
                hinten[zahl(int(std::size(hinten)))];
        return s;
    }

    // A long chain of short operands joined by operators.
    std::string lang(int teile) {
        static const char* const ops[] = {"+", "-", "+", "-", "+", "-", "+-", "--", "*", "/"};
        std::string s = ausdruck(3);
        for (int i = 1; i < teile; ++i)
            s += std::string(ops[zahl(int(std::size(ops)))]) + (zahl(6) == 0 ? ausdruck(3) : literal());
        return s;
    }

private:
    std::mt19937 rng_;
};

class FormelVergleich : public ApartmentTest {};

TEST_F(FormelVergleich, EvaluatorMatchesTheRewritingOnGeneratedFormulas) {
    Erzeuger erzeuger(20261214);
    int schnell = 0;
    for (int i = 0; i < 30000; ++i) {
        const std::string f = i % 3 == 2 ? erzeuger.zeichenSuppe() : erzeuger.formel();
        const int16_t vorher = i % 7 == 0 ? -1 : 0;
        const Ausgang referenz = ausfuehren(test::referenzRechnen, f, vorher);
        const Ausgang ergebnis = ausfuehren(FormelRechnen, f, vorher);
        const Ausgang umschreibend =
            ausfuehren([](const std::string& t, double& w, int16_t& s) { formelRechnenUmschreibend(t, w, s); }, f,
                       vorher);
        {
            double w = 0;
            int16_t s = 0;
            try {
                schnell += formelRechnenSchnell(f, w, s);
            } catch (const AutomationError&) {
            }
        }
        ASSERT_EQ(ergebnis, referenz) << "first differing formula: \"" << f << "\" value " << ergebnis.wert
                                      << " / " << referenz.wert << ", status " << ergebnis.status << " / "
                                      << referenz.status << ", error " << ergebnis.fehler << " / " << referenz.fehler;
        ASSERT_EQ(umschreibend, referenz) << "rewriting differs on \"" << f << "\"";
    }
    // Most generated formulas are well formed and take the fast way.
    EXPECT_GT(schnell, 12000);
}

// Deep nesting and long chains, at sizes the literal reference still
// affords: every level passes over constants and function names again, and
// the sums, products and powers each take the first operator left, so these
// are where a linear evaluator could part from the rewriting. Now and then a
// double quote (a nested level then replaces constants the outer one left),
// a constant overlapping a function name, or a name without "(" is put in.
TEST_F(FormelVergleich, DeepAndLongFormulasMatchTheRewriting) {
    Erzeuger erzeuger(20261215);
    for (int i = 0; i < 160; ++i) {
        std::string f = i % 2 == 0 ? erzeuger.verschachtelt(1 + erzeuger.zahl(i < 20 ? 400 : 120))
                                   : erzeuger.lang(1 + erzeuger.zahl(i < 20 ? 1500 : 200));
        if (i % 4 >= 2) erzeuger.stoeren(f, 1 + erzeuger.zahl(4));
        const int16_t vorher = i % 5 == 0 ? -1 : 0;
        const Ausgang referenz = ausfuehren(test::referenzRechnen, f, vorher);
        const Ausgang ergebnis = ausfuehren(FormelRechnen, f, vorher);
        const Ausgang umschreibend =
            ausfuehren([](const std::string& t, double& w, int16_t& s) { formelRechnenUmschreibend(t, w, s); }, f,
                       vorher);
        ASSERT_EQ(ergebnis, referenz) << "first differing formula (" << f.size() << " characters): \"" << f.substr(0, 2000)
                                      << "\" value " << ergebnis.wert << " / " << referenz.wert << ", status "
                                      << ergebnis.status << " / " << referenz.status << ", error " << ergebnis.fehler
                                      << " / " << referenz.fehler;
        ASSERT_EQ(umschreibend, referenz) << "rewriting differs on \"" << f.substr(0, 2000) << "\"";
    }
}

// The pieces a nested level reads its own way, each small: its count of
// quotes lets it replace a constant the outer level left (then right before
// "(", or inside a function name, whose check then finds the next one), the
// "*" runs, the ARC names (also one a later constant ended), and names
// without "(" behind a status already set.
TEST_F(FormelVergleich, NestedLevelsReadConstantsAndNamesTheirOwnWay) {
    const char* const faelle[] = {
        "\"(1+PI(2))",          "\"(1/0)+(LNG+LN(2))",       "\"(1/0)+(EXPI+EXP(1))", "\"((\"PI)*(PI**2))",
        "\"(2***3)+(2****3)",    "\"((ARCSIN(.5)+AR))",      "SIN(1)+(SIN)",          "(1/0)+(2*(COS+COS(0)))",
        "\"(((NR+NG)*\"AG)+AG)", "\"(SING(1))+(TANR(1))",    "\"(2**CSIN(1))",        "1+\"(\"(PI)+(1/0)+(SIN))",
        "\"(1/0)+(LNG)",         "\"(\"ARCSIN(.5)+\"+AR)",
        // An ARC name ended by NG or NR after its constant's turn.
        "(ARCSINR)",              "((PICSINR)+(NRCSING))",      "(1+0*\"1)+((PICSING))",  "(2*\"1)+(2*(**CSING)+1)",
        "(AGCSING.5NGNR3ARCSIN)",
    };
    for (const char* f : faelle)
        for (int16_t vorher : {int16_t(0), int16_t(-1)}) {
            const Ausgang referenz = ausfuehren(test::referenzRechnen, f, vorher);
            const Ausgang umschreibend = ausfuehren(
                [](const std::string& t, double& w, int16_t& s) { formelRechnenUmschreibend(t, w, s); }, f, vorher);
            EXPECT_EQ(umschreibend, referenz) << f << " with status " << vorher << " before: value "
                                              << umschreibend.wert << " / " << referenz.wert << ", status "
                                              << umschreibend.status << " / " << referenz.status;
        }
}

// The substitution against its literal form, on lines of up to a few
// hundred pieces: names with and without values, constants, quotes and
// remarks between apostrophes. The text and the status must agree, also
// where an unknown name or a value without number text stops it.
TEST_F(FormelVergleich, SubstitutionMatchesItsLiteralForm) {
    const std::vector<std::string> namen{"LAENGE", "B", "H2", "X_1"};
    const std::vector<double> werte{12.5, -2, 1e15, 0.25};
    // Operands and what stands between them; "Q" has no value, "H2" none
    // with a number text.
    static const char* const operanden[] = {"LAENGE", "B", "X_1", "7", "PI", "AR", ".5", "NG", "ARCSIN(", "SIN(",
                                            "(",      "\"", " ", "'", "AG", "Q", "H2"};
    static const char* const dazwischen[] = {"+", "-", "*", "/", "^", "**", ")", "'", "\"", " ", "+-"};
    Erzeuger erzeuger(20261216);
    for (int i = 0; i < 400; ++i) {
        std::string zeile;
        const int teile = 1 + erzeuger.zahl(i < 40 ? 400 : 30);
        for (int k = 0; k < teile; ++k) {
            // Names without a value are rare, so most lines run through.
            const int o = erzeuger.zahl(int(std::size(operanden)) - (erzeuger.zahl(100) == 0 ? 0 : 2));
            zeile += operanden[o];
            zeile += dazwischen[erzeuger.zahl(int(std::size(dazwischen)))];
        }
        std::string ergebnis = zeile, referenz = zeile;
        int16_t status = 0, referenzStatus = 0;
        VariablenEinsetzen(ergebnis, namen, werte, status);
        test::referenzEinsetzen(referenz, namen, werte, referenzStatus);
        ASSERT_EQ(ergebnis, referenz) << zeile;
        ASSERT_EQ(status, referenzStatus) << zeile;
    }
}

}  // namespace
}  // namespace bau
