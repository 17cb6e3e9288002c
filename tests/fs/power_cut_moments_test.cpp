// A save is whole at every moment a power cut can strike it, on a real
// file system: an ext4 image whose journal commits only when a program
// syncs (tests/support/ext4_image.h), its image kept, without a sync, at
// the entry and the exit of every call the saving process makes through
// the file layer (a twin over the apartment's file system) and after every
// sync the system makes for it (sys::setSyncWitness). Each disk so kept is
// mounted afterwards, its journal replayed, and read by the next user by
// the target's name: he gets the old content or the new one, never a mix,
// never a refusal, and from the moment the call returned the new one. A
// sort leaves every record once, in the old order or the new, for the next
// opener of the record layer, and the new order once it returned. Each
// case runs twice: the files' pages left where the syncs put them, and
// written back at every moment without a sync, as the system's flusher
// may write them (their names and lengths not committed).
//
// What the layer does by system calls of its own inside one call (a copy's
// writes beside its target and its rename, a file made whole and named) is
// seen only at that call's entry and exit and at its syncs. And ext4 keeps
// one journal: a sync of any file commits every name and length changed
// before it, so an order between the syncs of two files that only another
// file system would break is not tried here; the fault twin's power cuts
// (platform/fs/faulty_file_system.h: keepDisk) try that. Skipped where no
// image can be mounted (not root, no mkfs.ext4, no loop device).

#include "base/file_text.h"
#include "base/project_basics.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/forwarding.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/posix_calls.h"
#include "records/channels.h"
#include "records/file_copy.h"
#include "records/file_sort.h"
#include "tests/fs/next_readers.h"
#include "tests/fs/rights_not_exact.h"
#include "tests/support/ext4_image.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

// The disk at the moments of a call: the snapshots of the image, each with
// the moment it was taken at.
class Moments {
public:
    struct State {
        int disk;            // the snapshot's number
        std::string moment;  // "before sync of ..."
    };

    // With `writtenBack`, the pages of every file in that folder are
    // written back to the disk before each snapshot, as the system's
    // flusher may at any moment, without a sync: their names and lengths
    // not committed.
    explicit Moments(Ext4Image& disk, std::optional<stdfs::path> writtenBack = std::nullopt)
        : disk_(disk), writtenBack_(std::move(writtenBack)) {
        disk_.dropSnapshots();
    }

    void take(const std::string& moment) {
        if (writtenBack_) writeBack(*writtenBack_);
        std::string failure;
        const int n = disk_.snapshot(failure);
        if (n == 0) {
            ADD_FAILURE() << "no snapshot " << moment << ": " << failure;
            return;
        }
        states_.push_back({n, moment});
    }
    // The call around `call`, a snapshot at its entry and its exit.
    Status around(const std::string& what, const std::function<Status()>& call) {
        take("before " + what);
        const Status s = call();
        take("after " + what + (s.ok() ? "" : " (" + std::to_string(s.code) + " " + s.detail + ")"));
        return s;
    }
    const std::vector<State>& states() const { return states_; }
    // Whether a call whose description holds `text` was made.
    bool made(const std::string& text) const {
        return std::any_of(states_.begin(), states_.end(),
                           [&](const State& s) { return s.moment.find(text) != std::string::npos; });
    }

private:
    static void writeBack(const stdfs::path& folder) {
        std::error_code ec;
        for (const auto& e : stdfs::directory_iterator(folder, ec)) {
            if (!e.is_regular_file(ec)) continue;
            const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0) continue;  // gone meanwhile
            EXPECT_EQ(::sync_file_range(fd, 0, 0,
                                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                            SYNC_FILE_RANGE_WAIT_AFTER),
                      0)
                << e.path();
            ::close(fd);
        }
    }

    Ext4Image& disk_;
    std::optional<stdfs::path> writtenBack_;
    std::vector<State> states_;
};

