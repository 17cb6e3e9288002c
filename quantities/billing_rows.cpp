// The billed rows of the billing run: the in-place write of a row into its
// block of ".PAF" and the re-evaluation of its formula.

#include "quantities/billing_internal.h"

#include "base/format.h"
#include "base/strings.h"
#include "calc/formula_command.h"
#include "core/record.h"
#include "project/project_state.h"
#include "records/chain_lock.h"
#include "records/chain_note.h"
#include "records/chain_packers.h"
#include "records/record_shift.h"

namespace bau::abrechnung {

namespace C = layout::ABFChunk;

namespace {

// Where a block's chunk starts, behind its 19 header bytes (1-based).
int64_t chunkStart(int32_t block) { return int64_t(block) * layout::kPAF.blockLength - C::kLength + 1; }

// Every call starts from status 0: the interpreter's message step works
// with the status it is given, so a fault left over from the call before
// would be shown again.
int16_t befehl(int16_t code, std::string& text) {
    double ergebnis = 0;
    int16_t status = 0;
    FormelBefehl(code, text, ergebnis, projektZustand().werte.AufmassNachkomma, status);
    return status;
}

}  // namespace

void zeilenSchreiben(const Kanal& paf, const std::vector<int32_t>& bloecke, std::span<const ABFZeile> zeilen,
                     const std::vector<int>& billed) {
    if (billed.empty()) return;
    chain::WriteHold turn(paf);
    raiseIfFailed(turn.take(), "AufmassAbrechnen");
    // A rewrite of a sheet a dead writer left is put back first: rows
    // written over its blocks would keep its note from ever fitting again.
    File* file = channelFile(paf);
    if (file != nullptr)
        raiseIfFailed(chain::settlePendingRewrite(*file, layout::kPAF.blockLength), "AufmassAbrechnen");
    for (int j : billed) {
        const int32_t block = bloecke[std::size_t(j)];
        if (block < 2) continue;  // never into the header block
        raiseIfFailed(writeBytes(paf, chunkStart(block), abfChunk(zeilen[std::size_t(j)])), "AufmassAbrechnen");
    }
}

void formelNachrechnen(std::span<ABFZeile> zeilen, int j) {
    ABFZeile& z = zeilen[std::size_t(j)];
    if (z.Ans.view().front() == '@' || Trim(z.PNr.view()) == "#") return;
    std::string leer;
    (void)befehl(formel::kStillAn, leer);
    std::string formel = z.Ans.str();
    const int16_t status = befehl(formel::kRechnen, formel);
    z.Ans.assign(formel);
    if (status == formel::kEingesetzt || status == 2) {
        // The variables of the rows above, as the row's status sees them:
        // a corrected row does not read "O" rows, nor an "O" row "K" rows.
        leer.clear();
        (void)befehl(formel::kLeeren, leer);
        const std::string_view prv = z.PrV.view();
        for (int m = 1; m < j; ++m) {
            const ABFZeile& v = zeilen[std::size_t(m)];
            if (Trim(v.PNr.view()) != "#") continue;
            const std::string_view vprv = v.PrV.view();
            if ((prv == "K" && vprv == "O") || (prv == "O" && vprv == "K")) continue;
            std::string text = UCase(v.Ans.view());
            const std::size_t gespeichert = text.find("=@");
            if (Trim(text).find("=@") != std::string::npos && gespeichert != std::string::npos)
                text = text.substr(0, gespeichert + 1) + Format(v.Erg, projektZustand().werte.FormatAufmassLeer);
            if (Trim(text).empty()) continue;
            (void)befehl(formel::kZuweisen, text);
        }
        std::string gross = UCase(z.Ans.view());
        (void)befehl(formel::kMitWertenUndBemerkung, gross);
    }
    leer.clear();
    (void)befehl(formel::kStillAus, leer);
}

}  // namespace bau::abrechnung
