// A save in place that returned stays saved whatever the power does
// afterwards, and a change made to the file after a save died (an edit, a
// line added, a cut, a file written anew at its name) is kept by every
// reader and opener: a note takes back only what its writer can leave. A
// first build's note is never given to a file made after it at its name.

#include "base/file_text.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/faulty_file_system.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/in_place_note_format.h"
#include "records/file_copy.h"
#include "tests/fs/rights_not_exact.h"
#include "tests/keyed/dies_at_write.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

stdfs::path noteOf(const stdfs::path& target) { return target.string() + std::string(kInPlaceNoteSuffix); }

std::string readThroughServer(const stdfs::path& file) {
    std::string bytes;
    const Status s = readWholeFile(file.string(), bytes);
    return s.ok() ? bytes : "!" + std::to_string(s.code) + " " + s.detail;
}

// A text of `length` bytes in lines of different lengths, the last one
// ended by a newline.
std::string lines(std::size_t length, char fill) {
    std::string text;
    for (int n = 0; text.size() < length; ++n) text += std::string(std::size_t(17 + n * 7 % 41), char(fill + n % 5)) + "\n";
    text.resize(length);
    if (length > 0) text.back() = '\n';
    return text;
}

// Whether a note of a save under way lies beside `target`, as a reader
// takes it: one at its name whose head, or its copy, is whole and not void.
bool noteUnderWay(const stdfs::path& target) {
    in_place::Head head;
    return stdfs::exists(noteOf(target)) && in_place::parseEitherHead(bytesOf(noteOf(target)), head) &&
           head.state == in_place::HeadState::underWay;
}

// What a user does to the file he was given: his editor writes the result
// over it, or as a new file renamed onto its name.
struct Edit {
    const char* what;
    std::function<std::string(const std::string& seen)> change;
    bool renamed = false;
};

std::string shorterLastLine(const std::string& seen) {
    if (seen.size() < 2) return seen;
    const std::size_t start = seen.rfind('\n', seen.size() - 2);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    const std::size_t cut = std::min<std::size_t>(5, seen.size() - 1 - from);
    return seen.substr(0, seen.size() - 1 - cut) + "\n";
}

const std::vector<Edit>& edits() {
    static const std::vector<Edit> all = {
        {"the last byte dropped", [](const std::string& s) { return s.substr(0, s.size() - 1); }},
        {"the last byte dropped, the file renamed onto the name",
         [](const std::string& s) { return s.substr(0, s.size() - 1); }, true},
        {"the last line written shorter", shorterLastLine},
        {"the file cut at four fifths", [](const std::string& s) { return s.substr(0, s.size() * 4 / 5); }},
        {"a line appended by another program",
         [](const std::string& s) { return s + "Nachtrag von Hand, 34 Zeichen.   \n"; }},
        {"a short file of the user's own", [](const std::string&) { return lines(289, 'u'); }},
    };
    return all;
}

class KeptChanges : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(std::make_shared<ScriptedDialogHost>());
        // Saves over existing files go in place.
        setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));
    }

    void apply(const Edit& edit, const stdfs::path& target, const std::string& edited) {
        if (!edit.renamed) return putBytes(target, edited);
        const stdfs::path beside = dir_.path() / "editor.tmp";
        putBytes(beside, edited);
        stdfs::rename(beside, target);
    }

    // Every reader gets `edited`, and the opener (a channel's settling, or
    // a copy) leaves it as it is.
    void keptByAll(const stdfs::path& target, const std::string& edited, bool copy) {
        EXPECT_TRUE(readThroughServer(target) == edited) << "a reader";
        if (copy) {
            const stdfs::path kopie = dir_.path() / "kopie.txt";
            EXPECT_TRUE(D_FileCopy(target.string(), kopie.string()));
            EXPECT_TRUE(bytesOf(kopie) == edited) << "the copy";
        } else {
            const Status s = settleForRecords(target.string());
            EXPECT_TRUE(s.ok()) << s.detail;
        }
        EXPECT_TRUE(bytesOf(target) == edited) << (copy ? "after the copy" : "after the channel's open");
        EXPECT_TRUE(readThroughServer(target) == edited) << "a reader after the open";
    }

    TempDir dir_;
};

