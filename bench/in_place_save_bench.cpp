// A save of 8 MiB over a file of 8 MiB, written beside it (a new file,
// synced and renamed in: platform/fs/written_beside.h) against written in
// place (the old content in a note, synced, then the target written and
// synced and the note removed: platform/fs/in_place_note.h), the way a save
// goes where nothing with the target's rights can be made beside it. Real
// time: the syncs are the cost. Compare each `/1` (in place) with its `/0`
// (beside) in the same run; the goal is in place within twice beside.
//
// `WholeSave8M`: `writeWholeFile` in this process, in place forced by a
// file system twin whose files refuse the target's rights given (75), as a
// file system refuses what it cannot keep, and take a note's narrowed ones
// (`notes` counts the notes named per save).
//
// `OfficeSave8M/<what>/<way>`: a save (`what` 0, `writeWholeFile`) or a
// copy (1, `D_FileCopy` of an 8 MiB file), made by user C of the office
// (tests/fs/office.h) in a forked child that does one at each request: the
// copy gives a new file its rights through the system's own calls, which
// no twin reaches, so only a target whose rights C cannot give makes it go
// in place. Beside: a target whose list C's group can say; in place: one
// whose group entries hold a group back from what all others have.
//
// `renamed` is the share of saves after which the target is another file:
// 1 beside, 0 in place.

#include "base/file_text.h"
#include "bench/bench_folder.h"
#include "bench/reading_processes.h"
#include "platform/fs/forwarding.h"
#include "records/file_copy.h"
#include "tests/fs/office.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace bau;
namespace office = bau::test::office;

constexpr std::size_t kBytes = std::size_t{8} << 20;

// Two contents, saved by turns, so that each save changes every byte.
const std::string& content(int64_t turn) {
    static const std::string a(kBytes, 'a'), b(kBytes, 'b');
    return turn % 2 == 0 ? a : b;
}

// Puts the bytes as the whole file, on the disk before a save is timed.
void putFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

uint64_t inodeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_ino) : 0;
}

// A file whose rights given are refused (or passed on), but for a note's
// narrowed ones; the notes named are counted.
class RightsFile final : public ForwardingFile {
public:
    RightsFile(std::unique_ptr<File> target, bool refuse, int64_t& notes)
        : ForwardingFile(std::move(target)), refuse_(refuse), notes_(notes) {}

    Status giveRights(const FileRights& r) override {
        return refuse_ && !r.narrowed ? Status::Error(err::kPathFileAccess, "rights refused")
                                      : ForwardingFile::giveRights(r);
    }
    Status takeName(const std::string& name) override {
        Status s = ForwardingFile::takeName(name);
        if (s.ok()) ++notes_;
        return s;
    }

private:
    bool refuse_;
    int64_t& notes_;
};

class RightsFileSystem final : public ForwardingFileSystem {
public:
    RightsFileSystem(bool refuse, int64_t& notes)
        : ForwardingFileSystem(currentFileSystem()), refuse_(refuse), notes_(notes) {}

    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = ForwardingFileSystem::open(path, mode, file);
        if (s.ok()) file = std::make_unique<RightsFile>(std::move(file), refuse_, notes_);
        return s;
    }

private:
    bool refuse_;
    int64_t& notes_;
};

void WholeSave8M(benchmark::State& state) {
    const bool inPlace = state.range(0) == 1;
    const std::string target = bench::folderWith(inPlace ? "inplace" : "beside", 0) + "ZIEL.TXT";
    putFile(target, content(1));
    int64_t notes = 0, renamed = 0, turn = 0;
    setFileSystem(std::make_shared<RightsFileSystem>(inPlace, notes));
    for (auto _ : state) {
        const uint64_t before = inodeOf(target);
        if (!writeWholeFile(target, content(turn++)).ok()) state.SkipWithError("not saved");
        renamed += inodeOf(target) != before;
    }
    setFileSystem(nullptr);
    state.counters["notes"] = benchmark::Counter(double(notes), benchmark::Counter::kAvgIterations);
    state.counters["renamed"] = benchmark::Counter(double(renamed), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(int64_t(kBytes) * state.iterations());
}
BENCHMARK(WholeSave8M)->Arg(0)->Arg(1)->UseRealTime()->MinTime(2)->Unit(benchmark::kMillisecond);

// The office's folder with an 8 MiB target of A's under the list `kind`
// and two sources anyone may read; the target's path.
std::string officeFolder(const std::string& name, const office::Kind& kind) {
    // C must reach the folder through the run's.
    std::filesystem::permissions(bench::folder().path, std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    const std::filesystem::path dir = bench::folder().path / name;
    if (!office::makeFolder(dir)) return {};
    for (const int turn : {0, 1}) putFile((dir / ("QUELLE" + std::to_string(turn) + ".TXT")).string(), content(turn));
    const std::string target = (dir / "ZIEL.TXT").string();
    putFile(target, content(1));
    if (::chown(target.c_str(), office::kA.uid, office::kG) != 0 || !office::setList(target, kind.list)) return {};
    return target;
}

// What the child answers for each save: done, and whether the target is
// another file after it.
constexpr char kSaved = 1, kRenamed = 2;

void OfficeSave8M(benchmark::State& state) {
    const bool copy = state.range(0) == 1, inPlace = state.range(1) == 1;
    // Lists of A's files that C may write: one his group can say, one it cannot.
    const office::Kind& kind = office::kKinds[inPlace ? 4 : 2];
    const std::string target =
        officeFolder("office" + std::to_string(state.range(0)) + std::to_string(state.range(1)), kind);
    if (target.empty()) return state.SkipWithError("no office folder (access lists?)");
    const std::string folder = target.substr(0, target.size() - std::string("ZIEL.TXT").size());
    int asks[2], answers[2];
    if (::pipe(asks) != 0 || ::pipe(answers) != 0) return state.SkipWithError("no pipe");
    const auto children = bench::forkEach(1, [&](int) {
        ::close(asks[1]);
        ::close(answers[0]);
        if (!office::become(office::kC)) ::_exit(100);
        int64_t turn = 0;
        for (char ask = 0; ::read(asks[0], &ask, 1) == 1; ++turn) {
            const uint64_t before = inodeOf(target);
            const bool saved = copy ? D_FileCopy(folder + "QUELLE" + std::to_string(turn % 2) + ".TXT", target)
                                    : writeWholeFile(target, content(turn)).ok();
            const char answer = char((saved ? kSaved : 0) | (inodeOf(target) != before ? kRenamed : 0));
            if (::write(answers[1], &answer, 1) != 1) ::_exit(101);
        }
        ::_exit(0);
    });
    ::close(asks[0]);
    ::close(answers[1]);
    int64_t renamed = 0;
    for (auto _ : state) {
        char answer = 0;
        if (::write(asks[1], "s", 1) != 1 || ::read(answers[0], &answer, 1) != 1 || (answer & kSaved) == 0) {
            state.SkipWithError("not saved");
            break;
        }
        renamed += (answer & kRenamed) != 0;
    }
    ::close(asks[1]);
    ::close(answers[0]);
    if (!bench::readersEnded(children)) state.SkipWithError("the saving process did not end");
    state.counters["renamed"] = benchmark::Counter(double(renamed), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(int64_t(kBytes) * state.iterations());
}
BENCHMARK(OfficeSave8M)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseRealTime()
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
