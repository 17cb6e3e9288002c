// Opening a project: `PRJ.DBOpen` with its `DBClose` of a bill of 1,000 and
// 10,000 positions, against reading every file of the project whole and
// taking the position numbers (ProjectFilesRead, the work an open cannot
// do with less). And the open of a 1,000-position project one of whose
// ancestor folders holds 5,000 entries, against the same project beside a
// few (the second argument): the open upper-cases the path it is given,
// and the folders on disk are written in small letters, so each folder's
// case variant has to be found.

#include "base/settings.h"
#include "bench/bench_folder.h"
#include "core/record.h"
#include "layouts/position_layout.h"
#include "layouts/project_header_layout.h"
#include "project/header_fields.h"
#include "project/prj.h"
#include "project/project_state.h"
#include "records/channels.h"
#include "records/keyed_file.h"
#include "records/record_clearing.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace bau;
using bench::folder;
namespace P = layout::LVSatz;
namespace stdfs = std::filesystem;

constexpr const char* kEndungen[] = {".PLV", ".PLT", ".PK7", ".PAV", ".PAF", ".BML", ".BMM", ".BMG", ".BMA", ".BMF"};

// The one PRJ object of the run, with the server's settings home and the
// master data "STAMM" in the bench folder. It is never destroyed: at the
// process's end it would outlive the apartment's state it closes.
PRJ& prjObjekt() {
    static PRJ* const prj = [] {
        stdfs::create_directories(folder().at("home"));
        stdfs::create_directories(folder().at("stamm"));
        ::setenv("BAUSERVER_HOME", folder().at("home").c_str(), 0);
        for (const char* ext : {".BML", ".BMM", ".BMG", ".BMA", ".BMF"}) {
            std::string pfad = folder().at("stamm/STAMM") + ext;
            Kanal k;
            int32_t anz = 0;
            bool offen = false;
            DB_Open(pfad, access::kRecordsShared, k, anz, offen);
            DB_Close(k, offen);
        }
        auto* p = new PRJ;
        einstellungen().glStmPf = folder().at("stamm") + "/";
        return p;
    }();
    return *prj;
}

// The project "oeffnen/<art>/projekte/lv<n>" of n sorted positions, its
// master data "STAMM"; `eintraege` empty files beside "projekte". Gives the
// path as the client passes it (upper-cased by the open).
std::string projektAnlegen(PRJ& prj, int n, int eintraege) {
    einstellungen().glStmPf = folder().at("stamm") + "/";  // a bench before may have reset the apartment
    const std::string art = eintraege > 0 ? "voll" : "wenige";
    const std::string ordner = folder().at("oeffnen/" + art + "/projekte");
    const std::string pfad = ordner + "/LV" + std::to_string(n);
    if (stdfs::exists(pfad + ".PLV")) return pfad;
    stdfs::create_directories(ordner);
    for (int i = 0; i < eintraege; ++i) std::ofstream(folder().at("oeffnen/" + art + "/e" + std::to_string(i)));

    std::string name = pfad;
    if (prj.DBOpen(name) != Variant(int16_t(-1))) std::abort();
    const Kanal& plv = projektZustand().PLVKan;
    (void)feldSchreiben(plv, 2, 384, layout::LVKopfProjekt::sortedFlag, Variant(int16_t(-1)));
    (void)feldSchreiben(plv, 4, 384, layout::LVKopfKalkulation::Preisliste2, Variant("STAMM"));
    Record satz(std::size_t(P::kLength), ' ');
    LVSatzLeeren(satz);
    std::string alle;
    alle.reserve(std::size_t(n) * P::kLength);
    for (int i = 0; i < n; ++i) {
        satz.setText(P::PNr, "P" + std::to_string(1000000 + 7 * i));
        alle += satz.bytes();
    }
    if (!writeRecord(plv, P::kFirstDataRecord, std::string(P::kLength, ' ')).ok()) std::abort();
    if (!writeBytes(plv, int64_t(P::kFirstDataRecord - 1) * P::kLength + 1, alle).ok()) std::abort();
    DB_PutAnz(P::kFirstDataRecord - 1 + n, plv);
    prj.DBClose();
    return pfad;
}

void ProjectOpen(benchmark::State& state) {
    PRJ& prj = prjObjekt();
    const std::string pfad = projektAnlegen(prj, int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        std::string name = pfad;
        if (prj.DBOpen(name) != Variant(int16_t(-1))) state.SkipWithError("not opened");
        prj.DBClose();
    }
    state.counters["positions"] = double(state.range(0));
}

// Every file of the project read whole with plain calls, and the position
// numbers of the bill taken from what was read.
void ProjectFilesRead(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::string pfad = projektAnlegen(prjObjekt(), n, 0);
    std::string inhalt;
    std::vector<std::string> nummern;
    for (auto _ : state) {
        nummern.clear();
        for (const char* ext : kEndungen) {
            int fd = ::open((pfad + ext).c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            if (fd < 0 || ::fstat(fd, &st) != 0) std::abort();
            inhalt.resize(std::size_t(st.st_size));
            if (::read(fd, inhalt.data(), inhalt.size()) != ssize_t(inhalt.size())) std::abort();
            ::close(fd);
            if (ext == kEndungen[0]) {
                const std::size_t saetze = inhalt.size() / P::kLength;
                for (std::size_t r = P::kFirstDataRecord - 1; r < saetze; ++r)
                    nummern.emplace_back(inhalt, r * P::kLength + P::PNr.pos - 1, std::size_t(P::PNr.width));
            }
        }
        if (nummern.size() != std::size_t(n)) state.SkipWithError("positions missing");
        benchmark::DoNotOptimize(nummern.data());
    }
    state.counters["positions"] = double(n);
}

// Repetitions are left to the command line (--benchmark_repetitions=5), so
// that a run under strace with --benchmark_min_time=0 makes one open per
// repetition and two runs tell the system calls of one open.
BENCHMARK(ProjectOpen)->Args({1000, 0})->Args({10000, 0})->Args({1000, 5000})->Unit(benchmark::kMicrosecond);
BENCHMARK(ProjectFilesRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
