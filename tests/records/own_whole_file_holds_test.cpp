// The whole-file holds of the record layer's works are this program's: a
// reader of the whole file in another apartment (a thread) that waits for
// one and is refused hears this program named, not another user.

#include "base/file_text.h"
#include "core/apartment.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/forwarding.h"
#include "records/file_copy.h"
#include "records/file_sort.h"
#include "records/keyed_file.h"
#include "records/shift_note_bytes.h"
#include "tests/records/channel_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/hold_wait.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace bau::test {
namespace {

using namespace std::chrono_literals;

// What the working apartment and the test tell each other.
struct Steps {
    std::atomic<bool> holding{false};  // the work holds the whole file exclusive
    std::atomic<bool> go{false};       // it may go on
};

// A file of the working apartment: after its first exclusive whole-file
// lock is granted (and recorded), its next access waits until the test
// lets the work go on.
class HeldFile final : public ForwardingFile {
public:
    HeldFile(std::unique_ptr<File> target, Steps& steps) : ForwardingFile(std::move(target)), steps_(steps) {}
    Status lock(int64_t offset, int64_t length, LockKind kind, std::chrono::milliseconds wait) override {
        const Status s = ForwardingFile::lock(offset, length, kind, wait);
        if (s.ok()) granted(offset, length, kind);
        return s;
    }
    Status tryLock(int64_t offset, int64_t length, LockKind kind, bool& acquired) override {
        const Status s = ForwardingFile::tryLock(offset, length, kind, acquired);
        if (s.ok() && acquired) granted(offset, length, kind);
        return s;
    }
    Status readAt(int64_t offset, std::span<char> buf, std::size_t& got) override {
        pause();
        return ForwardingFile::readAt(offset, buf, got);
    }
    Status writeAt(int64_t offset, std::string_view data) override {
        pause();
        return ForwardingFile::writeAt(offset, data);
    }
    Status size(int64_t& bytes) override {
        pause();
        return ForwardingFile::size(bytes);
    }
    Status unlock(int64_t offset, int64_t length) override {
        pause();
        return ForwardingFile::unlock(offset, length);
    }

private:
    void granted(int64_t offset, int64_t length, LockKind kind) {
        armed_ = offset == 0 && length == kWholeFile && kind == LockKind::exclusive && !steps_.holding;
    }
    void pause() {
        if (!std::exchange(armed_, false)) return;
        steps_.holding = true;
        (void)within([&] { return steps_.go.load(); });
    }
    Steps& steps_;
    bool armed_ = false;
};

class HeldFiles final : public ForwardingFileSystem {
public:
    HeldFiles(std::shared_ptr<FileSystem> target, Steps& steps) : ForwardingFileSystem(std::move(target)), steps_(steps) {}
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        const Status s = ForwardingFileSystem::open(path, mode, file);
        if (s.ok()) file = std::make_unique<HeldFile>(std::move(file), steps_);
        return s;
    }

private:
    Steps& steps_;
};

class OwnWholeFileHolds : public ChannelTest {
protected:
    // A record file with its header, as an open makes it.
    void makeRecordFile(const std::string& name) {
        ASSERT_GT(open(name, access::kRecordsShared).kanal.nr, 0);
        DB_CloseAll();
    }
};

TEST_F(OwnWholeFileHolds, AReaderKeptOutByThisProgramsRecordWorkIsToldItIsThisProgram) {
    struct Case {
        const char* work;
        std::string file;
        std::function<void()> prepare;  // in the test's apartment
        std::function<bool()> run;      // in the working apartment: true when it did its work
    } const cases[] = {
        {"a sort", "S.DAT", [&] { put("S.DAT", "cccccbbbbbaaaaa"); },
         [&] {
             int32_t erster = 1, letzter = 3;
             DB_ShellSort(at("S.DAT"), 5, erster, letzter, 1, 5, 1, "");
             return letzter == 3;
         }},
        // A file shorter than its header area gets the area under the lock.
        {"a channel's open", "O.PLV", [&] { put("O.PLV", "x"); },
         [&] { return open("O.PLV", access::kRecordsShared).kanal.nr > 0; }},
        // A shift's note (its flag in the header and a side file) is undone
        // before the copy, under the lock.
        {"a copy", "C.PLV",
         [&] {
             makeRecordFile("C.PLV");
             std::string bytes = get("C.PLV");
             bytes[std::size_t(shift_note::kWordAt)] = shift_note::kFlag;
             put("C.PLV", bytes);
             put("C.PLV.shift", "kein Vermerk dieser Datei");
         },
         [&] { return D_FileCopy(at("C.PLV"), at("KOPIE.PLV")); }},
        {"a shift", "D.PLV", [&] { makeRecordFile("D.PLV"); },
         [&] {
             int32_t position = 1000;
             return raisedError([&] { DB_DeleteRec(at("D.PLV"), position); }) == 0;
         }},
    };
    const std::string project = projektBasis().AktPrjPfad;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        c.prepare();
        Steps steps;
        bool worked = false;
        std::thread working([&] {
            Apartment::reset();
            projektBasis().AktPrjPfad = project;
            setDialogHost(std::make_shared<ScriptedDialogHost>());
            setFileSystem(std::make_shared<HeldFiles>(currentFileSystem(), steps));
            worked = c.run();
            DB_CloseAll();
        });
        const bool held = within([&] { return steps.holding.load(); });
        std::string content;
        Status s;
        if (held) {
            const ShortHoldWait shortWait(200ms);
            s = readWholeFile(at(c.file), content);
        }
        steps.go = true;
        working.join();
        ASSERT_TRUE(held) << "the work never held the file";
        EXPECT_TRUE(worked);
        EXPECT_EQ(s.code, err::kPermissionDenied);
        EXPECT_EQ(s.detail, "Die Datei \"" + at(c.file) +
                                "\" wird gerade von diesem Programm selbst (bei einer anderen Arbeit, etwa in einem "
                                "anderen Fenster) gespeichert oder geändert und war nach 0,2 Sekunden noch nicht "
                                "frei; sie wurde nicht gelesen. Bitte versuchen Sie es gleich noch einmal.");
    }
}

}  // namespace
}  // namespace bau::test
