// One level of the rewriting evaluator after its bracket groups. Every
// operation reads its operands from the text on either side, exactly as the
// rewriting does; only the bookkeeping is linear: `aus_` holds the text left
// of the operator being worked on (the last result at its end), `t_` from
// `rest_` on the text not yet read.

#include "calc/formula_rewrite_steps.h"

#include "calc/formula_eval.h"
#include "calc/formula_number.h"
#include "calc/formula_sign_runs.h"
#include "calc/formula_tables.h"

#include <algorithm>

namespace bau::formel {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void Ausgang::fehler(int16_t code) const {
    status = code;
    ergebnis = 0;
    throw Ende{};
}

void Ausgang::unveraendert(int16_t code) const {
    status = code;
    throw Ende{};
}

std::string Ausgang::teilErgebnis(double wert) const {
    bool zuGross = false;
    std::string text = formelZahlText(wert, zuGross);
    if (zuGross) fehler(kZuGross);
    return text;
}

void RechenStufe::beginnen() {
    aus_.clear();
    rest_ = 0;
    buchstabe_ = false;
    zahlGelesen_ = false;
}

void RechenStufe::vorruecken(std::size_t p) {
    for (std::size_t i = rest_; i < p && !buchstabe_; ++i) buchstabe_ = formelBuchstabe(t_[i]);
    aus_.append(t_, rest_, p - rest_);
    rest_ = p;
}

void RechenStufe::beenden() {
    vorruecken(t_.size());
    t_.swap(aus_);
}

void RechenStufe::ausrechnen() {
    if (formelIstZahl(t_)) {
        a_.ergebnis = formelLeadingNumber(t_);
        return;
    }
    funktionen();
    zeichenFalten(t_);
    if (potenzen() || produkte()) return;
    summen();
}

// A function's result takes the place of its name and operand; a number
// text never joins letters, so the next name of the same function lies
// behind it.
void RechenStufe::funktionen() {
    for (std::size_t f = 0; f < FormelFunktionen.size(); ++f) {
        const std::string_view name = FormelFunktionen[f];
        if (t_.find(name) == std::string::npos) continue;
        beginnen();
        for (std::size_t p = t_.find(name); p != std::string::npos; p = t_.find(name, rest_)) {
            vorruecken(p);
            double x = 0;
            const std::size_t ende = rechterOperand(p + name.size(), x, false);
            int16_t bereich = 0;
            const double wert = formelFunktionWert(static_cast<int>(f) + 1, x, bereich);
            if (bereich != 0) a_.fehler(bereich);
            aus_ += a_.teilErgebnis(wert);
            rest_ = ende;
        }
        beenden();
    }
}

bool RechenStufe::potenzen() {
    if (t_.find('^') == std::string::npos) return false;
    beginnen();
    for (std::size_t p = t_.find('^'); p != std::string::npos; p = t_.find('^', rest_)) {
        vorruecken(p);
        if (aus_.empty()) a_.fehler(kOperatorVorne);
        double links = 0, rechts = 0;
        const std::size_t von = linkerOperand(links);
        const std::size_t bis = rechterOperand(p + 1, rechts, true);
        int16_t wurzel = 0;
        const double wert = formelPotenz(links, rechts, wurzel);
        if (wurzel != 0) a_.fehler(wurzel);
        if (ersetzen(von, bis, wert)) return true;
    }
    beenden();
    return false;
}

bool RechenStufe::produkte() {
    if (t_.find_first_of("*/") == std::string::npos) return false;
    beginnen();
    while (true) {
        const std::size_t p = t_.find_first_of("*/", rest_);
        // An operator at the very end ends the products, not the evaluation.
        if (p == std::string::npos || p + 1 == t_.size()) break;
        vorruecken(p);
        if (aus_.empty()) a_.fehler(kOperatorVorne);
        double links = 0, rechts = 0;
        const std::size_t von = linkerOperand(links);
        const std::size_t bis = rechterOperand(p + 1, rechts, true);
        double wert = 0;
        if (t_[p] == '*') {
            wert = formelGeprueft(links * rechts);
        } else {
            if (rechts == 0) a_.fehler(kDivisionNull);
            wert = formelGeprueft(links / rechts);
        }
        if (ersetzen(von, bis, wert)) return true;
    }
    beenden();
    return false;
}

// The first "+" (not behind an exponent letter) or "-" behind a digit is the
// next sum. A "-" in front is a sign: when the whole text is one number the
// sum is that number. A result put in place never makes an operator left of
// it, since a left operand never begins right behind a digit.
void RechenStufe::summen() {
    beginnen();
    while (true) {
        if (zeichenAn(0) == '-') {
            const double zahl = fuehrendeZahl();
            bool zuGross = false;
            if (formelZahlText(zahl, zuGross).size() == laenge()) {
                a_.ergebnis = zahl;
                return;
            }
        }
        std::size_t p = rest_;
        char vor = aus_.empty() ? '\0' : aus_.back();
        if (aus_.empty()) vor = t_[p++];  // the first character is no operator
        for (; p < t_.size(); vor = t_[p++]) {
            const char c = t_[p];
            if ((c == '+' && vor != 'D' && vor != 'E') || (c == '-' && isDigit(vor))) break;
        }
        if (p >= t_.size() || p + 1 == t_.size()) {
            a_.ergebnis = fuehrendeZahl();
            return;
        }
        vorruecken(p);
        double links = 0, rechts = 0;
        const std::size_t von = linkerOperand(links);
        const std::size_t bis = rechterOperand(p + 1, rechts, true);
        const double wert = formelGeprueft(t_[p] == '+' ? links + rechts : links - rechts);
        if (ersetzen(von, bis, wert)) return;
    }
}

std::size_t RechenStufe::linkerOperand(double& wert) {
    const std::size_t p = aus_.size();
    std::size_t anfang = p;
    bool zeichen = false;
    for (std::size_t i = p; i-- > 0;) {
        const char c = aus_[i];
        if (isDigit(c) || c == '.') {
            anfang = i;
            continue;
        }
        if ((c == '+' || c == '-') && !zeichen) {
            zeichen = true;
            if (i > 0 && (isDigit(aus_[i - 1]) || aus_[i - 1] == '.')) break;  // an operator of its own
            anfang = i;
            continue;
        }
        break;
    }
    // The operand holds no letter, so any letter of `aus_` lies left of it.
    if (buchstabe_) a_.unveraendert(kNameVorOperand);
    wert = formelLeadingNumber(std::string_view(aus_).substr(anfang));
    return anfang;
}

std::size_t RechenStufe::rechterOperand(std::size_t q, double& wert, bool vonOperator) {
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
        a_.unveraendert(kNameVorOperand);
    return q + j;
}

bool RechenStufe::ersetzen(std::size_t von, std::size_t bis, double wert) {
    const std::string zahl = a_.teilErgebnis(wert);
    aus_.resize(von);
    aus_ += zahl;
    rest_ = bis;
    if (von < zahlBis_) zahlGelesen_ = false;
    if (von == 0 && bis == t_.size()) {
        a_.ergebnis = formelLeadingNumber(zahl);
        return true;
    }
    return false;
}

// The reader of leading numbers looks at a sign, digits and points up to
// the first other character, and behind an exponent letter at a sign and
// digits up to the next; the number stays while those characters do.
double RechenStufe::fuehrendeZahl() {
    if (zahlGelesen_) return zahl_;
    const std::size_t n = laenge();
    std::size_t i = 0;
    if (i < n && (zeichenAn(i) == '+' || zeichenAn(i) == '-')) ++i;
    bool ziffern = false, punkt = false;
    for (; i < n; ++i) {
        const char c = zeichenAn(i);
        if (isDigit(c)) ziffern = true;
        else if (c == '.' && !punkt) punkt = true;
        else break;
    }
    if (ziffern && i < n && (zeichenAn(i) == 'D' || zeichenAn(i) == 'E')) {
        ++i;
        if (i < n && (zeichenAn(i) == '+' || zeichenAn(i) == '-')) ++i;
        while (i < n && isDigit(zeichenAn(i))) ++i;
    }
    zahlBis_ = std::min(i + 1, n);
    if (zahlBis_ <= aus_.size()) {
        zahl_ = formelLeadingNumber(std::string_view(aus_).substr(0, zahlBis_));
    } else {
        std::string text = aus_;
        text.append(t_, rest_, zahlBis_ - aus_.size());
        zahl_ = formelLeadingNumber(text);
    }
    zahlGelesen_ = true;
    return zahl_;
}

}  // namespace bau::formel