// The apartment's file system with a snapshot around every call that may
// change the disk, and one after every sync the system makes meanwhile.
class AtEveryCall final : public ForwardingFileSystem {
public:
    AtEveryCall(std::shared_ptr<FileSystem> target, Moments& moments)
        : ForwardingFileSystem(std::move(target)), moments_(moments) {}

    // Told of every sync the system makes in this apartment, through this
    // twin or not.
    void witnessSyncs() {
        sys::setSyncWitness([&moments = moments_](int fd) { moments.take("after a sync of " + pathOf(fd)); });
    }

    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        const auto call = [&] { return ForwardingFileSystem::open(path, mode, file); };
        Status s = mode.create ? moments_.around("the create of " + path, call) : call();
        if (s.ok()) file = std::make_unique<Watched>(std::move(file), moments_);
        return s;
    }
    Status remove(const std::string& path) override {
        return moments_.around("the removal of " + path, [&] { return ForwardingFileSystem::remove(path); });
    }
    Status rename(const std::string& from, const std::string& to) override {
        return moments_.around("the rename of " + from + " to " + to,
                               [&] { return ForwardingFileSystem::rename(from, to); });
    }
    Status replace(const std::string& from, const std::string& to) override {
        return moments_.around("the replace of " + to + " by " + from,
                               [&] { return ForwardingFileSystem::replace(from, to); });
    }
    Status replaceHeld(File& made, const std::string& to) override {
        return moments_.around("replaceHeld of " + to + " by " + made.path(),
                               [&] { return ForwardingFileSystem::replaceHeld(made, to); });
    }
    Status copy(const std::string& from, const std::string& to) override {
        return moments_.around("the copy of " + from + " to " + to,
                               [&] { return ForwardingFileSystem::copy(from, to); });
    }
    Status createWhole(const std::string& path, std::string_view bytes) override {
        return moments_.around("createWhole of " + path,
                               [&] { return ForwardingFileSystem::createWhole(path, bytes); });
    }
    Status createFolder(const std::string& path) override {
        return moments_.around("the folder made " + path, [&] { return ForwardingFileSystem::createFolder(path); });
    }
    Status removeFolder(const std::string& path) override {
        return moments_.around("the folder removed " + path,
                               [&] { return ForwardingFileSystem::removeFolder(path); });
    }

private:
    static std::string pathOf(int fd) {
        char buf[4096];
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buf, sizeof buf);
        return n > 0 ? std::string(buf, std::size_t(n)) : "descriptor " + std::to_string(fd);
    }

    class Watched final : public ForwardingFile {
    public:
        Watched(std::unique_ptr<File> target, Moments& moments) : ForwardingFile(std::move(target)), m_(moments) {}

        Status writeAt(int64_t offset, std::string_view data) override {
            return m_.around(what("writeAt(" + std::to_string(offset) + ", " + std::to_string(data.size()) + ")"),
                             [&] { return ForwardingFile::writeAt(offset, data); });
        }
        Status truncate(int64_t bytes) override {
            return m_.around(what("truncate(" + std::to_string(bytes) + ")"),
                             [&] { return ForwardingFile::truncate(bytes); });
        }
        Status sync() override { return m_.around(what("sync"), [&] { return ForwardingFile::sync(); }); }
        using File::moveBytes;
        Status moveBytes(int64_t from, int64_t to, int64_t length, int64_t& done, const MoveMarks& marks) override {
            return m_.around(what("moveBytes(" + std::to_string(from) + " to " + std::to_string(to) + ", " +
                                  std::to_string(length) + ")"),
                             [&] { return ForwardingFile::moveBytes(from, to, length, done, marks); });
        }
        Status takeName(const std::string& name) override {
            return m_.around(what("takeName(" + name + ")"), [&] { return ForwardingFile::takeName(name); });
        }
        Status removeOwnName() override {
            return m_.around(what("removeOwnName"), [&] { return ForwardingFile::removeOwnName(); });
        }
        Status close() override { return m_.around(what("close"), [&] { return ForwardingFile::close(); }); }
        Status claimSpace(int64_t length) override {
            return m_.around(what("claimSpace(" + std::to_string(length) + ")"),
                             [&] { return ForwardingFile::claimSpace(length); });
        }
        Status giveMakersGroup(int64_t group, const FileRights& r) override {
            return m_.around(what("giveMakersGroup"), [&] { return ForwardingFile::giveMakersGroup(group, r); });
        }
        Status giveRights(const FileRights& r) override {
            return m_.around(what("giveRights"), [&] { return ForwardingFile::giveRights(r); });
        }

    private:
        std::string what(const std::string& call) { return call + " of " + path(); }
        Moments& m_;
    };

    Moments& moments_;
};

