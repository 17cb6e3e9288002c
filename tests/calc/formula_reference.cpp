// The rewriting evaluator written down literally: every step works on the
// whole text with InStr, Mid and Left, and the sign folding repeats its three
// replacements one at a time.

#include "tests/calc/formula_reference.h"

#include "base/basic_types.h"
#include "base/strings.h"
#include "calc/formula_eval.h"
#include "calc/formula_number.h"
#include "calc/formula_tables.h"
#include "calc/global_variables.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace bau::test {

namespace {

// Evaluates a formula by rewriting its text: each bracket, function, power, product and sum is
// computed and its number text put back in place until one number is left. Lauf holds the text of
// one bracket level, and its los runs the phases in a fixed order, calling itself for bracket
// contents. Result and status are references shared by the nested levels, and a fault leaves a
// level by throwing Raus. referenzEinsetzen is the separate step that puts values in place of
// names. Number texts, function values and powers come from the evaluator's own helpers, so only
// the reading and rewriting are checked independently.
bool ziffer(const std::string& s, Long p) { return p >= 1 && p <= Long(s.size()) && s[p - 1] >= '0' && s[p - 1] <= '9'; }
char zeichenAn(const std::string& s, Long p) { return p >= 1 && p <= Long(s.size()) ? s[p - 1] : '\0'; }

// The leading number of a text, read on its own here so that a fault of the
// evaluator's reader shows as a difference: sign, digits with at most one
// ".", then "D" or "E" with an optional sign and digits; blanks are passed
// over; no number reads as 0; above the Double range error 6.
double fuehrendeZahl(const std::string& s) {
    std::string ohne;
    for (char c : s)
        if (c != ' ') ohne += c;
    std::size_t i = 0;
    std::string klar;
    if (i < ohne.size() && (ohne[i] == '+' || ohne[i] == '-')) klar += ohne[i++];
    bool ziffern = false, punkt = false;
    for (; i < ohne.size(); ++i) {
        const char c = ohne[i];
        if (c >= '0' && c <= '9') {
            ziffern = true;
        } else if (c == '.' && !punkt) {
            punkt = true;
        } else {
            break;
        }
        klar += c;
    }
    // A sign or a point alone is no number, so "-" and "." give 0 before strtod sees them.
    if (!ziffern) return 0;
    if (i < ohne.size() && (ohne[i] == 'D' || ohne[i] == 'E')) {
        std::string exponent = "e";
        std::size_t j = i + 1;
        if (j < ohne.size() && (ohne[j] == '+' || ohne[j] == '-')) exponent += ohne[j++];
        // Marks where the exponent digits begin. Without a digit the letter and its sign are
        // dropped, so "2E+" reads as 2.
        const std::size_t ab = j;
        while (j < ohne.size() && ohne[j] >= '0' && ohne[j] <= '9') exponent += ohne[j++];
        if (j > ab) klar += exponent;
    }
    // Below the Double range the value is what is left of it (a subnormal
    // value, or 0).
    errno = 0;
    const double wert = std::strtod(klar.c_str(), nullptr);
    // strtod may report ERANGE for values that are too small as well; only the infinite result is
    // an overflow.
    if (errno == ERANGE && std::isinf(wert)) raiseOverflow();
    return wert;
}

// Drops the too-large flag, so callers ask zuGross first wherever the value may have no text.
std::string zahlText(double x) {
    bool zuGross = false;
    return formelZahlText(x, zuGross);
}

bool zuGross(double x) {
    bool g = false;
    formelZahlText(x, g);
    return g;
}

// True only for the exact text the number formatter would write, with an optional "+" in front.
// "7" and "+7" pass, "7.0" does not, because its value is written "7".
bool istZahl(const std::string& s) {
    if (zuGross(fuehrendeZahl(s))) return false;
    const std::string z = zahlText(fuehrendeZahl(s));
    return s == z || s == "+" + z;
}

// Carries no data: status and result are already set through the references when it is thrown.
struct Raus {};

// One bracket level. It owns its text, while erg and st belong to the caller; an inner level gets
// the same st, so a fault set there is still set when the outer level goes on.
struct Lauf {
    std::string t;
    double& erg;
    int16_t& st;

    // Ends the level with a fault and the result 0.
    void nullEnde(int16_t code) {
        st = code;
        erg = 0;
        throw Raus{};
    }
    // Ends the level with a fault but leaves the result as the caller had it.
    void stehenEnde(int16_t code) {
        st = code;
        throw Raus{};
    }