// A save of 6,000 bytes as 10,000 (and back) returned done; the power
// fails at once, losing all that was not synced (names included): the file
// is new, and stays as its user then changes it.
TEST_F(KeptChanges, ASaveThatReturnedSurvivesAPowerCutAndTheNextEdit) {
    const std::string small = lines(6000, 'a'), large = lines(10000, 'k');
    const stdfs::path target = dir_.path() / "stand.txt";
    for (const bool growing : {true, false})
        for (const bool copy : {false, true}) {
            SCOPED_TRACE(std::string(growing ? "growing" : "shrinking") + (copy ? ", a copy" : ", a channel"));
            const std::string& old = growing ? small : large;
            const std::string& fresh = growing ? large : small;
            stdfs::remove(noteOf(target));
            putBytes(target, old);
            const auto before = currentFileSystem();
            const auto twin = std::make_shared<FaultyFileSystem>(before);
            twin->keepDisk(dir_.folder());
            setFileSystem(twin);
            ASSERT_TRUE(writeWholeFile(target.string(), fresh).ok());
            twin->cutPower();
            setFileSystem(before);
            EXPECT_TRUE(bytesOf(target) == fresh);
            EXPECT_FALSE(noteUnderWay(target)) << "the note came back";
            EXPECT_TRUE(readThroughServer(target) == fresh);
            // The editor drops the final newline.
            const std::string edited = fresh.substr(0, fresh.size() - 1);
            putBytes(target, edited);
            keptByAll(target, edited, copy);
        }
}

// A save killed at each of its steps (before and just after each change of
// a file), then each edit of what the user was given: kept by every reader
// and opener.
TEST_F(KeptChanges, AnEditAfterAKilledSaveIsKept) {
    struct Save {
        std::string old, fresh;
    };
    const std::vector<Save> saves = {
        {lines(6000, 'a'), lines(10000, 'k')}, {lines(10000, 'k'), lines(6000, 'a')}, {"", lines(2000, 'e')}};
    const stdfs::path target = dir_.path() / "stand.txt";
    int killed = 0;
    for (const Save& save : saves)
        for (int n = 1;; ++n) {
            bool done = false;
            for (const bool after : {false, true})
                for (std::size_t e = 0; e < edits().size(); ++e) {
                    const Edit& edit = edits()[e];
                    SCOPED_TRACE(std::to_string(save.old.size()) + " as " + std::to_string(save.fresh.size()) +
                                 ", killed " + (after ? "after" : "before") + " change " + std::to_string(n) + ", " +
                                 edit.what);
                    stdfs::remove(noteOf(target));
                    putBytes(target, save.old);
                    const int exit = runForked([&] {
                        setFileSystem(std::make_shared<DiesAtWrite>(
                            currentFileSystem(), n, after ? DiesAtWrite::When::after : DiesAtWrite::When::before,
                            DiesAtWrite::Counted::everyChange));
                        return writeWholeFile(target.string(), save.fresh).ok() ? 0 : 1;
                    });
                    ASSERT_TRUE(exit == 9 || exit == 0) << exit;
                    done = exit == 0;
                    if (done) break;
                    ++killed;
                    const std::string seen = readThroughServer(target);
                    ASSERT_TRUE(seen == save.old || seen == save.fresh) << seen.substr(0, 100);
                    const std::string edited = edit.change(seen);
                    if (edited == seen || edited.empty()) continue;
                    apply(edit, target, edited);
                    keptByAll(target, edited, e % 2 == 0);
                }
            if (done || n > 20) break;
        }
    EXPECT_GT(killed, 0);
}

void putWord(std::string& out, uint64_t v) {
    for (int b = 0; b < 8; ++b) out.push_back(char((v >> (8 * b)) & 0xFF));
}

uint64_t print(std::string_view b) { return XXH3_64bits(b.data(), b.size()); }

// A first build's note names the file it was written for by device and
// file number; the file is deleted and made anew under its name, and the
// system hands it the same number: the new file is the user's, kept by
// every reader and opener.
TEST_F(KeptChanges, AFirstBuildsNoteLeavesAFileMadeAfterIt) {
    const std::string old(6000, 'o'), fresh(10000, 'n'), users = lines(7000, 'u');
    const stdfs::path target = dir_.path() / "stand.txt", note = target.string() + ".alt";
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "a copy" : "a channel");
        bool again = false;
        for (int round = 0; round < 10 && !again; ++round) {
            putBytes(target, old);
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            std::string head("BSI1");
            head.append(4, '\0');
            for (uint64_t v : {uint64_t(old.size()), uint64_t(fresh.size()), uint64_t(st.st_dev),
                               uint64_t(st.st_ino), print(old), print(fresh)})
                putWord(head, v);
            putWord(head, print(head));
            putBytes(note, head + head + old);
            // The user makes his file some time after the note (the clock
            // of the file times moves in ticks of some milliseconds).
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            stdfs::remove(target);
            // Files are made until the system hands back the number (those
            // with lower free numbers kept meanwhile), and that one is put at
            // the name.
            std::vector<stdfs::path> made;
            for (int n = 0; n < 300 && !again; ++n) {
                made.push_back(dir_.path() / ("neu" + std::to_string(n) + ".txt"));
                putBytes(made.back(), users);
                struct stat mine {};
                ASSERT_EQ(::stat(made.back().c_str(), &mine), 0);
                if ((again = mine.st_ino == st.st_ino)) stdfs::rename(made.back(), target);
            }
            for (const stdfs::path& file : made) stdfs::remove(file);
        }
        ASSERT_TRUE(again) << "the file system hands out no number twice";
        keptByAll(target, users, copy);
    }
}

}  // namespace
}  // namespace bau::test
