// `AufmassAbrechnen`: the selection of the sheets, their rows into the
// positions' chains and sums, and the update of the positions.

#include "quantities/billing_run.h"
#include "quantities/billing_internal.h"

#include "base/event_log.h"
#include "base/shell_sort.h"
#include "base/strings.h"
#include "core/record.h"
#include "core/status.h"
#include "platform/dialog/dialog_host.h"
#include "platform/fs/file_system.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/number_images.h"
#include "project/header_fields.h"
#include "project/project_state.h"
#include "records/chain_packers.h"
#include "records/record_shift.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace bau {

namespace S = layout::ABVSatz;

namespace {

using abrechnung::Grenzen;
using abrechnung::Posten;
using abrechnung::Positionen;

constexpr int32_t kErsterSatz = S::kFirstDataRecord;
constexpr int kSatzLaenge = S::kLength;

// The run's own channels, closed on every way out.
struct LaufKanaele {
    Kanal pav, paf, plv;
    int32_t pavAnz = 0, pafAnz = 0, plvAnz = 0;
    bool pavWarOffen = false, pafWarOffen = false, plvWarOffen = false;
    // A channel with number 0 was never opened and is passed over. Each close has its own try
    // block, so a failure at one channel does not keep the others open.
    ~LaufKanaele() {
        for (auto [k, offen] : {std::pair{&plv, plvWarOffen}, std::pair{&pav, pavWarOffen},
                                std::pair{&paf, pafWarOffen}}) {
            try {
                if (k->nr > 0) DB_Close(*k, offen);
            } catch (...) {
                // A channel another close-all ended already.
            }
        }
    }
};

// Leading zeros make text order equal number order: 7 gives "007" and sorts before "012".
// `satzBereinigen` has already limited the values to 0 to 999, so the width stays three.
std::string dreistellig(int16_t v) {
    char puffer[16];
    std::snprintf(puffer, sizeof puffer, "%03d", int(v));
    return puffer;
}

// The sort key of a sheet by run type, its record number behind it.
std::string sortSchluessel(int16_t art, const Record& b, int32_t satz) {
    const std::string lz = dreistellig(b.int16(S::Lz.pos)), az = dreistellig(b.int16(S::AZ.pos));
    const std::string bcd = b.text(S::BCd), nr = b.text(S::Nr);
    std::string k;
    // The parts stand in order of weight. For type 1, `AZ` 2 and `Lz` 5 give "002005" followed by
    // `BCd`, so sheets group by `AZ` first and by `Lz` within it.
    switch (art) {
        case 1: k = az + lz + bcd; break;
        case 2:
        case 7: k = az + bcd + lz; break;
        case 3: k = lz + bcd + az; break;
        case 4: k = lz + az + bcd; break;
        case 5: k = bcd + az + lz; break;
        case 6: k = bcd + lz + az; break;
        default: k = lz + nr; break;
    }
    // The record number fills the last four bytes, where `AufmassAbrechnen` takes it back after
    // the sort to find the sheet.
    return k + util::MKL(satz);
}

bool zwischen(int16_t v, int16_t von, int16_t bis) { return v >= von && v <= bis; }
// Text bounds compare character by character, both ends included, so values and bounds need the
// same padding.
bool zwischen(const std::string& v, const std::string& von, const std::string& bis) {
    return v >= von && v <= bis;
}

// A value out of range becomes 0 and is not cut to the limit: with a limit of 999, both 1200 and
// -3 give 0.
void begrenzen(Record& b, Field f, int16_t hoechstens) {
    const int16_t v = b.int16(f.pos);
    if (v < 0 || v > hoechstens) b.setInt16(f.pos, 0);
}

// The selection fields of a sheet brought into their ranges; true when the
// record changed.
bool satzBereinigen(Record& b) {
    // The copy of all bytes lets the caller write back only records that really changed.
    const std::string vorher = b.bytes();
    begrenzen(b, S::Lz, 999);
    begrenzen(b, S::AZ, 999);
    for (Field f : {S::Fi, S::pa, S::Task, S::Takt}) begrenzen(b, f, 9999);
    b.setText(S::BCd, Trim(b.text(S::BCd)));
    return b.bytes() != vorher;
}

// All eight ranges must hold. The position filter is not part of this; it is applied row by row in
// `blattAbrechnen`.
bool gewaehlt(const Record& b, const Grenzen& g) {
    return zwischen(b.int16(S::Lz.pos), g.vonLz, g.bisLz) && zwischen(b.int16(S::AZ.pos), g.vonAz, g.bisAz) &&
           zwischen(b.text(S::BCd), g.vonBTC, g.bisBTC) && zwischen(b.text(S::Nr), g.vonAMBL, g.bisAMBL) &&
           zwischen(b.int16(S::Fi.pos), g.vonFi, g.bisFi) && zwischen(b.int16(S::pa.pos), g.vonPa, g.bisPa) &&
           zwischen(b.int16(S::Task.pos), g.vonTask, g.bisTask) &&
           zwischen(b.int16(S::Takt.pos), g.vonTakt, g.bisTakt);
}

// Reads every sheet record, writes back those whose selection fields were
// out of range, and gives the sort keys of the chosen ones.
std::vector<std::string> blaetterWaehlen(LaufKanaele& k, const Grenzen& g, int16_t art,
                                         std::vector<Record>& saetze) {
    abrechnung::Fortschritt fortschritt(kErsterSatz, k.pavAnz, 14195);
    std::string alle;
    // At least 1, since `AufmassAbrechnen` returns earlier when the file has no sheet record.
    const int32_t anzahl = k.pavAnz - kErsterSatz + 1;
    raiseIfFailed(readBytes(k.pav, int64_t(kErsterSatz - 1) * kSatzLaenge + 1,
                            std::size_t(anzahl) * std::size_t(kSatzLaenge), alle),
                  "AufmassAbrechnen");
    std::vector<std::string> schluessel;
    saetze.clear();
    saetze.reserve(std::size_t(anzahl));
    for (int32_t i = 0; i < anzahl; ++i) {
        const int32_t satz = kErsterSatz + i;
        Record b(alle.substr(std::size_t(i) * std::size_t(kSatzLaenge), std::size_t(kSatzLaenge)));
        // Cleaning comes before the selection and covers unchosen sheets too, so the filter and
        // the sort key see the same values as the file.
        if (satzBereinigen(b)) {
            // Only the bytes from `BCd` to the end of `Takt` go back to the file. A field added to
            // `satzBereinigen` must lie in this span, or its change stays in memory.
            const Field teil{S::BCd.pos, S::Takt.pos + S::Takt.width - S::BCd.pos};
            raiseIfFailed(writeBytes(k.pav, int64_t(satz - 1) * kSatzLaenge + teil.pos,
                                     std::string_view(b.bytes()).substr(std::size_t(teil.pos - 1),
                                                                        std::size_t(teil.width))),
                          "AufmassAbrechnen");
        }
        fortschritt.schritt(satz, satz);
        if (gewaehlt(b, g)) schluessel.push_back(sortSchluessel(art, b, satz));
        // Unchosen sheets are kept as well, so that record number minus `kErsterSatz` is the index
        // into `saetze`. The move comes last because the record is still read above.
        saetze.push_back(std::move(b));
    }
    return schluessel;
}

// Rounding leftovers count as zero: 0.1 + 0.2 - 0.3 leaves about 5.6e-17 in a double, which would
// otherwise stand as a quantity.
void summieren(double& summe, double wert) {
    summe += wert;
    if (std::abs(summe) < 1e-8) summe = 0;
}

// Gives a row's number the 14-character form of the keys from `positionenLesen`: "01.001" gets
// eight blanks, and anything longer is cut.
std::string vierzehn(std::string_view pnr) {
    std::string k = RTrim(pnr);
    k.resize(14, ' ');
    return k;
}

// One sheet's rows, last to first, into the positions' chains and sums.
void blattAbrechnen(LaufKanaele& k, const Record& blatt, const Grenzen& g, int16_t art, Positionen& positionen,
                    std::vector<ABFZeile>& zeilen, std::vector<int32_t>& bloecke) {
    if (blatt.int32(S::FKopf.pos) < 1) return;
    const std::string nr = blatt.text(S::Nr);
    // The list serves one sheet after another; without the reset, block numbers of a longer sheet
    // would remain behind a shorter one.
    std::fill(bloecke.begin(), bloecke.end(), 0);
    bloecke[1] = blatt.int32(S::FKopf.pos);
    int16_t n = 0, kor = 0;
    std::string bits;
    (void)DB_FolgeABF(folgemodus::kLesen, "F", nr, k.paf, k.pafAnz, zeilen, bloecke, n, bits, kor);
    // Rows with this number define variables for formulas; they are not billed and belong to no
    // position.
    const std::string variable = "#" + std::string(13, ' ');
    // Rows are written after the last one is billed, in one turn: the
    // messages about rows come before it.
    std::vector<int> billed;
    // Each billed row goes to the front of its position's chain, so running backwards leaves the
    // rows of a sheet in ascending order.
    for (int j = n; j >= 1; --j) {
        ABFZeile& z = zeilen[std::size_t(j)];
        const std::string_view pnr = z.PNr.view();
        if (pnr == std::string(14, ' ') || pnr == variable) continue;
        auto p = positionen.find(vierzehn(pnr));
        if (p == positionen.end()) {
            // The row is reported and left out of sums and chains; the run goes on with the next
            // one.
            textdienst().MeldungZeigen(14210, 14205, 16, {Trim(pnr), Trim(nr), std::to_string(j)});
            continue;
        }
        Posten& posten = p->second;
        if (!AufmassFilterPruefen(posten.Mark, posten.ZA, z.PNr.str(), g.filterArt, g.vonPos, g.bisPos,
                                  g.buchstaben, g.zaNummer))
            continue;
        // The old head must be saved before it is replaced. With an empty chain, row 5 in block 50
        // gets next 0 and the head becomes 50; then row 3 in block 30 gets next 50 and the head
        // becomes 30. Rows of later sheets go in front of these.
        z.AbrNaechste = posten.kopf;
        posten.kopf = bloecke[std::size_t(j)];
        const std::string_view prv = z.PrV.view();
        // A "K" row counts only in `B`, an "O" row only in `A`, any other row in both. Results of
        // 10 (unmarked), 4 ("O") and 3 ("K") give `A` 14 and `B` 13, from which
        // `positionenSchreiben` forms the correction -1.
        if (prv != "K") summieren(posten.A, z.Erg);
        if (prv != "O") summieren(posten.B, z.Erg);
        if (g.nachrechnen != 0 && art <= 2) abrechnung::formelNachrechnen(zeilen, j);
        // The row takes over its sheet's selection fields, so the stored row agrees with the sheet
        // as cleaned in this run.
        z.BCd.assign(blatt.text(S::BCd));
        z.Lz = blatt.int16(S::Lz.pos);
        z.AZ = blatt.int16(S::AZ.pos);
        z.Fi = blatt.int16(S::Fi.pos);
        z.ABVRes108 = blatt.int16(S::VRes108.pos);
        billed.push_back(j);
    }
    abrechnung::zeilenSchreiben(k.paf, bloecke, zeilen, billed);
}

void sperrMeldung(int32_t nummer, const std::string& pfad) {
    auto& t = textdienst();
    dialogHost().messageBox(errorText(nummer) + " " + t.GetText(14120) + " " + pfad, 16,
                            t.GetText(1110) + std::to_string(nummer));
}

}  // namespace