    // Left operand of the operator at p: sets its start and value.
    void links(Long p, Long& start, double& wert) {
        start = p;
        int zeichen = 0;
        Long i = p - 1;
        // Walks left over digits and points and takes in one sign, if that sign does not itself
        // follow a digit or point. In "5-3*2" the "-" follows 5, so the operand is 3; in "3*-2^2"
        // the "-" follows "*", so the operand is -2 and the power gives 4.
        while (i >= 1) {
            const char c = t[i - 1];
            if (ziffer(t, i) || c == '.') {
                start = i;
            } else if (c == '+' || c == '-') {
                ++zeichen;
                if (zeichen == 2) break;
                if (ziffer(t, i - 1) || zeichenAn(t, i - 1) == '.') break;
                start = i;
            } else {
                break;
            }
            --i;
        }
        // Looks at everything left of the operand, not just its neighbour. Exponent letters are
        // not walked over, so in "1.5E3*2" the operand is 3 and the "E" before it ends the level
        // with status 2.
        const std::string vor = Left(t, start - 1);
        for (char c : vor)
            if (formelBuchstabe(c)) stehenEnde(2);
        wert = fuehrendeZahl(Mid(t, start, p - start));
    }

    // Right operand behind p: sets the position behind it and its value.
    void rechts(Long p, Long& hinter, double& wert, bool operatorRechts) {
        const std::string rest = Mid(t, p + 1);
        wert = fuehrendeZahl(rest);
        // If the rest is a plain number, the operand reaches to the end of the text and needs no
        // measuring.
        if (istZahl(rest)) {
            hinter = Long(t.size()) + 1;
            return;
        }
        Long n = 0;
        const Long L = Long(rest.size());
        if (L >= 1 && (rest[0] == '+' || rest[0] == '-')) {
            // The sign is taken in only when the value agrees with it. In "2*-0*3" the value is
            // not below 0, so the operand has no length and "-0" stays in the text behind the
            // result.
            if ((rest[0] == '+' && wert > 0) || (rest[0] == '-' && wert < 0)) {
                n = 1;
            } else {
                hinter = p + 1;
                return;
            }
        }
        // 1-based position of the first character behind the sign, needed below to see whether the
        // operand begins with a letter.
        const Long zahlAb = n + 1;
        int punkte = 0, exps = 0;
        // Measures the operand whose value was read above. A second point or second exponent
        // letter ends it, and a sign counts only right behind "D" or "E": in "2*1.5E3-1" the
        // measure is the five characters "1.5E3".
        while (n < L) {
            const char c = rest[n];
            if (c >= '0' && c <= '9') {
            } else if (c == '.') {
                if (++punkte == 2) break;
            } else if (c == 'D' || c == 'E') {
                if (++exps == 2) break;
            } else if ((c == '+' || c == '-') && n >= 1 && (rest[n - 1] == 'D' || rest[n - 1] == 'E')) {
            } else {
                break;
            }
            ++n;
        }
        // A name right of an operator stops like one left of it.
        if (operatorRechts && ((n >= zahlAb && formelBuchstabe(rest[zahlAb - 1])) || (n < L && formelBuchstabe(rest[n]))))
            stehenEnde(2);
        // First position not used up: for "2*1.5+1" p is 2 and n is 3, giving 6, the "+".
        hinter = p + 1 + n;
    }

    // Puts the partial result in place of [von, bis); true when the text is
    // then that number alone.
    bool einsetzen(Long von, Long bis, double wert) {
        // A partial result without number text is a fault.
        if (zuGross(wert)) nullEnde(formel::kZuGross);
        // Later steps see only this text, which is how partial results lose digits: 1/3 becomes
        // ".333333333333333", and times 3 that gives 0.999999999999999.
        const std::string z = zahlText(wert);
        t = Left(t, von - 1) + z + Mid(t, bis);
        // Nothing but the result is left, so the level is finished; the value is read back from
        // the text to carry the same rounding.
        if (t == z) {
            erg = fuehrendeZahl(z);
            return true;
        }
        return false;
    }

