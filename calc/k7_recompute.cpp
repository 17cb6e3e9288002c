/*
 * Recomputes a sheet in one pass over its lines. `FormelBefehl` turns a line's formula into `Erg`,
 * then `K7ZeileAuswerten` turns that into amounts and adds them to the totals in element 0. Totals
 * and formula variables are cleared before the pass, as both build up from line to line.
 */
#include "calc/k7_recompute.h"

#include "calc/formula_command.h"
#include "calc/k7_evaluator.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "project/project_state.h"

namespace bau {

namespace {

void betraegeLeeren(K7Zeile& z, int n) {
    for (std::size_t k = 0; k <= std::size_t(n); ++k) {
        z.Ko[k] = 0;
        z.Pr[k] = 0;
    }
    z.PrHr = 0;
}

// The formula decimals of the project: 4 to 8, any other value reads as 4.
int16_t formelNachkomma() {
    const int16_t d = projektZustand().werte.AnsatzNachkomma;
    return d >= 4 && d <= 8 ? d : 4;
}

}  // namespace

void K7ZeilenRechnen(std::span<K7Zeile> Tabelle, int16_t Anzahl) {
    // Lines start at 1, so the table needs `Anzahl` + 1 elements. A count of 0 passes and leaves
    // cleared totals.
    if (Anzahl > 0 && std::size_t(Anzahl) >= Tabelle.size())
        throw AutomationError(err::kSubscript, "K7ZeilenRechnen", errorText(err::kSubscript));
    const int n = k7Spalten();
    K7Zeile& summe = Tabelle[0];
    betraegeLeeren(summe, n);
    summe.BPr = 0;
    summe.BKo = 0;
    std::string leer;
    double nichts = 0;
    int16_t status = 0;
    FormelBefehl(formel::kLeeren, leer, nichts, formelNachkomma(), status);

    for (int i = 1; i <= Anzahl; ++i) {
        K7Zeile& z = Tabelle[std::size_t(i)];
        const char art = z.BNr.view()[0];
        int16_t opcode = 0;
        if (art == '#')
            opcode = formel::kZuweisen;
        else if (art == 'L' || art == 'M' || art == 'G' || art == 'A')
            opcode = formel::kRechnen;
        if (opcode != 0) {
            std::string ans = z.Ans.str();
            FormelBefehl(opcode, ans, z.Erg, formelNachkomma(), z.Status);
            z.Ans.assign(ans);
        }
        // The evaluator first subtracts the line's old amounts. The totals already start at 0, so
        // an old 120 left here would put them 120 too low.
        betraegeLeeren(z, n);
        z.BPr = 0;
        z.BKo = 0;
        std::string meldung;
        K7ZeileAuswerten(1, true, Tabelle, i, 1.0, meldung);
    }
}

}  // namespace bau
