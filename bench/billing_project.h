/*
 * Fills a fresh project in two passes: first the position records, then for each sheet its chain
 * of rows and, last, the sheet record that points to the chain's first block. The block numbers
 * gathered on the way are returned with the open project, so that a benchmark can reach the rows
 * directly.
 */
#pragma once
// A generated project for the billing-quantity run: positions P00000 ..,
// and measurement sheets B00000 .. of rows that bill random positions
// (formula re-evaluation off, add mode, so every run changes every billed
// position). Opened through PRJ in the bench folder.

#include "bench/bench_project.h"
#include "layouts/billing_settings_layout.h"
#include "layouts/measurement_layout.h"
#include "layouts/position_layout.h"
#include "quantities/billing_internal.h"
#include "records/chain_packers.h"
#include "records/record_clearing.h"

#include <cstdio>
#include <random>
#include <vector>

namespace bau::bench {

inline std::string nummer(const char* vor, int i) {
    char b[16];
    std::snprintf(b, sizeof b, "%s%05d", vor, i);
    return b;
}

// A sheet's key in ".PAF": its number and two blanks.
inline std::string blattSchluessel(int b) { return nummer("B", b) + "  "; }

struct BillingProject {
    std::unique_ptr<PRJ> prj;
    // Block b ends at byte b * 128 of ".PAF", so numbers count from 1.
    std::vector<int32_t> zeilenBloecke;  // every billed row's block
    std::vector<int32_t> koepfe;         // every sheet's chain head
};

// `positionen` must be above 0, as rows draw their position modulo it, and `zeilenJeBlatt` at most
// `kABFLastRow`, the last index of the row buffer.
inline BillingProject billingProject(const std::string& name, int positionen, int blaetter, int zeilenJeBlatt) {
    namespace P = layout::LVSatz;
    namespace S = layout::ABVSatz;
    BillingProject q;
    q.prj = projekt(name);
    ProjektZustand& z = projektZustand();
    for (int i = 0; i < positionen; ++i) {
        Record pos(std::string(P::kLength, ' '));
        pos.setText(P::PNr, nummer("P", i));
        for (Field f : {P::ArM, P::KArM}) pos.setDbl(f.pos, 0);
        pos.setInt32(P::Res278.pos, 0);
        pos.setInt16(P::ZA.pos, 0);
        (void)writeRecord(z.PLVKan, P::kFirstDataRecord + i, pos.bytes());
    }
    DB_PutAnz(P::kFirstDataRecord + positionen - 1, z.PLVKan);
    // The run's parts take the last record number from here, so it must agree with the count just
    // put in the file.
    z.PLVInd = P::kFirstDataRecord + positionen - 1;
    (void)feldSchreiben(z.PLVKan, 5, 384, layout::AbrEinstellungen::AddierModus, Variant(int16_t(1)));

    // The fixed seed gives the same rows in every process, which keeps times comparable.
    std::mt19937 zufall(28);
    std::vector<ABFZeile> zeilen(std::size_t(kABFLastRow) + 1);
    for (int b = 0; b < blaetter; ++b) {
        for (int j = 1; j <= zeilenJeBlatt; ++j) {
            ABFZeile& r = zeilen[std::size_t(j)];
            ABFSatzLeeren(r);
            r.PNr.assign(nummer("P", int(zufall() % unsigned(positionen))));
            r.Ans.assign("2*3,5");
            r.Erg = double(zufall() % 1000) / 10;
            // Tens win over sevens: of 50 rows, 5 get "K", 7 get "O" and 38 a blank.
            r.PrV.assign(j % 10 == 0 ? "K" : (j % 7 == 0 ? "O" : " "));
        }
        // Zeros ask for new blocks; numbers left from the sheet before would have its chain
        // rewritten in place.
        std::vector<int32_t> bloecke(std::size_t(kABFLastRow) + 2, 0);
        int16_t n = int16_t(zeilenJeBlatt), k = 0;
        std::string bits;
        (void)DB_FolgeABF(folgemodus::kSchreiben, "F", blattSchluessel(b), z.PAFKan, z.PAFInd, zeilen, bloecke, n,
                          bits, k);
        for (int j = 1; j <= zeilenJeBlatt; ++j) q.zeilenBloecke.push_back(bloecke[std::size_t(j)]);
        q.koepfe.push_back(bloecke[1]);
        Record satz(std::string(S::kLength, ' '));
        satz.setText(S::SaA, "V");
        satz.setText(S::Nr, nummer("B", b));
        for (Field f : {S::Lz, S::AZ, S::Fi, S::pa, S::Task, S::Takt, S::VRes108}) satz.setInt16(f.pos, 1);
        satz.fill(S::KzBits, '\0');
        // Readers start the chain from this number, so the rows have to be written first.
        satz.setInt32(S::FKopf.pos, bloecke[1]);
        satz.setInt32(S::AKopf.pos, 0);
        (void)writeRecord(z.PAVKan, S::kFirstDataRecord + b, satz.bytes());
    }
    DB_PutAnz(S::kFirstDataRecord + blaetter - 1, z.PAVKan);
    z.PAVInd = S::kFirstDataRecord + blaetter - 1;
    return q;
}

}  // namespace bau::bench
