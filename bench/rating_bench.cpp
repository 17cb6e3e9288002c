// The central supplier ratings in a file of 100,000 (1,000 addresses with
// 100 ratings each; 10,000 as a second size):
// - the rating list of one address against reading just its 100 records;
// - the import of a 1,000-row workbook (written by python3-xlwt when the
//   fixture is built; new codes after every stored one) against the
//   workbook reader reading the workbook plus DB_NewKey of the same keys;
// - the grid's listing of that workbook's sheets, and the listing with the
//   import of its first sheet into the grid.
// Each round of the import starts from the same rating file. A workbook is
// read by a program of its own, whose time is not the process's CPU time:
// the benchmarks that read one are timed by the clock.

#include "addresses/adr_engine.h"
#include "base/settings.h"
#include "bench/bench_folder.h"
#include "core/apartment.h"
#include "core/record.h"
#include "exchange/supplier_rating.h"
#include "layouts/rating_layout.h"
#include "platform/dialog/grid_model.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_twin.h"
#include "platform/workbook/workbook.h"
#include "records/channels.h"
#include "records/keyed_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace bau;
namespace fs = std::filesystem;
namespace B = layout::LiefBeurtSatz;

constexpr int kPerAddress = 100;
constexpr int kImportRows = 1000;

std::string code(char first, int i) {
    char c[16];
    std::snprintf(c, sizeof c, "%c%05d", first, i);
    return c;
}
std::string site(int j) {
    char c[24];
    std::snprintf(c, sizeof c, "Baustelle %03d", j);
    return c;
}

std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void putBytes(const fs::path& p, const std::string& b) { std::ofstream(p, std::ios::binary) << b; }

void setUp(const fs::path& folder) {
    Apartment::reset();
    setRegistry(std::make_shared<reg::RegistryTwin>());
    const std::string f = folder.string() + "/";
    einstellungen().glAdrPf = f;
    einstellungen().glExePf = f;
    einstellungen().glExpPf = f;
}

// A rating file of `addresses` x 100 sorted ratings, written record by
// record under a header made by DB_Open.
struct RatingFile {
    bench::BenchFolder folder;
    std::string bytes;
    int addresses;
    bool haveWorkbook = false;

    explicit RatingFile(int n) : addresses(n) {
        setUp(folder.path);
        {
            ADRV3Cls e;
            e.OpenADR(101);
            e.CloseADR();
        }
        std::string path = folder.at("STAMM___.ADB");
        Kanal k;
        int32_t anz = 0;
        bool was = false;
        DB_Open(path, access::kRecordsShared, k, anz, was);
        int32_t nr = 1;
        for (int a = 0; a < addresses; ++a)
            for (int j = 0; j < kPerAddress; ++j) {
                Record r(std::size_t(B::kSlotLength), '\0');
                r.setText(B::AdrMatch, code('K', a));
                r.setText(B::Baust, site(j));
                r.setText(B::Gew, "Maurer");
                r.setInt16(B::Note(1).pos, 200);
                (void)writeRecord(k, ++nr, r.bytes());
            }
        DB_PutAnz(nr, k);
        DB_Close(k, was);
        bytes = fileBytes(folder.path / "STAMM___.ADB");
        // The workbook: 1,000 ratings of new codes.
        const std::string script =
            "import sys, xlwt\n"
            "b = xlwt.Workbook(); s = b.add_sheet('Beurteilungen')\n"
            "for r in range(" + std::to_string(kImportRows) + "):\n"
            "    s.write(r, 0, 'Z%05d' % r); s.write(r, 1, 'Baustelle'); s.write(r, 2, 'Maurer')\n"
            "    s.write(r, 7, 'anna'); s.write(r, 13, 2.6); s.write(r, 14, 3); s.write(r, 23, 2.45)\n"
            "    s.write(r, 24, 'Text der Beurteilung %d' % r)\n"
            "b.save(sys.argv[1])\n";
        putBytes(folder.path / "make.py", script);
        const std::string cmd = "/usr/bin/python3 " + folder.at("make.py") + " " + folder.at("Bench_PLT.xls");
        haveWorkbook = std::system(cmd.c_str()) == 0;
    }
    void restore() {
        DB_CloseAll();
        putBytes(folder.path / "STAMM___.ADB", bytes);
    }
};

RatingFile& ratingFile(int addresses) {
    static std::map<int, std::unique_ptr<RatingFile>> files;
    auto& f = files[addresses];
    if (!f) f = std::make_unique<RatingFile>(addresses);
    return *f;
}

