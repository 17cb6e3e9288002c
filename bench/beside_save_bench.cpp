// A save written beside its target (a new file, synced and renamed in:
// platform/fs/written_beside.h) of 2 KiB and of 8 MiB, its new name put on
// the disk by a sync of the folder (`/1`) against the same save whose name
// waits for the system's next write-back (`/0`, a file system twin that
// renames without the folder's sync, as saves went before). Real time: the
// syncs are the cost. Compare each `/1` with its `/0` in the same run.

#include "base/file_text.h"
#include "bench/bench_folder.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/forwarding.h"
#include "platform/fs/posix_calls.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace bau;

// Puts a finished file in its target's place as saves did before their
// folder was synced: the rename alone.
class RenameOnly final : public ForwardingFileSystem {
public:
    RenameOnly() : ForwardingFileSystem(currentFileSystem()) {}
    Status replaceHeld(File& made, const std::string& to) override {
        Status s = made.checkOwnName();
        return s.ok() ? sys::renameReplace(cp1252ToUtf8(made.path()), cp1252ToUtf8(to)) : s;
    }
};

void BesideSave(benchmark::State& state) {
    const std::size_t bytes = std::size_t(state.range(0));
    const bool synced = state.range(1) == 1;
    bench::BenchFolder folder;
    const std::string target = folder.at("stand.txt");
    const std::string a(bytes, 'a'), b(bytes, 'b');
    std::ofstream(target, std::ios::binary) << a;
    const auto before = currentFileSystem();
    if (!synced) setFileSystem(std::make_shared<RenameOnly>());
    int64_t turn = 0;
    for (auto _ : state)
        if (!writeWholeFile(target, ++turn % 2 == 0 ? a : b).ok()) state.SkipWithError("save refused");
    setFileSystem(before);
}
BENCHMARK(BesideSave)
    ->ArgsProduct({{2 << 10, 8 << 20}, {0, 1}})
    ->ArgNames({"bytes", "synced"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
