// The opcodes of the formula interpreter.

#include "calc/formula_command.h"

#include "base/numbers.h"
#include "base/strings.h"
#include "calc/formula_eval.h"
#include "calc/formula_messages.h"
#include "calc/formula_substitution.h"
#include "calc/formula_syntax.h"
#include "calc/formula_tables.h"
#include "calc/global_variables.h"
#include "core/apartment.h"
#include "platform/utility/text_ops.h"

#include <cmath>

namespace bau {

namespace {

using namespace formel;

PerApartment<FormelVariablenTabelle> g_variablen;

constexpr std::string_view kReserviertZuweisung =
    "|E|PI|AG|AR|NG|NR|**|ARCSIN|ARCCOS|ARCCOT|ARCTAN|COT|SIN|TAN|COS|EXP|ABS|LN|LG|W|";
// Characters a name must not hold: degree sign, sharp s, pilcrow, O with
// stroke and superscript two as Windows-1252 bytes, "&" first so that it can
// be admitted alone.
constexpr std::string_view kVerbotenImNamen = "&\xB0!/\\()[]=?\xDF'@+*~<>|,;.:- \xB6\xD8\xB2";

// Round: Int(x * 10^d + 0.500001) / 10^d, whatever the status.
double runden(double x, int16_t nachkomma) {
    const double faktor = std::pow(10.0, nachkomma);
    return formelGeprueft(std::floor(formelGeprueft(x * faktor) + 0.500001) / faktor);
}

void speichern(const std::string& name, double wert, int16_t& status) {
    const GlobVarTabelleState& globale = globVarTabelle();
    const std::string_view verboten =
        globale.geladen && globale.zuweisungErlaubt ? kVerbotenImNamen.substr(1) : kVerbotenImNamen;
    if (name.find_first_of(verboten) != std::string::npos) {
        status = kReserviert;
        return;
    }
    FormelVariablenTabelle& t = g_variablen.get();
    for (std::size_t i = 0; i < t.namen.size(); ++i)
        if (t.namen[i] == name) {
            t.werte[i] = wert;
            status = kGespeichert;
            return;
        }
    t.namen.push_back(name);
    t.werte.push_back(wert);
    // The new entry rises to its place in the order by length.
    for (std::size_t i = t.namen.size() - 1; i > 0 && t.namen[i].size() > t.namen[i - 1].size(); --i) {
        std::swap(t.namen[i], t.namen[i - 1]);
        std::swap(t.werte[i], t.werte[i - 1]);
    }
    status = kGespeichert;
}

// Name of opcodes 12, 13 and 31: the text before the line's first "=",
// blanks removed, as written; the line itself is then upper-cased.
std::string nameDerZeile(std::string& zeile) {
    const std::size_t gleich = zeile.find('=');
    if (gleich == std::string::npos || gleich == 0) return {};
    std::string name = util::Compact(std::string_view(zeile).substr(0, gleich));
    util::UpperTbl(zeile, kFormelUmlautPaare);
    return name;
}

bool substituieren() {
    const GlobVarTabelleState& globale = globVarTabelle();
    return !g_variablen.get().namen.empty() || (globale.geladen && !globale.namen.empty());
}

struct Befehl {
    std::string& zeile;
    double& ergebnis;
    int16_t nachkomma;
    int16_t& status;
    std::string arbeit;  // the working copy the message shows
    std::string name;

    // Parse: false when a syntax fault ends the command here.
    bool lesen(std::size_t& gleich) {
        status = 0;
        ergebnis = 0;
        arbeit = zeile;
        FormelSyntaxPruefen(arbeit, status);
        if (status == 17 || status == 19 || status == 20 || status == 21) return false;
        gleich = arbeit.find('=');
        return true;
    }

