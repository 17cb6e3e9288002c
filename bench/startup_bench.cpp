// Object creation and the registry under it: `ServerStart` and `G_Init` with
// settings that are already there (what every object creation after the
// first one costs), against reading and parsing the user's hive file once
// (what each of the about 120 registry reads of a start-up cost before the
// hives were kept in memory). And one change in a hive whose key has 100,000
// sub-keys, against a plain write, sync and rename of the same bytes.
// The counter hive_writes counts the hive files written per iteration.
// TrivialSystemCall is the unit start-up is given in ("system-call costs"):
// one system call that does no work.
// Each benchmark starts from a fresh apartment on the file registry, so
// what a benchmark before it left installed (a registry twin whose log of
// calls only grows) does not count as start-up.

#include "base/startup.h"
#include "core/apartment.h"
#include "platform/registry/file_hive_store.h"
#include "platform/registry/hive_text.h"
#include "platform/registry/keys.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_twin.h"
#include "platform/registry/store_registry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using namespace bau;
namespace stdfs = std::filesystem;

// A home folder of its own for the run (BAUSERVER_HOME), removed at the end.
class BenchHome {
public:
    BenchHome() {
        std::string tmpl = (stdfs::temp_directory_path() / "bauserver-start-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
        ::setenv("BAUSERVER_HOME", path_.c_str(), 1);
    }
    ~BenchHome() {
        std::error_code ec;
        stdfs::remove_all(path_, ec);
    }
    std::string hive(reg::HKEY which) const { return reg::hiveFilePath(path_, which); }
    // The change count every writer of the hive adds to.
    uint64_t changes(reg::HKEY which) const {
        std::ifstream in(path_ + "/" + reg::hiveName(which) + ".lock", std::ios::binary);
        unsigned char b[8] = {};
        in.read(reinterpret_cast<char*>(b), 8);
        uint64_t n = 0;
        for (int i = 7; i >= 0; --i) n = (n << 8) | b[i];
        return n;
    }

private:
    std::string path_;
};

BenchHome& home() {
    static BenchHome h;
    return h;
}

void countWrites(benchmark::State& state, uint64_t before) {
    uint64_t after = home().changes(reg::HKEY_CURRENT_USER) + home().changes(reg::HKEY_LOCAL_MACHINE);
    state.counters["hive_writes"] =
        benchmark::Counter(double(after - before), benchmark::Counter::kAvgIterations);
}

uint64_t allChanges() { return home().changes(reg::HKEY_CURRENT_USER) + home().changes(reg::HKEY_LOCAL_MACHINE); }

// A fresh apartment and the user's first start (defaults and copies).
void freshStart() {
    Apartment::reset();
    home();
    ServerStart();
}

void ServerStartUnchanged(benchmark::State& state) {
    freshStart();
    const uint64_t before = allChanges();
    for (auto _ : state) ServerStart();
    countWrites(state, before);
}
BENCHMARK(ServerStartUnchanged)->Unit(benchmark::kMicrosecond);

void TrivialSystemCall(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(::syscall(SYS_getppid));
}
BENCHMARK(TrivialSystemCall)->Unit(benchmark::kMicrosecond);

void GInitUnchanged(benchmark::State& state) {
    freshStart();
    const uint64_t before = allChanges();
    for (auto _ : state) benchmark::DoNotOptimize(G_Init(10));
    countWrites(state, before);
}
BENCHMARK(GInitUnchanged)->Unit(benchmark::kMicrosecond);

// `ServerStart` after a benchmark that left a registry twin installed with
// a million calls in its log (as the address exchange's did): the same as
// ServerStartUnchanged, since the start is fresh.
void ServerStartAfterLoggingTwin(benchmark::State& state) {
    Apartment::reset();
    auto twin = std::make_shared<reg::RegistryTwin>();
    setRegistry(twin);
    reg::HKEY key = 0;
    if (twin->createKey(reg::HKEY_CURRENT_USER, "Software\\Bench", key)) std::abort();
    uint32_t type = 0;
    std::string data;
    for (int i = 0; i < 1000000; ++i) (void)twin->queryValue(key, "Wert", type, data);
    state.counters["twin_calls"] = double(twin->calls().size());
    twin.reset();
    freshStart();
    for (auto _ : state) ServerStart();
}
BENCHMARK(ServerStartAfterLoggingTwin)->Unit(benchmark::kMicrosecond);

// The work of one registry read before the hives were kept: open, read and
// parse the user's hive.
void HiveFileReadAndParse(benchmark::State& state) {
    freshStart();
    for (auto _ : state) {
        std::ifstream in(home().hive(reg::HKEY_CURRENT_USER), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        reg::HiveTree tree;
        benchmark::DoNotOptimize(reg::parseHive(text.str(), tree).ok());
    }
}
BENCHMARK(HiveFileReadAndParse)->Unit(benchmark::kMicrosecond);

constexpr int kSubKeys = 100000;
const char kWide[] = "Software\\Breit";

// A user hive whose key kWide has kSubKeys sub-keys with one value each.
void makeWideHive() {
    static bool made = false;
    if (made) return;
    reg::HiveTree tree;
    reg::HiveKey& wide = tree.create(reg::splitKeyPath(kWide));
    for (int i = 0; i < kSubKeys; ++i)
        wide.addSubKey("Eintrag " + std::to_string(i)).setValue("Wert", reg::REG_DWORD, reg::dwordData(i));
    std::ofstream(home().hive(reg::HKEY_CURRENT_USER), std::ios::binary)
        << reg::formatHive(tree, "HKEY_CURRENT_USER");
    made = true;
}

// One value of the last sub-key changed through the registry: found by name,
// written, synced and renamed into place.
void ChangeInWideHive(benchmark::State& state) {
    Apartment::reset();
    home();
    makeWideHive();
    auto r = reg::makeFileRegistry();
    reg::HKEY key = 0;
    if (r->createKey(reg::HKEY_CURRENT_USER, std::string(kWide) + "\\Eintrag " + std::to_string(kSubKeys - 1),
                     key))
        std::abort();
    const uint64_t before = allChanges();
    uint32_t n = 0;
    for (auto _ : state)
        if (r->setValue(key, "Wert", reg::REG_DWORD, reg::dwordData(++n))) std::abort();
    countWrites(state, before);
}
BENCHMARK(ChangeInWideHive)->Unit(benchmark::kMillisecond);

// The bound of such a change: the same bytes written, synced and renamed.
void PlainWriteOfWideHive(benchmark::State& state) {
    home();
    makeWideHive();
    const std::string path = home().hive(reg::HKEY_CURRENT_USER);
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string bytes = s.str(), temp = path + ".bench";
    for (auto _ : state) {
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fdatasync(fd) != 0)
            std::abort();
        ::close(fd);
        if (::rename(temp.c_str(), (path + ".kopie").c_str()) != 0) std::abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(PlainWriteOfWideHive)->Unit(benchmark::kMillisecond);

}  // namespace
