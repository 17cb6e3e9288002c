// The evaluator's fast way: a well-formed expression is read once into
// tokens, then each bracket level is computed in the order of the rewriting:
// the bracket groups from left to right, the functions in table order, the
// powers, the products and the sums each from left to right. Every partial
// result is rounded to its number text, and a negative one joins the run of
// signs in front of it, exactly as its text would; the runs are folded as the
// rewriting folds them. A text outside this grammar, and the few sign runs
// whose rewriting reads them in a way of their own ("+-" in front of an
// operand that is not behind a sum's operator, a sign on a zero), go to the
// rewriting evaluator.

#include "calc/formula_eval.h"

#include "calc/formula_number.h"
#include "calc/formula_sign_runs.h"
#include "calc/formula_tables.h"

#include <vector>

namespace bau {

namespace {

using namespace formel;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Token texts longer than this go the rewriting way; sheet formulas are far
// shorter.
constexpr std::size_t kPuffer = 512;
constexpr int kTiefe = 64;

enum class Art : uint8_t { Zahl, Funktion, Auf, Zu, Op };

struct Token {
    Art art;
    char op = 0;           // Op: + - * / ^
    int8_t funktion = 0;   // Funktion: 1 to 13
    int32_t partner = 0;   // Auf: index of its Zu
    uint32_t von = 0;      // position in the text, for a level handed to the rewriting
    double wert = 0;       // Zahl
};

// One operand of a level with the operator and the signs in front of it.
struct Posten {
    char binaer = 0;       // operator in front; 0 for the first operand
    bool laufPlus = false; // the signs between operator and operand begin with "+"
    uint16_t laufMinus = 0, laufLaenge = 0;
    int8_t funktion = 0;
    int32_t gruppeVon = -1, gruppeBis = -1;  // tokens inside the bracket group
    double wert = 0;
};

class Leser {
public:
    explicit Leser(std::string_view text) : t_(text) {}
    bool lesen();
    // Index of the token that ends the whole text.
    std::size_t textEnde() const { return tok_.size() - 1; }
    // false: the level went the rewriting way or ended early; `ergebnis` and
    // `status` hold what it gave either way.
    void ebene(std::size_t a, std::size_t b, double& ergebnis, int16_t& status);

private:
    bool rechnen(std::size_t basis, std::size_t a, std::size_t b, double& ergebnis, int16_t& status);

