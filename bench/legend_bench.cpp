// Page legends and the calculation-sheet print, each against the same
// preview calls made directly (recorded once from the preview's log):
// "Leg_BM_K4_1999" on 1,000 pages, a 500-line sheet printed through the
// evaluator's print action 2; and 10,000 export records against a key
// search and a plain write each. Compare each pair in one run.

#include "base/page_legend.h"
#include "bench/bench_folder.h"
#include "bench/bench_project.h"
#include "bench/recorded_calls.h"
#include "base/project_basics.h"
#include "calc/k7_evaluator.h"
#include "calc/k7_print_hook.h"
#include "core/apartment.h"
#include "legends/k7_export.h"
#include "legends/k7_sheet_print.h"
#include "platform/textservice/textdienst.h"
#include "project/project_state.h"
#include "records/channels.h"
#include "records/file_numbers.h"
#include "records/keyed_file.h"
#include "resources/resource_files.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace bau;

// Page count of a document and, through SetItemsProcessed, the unit of the reported rate, so both
// legend benchmarks must use this same value.
constexpr int kSeiten = 1000;

// A document of `kSeiten` pages with `sink` receiving the page events.
void dokument(Paginor_4& pp) {
    pp.StartDocument(-1, 1, "Liste", "Q", 0);
    // Starts at 1 because StartDocument already accounts for the first page: 999 NewPage calls
    // make 1,000 pages.
    for (int i = 1; i < kSeiten; ++i) pp.NewPage();
    pp.EndDocument();
}

// Records the calls of a single page end by invoking PP_EndPage by hand, without a document, and
// reading the preview's log back as a list. The direct benchmark replays this one list at each
// page end.
std::vector<bench::Aufruf> legendenAufrufe() {
    Apartment::reset();
    auto pp = std::make_shared<Paginor_4>();
    PPLegendenCls legende(legendenZustand());
    legende.SetPPReferenz(pp);
    legendenZustand().LegendeAktuell = "Leg_BM_K4_1999";
    // Emptied after the legend is attached and chosen, so that the list holds nothing but what
    // PP_EndPage itself draws.
    pp->log().clear();
    legende.PP_EndPage(0);
    return bench::aufrufeLesen(pp->log().lines());
}

void LegendK4_1999Pages(benchmark::State& state) {
    Apartment::reset();
    (void)textdienst().GetDruckText(1245);  // the table is read before the timing
    for (auto _ : state) {
        // Preview and legend are built anew in each pass, inside the timing; the direct variant
        // likewise pays for a new preview and its sink.
        auto pp = std::make_shared<Paginor_4>();
        PPLegendenCls legende(legendenZustand());
        legende.SetPPReferenz(pp);
        legendenZustand().LegendeAktuell = "Leg_BM_K4_1999";
        dokument(*pp);
    }
    state.SetItemsProcessed(state.iterations() * kSeiten);
}
BENCHMARK(LegendK4_1999Pages)->Unit(benchmark::kMillisecond);

void LegendK4_1999PagesDirect(benchmark::State& state) {
    // Recorded before the loop, so neither the legend's own work nor the parsing of the log is
    // timed.
    const std::vector<bench::Aufruf> aufrufe = legendenAufrufe();
    // Holds plain pointers and owns nothing: the preview and the call list must outlive it.
    struct Direkt : PaginorEvents {
        Paginor_4* pp = nullptr;
        const std::vector<bench::Aufruf>* aufrufe = nullptr;
        void NewPage(int32_t) override {}
        void EndPage(int32_t) override { bench::aufrufeMachen(*pp, *aufrufe); }
    };
    for (auto _ : state) {
        auto pp = std::make_shared<Paginor_4>();
        Direkt d;
        d.pp = pp.get();
        d.aufrufe = &aufrufe;
        pp->addEventSink(&d);
        dokument(*pp);
        // The sink was registered by address and is destroyed before the preview at the end of the
        // pass, so it has to be taken out first.
        pp->removeEventSink(&d);
    }
    state.SetItemsProcessed(state.iterations() * kSeiten);
}
BENCHMARK(LegendK4_1999PagesDirect)->Unit(benchmark::kMillisecond);

// ---- a sheet of 500 lines through the print action ------------------------

constexpr int kZeilen = 500;

