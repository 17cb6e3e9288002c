// The server's own scratch in the temporary folder, which nobody opens
// after a power cut and so takes no sync (platform/fs/scratch_files.h),
// beside a user's files, which keep theirs. Real time: a sync's cost is
// the wait for the disk. Compare by turns with the library of another
// build (bench/README.md), in a folder on a disk, not in memory.
//
// - `TmpReport`: the print list of a calculation run's report, 20 lines
//   reported out of order (a group's lines before its heading, a later
//   group first), sorted, printed and deleted: the whole list's life.
// - `TmpListSort/300`: a list of 300 lines out of order sorted and deleted
//   (its making and filling not timed).
// - `TmpListKill`: a list deleted (its channel closed, DB_KillFile).
// - `UsersFileSort/300`: DB_ShellSort of a user's file of 300 records of
//   128 bytes behind its header record, with its syncs.
// - `UsersSaveBeside`: a save beside of 2 KiB over a user's file, with its
//   syncs.
// - `HeldFromOthers/<call>`: how often another process, opening the target
//   for reading and keeping writers out (as a copier's or a reader's open
//   does) every 20 µs, is refused while this one saves beside (0) or copies
//   with D_FileCopy (1) 2 KiB over it: `refused` per cent of its opens
//   (`notDone` the calls the other's open refused in turn). The holds a
//   call keeps while it waits for the disk show here.

#include "base/file_text.h"
#include "base/settings.h"
#include "base/variant.h"
#include "bench/bench_folder.h"
#include "records/file_copy.h"
#include "records/file_sort.h"
#include "records/print_list.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace bau;

constexpr int kLength = 128;

void inTheTempFolder() {
    const std::string dir = bench::folder().at("temp") + "/";
    std::filesystem::create_directories(dir);
    Einstellungen& e = einstellungen();
    e.glTmpPf = dir;
    e.glPPFont = "Arial";
}

void liste(int16_t aktion, const std::string& schluessel = "", Variant wert = Variant::missing(),
           bool sortieren = false) {
    std::string key = schluessel;
    std::shared_ptr<Paginor_4> druck;
    const Variant none = Variant::missing();
    TmpListe(aktion, key, wert, none, none, Variant(sortieren), none, druck, 0);
}

// `records` lines in groups of ten, each group's heading after its nine
// lines and the groups from the last down: out of order throughout.
void durcheinander(int records) {
    for (int g = records / 10; g >= 1; --g) {
        const std::string gruppe = "K7" + std::to_string(10 + g);
        for (int i = 9; i >= 1; --i)
            liste(2, gruppe + std::to_string(10 + i), Variant("Betriebsmittel " + std::to_string(g * 100 + i) + " fehlt."));
        liste(2, gruppe, Variant("GRUPPE " + std::to_string(g)));
    }
}

void TmpReport(benchmark::State& state) {
    inTheTempFolder();
    for (auto _ : state) {
        liste(1);
        durcheinander(20);
        liste(3, "", Variant("Kalkulationsblatt"), true);
    }
}
BENCHMARK(TmpReport)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);

void TmpListSort(benchmark::State& state) {
    inTheTempFolder();
    for (auto _ : state) {
        state.PauseTiming();
        liste(1);
        durcheinander(int(state.range(0)));
        state.ResumeTiming();
        liste(4, "", Variant::missing(), true);
    }
}
BENCHMARK(TmpListSort)->Arg(300)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);

void TmpListKill(benchmark::State& state) {
    inTheTempFolder();
    for (auto _ : state) {
        state.PauseTiming();
        liste(1);
        state.ResumeTiming();
        liste(4);
    }
}
BENCHMARK(TmpListKill)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);

// A header record and `count` records with keys from high to low.
std::string usersFile(int count) {
    std::string all(kLength, ' ');
    for (int r = count; r >= 1; --r) {
        std::string record = std::to_string(100000 + r) + "|";
        record.resize(kLength, '.');
        all += record;
    }
    return all;
}

void UsersFileSort(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::string content = usersFile(count);
    const std::string path = bench::folder().at("DATEN" + std::to_string(count) + ".DAT");
    for (auto _ : state) {
        state.PauseTiming();
        bench::refill(path, content);
        state.ResumeTiming();
        int32_t erster = 2, letzter = count + 1;
        DB_ShellSort(path, kLength, erster, letzter, 1, 6, 1, "");
    }
}
BENCHMARK(UsersFileSort)->Arg(300)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);

void UsersSaveBeside(benchmark::State& state) {
    const std::string path = bench::folder().at("EXPORT.TXT");
    const std::string bytes(2048, 's');
    (void)writeWholeFile(path, bytes);
    for (auto _ : state)
        if (!writeWholeFile(path, bytes).ok()) state.SkipWithError("not saved");
}
BENCHMARK(UsersSaveBeside)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.5);

// What the other process met, in memory both processes share.
struct Met {
    std::atomic<int> stop{0};
    std::atomic<long> opens{0}, refused{0};
};

void HeldFromOthers(benchmark::State& state) {
    const bool copies = state.range(0) == 1;
    const std::string target = bench::folder().at("GEHALTEN.TXT");
    const std::string source = bench::folder().at("QUELLE.TXT");
    const std::string a(2048, 'a'), b(2048, 'b');
    std::ofstream(target, std::ios::binary) << a;
    std::ofstream(source, std::ios::binary) << b;
    void* shared = ::mmap(nullptr, sizeof(Met), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        state.SkipWithError("no shared memory");
        return;
    }
    Met* met = new (shared) Met;
    const pid_t other = ::fork();
    if (other == 0) {
        while (met->stop.load() == 0) {
            std::unique_ptr<File> f;
            const Status s = fileSystem().open(target, OpenMode{Access::read, false, Share::denyWrite}, f);
            if (s.ok()) (void)f->close();
            ++met->opens;
            if (s.code == err::kPermissionDenied) ++met->refused;
            ::usleep(20);
        }
        ::_exit(0);
    }
    int64_t turn = 0, notDone = 0;
    for (auto _ : state) {
        // A copy meets the other's open too (refused, as it should be).
        const bool done = copies ? D_FileCopy(source, target) : writeWholeFile(target, ++turn % 2 == 0 ? a : b).ok();
        notDone += done ? 0 : 1;
    }
    state.counters["notDone"] = double(notDone);
    met->stop = 1;
    int status = 0;
    (void)::waitpid(other, &status, 0);
    state.counters["refused"] = met->opens > 0 ? 100.0 * double(met->refused) / double(met->opens) : 0.0;
    state.counters["opens"] = double(met->opens);
    ::munmap(shared, sizeof(Met));
}
BENCHMARK(HeldFromOthers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(1000);

}  // namespace