    std::string_view t_;
    std::vector<Token> tok_;
    std::vector<Posten> posten_;
};

bool Leser::lesen() {
    tok_.reserve(t_.size() + 1);
    std::size_t offen[kTiefe];
    int tiefe = 0;
    bool operand = true;  // an operand is expected next
    const std::size_t n = t_.size();
    for (std::size_t i = 0; i < n;) {
        const char c = t_[i];
        const auto von = static_cast<uint32_t>(i);
        if (operand) {
            if (c == '+' || c == '-') {
                tok_.push_back({Art::Op, c, 0, 0, von, 0});
                ++i;
            } else if (isDigit(c) || c == '.') {
                std::size_t j = i;
                bool punkt = false;
                for (; j < n && (isDigit(t_[j]) || (t_[j] == '.' && !punkt)); ++j) punkt |= t_[j] == '.';
                if (t_[j - 1] == '.' || (j < n && t_[j] == '.')) return false;
                // A number of more than 300 digits may lie beyond the Double
                // range; the rewriting reads it only where it gets to it.
                if (j - i > 300) return false;
                tok_.push_back({Art::Zahl, 0, 0, 0, von, formelLeadingNumber(t_.substr(i, j - i))});
                i = j;
                operand = false;
            } else if (formelBuchstabe(c)) {
                std::size_t j = i;
                while (j < n && formelBuchstabe(t_[j])) ++j;
                const std::string_view name = t_.substr(i, j - i);
                int8_t funktion = 0;
                for (std::size_t f = 0; f < FormelFunktionen.size(); ++f)
                    if (FormelFunktionen[f] == name) funktion = static_cast<int8_t>(f + 1);
                if (funktion != 0) {
                    if (j >= n || t_[j] != '(') return false;
                    tok_.push_back({Art::Funktion, 0, funktion, 0, von, 0});
                } else {
                    const FormelKonstante* k = nullptr;
                    for (const FormelKonstante& kk : FormelKonstanten)
                        if (kk.name == name) k = &kk;
                    if (k == nullptr || k->name == "**") return false;
                    tok_.push_back({Art::Zahl, 0, 0, 0, von, formelLeadingNumber(k->ersatz)});
                    operand = false;
                }
                i = j;
            } else if (c == '(') {
                if (tiefe == kTiefe) return false;
                offen[tiefe++] = tok_.size();
                tok_.push_back({Art::Auf, 0, 0, 0, von, 0});
                ++i;
            } else {
                return false;
            }
        } else {
            if (c == ')') {
                if (tiefe == 0) return false;
                const std::size_t auf = offen[--tiefe];
                tok_[auf].partner = static_cast<int32_t>(tok_.size());
                tok_.push_back({Art::Zu, 0, 0, 0, von, 0});
                ++i;
            } else if (c == '*' && i + 1 < n && t_[i + 1] == '*') {
                tok_.push_back({Art::Op, '^', 0, 0, von, 0});
                i += 2;
                operand = true;
            } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^') {
                tok_.push_back({Art::Op, c, 0, 0, von, 0});
                ++i;
                operand = true;
            } else {
                return false;
            }
        }
    }
    if (tiefe != 0 || (operand && n > 0)) return false;
    tok_.push_back({Art::Zu, 0, 0, 0, static_cast<uint32_t>(n), 0});  // end of the text
    return true;
}

void Leser::ebene(std::size_t a, std::size_t b, double& ergebnis, int16_t& status) {
    const std::size_t basis = posten_.size();
    const int16_t statusVorher = status;
    if (!rechnen(basis, a, b, ergebnis, status)) {
        // The level's signs are read the rewriting's own way: it computes the
        // level's text afresh, bracket groups included.
        status = statusVorher;
        const std::size_t von = tok_[a].von, bis = tok_[b].von;
        formelRechnenUmschreibend(t_.substr(von, bis - von), ergebnis, status, 1);
    }
    posten_.resize(basis);
}

// Computes tokens [a, b) of one level. Returns false when the level must go
// the rewriting way (before any status of its own is set).
bool Leser::rechnen(std::size_t basis, std::size_t a, std::size_t b, double& ergebnis, int16_t& status) {
    for (std::size_t i = a; i < b;) {
        Posten p;
        if (i > a) p.binaer = tok_[i++].op;
        if (tok_[i].art == Art::Op) p.laufPlus = tok_[i].op == '+';
        for (; tok_[i].art == Art::Op; ++i) {
            ++p.laufLaenge;
            p.laufMinus += tok_[i].op == '-';
        }
        const Token& t = tok_[i];
        if (t.art == Art::Zahl) {
            p.wert = t.wert;
            ++i;
        } else {
            std::size_t auf = i;
            if (t.art == Art::Funktion) {
                p.funktion = t.funktion;
                auf = i + 1;
            }
            p.gruppeVon = static_cast<int32_t>(auf + 1);
            p.gruppeBis = tok_[auf].partner;
            i = static_cast<std::size_t>(p.gruppeBis) + 1;
        }
        posten_.push_back(p);
    }
    const std::size_t ende = posten_.size();
    if (ende == basis) {  // the empty text
        ergebnis = 0;
        return true;
    }
    auto fehler = [&](int16_t code) {
        status = code;
        ergebnis = 0;
        return true;
    };
    bool zuGross = false;

    // Bracket groups from left to right; a nested result that is left alone
    // keeps the one before.
    double innen = 0;
    for (std::size_t k = basis; k < ende; ++k) {
        if (posten_[k].gruppeVon < 0) continue;
        ebene(static_cast<std::size_t>(posten_[k].gruppeVon), static_cast<std::size_t>(posten_[k].gruppeBis), innen,
              status);
        posten_[k].wert = formelZahlWert(innen, zuGross);
        if (zuGross) return fehler(kZuGross);
    }
    // Functions in table order.
    for (int8_t f = 1; f <= static_cast<int8_t>(FormelFunktionen.size()); ++f) {
        for (std::size_t k = basis; k < ende; ++k) {
            if (posten_[k].funktion != f) continue;
            int16_t bereich = 0;
            const double wert = formelFunktionWert(f, posten_[k].wert, bereich);
            if (bereich != 0) return fehler(bereich);
            posten_[k].wert = formelZahlWert(wert, zuGross);
            if (zuGross) return fehler(kZuGross);
        }
    }
    // Folded signs: a negative operand brings its own "-" into the run.
    for (std::size_t k = basis; k < ende; ++k) {
        Posten& p = posten_[k];
        const bool negativ = p.wert < 0;
        const double betrag = negativ ? -p.wert : p.wert;
        const bool summe = p.binaer == '+' || p.binaer == '-';
        const std::size_t laenge = p.laufLaenge + negativ + summe;
        const std::size_t minus = p.laufMinus + negativ + (p.binaer == '-');
        const bool plus = summe ? p.binaer == '+' : (p.laufLaenge > 0 ? p.laufPlus : false);
        const std::string_view lauf = gefalteteZeichen(plus, minus, laenge);
        if (summe) {
            if (lauf == "+-" && betrag == 0) return false;
            p.binaer = lauf == "-" ? '-' : '+';
            p.wert = lauf == "+-" ? -betrag : betrag;
        } else {
            if (lauf == "+-" || (laenge > 0 && betrag == 0)) return false;
            p.wert = lauf == "-" ? -betrag : betrag;
        }
    }
    // Powers, then products, each chain from left to right; the result of a
    // chain stands in place of its first operand.
    std::size_t aktiv = ende;
    for (int stufe = 0; stufe < 2; ++stufe) {
        std::size_t ziel = basis;
        for (std::size_t k = basis; k < aktiv;) {
            Posten kopf = posten_[k++];
            double wert = kopf.wert;
            while (k < aktiv && (stufe == 0 ? posten_[k].binaer == '^'
                                            : (posten_[k].binaer == '*' || posten_[k].binaer == '/'))) {
                const Posten& r = posten_[k++];
                if (r.binaer == '^') {
                    int16_t wurzel = 0;
                    wert = formelPotenz(wert, r.wert, wurzel);
                    if (wurzel != 0) return fehler(wurzel);
                } else if (r.binaer == '*') {
                    wert = formelGeprueft(wert * r.wert);
                } else {
                    if (r.wert == 0) return fehler(kDivisionNull);
                    wert = formelGeprueft(wert / r.wert);
                }
                wert = formelZahlWert(wert, zuGross);
                if (zuGross) return fehler(kZuGross);
            }
            kopf.wert = wert;
            posten_[ziel++] = kopf;
        }
        aktiv = ziel;
    }
    double summe = posten_[basis].wert;
    for (std::size_t k = basis + 1; k < aktiv; ++k) {
        const double r = posten_[k].wert;
        summe = formelZahlWert(formelGeprueft(posten_[k].binaer == '+' ? summe + r : summe - r), zuGross);
        if (zuGross) return fehler(kZuGross);
    }
    ergebnis = summe;
    return true;
}

}  // namespace

bool formelRechnenSchnell(std::string_view text, double& ergebnis, int16_t& status) {
    char puffer[kPuffer];
    std::size_t n = 0;
    for (char c : text) {
        if (c == ' ') continue;
        if (n == kPuffer) return false;
        puffer[n++] = c;
    }
    Leser leser(std::string_view(puffer, n));
    if (!leser.lesen()) return false;
    double wert = 0;
    int16_t s = status;
    try {
        leser.ebene(0, leser.textEnde(), wert, s);
    } catch (...) {
        // A raised error leaves the status as far as the evaluation set it.
        status = s;
        throw;
    }
    ergebnis = wert;
    status = s;
    return true;
}

}  // namespace bau