    // The order of the phases matters: constants go in before names and brackets are checked,
    // brackets become numbers before functions read their argument, and signs are folded before
    // powers look for their operands.
    void los(int tiefe) {
        // blanks
        t = Replace(t, " ", "");
        // characters
        const std::string verboten = globVarTabelle().geladen ? "<>!$%?@\\" : "<>!$%&?@\\";
        for (char c : verboten)
            if (InStr(t, std::string(1, c)) > 0) stehenEnde(3);
        // constants
        for (const FormelKonstante& k : FormelKonstanten) {
            Long p = InStr(1, t, k.name);
            while (p > 0) {
                Long anf = 0;
                for (Long i = 1; i < p; ++i)
                    if (t[i - 1] == '"') ++anf;
                // An odd count of double quotes means the place lies inside a quoted piece; the
                // search for this constant then ends altogether.
                if (anf % 2 == 1) break;
                // "AR" also begins ARCSIN, ARCCOS, ARCTAN and ARCCOT. The four characters from p +
                // 2 tell them apart, so the function names stay whole.
                const std::string vier = Mid(t, p + 2, 4);
                if (vier == "CSIN" || vier == "CCOS" || vier == "CTAN" || vier == "CCOT") {
                    p = InStr(p + 1, t, k.name);
                    continue;
                }
                t = Left(t, p - 1) + std::string(k.ersatz) + Mid(t, p + Long(k.name.size()));
                // Goes on behind the inserted text, so a replacement is not searched again.
                p = InStr(p + Long(k.ersatz.size()), t, k.name);
            }
        }
        // balance
        Long auf = 0, zu = 0;
        for (char c : t) {
            auf += c == '(';
            zu += c == ')';
        }
        // Compares the counts only; the order of the brackets is left to the checks that follow.
        if (auf != zu) nullEnde(11);
        // after ")"
        for (Long i = 1; i < Long(t.size()); ++i)
            if (t[i - 1] == ')' && InStr(")/*-+^", std::string(1, t[i])) == 0) nullEnde(16);
        // before "("
        for (Long i = 2; i <= Long(t.size()); ++i)
            if (t[i - 1] == '(' && (ziffer(t, i - 1) || t[i - 2] == ',')) nullEnde(16);
        // function names
        for (std::string_view f : FormelFunktionen) {
            Long p = InStr(1, t, f);
            while (p > 0) {
                if (Mid(t, p + Long(f.size()), 1) != "(") st = 22;
                // Does not end the level: "SIN1" is still computed, with 22 set. A status that was
                // set before, even by the caller, also stops this check.
                if (st != 0) break;
                p = InStr(p + 1, t, f);
            }
        }
        // brackets
        double innen = 0;
        Long p = InStr(1, t, "(");
        while (p > 0) {
            // m becomes the length of the pair with both brackets, ebene the nesting depth. "()"
            // gives 2 and a pair that never closes 0, so anything below 3 has no content.
            Long m = 0, ebene = 0;
            for (Long i = p; i <= Long(t.size()); ++i) {
                if (t[i - 1] == '(') ++ebene;
                if (t[i - 1] == ')') {
                    --ebene;
                    if (ebene == 0) {
                        m = i - p + 1;
                        break;
                    }
                }
            }
            if (m < 3) nullEnde(11);
            const std::string inhalt = Mid(t, p + 1, m - 2);
            std::string z;
            if (istZahl(inhalt)) {
                z = zahlText(fuehrendeZahl(inhalt));
            } else {
                // The inner level runs all phases on the content. Its Raus is caught here, so a
                // fault ends only that level: "(5/0)+2" goes on as "0+2". The size check behind it
                // is still needed, since a lone 1000000000000000 comes back as a value without
                // passing einsetzen.
                Lauf innerer{inhalt, innen, st};
                try {
                    innerer.los(tiefe + 1);
                } catch (const Raus&) {
                }
                // A partial result without number text is a fault.
                if (zuGross(innen)) nullEnde(formel::kZuGross);
                z = zahlText(innen);
            }
            t = Left(t, p - 1) + z + Mid(t, p + m);
            p = InStr(p + 1, t, "(");
        }
        // whole number
        if (istZahl(t)) {
            erg = fuehrendeZahl(t);
            return;
        }
        // functions
        for (std::size_t f = 0; f < FormelFunktionen.size(); ++f) {
            // The index plus 1 is the function's number. A name that contains another, as ARCSIN
            // contains SIN, has to be worked off first, or the shorter one would be replaced
            // inside it.
            const std::string_view name = FormelFunktionen[f];
            Long q = InStr(1, t, name);
            while (q > 0) {
                Long hinter = 0;
                double x = 0;
                // The last letter of the name stands in for the operator, so reading starts right
                // behind the name; the brackets are gone by now and "SIN(30)" reads "SIN30".
                rechts(q + Long(name.size()) - 1, hinter, x, false);
                int16_t s = 0;
                const double w = formelFunktionWert(int(f) + 1, x, s);
                if (s != 0) nullEnde(s);
                if (zuGross(w)) nullEnde(formel::kZuGross);  // no number text: a fault
                t = Left(t, q - 1) + zahlText(w) + Mid(t, hinter);
                q = InStr(1, t, name);
            }
        }
        // signs
        while (true) {
            // Each replacement shortens the text by one and starts over, so "5---1" becomes
            // "5+-1". "+-" is left alone, because the operand readers take the "-" as the sign of
            // the number.
            Long q = InStr(t, "++");
            if (q > 0) {
                t = Left(t, q - 1) + "+" + Mid(t, q + 2);
                continue;
            }
            q = InStr(t, "-+");
            if (q > 0) {
                t = Left(t, q - 1) + "-" + Mid(t, q + 2);
                continue;
            }
            q = InStr(t, "--");
            if (q > 0) {
                t = Left(t, q - 1) + "+" + Mid(t, q + 2);
                continue;
            }
            break;
        }
        // powers
        for (Long q = InStr(t, "^"); q > 0; q = InStr(t, "^")) {
            // No left operand is possible at the first position.
            if (q == 1) nullEnde(14);
            Long von = 0, hinter = 0;
            double a = 0, b = 0;
            // The leftmost "^" goes first, so "2^3^2" becomes "8^2" and then 64.
            links(q, von, a);
            rechts(q, hinter, b, true);
            int16_t s = 0;
            const double w = formelPotenz(a, b, s);
            if (s != 0) nullEnde(s);
            if (einsetzen(von, hinter, w)) return;
        }
        // products
        while (true) {
            Long q1 = InStr(t, "*"), q2 = InStr(t, "/");
            // The nearer of the two operators, for left to right order: "8/2*4" becomes "4*4".
            Long q = q1 == 0 ? q2 : (q2 == 0 ? q1 : std::min(q1, q2));
            // An operator at the very end has no right operand and is left standing; the sums then
            // read the leading number, so "2*" gives 2.
            if (q == 0 || q == Long(t.size())) break;
            if (q == 1) nullEnde(14);
            Long von = 0, hinter = 0;
            double a = 0, b = 0;
            links(q, von, a);
            rechts(q, hinter, b, true);
            double w = 0;
            if (t[q - 1] == '*') {
                w = formelGeprueft(a * b);
            } else {
                if (b == 0) nullEnde(15);
                w = formelGeprueft(a / b);
            }
            if (einsetzen(von, hinter, w)) return;
        }
        // sums
        while (true) {
            Long plus = 0;
            // Starts at 2 because a "+" in front is a sign; one behind "D" or "E" belongs to an
            // exponent.
            for (Long i = 2; i <= Long(t.size()); ++i)
                if (t[i - 1] == '+' && t[i - 2] != 'D' && t[i - 2] != 'E') {
                    plus = i;
                    break;
                }
            Long minus = 0;
            for (Long i = InStr(t, "-"); i > 0; i = InStr(i + 1, t, "-")) {
                // A "-" in front is a sign. If the text is as long as the number's own text,
                // nothing follows and the level is done; otherwise the search goes on, as for
                // "-1-4", where the second "-" is the operator.
                if (i == 1) {
                    const double zahl = fuehrendeZahl(t);
                    if (Long(zahlText(zahl).size()) == Long(t.size()) && !zuGross(zahl)) {
                        erg = zahl;
                        return;
                    }
                    continue;
                }
                // Only a "-" right behind a digit subtracts; in "5+-1" it is the sign of the 1.
                if (!ziffer(t, i - 1)) continue;
                minus = i;
                break;
            }
            Long q = plus == 0 ? minus : (minus == 0 ? plus : std::min(plus, minus));
            // No operator is left, so the leading number counts and the remainder is ignored:
            // "3e3" gives 3.
            if (q == 0 || q == Long(t.size())) {
                erg = fuehrendeZahl(t);
                return;
            }
            Long von = 0, hinter = 0;
            double a = 0, b = 0;
            links(q, von, a);
            rechts(q, hinter, b, true);
            const double w = formelGeprueft(t[q - 1] == '+' ? a + b : a - b);
            if (einsetzen(von, hinter, w)) return;
        }
    }
};

}  // namespace

