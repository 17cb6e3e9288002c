// The evaluator by rewriting: each operation found in the text is replaced by
// the number text of its result until one number is left. It takes every
// text the token reader of formula_fast.cpp does not read, so it keeps every
// quirk of the rewriting: operands are read from the text on either side, a
// letter left of an operand stops the evaluation, an exponent letter is read
// in a right operand only, and number texts run together with what touches
// them.
//
// A formula is text from a stored line or a user, so its cost grows about
// linearly with its length: the outermost level checks the whole text once,
// a bracket group's own pass over constants and function names is answered
// from the table of formula_rewrite_nesting.h, and each level computes on its
// own text with its groups as numbers (formula_rewrite_steps.h).

#include "calc/formula_eval.h"

#include "calc/formula_number.h"
#include "calc/formula_rewrite_nesting.h"
#include "calc/formula_rewrite_steps.h"
#include "calc/formula_substitution.h"
#include "calc/formula_tables.h"
#include "calc/global_variables.h"

#include <algorithm>
#include <optional>

namespace bau {

namespace {

using namespace formel;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view kVerboten = "<>!$%&?@\\";
constexpr std::string_view kVerbotenMitGlobalen = "<>!$%?@\\";

class Umschreiber {
public:
    Umschreiber(std::string text, double& ergebnis, int16_t& status, int tiefe)
        : t_(std::move(text)), ergebnis_(ergebnis), status_(status), tiefe_(tiefe) {}

    void rechnen();

private:
    void pruefungen(Ausgang a);
    void klammernPaaren();
    // A bracket group's level [s, e) with its own passes, then its body.
    void ebene(uint32_t s, uint32_t e, double& ergebnis, int tiefe);
    // Groups left to right, each replaced by its number, then the operations.
    void koerper(uint32_t s, uint32_t e, Ausgang a, int tiefe);
    // Appends the level's text of [von, bis) as it stands (no groups there).
    void textAnhaengen(std::string& aus, uint32_t von, uint32_t bis) const;

    std::string t_;
    double& ergebnis_;
    int16_t& status_;
    int tiefe_;
    std::vector<int32_t> partner_;     // at "(": its ")", or -1
    std::vector<uint8_t> mitGruppen_;  // at "(": whether another "(" lies inside
    std::optional<VerschachtelungsTabelle> tabelle_;
};

void Umschreiber::pruefungen(Ausgang a) {
    const auto auf = std::count(t_.begin(), t_.end(), '(');
    const auto zu = std::count(t_.begin(), t_.end(), ')');
    if (auf != zu) a.fehler(kKlammern);
    for (std::size_t i = 0; i + 1 < t_.size(); ++i)
        if (t_[i] == ')' && std::string_view(")/*-+^").find(t_[i + 1]) == std::string_view::npos)
            a.fehler(kKlammerNachbar);
    for (std::size_t i = 1; i < t_.size(); ++i)
        if (t_[i] == '(' && (isDigit(t_[i - 1]) || t_[i - 1] == ',')) a.fehler(kKlammerNachbar);
    for (std::string_view f : FormelFunktionen) {
        std::size_t p = t_.find(f);
        while (p != std::string::npos) {
            if (p + f.size() >= t_.size() || t_[p + f.size()] != '(') status_ = kFunktionOhneKlammer;
            if (status_ != 0) break;
            p = t_.find(f, p + 1);
        }
    }
}

// A group ends where the count of brackets from its "(" on comes back to 0.
void Umschreiber::klammernPaaren() {
    partner_.assign(t_.size(), -1);
    mitGruppen_.assign(t_.size(), 0);
    std::vector<uint32_t> offen;
    for (std::size_t i = 0; i < t_.size(); ++i) {
        if (t_[i] == '(') {
            if (!offen.empty()) mitGruppen_[offen.back()] = 1;
            offen.push_back(static_cast<uint32_t>(i));
        } else if (t_[i] == ')' && !offen.empty()) {
            partner_[offen.back()] = static_cast<int32_t>(i);
            offen.pop_back();
        }
    }
}

void Umschreiber::textAnhaengen(std::string& aus, uint32_t von, uint32_t bis) const {
    if (!tabelle_ || !tabelle_->mitKonstanten()) {
        aus.append(t_, von, bis - von);
        return;
    }
    for (uint32_t i = von; i < bis;) {
        std::size_t laenge = 0;
        const std::string_view ersatz = tabelle_ ? tabelle_->ersatzAn(i, laenge) : std::string_view();
        if (ersatz.empty()) {
            aus += t_[i++];
        } else {
            aus += ersatz;
            i += static_cast<uint32_t>(laenge);
        }
    }
}

void Umschreiber::ebene(uint32_t s, uint32_t e, double& ergebnis, int tiefe) {
    const Ausgang a{ergebnis, status_};
    try {
        if (!tabelle_) tabelle_.emplace(t_);
        if (tabelle_->konstantenErsetzen(s, e)) a.fehler(kKlammerNachbar);
        if (tabelle_->funktionOhneKlammer(s, e, status_ == 0)) status_ = kFunktionOhneKlammer;
        koerper(s, e, a, tiefe);
    } catch (const Ende&) {
    }
}

void Umschreiber::koerper(uint32_t s, uint32_t e, Ausgang a, int tiefe) {
    std::string text;
    double innen = 0;  // the nested result, kept when a nested evaluation leaves it alone
    uint32_t kopiert = s;
    for (uint32_t p = s; p < e; ++p) {
        if (t_[p] != '(') continue;
        textAnhaengen(text, kopiert, p);
        const int32_t zu = partner_[p];
        if (zu < 0 || static_cast<uint32_t>(zu) < p + 2) a.fehler(kKlammern);
        const auto bis = static_cast<uint32_t>(zu);
        double wert = 0;
        // A number text holds no bracket, but the leading number is read
        // (and may be out of range) in any case; it ends at the first "(".
        std::string inhalt;
        textAnhaengen(inhalt, p + 1, mitGruppen_[p] ? static_cast<uint32_t>(t_.find('(', p + 1)) : bis);
        if (formelIstZahl(inhalt) && !mitGruppen_[p]) {
            wert = formelLeadingNumber(inhalt);
        } else {
            if (tiefe >= kMaxTiefe) a.fehler(kKlammern);
            ebene(p + 1, bis, innen, tiefe + 1);
            wert = innen;
        }
        text += a.teilErgebnis(wert);
        kopiert = bis + 1;
        p = bis;
    }
    textAnhaengen(text, kopiert, e);
    RechenStufe(text, a).ausrechnen();
}

void Umschreiber::rechnen() {
    const Ausgang a{ergebnis_, status_};
    try {
        t_.erase(std::remove(t_.begin(), t_.end(), ' '), t_.end());
        const std::string_view verboten = globVarTabelle().geladen ? kVerbotenMitGlobalen : kVerboten;
        if (t_.find_first_of(verboten) != std::string::npos) a.unveraendert(kZeichen);
        formelKonstantenErsetzen(t_);
        pruefungen(a);
        klammernPaaren();
        koerper(0, static_cast<uint32_t>(t_.size()), a, tiefe_);
    } catch (const Ende&) {
    }
}

}  // namespace

void formelRechnenUmschreibend(std::string_view text, double& ergebnis, int16_t& status, int tiefe) {
    Umschreiber(std::string(text), ergebnis, status, tiefe).rechnen();
}

}  // namespace bau