// A text of `length` bytes in numbered lines, each marked with `tag`: no
// stretch of one text is found in another, so any mix of two shows.
std::string text(std::size_t length, char tag) {
    std::string out;
    for (int n = 0; out.size() < length; ++n)
        out += std::string(1, tag) + std::to_string(n) + std::string(std::size_t(9 + n * 7 % 37), tag) + "\n";
    out.resize(length);
    return out;
}

// The next user of a file by its name: the bytes he gets.
const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {wholeRead(), copiedRead("ABZUG.TXT")};
    return all;
}

// Who looks at a disk after the power came back, by name: what he finds
// there, "old", "new" or else what.
using Judges = std::vector<std::pair<std::string, std::function<std::string(const stdfs::path& folder)>>>;

class PowerCutMoments : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(std::make_shared<ScriptedDialogHost>());  // every dialog closed: Abbrechen
        // The error dialog's events go to a project outside the image.
        projektBasis().AktPrjPfad = projekt_.folder() + "PROJEKT";
        disk_ = std::make_unique<Ext4Image>(8);
        if (!disk_->unavailable().empty()) GTEST_SKIP() << disk_->unavailable();
    }
    void TearDown() override {
        DB_CloseAll();
        ApartmentTest::TearDown();
    }

    // A folder of the case's own in the image, on the disk.
    stdfs::path caseFolder(int n) {
        const stdfs::path folder = disk_->root() / ("fall" + std::to_string(n));
        stdfs::create_directory(folder);
        EXPECT_TRUE(disk_->sync());
        return folder;
    }

    // Runs `call` with a snapshot at each of its moments, the last one
    // once it returned; through `under` where given (a twin of the case's
    // own between the moments' and the apartment's file system).
    void runAtEveryMoment(Moments& moments, const std::function<void()>& call,
                          std::function<std::shared_ptr<FileSystem>(std::shared_ptr<FileSystem>)> under = {}) {
        const std::shared_ptr<FileSystem> was = currentFileSystem();
        const auto twin = std::make_shared<AtEveryCall>(under ? under(was) : was, moments);
        setFileSystem(twin);
        twin->witnessSyncs();
        moments.take("at the start");
        call();
        moments.take("the call returned");
        sys::setSyncWitness(nullptr);
        setFileSystem(was);
    }

    // Judges each state by what `judge` finds on the disk of its snapshot,
    // mounted anew for each judge (each the first user after the power came
    // back): `judge` gives "old", "new" or what it found else; the last
    // state, the call returned, must give "new". Returns the number of
    // distinct disks.
    int judgeStates(const Moments& moments, const stdfs::path& folder, const Judges& judges) {
        std::map<int, std::vector<std::string>> found;  // per disk, per judge
        for (const Moments::State& s : moments.states()) {
            if (found.count(s.disk) != 0) continue;
            for (const auto& judge : judges) {
                std::string failure;
                const stdfs::path cut = disk_->mountSnapshot(s.disk, failure);
                found[s.disk].push_back(cut.empty() ? "not mounted: " + failure
                                                    : judge.second(cut / folder.filename()));
            }
        }
        if (moments.states().empty()) return 0;
        const std::size_t last = moments.states().size() - 1;
        for (std::size_t i = 0; i <= last; ++i) {
            const Moments::State& s = moments.states()[i];
            for (std::size_t j = 0; j < judges.size(); ++j) {
                const std::string& got = found[s.disk][j];
                if (i == last) {
                    EXPECT_EQ(got, "new") << judges[j].first << ", state " << i << ": " << s.moment;
                } else {
                    EXPECT_TRUE(got == "old" || got == "new")
                        << judges[j].first << ", state " << i << " of " << last << ": " << s.moment << ": " << got;
                }
            }
        }
        return int(found.size());
    }

    static void figures(const std::string& what, const Moments& moments, int disks) {
        std::printf("[ states   ] %s: %zu states, %d disks\n", what.c_str(), moments.states().size(), disks);
    }

    TempDir scratch_;  // outside the image
    TempDir projekt_;
    std::unique_ptr<Ext4Image> disk_;
};

