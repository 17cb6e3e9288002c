// `K7ZeileAuswerten` and the hook of the resource-line rule.

#include "calc/k7_evaluator.h"

#include "base/strings.h"
#include "calc/k7_print_hook.h"
#include "calc/k7_state.h"
#include "calc/position_references.h"
#include "core/apartment.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "platform/textservice/textdienst.h"
#include "project/project_state.h"

#include <cmath>

namespace bau {

namespace {

constexpr int32_t kTitel = 780;
constexpr int32_t kZuTief = 17050;
constexpr int32_t kPositionFehlt = 17056;
constexpr int32_t kNichtVorhanden = 17060;
constexpr int16_t kAusrufezeichen = 48;
constexpr int16_t kDrucken = 2;

BMZeileRechnenRegel& vorgabe() {
    static BMZeileRechnenRegel regel;
    return regel;
}

PerApartment<BMZeileRechnenRegel> gRegel;

const BMZeileRechnenRegel& regel() { return *gRegel ? *gRegel : vorgabe(); }

void zeigen(int32_t nummer, const std::string& wert) {
    if (k7Rechenzustand().K7RechenlaufAktiv) return;
    (void)textdienst().MeldungZeigen(kTitel, nummer, kAusrufezeichen, {wert});
}

bool istRessource(char art) { return art == 'L' || art == 'M' || art == 'G' || art == 'A'; }
bool ohneKosten(char art) { return art == 'T' || art == 'Z' || art == '#' || art == 'I' || art == 'E'; }

// The line's old amounts leave the totals before it is evaluated again.
void herausnehmen(K7Zeile& z, K7Zeile& s, int n) {
    for (std::size_t k = 0; k <= std::size_t(n); ++k) {
        s.Pr[k] -= z.Pr[k];
        s.Ko[k] -= z.Ko[k];
        z.Pr[k] = 0;
        z.Ko[k] = 0;
    }
    s.PrHr -= z.PrHr;
    z.PrHr = 0;
    s.BPr -= z.BPr;
    s.BKo -= z.BKo;
    z.BPr = 0;
    z.BKo = 0;
}

// The columns in use are rounded, summed into column 0, and the line's
// new amounts enter the totals.
void rundenUndAddieren(K7Zeile& z, K7Zeile& s, int n, int d) {
    for (std::size_t k = 1; k <= std::size_t(n); ++k) {
        z.Pr[k] = k7Runden(z.Pr[k], d);
        z.Ko[k] = k7Runden(z.Ko[k], d);
        z.Pr[0] += z.Pr[k];
        z.Ko[0] += z.Ko[k];
    }
    for (std::size_t k = 0; k <= std::size_t(n); ++k) {
        s.Pr[k] += z.Pr[k];
        s.Ko[k] += z.Ko[k];
    }
    s.PrHr += z.PrHr;
    s.BPr += z.BPr;
    s.BKo += z.BKo;
}

}  // namespace

void setBMZeileRechnenVorgabe(BMZeileRechnenRegel r) { vorgabe() = std::move(r); }
void setBMZeileRechnen(BMZeileRechnenRegel r) { gRegel.get() = std::move(r); }

void k7ZeileHerausnehmen(std::span<K7Zeile> Tabelle, int Index) {
    if (Index < 1 || std::size_t(Index) >= Tabelle.size())
        throw AutomationError(err::kSubscript, "K7ZeileAuswerten", errorText(err::kSubscript));
    herausnehmen(Tabelle[std::size_t(Index)], Tabelle[0], k7Spalten());
}

double k7Runden(double x, int nachkomma) {
    // Most columns of a line are empty; with a power of ten from the table
    // the rounding gives them +0 too.
    if (x == 0 && nachkomma >= 0 && nachkomma <= 22) return 0.0;
    // Each line rounds every column: the powers of ten that are exact
    // doubles come from a table (the values `pow` gives for them).
    static constexpr double kZehner[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double p = nachkomma >= 0 && nachkomma <= 22 ? kZehner[nachkomma] : std::pow(10.0, nachkomma);
    return std::floor(x * p + 0.5001) / p;
}

int k7Spalten() {
    const int n = projektZustand().werte.PaCounter;
    return n < 1 ? 1 : (n > 4 ? 4 : n);
}

int k7Nachkomma() { return projektZustand().werte.K7Nachkomma; }

void K7ZeileAuswerten(int16_t Aktion, bool Oberste, std::span<K7Zeile> Tabelle, int Index, double Faktor,
                      std::string& Meldung) {
    if (Index < 1 || std::size_t(Index) >= Tabelle.size())
        throw AutomationError(err::kSubscript, "K7ZeileAuswerten", errorText(err::kSubscript));
    K7Zeile& z = Tabelle[std::size_t(Index)];
    K7Zeile& s = Tabelle[0];
    const int n = k7Spalten();
    herausnehmen(z, s, n);
    z.Txt.fill(' ');
    z.EH.fill(' ');
    Meldung.clear();

    const char art = z.BNr.view()[0];
    const bool ohneNummer = z.BNr.view().substr(1) == std::string_view("              ");
    if (istRessource(art) && ohneNummer) {
        Meldung = z.BNr.str();
        return;
    }
    if (istRessource(art)) {
        if (art == 'A' && Oberste) k7Rechenzustand().AufloesTiefe = 0;
        if (const BMZeileRechnenRegel& r = regel()) r(art, Aktion, z, Faktor, Meldung);
    } else if (art == 'R') {
        int32_t satz = 0;
        RueckgriffAufloesen(z, satz, Meldung);
    } else if (!ohneKosten(art)) {
        return;
    }

    if (Meldung == "AKT-OVER") {
        zeigen(kZuTief, RTrim(z.BNr.str()) + " " + RTrim(z.Txt.str()));
        Meldung.clear();
        z.BNr.fill(' ');
        z.Txt.fill(' ');
        z.EH.fill(' ');
        z.Erg = 0;
    } else if (Meldung == "RCK-POSFEHLT") {
        zeigen(kPositionFehlt, Trim(z.BNr.str().substr(1)));
        return;
    } else if (Meldung == "RCK-OVER") {
        return;
    } else if (!Meldung.empty()) {
        zeigen(kNichtVorhanden, RTrim(Meldung));
        return;
    }
    rundenUndAddieren(z, s, n, k7Nachkomma());
    // The print action prints the lines without costs of their own here;
    // resource lines print in their own routine.
    if (Aktion == kDrucken && (art == '#' || art == 'I' || art == 'E')) k7ZeileDruckenAufrufen(z, 1.0);
}

}  // namespace bau
