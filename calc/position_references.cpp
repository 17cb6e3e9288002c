// `RueckgriffAufloesen`: a reference line takes over another position's
// stored sheet.

#include "calc/position_references.h"

#include "base/numbers.h"
#include "calc/k7_evaluator.h"
#include "calc/k7_state.h"
#include "layouts/position_layout.h"
#include "project/project_state.h"
#include "records/chain_packers.h"
#include "records/keyed_file.h"
#include "records/record_shift.h"

#include <cmath>
#include <vector>

namespace bau {

namespace {

namespace P = layout::LVSatz;
// Works out a reference line by evaluating the referenced position's stored lines in local tables
// and copying their totals into the line. Both refusals come before the line is touched. The
// evaluator shares its calculation state with the caller, so the nesting depth and the current BAS
// number are managed around the loop.
const char* const kQuelle = "RueckgriffAufloesen";

}  // namespace

int16_t basNummer(const K7Zeile& Zeile) {
    const double v = Val(Zeile.BAS.view());
    // Written as a negation so that NaN also gives 0. The bound is exclusive because 32767.5 would
    // round to 32768, outside the range; 32767.4 still gives 32767.
    if (!(std::fabs(v) < 32767.5)) return 0;
    return CInt(v);
}

void RueckgriffAufloesen(K7Zeile& Zeile, int32_t& SatzNr, std::string& Meldung) {
    K7Rechenzustand& rz = k7Rechenzustand();
    const TiefeHalten tiefe(rz.RueckgriffTiefe);
    if (tiefe.jetzt() > 1) {
        Meldung = "RCK-OVER";
        return;
    }
    ProjektZustand& p = projektZustand();
    // Drops the type letter in front; the rest is the position number.
    std::string nummer = Zeile.BNr.str().substr(1);
    int32_t anz = 0;
    const int32_t r = DB_FindPosNr(nummer, AktPrjPfad(), -1, anz);
    SatzNr = r;
    if (r <= P::kFirstDataRecord - 1) {
        SatzNr = 0;
        Meldung = "RCK-POSFEHLT";
        return;
    }
    std::string daten;
    raiseIfFailed(readRecord(p.RueckgriffPLVKan, r, daten, P::kLength), kQuelle);
    // A record shorter than the layout is filled up with zero bytes, so that each field can be
    // read.
    daten.resize(std::size_t(P::kLength), '\0');
    const Record satz(std::move(daten));
    Zeile.Txt.assign(satz.text(P::KTx).substr(0, 40));
    Zeile.EH.assign(satz.text(P::EH));

    std::vector<K7Zeile> tabelle(kK7TableSize);
    std::vector<int32_t> bloecke(kK7BlockListLast + 1, 0);
    int16_t m = 0;
    // A head below 2 means no stored sheet: `m` stays 0 and the line ends up with zero amounts.
    bloecke[1] = satz.int32(P::sheetHead.pos);
    if (bloecke[1] >= 2)
        (void)DB_FolgeK7Zeilen(folgemodus::kLesen, "K", std::string(15, ' '), p.RueckgriffPK7Kan,
                               p.RueckgriffPK7Ind, tabelle, bloecke, m);

    const int n = k7Spalten();
    for (int k = 0; k <= n; ++k) {
        Zeile.Ko[std::size_t(k)] = 0;
        Zeile.Pr[std::size_t(k)] = 0;
    }
    Zeile.PrHr = Zeile.BPr = Zeile.BKo = 0;
    {
        // The referenced lines are top-level lines of their own sheet.
        const WertHalten<int16_t> aufloesen(rz.AufloesTiefe, 1);
        for (int f = 1; f <= m; ++f) {
            K7Zeile& z = tabelle[std::size_t(f)];
            // The evaluator subtracts a line's old amounts from the totals, but these stored ones
            // were never added to this table. With 50 stored and 60 computed, the total would be
            // 10 instead of 60.
            for (int k = 1; k <= n; ++k) {
                z.Ko[std::size_t(k)] = 0;
                z.Pr[std::size_t(k)] = 0;
            }
            z.PrHr = z.BPr = z.BKo = 0;
            const int16_t b = basNummer(z);
            // A line without a BAS number leaves the preceding one in force.
            if (b > 0) rz.COBASNr = b;
            std::string meldung;
            K7ZeileAuswerten(1, true, tabelle, f, Zeile.Erg, meldung);
        }
    }
    rz.AufloesTiefe = 0;
    // The loop has changed the number, so the reference line's own is put back.
    rz.COBASNr = basNummer(Zeile);

    const K7Zeile& s = tabelle[0];
    Zeile.Ko[0] = 0;
    Zeile.Pr[0] = 0;
    for (int k = 1; k <= n; ++k) {
        // Copied without a further multiplication: the line's quantity already went in as the
        // factor of each evaluation.
        Zeile.Ko[std::size_t(k)] = s.Ko[std::size_t(k)];
        Zeile.Pr[std::size_t(k)] = s.Pr[std::size_t(k)];
    }
    Zeile.PrHr = s.PrHr;
    Zeile.BPr = s.BPr;
    Zeile.BKo = s.BKo;
}

}  // namespace bau