// A save or a copy that gives the file STAND.TXT its new content.
struct SaveCase {
    const char* what;
    bool inPlace;  // no file of the saver's can say the target's rights: written in place
    bool copy;     // D_FileCopy from QUELLE.TXT, else writeWholeFile
    std::size_t oldBytes, newBytes;
    const char* taken;  // a call the path must make
};

// Each case twice: with the files' pages left to the syncs, and with them
// written back at every moment (the sort's and the saves in place's
// writes reach the disk before their names and notes are committed).
const bool kWrittenBack[] = {false, true};

std::string modeOf(bool writtenBack) { return writtenBack ? ", the pages written back at every moment" : ""; }

TEST_F(PowerCutMoments, ASaveOrCopyIsOldOrNewAtEveryMomentAndNewOnceItReturned) {
    const SaveCase cases[] = {
        {"a save beside, 6,000 bytes as 10,000", false, false, 6000, 10000, "replaceHeld"},
        {"a save beside, 10,000 bytes as 6,000", false, false, 10000, 6000, "replaceHeld"},
        {"a save beside, an empty file as 2,000 bytes", false, false, 0, 2000, "replaceHeld"},
        {"a save in place, 6,000 bytes as 10,000", true, false, 6000, 10000, kInPlaceNoteSuffix.data()},
        {"a save in place, 10,000 bytes as 6,000", true, false, 10000, 6000, kInPlaceNoteSuffix.data()},
        {"a save in place at the same length, 8,000 bytes", true, false, 8000, 8000, kInPlaceNoteSuffix.data()},
        {"a save in place, an empty file as 2,000 bytes", true, false, 0, 2000, kInPlaceNoteSuffix.data()},
        {"a copy over an existing file, 7,000 bytes as 5,000", false, true, 7000, 5000, "the copy of"},
    };
    int n = 0;
    for (const SaveCase& c : cases) {
        for (const bool writtenBack : kWrittenBack) {
            const std::string what = c.what + modeOf(writtenBack);
            SCOPED_TRACE(what);
            const stdfs::path folder = caseFolder(++n), target = folder / "STAND.TXT";
            const std::string old = text(c.oldBytes, 'a'), fresh = text(c.newBytes, 'n');
            putBytes(target, old);
            if (c.copy) putBytes(folder / "QUELLE.TXT", fresh);
            ASSERT_TRUE(disk_->sync());

            Moments moments(*disk_, writtenBack ? std::optional(folder) : std::nullopt);
            bool done = false;
            runAtEveryMoment(
                moments,
                [&] {
                    done = c.copy ? D_FileCopy((folder / "QUELLE.TXT").string(), target.string())
                                  : writeWholeFile(target.string(), fresh).ok();
                },
                [&](std::shared_ptr<FileSystem> fs) -> std::shared_ptr<FileSystem> {
                    return c.inPlace ? std::make_shared<RightsNotExact>(fs) : fs;
                });
            ASSERT_TRUE(done);
            ASSERT_EQ(bytesOf(target), fresh) << "as this machine sees it";
            EXPECT_TRUE(moments.made(c.taken)) << "the save took another path than " << c.taken;

            Judges judges;
            for (const Reader& r : readers())
                judges.emplace_back(r.name, [&, r](const stdfs::path& cutFolder) -> std::string {
                    const Found f = r.read(cutFolder / "STAND.TXT", scratch_.path());
                    if (!f.refused.empty()) return "refused: " + f.refused;
                    if (f.bytes == fresh) return "new";
                    if (f.bytes == old) return "old";
                    return std::to_string(f.bytes.size()) + " bytes, neither old nor new";
                });
            figures(what, moments, judgeStates(moments, folder, judges));
        }
    }
}

