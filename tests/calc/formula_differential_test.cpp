// The evaluator against the literal transcription of the text rewriting, on
// a seeded stream of generated formulas: well-formed sheet formulas and
// texts with the irregular pieces that make the rewriting read operands its
// own way. The first formula on which a value, a status or a raised error
// differs is named.

#include "calc/formula_eval.h"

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

}  // namespace
}  // namespace bau