    // Substitutes and evaluates the working copy; false when a fault ended it.
    bool rechnen() {
        const int16_t syntax = status;
        if (substituieren()) {
            const FormelVariablenTabelle& t = g_variablen.get();
            VariablenEinsetzen(arbeit, t.namen, t.werte, status);
            // An operator pair or a bracket beside a number is a fault even
            // when names were replaced in the line.
            if (syntax == kPaar || syntax == kKlammerNachbar) status = syntax;
        }
        if (status >= 1) return false;
        FormelRechnen(arbeit, ergebnis, status);
        ergebnis = runden(ergebnis, nachkomma);
        return true;
    }

    void auswerten() {
        std::size_t gleich = 0;
        if (!lesen(gleich)) return;
        if (gleich != std::string::npos && gleich > 0) {
            status = kGleichheit;
            return;
        }
        rechnen();
    }

    void zuweisen() {
        std::size_t gleich = 0;
        if (!lesen(gleich)) return;
        if (gleich == std::string::npos || gleich == 0) {
            rechnen();
            return;
        }
        name = UCase(Trim(std::string_view(arbeit).substr(0, gleich)));
        if (kReserviertZuweisung.find("|" + name + "|") != std::string_view::npos) {
            status = kReserviert;
            return;
        }
        if (std::string_view("0123456789.").find(arbeit[0]) != std::string_view::npos) {
            status = kNameVorOperand;
            return;
        }
        arbeit.erase(0, gleich + 1);
        if (arbeit.find('=') != std::string::npos) {
            status = kGleichheit;
            return;
        }
        // A failed evaluation is reported and stores nothing: a value the
        // fault left behind must not pass for the variable's value.
        if (!rechnen() || status >= 1) return;
        speichern(name, ergebnis, status);
    }
};

}  // namespace

FormelVariablenTabelle& formelVariablen() { return g_variablen.get(); }

void FormelBefehl(int16_t opcode, std::string& zeile, double& ergebnis, int16_t nachkomma, int16_t& status) {
    FormelVariablenTabelle& t = g_variablen.get();
    Befehl b{zeile, ergebnis, nachkomma, status, {}, {}};
    switch (opcode) {
    case kRechnen: b.auswerten(); break;
    case kLeeren:
        t.namen.clear();
        t.werte.clear();
        break;
    case kZuweisen: b.zuweisen(); break;
    case kSpeichern:
        b.name = nameDerZeile(zeile);
        if (!b.name.empty()) speichern(b.name, ergebnis, status);
        break;
    case kLoeschen: {
        status = 0;
        b.name = nameDerZeile(zeile);
        for (std::size_t i = 0; i < t.namen.size(); ++i)
            if (!b.name.empty() && t.namen[i] == b.name) {
                t.namen.erase(t.namen.begin() + static_cast<std::ptrdiff_t>(i));
                t.werte.erase(t.werte.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        break;
    }
    case kGlobaleAnzeigen: GlobVarAnzeigen(); break;
    case kVorhanden: {
        status = 0;
        b.name = nameDerZeile(zeile);
        const std::string gross = UCase(b.name);
        for (const std::string& n : t.namen)
            if (!b.name.empty() && n == gross) status = kExistiert;
        break;
    }
    case kMitWerten:
    case kMitWertenUndBemerkung: {
        util::ReplaceChar(zeile, ',', '.');
        util::ReplaceChar(zeile, '[', '(');
        util::ReplaceChar(zeile, '{', '(');
        util::ReplaceChar(zeile, ']', ')');
        util::ReplaceChar(zeile, '}', ')');
        if (opcode == kMitWerten) {
            FormelMitWerten(zeile, t.namen, t.werte, status, 0);
        } else {
            std::string formelTeil, kommentar;
            KommentarAbtrennen(zeile, formelTeil, kommentar);
            FormelMitWerten(formelTeil, t.namen, t.werte, status, 1);
            zeile = formelTeil + kommentar;
        }
        break;
    }
    case kStillAn: t.still = true; break;
    case kStillAus: t.still = false; break;
    case kSammelnAn:
        t.meldungen.clear();
        t.sammeln = true;
        break;
    case kSammelnAus: t.sammeln = false; break;
    default: break;
    }
    formelMelden(t, b.arbeit, b.name, nachkomma, status);
}

}  // namespace bau
