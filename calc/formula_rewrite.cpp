// The evaluator by rewriting: each operation found in the text is replaced by
// the number text of its result until one number is left. It takes every
// text the token reader of formula_fast.cpp does not read, so it keeps every
// quirk of the rewriting: operands are read from the text on either side, a
// letter left of an operand stops the evaluation, an exponent letter is read
// in a right operand only, and number texts run together with what touches
// them.

#include "calc/formula_eval.h"

#include "calc/formula_number.h"
#include "calc/formula_sign_runs.h"
#include "calc/formula_tables.h"
#include "calc/global_variables.h"

#include <algorithm>

namespace bau {

namespace {

using namespace formel;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view kVerboten = "<>!$%&?@\\";
constexpr std::string_view kVerbotenMitGlobalen = "<>!$%?@\\";

// Ends one evaluation: either with result 0 or with the result left alone.
struct Ende {};

class Umschreiber {
public:
    Umschreiber(std::string text, double& ergebnis, int16_t& status, int tiefe)
        : t_(std::move(text)), ergebnis_(ergebnis), status_(status), tiefe_(tiefe) {}

    void rechnen();

private:
    void fehler(int16_t code) {
        status_ = code;
        ergebnis_ = 0;
        throw Ende{};
    }
    void unveraendert(int16_t code) {
        status_ = code;
        throw Ende{};
    }
    // The number text of a partial result; a result without one ends the
    // evaluation with its own status.
    std::string teilErgebnis(double wert) {
        bool zuGross = false;
        std::string text = formelZahlText(wert, zuGross);
        if (zuGross) fehler(kZuGross);
        return text;
    }
    // Puts the result text in place of [von, bis); true when the text is then
    // just that number, whose value becomes the result.
    bool ersetzen(std::size_t von, std::size_t bis, double wert) {
        const std::string zahl = teilErgebnis(wert);
        t_.replace(von, bis - von, zahl);
        if (t_ == zahl) {
            ergebnis_ = formelLeadingNumber(zahl);
            return true;
        }
        return false;
    }

    void konstanten();
    void pruefungen();
    void klammern();
    void funktionen();
    bool potenzen();
    bool produkte();
    void summen();

    // Left operand of the operator at p: its first index and its value.
    std::size_t linkerOperand(std::size_t p, double& wert);
    // Right operand from q on: the index behind it and its value. A name
    // where an operand of an operator should stand stops the evaluation.
    std::size_t rechterOperand(std::size_t q, double& wert, bool vonOperator);