void RatingList(benchmark::State& state) {
    RatingFile& f = ratingFile(int(state.range(0)));
    setUp(f.folder.path);
    ADRV3Cls e;
    e.OpenADR(101);
    SupplierRatings s(e);
    s.OpenLiefBeuAdr();
    const std::string target = code('K', f.addresses / 2);
    for (auto _ : state) {
        GridModel g("SS");
        s.LiefBeurtAdrToSS(g, target);
        if (g.MaxRows() != kPerAddress + 1) state.SkipWithError("wrong rows");
    }
    s.CloseLiefBeuAdr();
    e.CloseADR();
}

// The bound: the address's 100 records read where they lie.
void RatingListBound(benchmark::State& state) {
    RatingFile& f = ratingFile(int(state.range(0)));
    setUp(f.folder.path);
    ADRV3Cls e;
    e.OpenADR(101);
    SupplierRatings s(e);
    s.OpenLiefBeuAdr();
    const int32_t first = 2 + (f.addresses / 2) * kPerAddress;
    for (auto _ : state) {
        std::string data;
        for (int32_t nr = first; nr < first + kPerAddress; ++nr) {
            (void)readRecord(s.adbChannel(), nr, data, B::kSlotLength);
            benchmark::DoNotOptimize(data);
        }
    }
    s.CloseLiefBeuAdr();
    e.CloseADR();
}

void RatingImport(benchmark::State& state) {
    RatingFile& f = ratingFile(int(state.range(0)));
    if (!f.haveWorkbook) {
        state.SkipWithError("python3-xlwt missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        setUp(f.folder.path);
        f.restore();
        auto host = std::make_shared<ScriptedDialogHost>();
        host->fileAnswer(f.folder.at("Bench_PLT.xls"));
        setDialogHost(host);
        ADRV3Cls e;
        e.OpenADR(101);
        SupplierRatings s(e);
        GridModel g("SS");
        state.ResumeTiming();
        s.LiefBeurtAdrImport(g);
        state.PauseTiming();
        if (fs::file_size(f.folder.path / "STAMM___.ADB") != f.bytes.size() + kImportRows * 256u)
            state.SkipWithError("not every rating imported");
        e.CloseADR();
        state.ResumeTiming();
    }
}

void RatingWorkbookListing(benchmark::State& state) {
    RatingFile& f = ratingFile(1000);
    if (!f.haveWorkbook) {
        state.SkipWithError("python3-xlwt missing");
        return;
    }
    setUp(f.folder.path);
    const bool import = state.range(0) != 0;
    for (auto _ : state) {
        GridModel g("SS");
        std::vector<std::string> sheets;
        int16_t count = 0, handle = 0;
        if (!g.listWorkbookSheets(f.folder.at("Bench_PLT.xls"), sheets, count, "", handle, true) || count != 1)
            state.SkipWithError("workbook not listed");
        if (import && (!g.importWorkbookSheet(handle, 0) || g.MaxRows() != kImportRows))
            state.SkipWithError("sheet not imported");
    }
}

// The bound: the workbook reader reading the workbook and DB_NewKey of its keys.
void RatingImportBound(benchmark::State& state) {
    RatingFile& f = ratingFile(int(state.range(0)));
    if (!f.haveWorkbook) {
        state.SkipWithError("python3-xlwt missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        setUp(f.folder.path);
        f.restore();
        std::string path = f.folder.at("STAMM___.ADB");
        Kanal k;
        int32_t anz = 0;
        bool was = false;
        DB_Open(path, access::kRecordsShared, k, anz, was);
        state.ResumeTiming();
        std::unique_ptr<Workbook> book;
        WorkbookSheet sheet;
        if (!workbookReader().open(f.folder.at("Bench_PLT.xls"), book) || !book->sheet(0, sheet))
            state.SkipWithError("workbook");
        for (int r = 0; r < kImportRows; ++r) {
            SchluesselTeile()[0] = Variant(std::string("Baustelle"));
            SchluesselTeile()[1] = Variant(std::string("Maurer"));
            std::string key = code('Z', r);
            int32_t position = 0;
            bool ok = false;
            DB_NewKey(path, key, 52, k, anz, position, ok);
            DB_KeyTeileLeeren();
        }
        state.PauseTiming();
        DB_Close(k, was);
        state.ResumeTiming();
    }
}

BENCHMARK(RatingList)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(RatingListBound)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(RatingImport)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(RatingImportBound)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(RatingWorkbookListing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