// Works on a copy of the text. Only Raus is caught, so an overflow error reaches the caller, and
// without a fault the status keeps the caller's value.
void referenzRechnen(const std::string& text, double& ergebnis, int16_t& status) {
    Lauf lauf{text, ergebnis, status};
    try {
        lauf.los(0);
    } catch (const Raus&) {
    }
}

namespace {

// The bars on both sides allow whole entries only: "AR" is found, "ARC" is not.
bool reserviertesStueck(const std::string& stueck) {
    const std::string liste = "|PI|AG|AR|NG|NR|**|ARCSIN|ARCCOS|ARCCOT|ARCTAN|COT|SIN|COS|TAN|EXP|ABS|LN|LG|W|";
    return InStr(liste, "|" + stueck + "|") > 0;
}

}  // namespace

void referenzEinsetzen(std::string& text, const std::vector<std::string>& namen, const std::vector<double>& werte,
                       int16_t& status) {
    // The added ";" closes the last piece, so every name has a separator behind it; each way out
    // takes it off again.
    text = Replace(text, " ", "") + ";";
    const std::string trenner = ".+-*/();^'";
    Long i = 1;
    while (i <= Long(text.size())) {
        // the next separator from i on
        Long l = 0;
        for (Long j = i; j <= Long(text.size()) && l == 0; ++j)
            if (InStr(trenner, Mid(text, j, 1)) > 0) l = j;
        // A quoted piece is jumped over: i lands on the closing quote, or behind the text if there
        // is none, and the step at the loop's end moves past it.
        if (l > 0 && Mid(text, l, 1) == "'") {
            const Long zu = InStr(l + 1, text, "'");
            i = zu == 0 ? Long(text.size()) + 1 : zu;
            l = 0;
        }
        if (l > 0 && i < l) {
            const std::string stueck = Mid(text, i, l - i);
            bool buchstabe = false;
            for (char c : stueck) buchstabe = buchstabe || formelBuchstabe(c);
            if (!buchstabe || reserviertesStueck(stueck)) {
                // Numbers and reserved names stay; i now stands on the separator.
                i += Long(stueck.size());
            } else {
                double wert = 0;
                bool gefunden = false;
                // The formula's own variables come before the global ones and the first match
                // wins; a name without a value at the same index is not looked at.
                for (std::size_t k = 0; k < namen.size() && k < werte.size() && !gefunden; ++k)
                    if (namen[k] == stueck) {
                        wert = werte[k];
                        gefunden = true;
                    }
                if (!gefunden) gefunden = globVarWert(stueck, wert);
                if (!gefunden) {
                    // Stops at the first unknown name. Replacements made so far stay and constants
                    // are not put in: with A = 2.5, "A*X*PI" ends as "2.5*X*PI".
                    status = 2;
                    text = Left(text, Long(text.size()) - 1);
                    return;
                }
                if (zuGross(wert)) {
                    status = formel::kZuGross;
                    text = Left(text, Long(text.size()) - 1);
                    return;
                }
                // Tells the caller that at least one name was replaced; a later fault overwrites
                // it.
                status = -1;
                const std::string z = zahlText(wert);
                text = Left(text, i - 1) + z + Mid(text, l);
                // Moves behind the inserted number, so its characters are not read as a new piece.
                i += Long(z.size());
            }
        }
        ++i;
    }
    text = Left(text, Long(text.size()) - 1);
    // Constants follow after the names, with the same rules for quotes and ARC names as in
    // Lauf::los, and do not touch the status.
    for (const FormelKonstante& k : FormelKonstanten) {
        Long p = InStr(1, text, k.name);
        while (p > 0) {
            Long anf = 0;
            for (Long j = 1; j < p; ++j)
                if (text[j - 1] == '"') ++anf;
            if (anf % 2 == 1) break;
            const std::string vier = Mid(text, p + 2, 4);
            if (vier == "CSIN" || vier == "CCOS" || vier == "CTAN" || vier == "CCOT") {
                p = InStr(p + 1, text, k.name);
                continue;
            }
            text = Left(text, p - 1) + std::string(k.ersatz) + Mid(text, p + Long(k.name.size()));
            p = InStr(p + Long(k.ersatz.size()), text, k.name);
        }
    }
}

}  // namespace bau::test