    std::string t_;
    double& ergebnis_;
    int16_t& status_;
    int tiefe_;
};

void Umschreiber::konstanten() {
    for (const FormelKonstante& k : FormelKonstanten) {
        std::size_t suche = 0;
        std::size_t anfuehrung = 0;  // double quotes before `gezaehlt`
        std::size_t gezaehlt = 0;
        while (true) {
            const std::size_t p = t_.find(k.name, suche);
            if (p == std::string::npos) break;
            anfuehrung += static_cast<std::size_t>(std::count(t_.begin() + static_cast<std::ptrdiff_t>(gezaehlt),
                                                              t_.begin() + static_cast<std::ptrdiff_t>(p), '"'));
            gezaehlt = p;
            if (anfuehrung % 2 == 1) break;
            if (formelArcFolgt(t_, p)) {
                suche = p + 1;
                continue;
            }
            t_.replace(p, k.name.size(), k.ersatz);
            suche = p + k.ersatz.size();
            gezaehlt = suche;  // the replacement holds no double quote
        }
    }
}

void Umschreiber::pruefungen() {
    const auto auf = std::count(t_.begin(), t_.end(), '(');
    const auto zu = std::count(t_.begin(), t_.end(), ')');
    if (auf != zu) fehler(kKlammern);
    for (std::size_t i = 0; i + 1 < t_.size(); ++i)
        if (t_[i] == ')' && std::string_view(")/*-+^").find(t_[i + 1]) == std::string_view::npos)
            fehler(kKlammerNachbar);
    for (std::size_t i = 1; i < t_.size(); ++i)
        if (t_[i] == '(' && (isDigit(t_[i - 1]) || t_[i - 1] == ',')) fehler(kKlammerNachbar);
    for (std::string_view f : FormelFunktionen) {
        std::size_t p = t_.find(f);
        while (p != std::string::npos) {
            if (p + f.size() >= t_.size() || t_[p + f.size()] != '(') status_ = kFunktionOhneKlammer;
            if (status_ != 0) break;
            p = t_.find(f, p + 1);
        }
    }
}

void Umschreiber::klammern() {
    double innen = 0;  // the nested result, kept when a nested evaluation leaves it alone
    std::size_t p = t_.find('(');
    while (p != std::string::npos) {
        std::size_t ebene = 0, m = 0;
        for (std::size_t i = p; i < t_.size(); ++i) {
            if (t_[i] == '(') ++ebene;
            else if (t_[i] == ')' && --ebene == 0) {
                m = i - p + 1;
                break;
            }
        }
        if (m < 3) fehler(kKlammern);
        const std::string_view inhalt = std::string_view(t_).substr(p + 1, m - 2);
        double wert = 0;
        if (formelIstZahl(inhalt)) {
            wert = formelLeadingNumber(inhalt);
        } else {
            if (tiefe_ >= kMaxTiefe) fehler(kKlammern);
            formelRechnenUmschreibend(inhalt, innen, status_, tiefe_ + 1);
            wert = innen;
        }
        t_.replace(p, m, teilErgebnis(wert));
        p = t_.find('(', p + 1);
    }
}

void Umschreiber::funktionen() {
    for (std::size_t f = 0; f < FormelFunktionen.size(); ++f) {
        const std::string_view name = FormelFunktionen[f];
        for (std::size_t p = t_.find(name); p != std::string::npos; p = t_.find(name)) {
            double x = 0;
            const std::size_t ende = rechterOperand(p + name.size(), x, false);
            int16_t bereich = 0;
            const double wert = formelFunktionWert(static_cast<int>(f) + 1, x, bereich);
            if (bereich != 0) fehler(bereich);
            t_.replace(p, ende - p, teilErgebnis(wert));
        }
    }
}

bool Umschreiber::potenzen() {
    for (std::size_t p = t_.find('^'); p != std::string::npos; p = t_.find('^')) {
        if (p == 0) fehler(kOperatorVorne);
        double links = 0, rechts = 0;
        const std::size_t von = linkerOperand(p, links);
        const std::size_t bis = rechterOperand(p + 1, rechts, true);
        int16_t wurzel = 0;
        const double wert = formelPotenz(links, rechts, wurzel);
        if (wurzel != 0) fehler(wurzel);
        if (ersetzen(von, bis, wert)) return true;
    }
    return false;
}

bool Umschreiber::produkte() {
    while (true) {
        const std::size_t p = t_.find_first_of("*/");
        if (p == std::string::npos || p + 1 == t_.size()) return false;
        if (p == 0) fehler(kOperatorVorne);
        double links = 0, rechts = 0;
        const std::size_t von = linkerOperand(p, links);
        const std::size_t bis = rechterOperand(p + 1, rechts, true);
        double wert = 0;
        if (t_[p] == '*') {
            wert = formelGeprueft(links * rechts);
        } else {
            if (rechts == 0) fehler(kDivisionNull);
            wert = formelGeprueft(links / rechts);
        }
        if (ersetzen(von, bis, wert)) return true;
    }
}

void Umschreiber::summen() {
    while (true) {
        std::size_t plus = std::string::npos;
        for (std::size_t i = 1; i < t_.size(); ++i)
            if (t_[i] == '+' && t_[i - 1] != 'D' && t_[i - 1] != 'E') {
                plus = i;
                break;
            }
        std::size_t minus = std::string::npos;
        for (std::size_t i = 0; i < t_.size(); ++i) {
            if (t_[i] != '-') continue;
            if (i == 0) {
                bool zuGross = false;
                const double zahl = formelLeadingNumber(t_);
                if (formelZahlText(zahl, zuGross).size() == t_.size()) {
                    ergebnis_ = zahl;
                    return;
                }
                continue;
            }
            if (!isDigit(t_[i - 1])) continue;  // a sign
            minus = i;
            break;
        }
        const std::size_t p = std::min(plus, minus);
        if (p == std::string::npos || p + 1 == t_.size()) {
            ergebnis_ = formelLeadingNumber(t_);
            return;
        }
        double links = 0, rechts = 0;
        const std::size_t von = linkerOperand(p, links);
        const std::size_t bis = rechterOperand(p + 1, rechts, true);
        const double wert = formelGeprueft(t_[p] == '+' ? links + rechts : links - rechts);
        if (ersetzen(von, bis, wert)) return;
    }
}

std::size_t Umschreiber::linkerOperand(std::size_t p, double& wert) {
    std::size_t anfang = p;
    bool zeichen = false;
    for (std::size_t i = p; i-- > 0;) {
        const char c = t_[i];
        if (isDigit(c) || c == '.') {
            anfang = i;
            continue;
        }
        if ((c == '+' || c == '-') && !zeichen) {
            zeichen = true;
            if (i > 0 && (isDigit(t_[i - 1]) || t_[i - 1] == '.')) break;  // an operator of its own
            anfang = i;
            continue;
        }
        break;
    }
    for (std::size_t i = 0; i < anfang; ++i)
        if (formelBuchstabe(t_[i])) unveraendert(kNameVorOperand);
    wert = formelLeadingNumber(std::string_view(t_).substr(anfang, p - anfang));
    return anfang;
}

std::size_t Umschreiber::rechterOperand(std::size_t q, double& wert, bool vonOperator) {
    const std::string_view rest = std::string_view(t_).substr(std::min(q, t_.size()));
    wert = formelLeadingNumber(rest);
    if (formelIstZahl(rest)) return t_.size();
    std::size_t j = 0;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        if ((rest[0] == '+' && wert > 0) || (rest[0] == '-' && wert < 0)) j = 1;
        else return q;
    }
    const std::size_t ziffernAb = j;
    bool punkt = false, exponent = false;
    for (; j < rest.size(); ++j) {
        const char c = rest[j];
        if (isDigit(c)) continue;
        if (c == '.' && !punkt) {
            punkt = true;
            continue;
        }
        if ((c == 'D' || c == 'E') && !exponent) {
            exponent = true;
            continue;
        }
        if ((c == '+' || c == '-') && j > 0 && (rest[j - 1] == 'D' || rest[j - 1] == 'E')) continue;
        break;
    }
    // A name right of an operator reads as no number at all, as left of it.
    if (vonOperator && ((j > ziffernAb && formelBuchstabe(rest[ziffernAb])) ||
                        (j < rest.size() && formelBuchstabe(rest[j]))))
        unveraendert(kNameVorOperand);
    return q + j;
}

void Umschreiber::rechnen() {
    try {
        t_.erase(std::remove(t_.begin(), t_.end(), ' '), t_.end());
        const std::string_view verboten = globVarTabelle().geladen ? kVerbotenMitGlobalen : kVerboten;
        if (t_.find_first_of(verboten) != std::string::npos) unveraendert(kZeichen);
        konstanten();
        pruefungen();
        klammern();
        if (formelIstZahl(t_)) {
            ergebnis_ = formelLeadingNumber(t_);
            return;
        }
        funktionen();
        zeichenFalten(t_);
        if (potenzen() || produkte()) return;
        summen();
    } catch (const Ende&) {
    }
}

}  // namespace

void formelRechnenUmschreibend(std::string_view text, double& ergebnis, int16_t& status, int tiefe) {
    Umschreiber(std::string(text), ergebnis, status, tiefe).rechnen();
}

}  // namespace bau