// A record file of address records (896 bytes, two header records) in a
// random order, each record its key, its number and a pattern of its own;
// sorted by the key.
constexpr int16_t kLength = 896, kKeyWidth = 10;
constexpr int32_t kFirst = 3, kCount = 300;

TEST_F(PowerCutMoments, ASortIsInTheOldOrderOrTheNewAtEveryMomentAndNewOnceItReturned) {
    int n = 0;
    for (const bool writtenBack : kWrittenBack) {
        const std::string what = "a sort of 300 records" + modeOf(writtenBack);
        SCOPED_TRACE(what);
        const stdfs::path folder = caseFolder(++n), file = folder / "STAMM___.ADR";
        // The header as the record layer makes it, then the records.
        {
            std::string name = file.string();
            Kanal kanal;
            int32_t anz = 0;
            bool wasOpen = false;
            DB_Open(name, access::kRecordsShared, kanal, anz, wasOpen);
            ASSERT_GT(kanal.nr, 0);
            DB_PutAnz(kFirst - 1 + kCount, kanal);
            DB_Close(kanal, wasOpen);
            DB_CloseAll();
        }
        std::string before = bytesOf(file).substr(0, std::size_t(kFirst - 1) * kLength);
        std::vector<int> keys(kCount);
        for (int i = 0; i < kCount; ++i) keys[std::size_t(i)] = 100000 + i;
        std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
        std::vector<std::string> records;
        for (int i = 0; i < kCount; ++i) {
            std::string r = "K" + std::to_string(keys[std::size_t(i)]);
            r.resize(kKeyWidth, ' ');
            r += "#" + std::to_string(i) + "#";
            for (int at = int(r.size()); at < kLength; ++at) r += char('a' + (i * 7 + at) % 26);
            records.push_back(r);
            before += r;
        }
        putBytes(file, before);
        std::sort(records.begin(), records.end());
        std::string sorted = before.substr(0, std::size_t(kFirst - 1) * kLength);
        for (const std::string& r : records) sorted += r;
        ASSERT_TRUE(disk_->sync());

        Moments moments(*disk_, writtenBack ? std::optional(folder) : std::nullopt);
        runAtEveryMoment(moments, [&] {
            int32_t erster = kFirst, letzter = kFirst + kCount - 1;
            DB_ShellSort(file.string(), kLength, erster, letzter, 1, kKeyWidth, 1, "");
            EXPECT_EQ(letzter, kFirst + kCount - 1) << "the sort gave up";
        });
        DB_CloseAll();
        ASSERT_EQ(bytesOf(file), sorted) << "as this machine sees it";

        // The next opener of the record layer puts right what he finds;
        // then the file holds every record once, in one order or the other.
        const auto nextOpener = [&](const stdfs::path& cutFolder) -> std::string {
            std::string name = (cutFolder / file.filename()).string();
            Kanal kanal;
            int32_t anz = 0;
            bool wasOpen = false;
            DB_Open(name, access::kRecordsShared, kanal, anz, wasOpen);
            if (kanal.nr == 0) return "refused";
            DB_Close(kanal, wasOpen);
            DB_CloseAll();
            const std::string now = bytesOf(cutFolder / file.filename());
            if (now == before) return "old";
            if (now == sorted) return "new";
            std::vector<std::string> is;
            for (std::size_t at = std::size_t(kFirst - 1) * kLength; at < now.size(); at += kLength)
                is.push_back(now.substr(at, kLength));
            std::sort(is.begin(), is.end());
            return is == records ? "every record once, in neither order" : "records lost, doubled or torn";
        };
        figures(what, moments, judgeStates(moments, folder, {{"the next opener", nextOpener}}));
    }
}

}  // namespace
}  // namespace bau::test