// Gives -1 for a match and 0 otherwise; an unknown filter type matches no position.
int16_t AufmassFilterPruefen(char Mark, int16_t ZA, const std::string& PNr, int16_t PosFilterArt,
                             const std::string& VonPos, const std::string& BisPos, const std::string& Buchstaben,
                             int16_t ZANummer) {
    bool passt = false;
    switch (PosFilterArt) {
        case 0: passt = PNr >= VonPos && PNr <= BisPos; break;
        case 1: passt = Buchstaben.find(Mark) != std::string::npos; break;
        case 2: passt = ZA <= 0; break;
        // The test for a positive `ZA` keeps positions without a number out even when `ZANummer`
        // is 0 as well.
        case 3: passt = ZA > 0 && ZA == ZANummer; break;
        case 4: passt = ZA > 0; break;
        default: break;
    }
    return passt ? -1 : 0;
}

// On 0 the channel is open in the requested mode and the caller must close it; on -1 the user has
// seen a message and `kanal` is empty. The file is opened shared first to test whether it can be
// written, then again if another mode is asked for.
int16_t AufmassDateiSperren(int16_t Zugriffsmodus, Kanal& kanal, int32_t& Anz, bool& KanWasOpen) {
    std::string pfad = AktPrjPfad() + ".PAV";
    auto scheitern = [&](int32_t nummer) -> int16_t {
        sperrMeldung(nummer, pfad);
        if (kanal.nr > 0) DB_Close(kanal, KanWasOpen);
        kanal = {};
        return -1;
    };
    DB_Open(pfad, access::kRecordsShared, kanal, Anz, KanWasOpen);
    if (kanal.nr < 1) return scheitern(err::kPermissionDenied);
    // The open file tells whether it can be written; writing the passwords'
    // record back would undo another user's change of them.
    File* datei = channelFile(kanal);
    if (datei == nullptr || !datei->writable()) return scheitern(err::kPathFileAccess);
    if (Zugriffsmodus != access::kRecordsShared) {
        DB_Close(kanal, KanWasOpen);
        // Clears the number of the closed channel, so it cannot be taken for a channel that is
        // still open.
        kanal = {};
        pfad = AktPrjPfad() + ".PAV";
        DB_Open(pfad, Zugriffsmodus, kanal, Anz, KanWasOpen);
        if (kanal.nr < 1) return scheitern(err::kPermissionDenied);
    }
    return 0;
}