std::vector<K7Zeile> blatt() {
    std::vector<K7Zeile> t(kZeilen + 1);
    for (int i = 1; i <= kZeilen; ++i) {
        K7Zeile& z = t[std::size_t(i)];
        if (i % 25 == 1) {
            z.BNr.assign("I");
            z.Ans.assign("Abschnitt " + std::to_string(i / 25 + 1));
        } else if (i % 5 == 1) {
            z.BNr.assign("#");
            z.Ans.assign("V" + std::to_string(i) + "=12,5*3,25;Hilfswert");
        } else {
            z.BNr.assign((i % 2 ? "LMAURER" : "MZIEGEL") + std::to_string(i % 13));
            z.Ans.assign("(V-2*0,3)*(4,2-0,6)/" + std::to_string(i % 4 + 1) + ";Wand " + std::to_string(i));
            z.Erg = 1.25 * (i % 7 + 1);
        }
    }
    return t;
}

// The print state of a ruled sheet; resource lines priced by a stand-in
// (the lookup of resources in their files is not measured here) that
// prints them as the resource-line routine does.
void blattEinrichten(const std::shared_ptr<Paginor_4>& pp) {
    K7DruckZustand& z = k7DruckZustand();
    // The print state refers to one preview, so this setup has to be repeated for each new one.
    z.K7DruckObjekt = pp;
    z.K7Spalten = {0, 150, 1400, 1600, 1780, 1940, 2100, 2260, 2420, 2600, 450, 450, 0, 1600, 1800};
    z.K7DruckBMNummer = z.K7DruckBMText = z.K7DruckAnsatz = z.K7DruckIZeilen = z.K7DruckBAS = -1;
    z.K7Blattart = "0";
    z.K7Analyseprogramm = false;
    ProjektWerte& w = projektZustand().werte;
    w.PaCounter = 2;
    w.FormatK7Leer = "#,0.00;;\\ \\";
    w.FormatPL1Leer = "#,0.00;;\\ \\";
    w.FormatAnsatzLeer = "#,0.0000;;\\ \\";
    setBMZeileRechnen([](char, int16_t aktion, K7Zeile& zeile, double faktor, std::string&) {
        zeile.Txt.assign("Betriebsmittel");
        zeile.EH.assign("Std");
        // Assigned, not added, so printing the same table again doesn't pile up costs. With Erg
        // 2.5 and factor 1 this gives 96.25, then 5.625, and 101.875 as their sum.
        zeile.Ko[1] = 38.5 * zeile.Erg * faktor;
        zeile.Ko[2] = 2.25 * zeile.Erg * faktor;
        zeile.BKo = zeile.Ko[1] + zeile.Ko[2];
        // Comes after the costs are set, because the print call is handed this same line. Other
        // actions only compute.
        if (aktion == 2) k7ZeileDruckenAufrufen(zeile, faktor);
    });
}

void blattDrucken(std::vector<K7Zeile>& t) {
    std::string meldung;
    for (int i = 1; i <= kZeilen; ++i) K7ZeileAuswerten(2, true, t, i, 1.0, meldung);
}

void SheetPrintAction2(benchmark::State& state) {
    Apartment::reset();
    // Built once and passed to every pass, so later passes start from lines that were already
    // evaluated.
    std::vector<K7Zeile> t = blatt();
    for (auto _ : state) {
        auto pp = std::make_shared<Paginor_4>();
        blattEinrichten(pp);
        pp->StartDocument(-1, 1, "Blatt", "Q", 0);
        blattDrucken(t);
        pp->EndDocument();
    }
    state.SetItemsProcessed(state.iterations() * kZeilen);
}
BENCHMARK(SheetPrintAction2)->Unit(benchmark::kMillisecond);

void SheetPrintDirect(benchmark::State& state) {
    Apartment::reset();
    std::vector<K7Zeile> t = blatt();
    auto aufnahme = std::make_shared<Paginor_4>();
    blattEinrichten(aufnahme);
    aufnahme->StartDocument(-1, 1, "Blatt", "Q", 0);
    // Drops what StartDocument logged: the timed loop calls StartDocument itself and would
    // otherwise replay those calls a second time.
    aufnahme->log().clear();
    blattDrucken(t);
    // Read before any EndDocument on the recording preview, as the loop below makes that call
    // itself.
    const std::vector<bench::Aufruf> aufrufe = bench::aufrufeLesen(aufnahme->log().lines());
    for (auto _ : state) {
        auto pp = std::make_shared<Paginor_4>();
        pp->StartDocument(-1, 1, "Blatt", "Q", 0);
        bench::aufrufeMachen(*pp, aufrufe);
        pp->EndDocument();
    }
    state.SetItemsProcessed(state.iterations() * kZeilen);
}
BENCHMARK(SheetPrintDirect)->Unit(benchmark::kMillisecond);

// ---- export records ------------------------------------------------------

constexpr int kSaetze = 10000;
// Shares no factor with the step of 7 used below, so 10,000 records visit each material exactly
// five times, in scattered order.
constexpr int kMaterialien = 2000;