void AufmassAbrechnen(int16_t& Abrechnungsart) {
    const bool zehn = Abrechnungsart == 10;
    // The parameter is a reference, so the caller also finds type 0 after a call with 10; `zehn`
    // keeps the difference for the bound below.
    if (zehn) Abrechnungsart = 0;
    const int16_t art = Abrechnungsart;
    LaufKanaele k;
    // This mode stays in force until `k` is destroyed, so the sheets read at the start still hold
    // when their rows are billed.
    if (AufmassDateiSperren(access::kRecordsDenyWrite, k.pav, k.pavAnz, k.pavWarOffen) != 0) return;
    (void)LogEvent(305, "AR01Bas", "", 0);
    seitendateiOeffnen(AktPrjPfad() + ".PAF", k.paf, k.pafAnz, k.pafWarOffen);
    std::string plvPfad = AktPrjPfad() + ".PLV";
    DB_Open(plvPfad, access::kRecordsShared, k.plv, k.plvAnz, k.plvWarOffen);
    if (k.paf.nr < 1 || k.plv.nr < 1) return;
    if (k.pavAnz < kErsterSatz) {
        textdienst().MeldungZeigen(1110, 14190, 48);
        return;
    }
    Grenzen g = abrechnung::einstellungenLesen(k.plv);
    // For a call with type 10, the setting -1 lowers the bound to 0, so sheets with smaller `Lz`
    // numbers are billed too.
    if (g.lzVonNull == -1 && zehn) g.vonLz = 0;

    Positionen positionen = abrechnung::positionenLesen(k.plv, k.plvAnz);
    std::vector<Record> saetze;
    std::vector<std::string> schluessel = blaetterWaehlen(k, g, art, saetze);
    // An empty selection skips only the billing; the positions are still written below, with sums
    // of zero.
    if (!schluessel.empty()) {
        int32_t erster = 1, letzter = int32_t(schluessel.size());
        // The order of the sheets decides the order in which they enter the positions' chains; a
        // single key needs no sorting.
        if (letzter > 1) ArrShellSort(schluessel, 1, erster, letzter, 1, 11, -1, "");
        abrechnung::Fortschritt fortschritt(1, letzter, 14200);
        // Both buffers are allocated once for all sheets. Rows count from 1, so element 0 stays
        // unused.
        std::vector<ABFZeile> zeilen(std::size_t(kABFLastRow) + 1);
        std::vector<int32_t> bloecke(std::size_t(kABFLastRow) + 2, 0);
        for (int32_t i = 1; i <= letzter; ++i) {
            const std::string& s = schluessel[std::size_t(i - 1)];
            const int32_t satz = util::CVL(std::string_view(s).substr(s.size() - 4));
            fortschritt.schritt(i, i);
            // Guards the index into `saetze` against a number outside the records read.
            if (satz < kErsterSatz || satz - kErsterSatz >= int32_t(saetze.size())) continue;
            blattAbrechnen(k, saetze[std::size_t(satz - kErsterSatz)], g, art, positionen, zeilen, bloecke);
        }
    }
    // Runs after the last sheet, when sums and heads are complete. Positions without billed rows
    // are written too: their quantities become 0, or stay when adding. The chain head is replaced
    // in both modes, so it leads only to rows of this run.
    abrechnung::positionenSchreiben(k.plv, positionen, g.addierModus != 0);
}

}  // namespace bau