// Six digits throughout, "MAT100000" to "MAT101999", so text order equals numeric order and the
// file is sorted as written.
std::string materialNr(int i) { return "MAT" + std::to_string(100000 + i); }

// A project whose material file holds `kMaterialien` sorted resources.
void materialienAnlegen() {
    // Static so that the project stays open after the return. A later call closes the old project
    // first, then resets the apartment, then opens a new one.
    static std::unique_ptr<PRJ> prj;
    prj.reset();
    Apartment::reset();
    prj = bench::projekt("EXPORT");
    // Opens the resource files only if opening the project has not already done so; a channel
    // number of 0 or less counts as not open.
    if (bmDateien().BMM.kanal.nr <= 0) {
        bool fehlgeschlagen = false;
        BMDateienOeffnen(AktPrjPfad(), access::kRecordsShared, fehlgeschlagen);
    }
    BMDatei& bmm = bmDateien().BMM;
    if (bmm.kanal.nr <= 0) std::abort();
    std::string alle;
    for (int i = 0; i < kMaterialien; ++i) {
        std::string satz(220, ' ');
        // The nine-character number is padded with five blanks to fill exactly 14 bytes, which
        // keeps the record at 220. A number longer than 14 would make the subtraction wrap around.
        satz.replace(1, 14, materialNr(i) + std::string(14 - materialNr(i).size(), ' '));
        satz[115] = char(i % 100);
        satz[116] = 0;
        alle += satz;
    }
    (void)writeBytes(bmm.kanal, 220 + 1, alle);
    // One more than the materials, because the data starts at the second record: byte 221, counted
    // from 1.
    DB_PutAnz(kMaterialien + 1, bmm.kanal);
    // The count held in memory has to follow the one in the file; ExportSearchAndWrite hands it to
    // DB_SearchKey as the record count.
    bmm.Anz = kMaterialien + 1;
    projektZustand().werte.Waeh = "EUR";
}

void ExportRecords(benchmark::State& state) {
    materialienAnlegen();
    K7DruckZustand& z = k7DruckZustand();
    // Switches line printing to the export; blattEinrichten sets the same flag to false for the
    // sheet print.
    z.K7Analyseprogramm = true;
    std::vector<K7Zeile> zeilen(kSaetze);
    for (int i = 0; i < kSaetze; ++i) {
        // The leading "M" goes before the material number: i = 300 gives 2100 % 2000 = 100, thus
        // "MMAT100100".
        zeilen[std::size_t(i)].BNr.assign("M" + materialNr(i * 7 % kMaterialien));
        zeilen[std::size_t(i)].Erg = 1.5 + i;
        zeilen[std::size_t(i)].Ko[1] = 12.25 * (i + 1);
    }
    for (auto _ : state) {
        // Opening and closing the export file belong to the timed work, as they do in the plain
        // variant.
        K7ExportDateiOeffnen(bench::folder().at("export.txt"));
        double faktor = 1;
        for (K7Zeile& l : zeilen) K7ZeileDrucken(l, faktor);
        K7ExportDateiSchliessen();
    }
    state.SetItemsProcessed(state.iterations() * kSaetze);
}
BENCHMARK(ExportRecords)->Unit(benchmark::kMillisecond);

void ExportSearchAndWrite(benchmark::State& state) {
    materialienAnlegen();
    const BMDatei& bmm = bmDateien().BMM;
    // 338 characters plus the line end make 340 bytes a record, 3,400,000 bytes a pass.
    const std::string satz(338, 'x');
    for (auto _ : state) {
        int16_t nr = 0;
        (void)openFileNumber(bench::folder().at("plain.txt"), OpenMode{Access::readWrite, true, Share::denyNone}, nr);
        File* f = fileOfNumber(nr);
        (void)f->truncate(0);
        int64_t at = 0;
        for (int i = 0; i < kSaetze; ++i) {
            // Same key sequence as in ExportRecords, without the leading "M", so both look up the
            // same materials in the same order.
            std::string key = materialNr(i * 7 % kMaterialien);
            int32_t pos = 0;
            bool found = false;
            DB_SearchKey(key, bmm.Anz, 1, bmm.kanal, pos, found, false);
            const std::string zeile = satz + "\r\n";
            (void)f->writeAt(at, zeile);
            // The write position is kept by hand because writeAt takes an explicit offset; it
            // starts at 0 again in each pass, after the file is emptied.
            at += int64_t(zeile.size());
        }
        (void)closeFileNumber(nr);
    }
    state.SetItemsProcessed(state.iterations() * kSaetze);
}
BENCHMARK(ExportSearchAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace
