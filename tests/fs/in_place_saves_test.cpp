// A save written in place is as whole as one written beside: in the office
// (office.h), C's saves over a file whose list no file of C's can say are
// written in place, and whatever moment kills C, whatever write fails, the
// next reader and the next saver find the old content or the new one
// whole; a reader beside a save under way sees one of the two; a note that
// cannot be used is named, never applied.

#include "base/file_text.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/faulty_file_system.h"
#include "platform/fs/forwarding.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/in_place_note_format.h"
#include "records/channels.h"
#include "records/error01_form.h"
#include "records/file_copy.h"
#include "tests/fs/channel_opens.h"
#include "tests/fs/office.h"
#include "tests/fs/rights_not_exact.h"
#include "tests/fs/prr_file.h"
#include "tests/fs/savers.h"
#include "tests/keyed/dies_at_write.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/hold_wait.h"
#include "tests/support/test_support.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include <sys/acl.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

using namespace office;

// The second head of a note follows the first.
constexpr std::size_t kHeadBytesOfNote = in_place::kHeadBytes;

stdfs::path noteOf(const stdfs::path& target) { return target.string() + std::string(kInPlaceNoteSuffix); }

// What the server's reader of whole files gives: the bytes, or "!" and the
// error's number and text.
std::string readThroughServer(const stdfs::path& file) {
    std::string bytes;
    const Status s = readWholeFile(file.string(), bytes);
    return s.ok() ? bytes : "!" + std::to_string(s.code) + " " + s.detail;
}

// In a child that takes the person's ids: 0 when the server's reader gives
// `a` or `b`, 1 for anything else, 2 when it refuses.
int readAs(const Person& p, const stdfs::path& file, const std::string& a, const std::string& b) {
    return runForked([&] {
        if (!become(p)) return 100;
        std::string bytes;
        if (!readWholeFile(file.string(), bytes).ok()) return 2;
        return bytes == a || bytes == b ? 0 : 1;
    });
}

class InPlaceSaves : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(std::make_shared<ScriptedDialogHost>());  // every dialog closed: Abbrechen
    }

    // The office's folder, for the tests that take its people's ids: false
    // (the test skipped) where it cannot be had.
    bool openOffice() {
        if (const std::string why = unavailable(dir_.path()); !why.empty()) {
            [&] { GTEST_SKIP() << why; }();
            return false;
        }
        EXPECT_TRUE(makeFolder(folder_));
        putCopySources(folder_);
        return true;
    }

    // The target: A's, group G, C rw, H r, K nothing, others
    // rw; C's saves over it are written in place.
    void makeTarget(const stdfs::path& target, const std::string& content) {
        stdfs::remove(target);
        stdfs::remove(noteOf(target));
        putBytes(target, content);
        ASSERT_EQ(::chown(target.c_str(), kA.uid, kG), 0);
        ASSERT_TRUE(setList(target, kKinds[3].list));
    }

    TempDir dir_;
    const stdfs::path folder_ = dir_.path() / "buero";
};

// Each saver, as C, killed before, half-way through and after each of its
// writes (a copy's writes are the file layer's own: it dies at none): D,
// who may only read, reads the old or the new content whole; C's next save
// writes the new one and leaves no note; nobody's access has changed. An
// empty file at the note's name that only C may open (none of the
// server's, which names a note only once it is whole) is passed over.
TEST_F(InPlaceSaves, ASaveKilledAtAnyWriteLeavesTheOldOrTheNewForTheNextReaderAndSaver) {
    if (!openOffice()) return;
    for (const Saver& saver : savers()) {
        SCOPED_TRACE(saver.name);
        const std::string old = contentOf(saver, dir_.path(), 0), fresh = contentOf(saver, dir_.path(), 1);
        ASSERT_NE(old, fresh);
        const stdfs::path target = folder_ / saver.file;
        ASSERT_NO_FATAL_FAILURE(makeTarget(target, old));
        const std::vector<std::string> access = accessOf({target});
        putBytes(noteOf(target), "");
        ASSERT_EQ(::chown(noteOf(target).c_str(), kC.uid, kC.gid), 0);
        ASSERT_EQ(::chmod(noteOf(target).c_str(), 0600), 0);
        EXPECT_EQ(readAs(kD, target, old, old), 0) << "1: a mix, 2: refused";
        stdfs::remove(noteOf(target));
        for (const auto when : {DiesAtWrite::When::before, DiesAtWrite::When::half, DiesAtWrite::When::after}) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE(n);
                ASSERT_NO_FATAL_FAILURE(makeTarget(target, old));
                const int died = runForked([&] {
                    if (!become(kC)) return 100;
                    setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, when));
                    return saver.save(folder_.string() + "/", 1) ? 0 : 1;
                });
                if (died == 0) {
                    EXPECT_EQ(bytesOf(target), fresh) << "the save ran through";
                    break;
                }
                ASSERT_EQ(died, 9) << "0: saved, 1: refused, 100: no ids";
                EXPECT_EQ(readAs(kD, target, old, fresh), 0) << "1: a mix, 2: refused";
                EXPECT_EQ(runForked([&] { return become(kC) && saver.save(folder_.string() + "/", 1) ? 0 : 1; }), 0);
                EXPECT_EQ(bytesOf(target), fresh);
                EXPECT_FALSE(stdfs::exists(noteOf(target)));
                ASSERT_LT(n, 40) << "a save that never ends";
            }
        }
        EXPECT_EQ(accessOf({target}), access);
    }
}

// A document's save and a copy, each 2 MiB over 2 MiB by turns, killed at
// random moments: the file reads as one of the two contents whole, also
// for D, and the next save finds it so.
TEST_F(InPlaceSaves, SavesKilledAtRandomMomentsLeaveOneContentWhole) {
    if (!openOffice()) return;
    constexpr std::size_t kBytes = std::size_t{2} << 20;
    const std::string first(kBytes, 'a'), second(kBytes - 4096 + 7, 'b');
    putBytes(folder_ / "erste.bin", first);
    putBytes(folder_ / "zweite.bin", second);
    struct Way {
        const char* name;
        std::function<bool(const stdfs::path&, int)> save;
    };
    const Way ways[] = {
        {"a document's save",
         [&](const stdfs::path& target, int turn) {
             return writeWholeFile(target.string(), turn % 2 == 0 ? first : second).ok();
         }},
        {"a copy",
         [&](const stdfs::path& target, int turn) {
             return D_FileCopy((folder_ / (turn % 2 == 0 ? "erste.bin" : "zweite.bin")).string(), target.string());
         }},
    };
    std::mt19937 random(20261216);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const stdfs::path target = folder_ / "ziel.bin";
        ASSERT_NO_FATAL_FAILURE(makeTarget(target, second));
        int killed = 0;
        for (int round = 0; round < 24; ++round) {
            SCOPED_TRACE(round);
            const auto after = std::chrono::microseconds(random() % 60000);
            killed += killAtWork(
                [&](int started) {
                    if (!become(kC)) ::_exit(100);
                    if (::write(started, "x", 1) != 1) ::_exit(101);
                    for (int turn = 0;; ++turn) (void)way.save(target, turn);
                },
                after);
            const std::string seen = readThroughServer(target);
            EXPECT_TRUE(seen == first || seen == second) << seen.substr(0, 200);
            if (round % 6 == 0) {
                EXPECT_EQ(readAs(kD, target, first, second), 0) << "1: a mix, 2: refused";
            }
        }
        EXPECT_GT(killed, 12);
        EXPECT_EQ(runForked([&] { return become(kC) && way.save(target, 0) ? 0 : 1; }), 0);
        EXPECT_EQ(bytesOf(target), first);
        EXPECT_FALSE(stdfs::exists(noteOf(target)));
    }
}

// D reads the file over and over through the server's reader of whole
// files while C saves it in place, 100,000 and 150,000 bytes by turns: every
// read is one of the two contents whole.
TEST_F(InPlaceSaves, AReaderBesideASaveInPlaceSeesOneContentWhole) {
    if (!openOffice()) return;
    const std::string shorter(100000, 's'), longer(150000, 'l');
    const stdfs::path target = folder_ / "lesen.xml";
    ASSERT_NO_FATAL_FAILURE(makeTarget(target, shorter));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSanitized ? 6000 : 2000);
    const std::vector<int> results = runForked(2, [&](int who) {
        if (!become(who == 0 ? kC : kD)) return 100;
        int reads = 0, mixes = 0;
        for (int turn = 0; std::chrono::steady_clock::now() < until; ++turn) {
            if (who == 0) {
                if (!writeWholeFile(target.string(), turn % 2 == 0 ? longer : shorter).ok()) return 101;
                continue;
            }
            std::string bytes;
            if (!readWholeFile(target.string(), bytes).ok()) return 102;
            ++reads;
            if (bytes != shorter && bytes != longer) ++mixes;
        }
        return who == 0 ? 0 : reads < 10 ? 103 : std::min(mixes, 99);
    });
    EXPECT_EQ(results, (std::vector<int>{0, 0})) << "1..99: mixes read, 101: a save failed, 102: a read failed";
}

// A full disk (61) or a failing device (57) at each write of a save in
// place, once or for good, the write cut short or not, with a longer and a
// shorter content over the old: a save reported done is whole; a refused
// one leaves the old content for every reader, and where it could not put
// it back at once, a note that puts it back and a refusal that says so. The
// next save writes the new content and leaves no note.
TEST_F(InPlaceSaves, AFailingWriteLeavesTheTargetAsReported) {
    setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));
    const stdfs::path target = dir_.path() / "stand.xml";
    const std::string old(6000, 'o');
    for (const int32_t code : {err::kDiskFull, err::kDeviceIo})
        for (const bool persistent : {false, true})
            for (const bool cut : {false, true})
                for (const std::size_t length : {std::size_t{10000}, std::size_t{3000}}) {
                    SCOPED_TRACE(testing::Message() << code << (persistent ? " for good" : " once")
                                                    << (cut ? " cut short " : " ") << length);
                    const std::string fresh(length, 'n');
                    Status last;
                    int notesLeft = 0;
                    const int runs = runWithFaults(
                        [&] {
                            putBytes(target, old);
                            last = writeWholeFile(target.string(), fresh);
                        },
                        [&](const FaultRun&) {
                            if (last.ok()) {
                                EXPECT_EQ(bytesOf(target), fresh);
                                EXPECT_FALSE(stdfs::exists(noteOf(target)));
                                return;
                            }
                            EXPECT_EQ(readThroughServer(target), old) << "a refused save";
                            if (stdfs::exists(noteOf(target))) {
                                ++notesLeft;
                                EXPECT_TRUE(last.described);
                                EXPECT_NE(last.detail.find(noteOf(target).string()), std::string::npos) << last.detail;
                            } else {
                                EXPECT_EQ(bytesOf(target), old);
                            }
                            EXPECT_TRUE(writeWholeFile(target.string(), fresh).ok());
                            EXPECT_EQ(bytesOf(target), fresh);
                            EXPECT_FALSE(stdfs::exists(noteOf(target)));
                        },
                        FaultLoop{FsCall::write, code, persistent, cut});
                    EXPECT_GT(runs, 3);
                    if (persistent) {
                        EXPECT_GT(notesLeft, 0) << "no run met a write that could not be undone";
                    }
                }
}

// A reader of the whole file that waits out its time while another user
// saves in place, and a save in place that waits out its time while
// another user reads, are refused naming the file, what holds it and that
// nothing was read or saved.
TEST_F(InPlaceSaves, ARefusalAfterAWaitNamesTheFileAndWhatHoldsIt) {
    const stdfs::path target = dir_.path() / "stand.xml";
    putBytes(target, "alt");
    struct Case {
        const char* what;
        LockKind held;
        std::function<Status()> use;
        const char* words;
    } const cases[] = {
        {"a reader while a save goes on", LockKind::exclusive,
         [&] {
             std::string bytes;
             return readWholeFile(target.string(), bytes);
         },
         "wird gerade von einem anderen Benutzer gespeichert oder geändert und war nach 0,2 Sekunden noch nicht "
         "frei; sie wurde nicht gelesen."},
        {"a save in place while a reader reads", LockKind::shared,
         [&] {
             setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));
             return writeWholeFile(target.string(), "neu");
         },
         "wird gerade von einem anderen Benutzer gelesen und war nach 0,2 Sekunden noch nicht frei; sie wurde "
         "nicht gespeichert und bleibt, wie sie war."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<File> holder;
        const Access access = c.held == LockKind::exclusive ? Access::readWrite : Access::read;
        ASSERT_TRUE(fileSystem().open(target.string(), OpenMode{access, false, Share::denyNone}, holder).ok());
        ASSERT_TRUE(holder->lock(0, kWholeFile, c.held).ok());
        const std::string told = toldByChild([&](std::string& seen) {
            const ShortHoldWait shortWait(std::chrono::milliseconds(200));
            const Status s = c.use();
            seen = std::to_string(s.code) + " " + s.detail;
            return 0;
        });
        (void)holder->close();
        EXPECT_EQ(told, "70 Die Datei \"" + target.string() + "\" " + c.words +
                            " Bitte versuchen Sie es gleich noch einmal.");
        EXPECT_EQ(bytesOf(target), "alt");
    }
}

// A record file that C's save in place left torn, killed half-way through
// its write over the old records (the header among them): C's channel gets
// the old records back before it reads one; D, who may only read the file,
// is refused naming the note and whom to ask, and reads the old records
// once C has opened it. Beside a file the save finished, D reads the new.
TEST_F(InPlaceSaves, AChannelNeverReadsTheRecordsOfAFileASaveInPlaceLeftTorn) {
    if (!openOffice()) return;
    const std::string old = prr::recordFile(400, 'o'), fresh = prr::recordFile(600, 'n');
    const stdfs::path target = folder_ / "DATEN.PRR";
    // C's save dies at its 5th write, the new records over the old.
    const auto savedBy = [&](DiesAtWrite::When when) {
        return runForked([&] {
            if (!become(kC)) return 100;
            setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), 5, when));
            return writeWholeFile(target.string(), fresh).ok() ? 0 : 1;
        });
    };
    ASSERT_NO_FATAL_FAILURE(makeTarget(target, old));
    ASSERT_EQ(savedBy(DiesAtWrite::When::half), 9);
    const std::string torn = bytesOf(target);
    ASSERT_NE(torn.substr(0, 64), old.substr(0, 64)) << "the header is torn too";
    ASSERT_NE(torn, fresh);

    const std::string refused = openedBy(kD, target, access::kRecordsReadOnly);
    EXPECT_EQ(refused.rfind("!", 0), 0u) << refused;
    EXPECT_NE(refused.find(noteOf(target).string()), std::string::npos) << refused;
    EXPECT_EQ(bytesOf(target), torn);
    EXPECT_EQ(openedBy(kC, target, access::kRecordsShared), "400");
    EXPECT_EQ(bytesOf(target), old);
    EXPECT_FALSE(stdfs::exists(noteOf(target)));
    EXPECT_EQ(openedBy(kD, target, access::kRecordsReadOnly), "400");

    // Killed after its last write: the file is whole, the note void.
    ASSERT_NO_FATAL_FAILURE(makeTarget(target, old));
    ASSERT_EQ(savedBy(DiesAtWrite::When::after), 9);
    ASSERT_EQ(bytesOf(target), fresh);
    EXPECT_EQ(openedBy(kD, target, access::kRecordsReadOnly), "600");
    EXPECT_EQ(openedBy(kC, target, access::kBytesShared), "600");
    EXPECT_FALSE(stdfs::exists(noteOf(target)));
}

// Notes a killed save left, each as a reader and a saver find it: one
// killed before its heads were written has no name yet (the target
// untouched); one damaged behind its whole head beside a whole file needs
// nothing; a whole one beside a torn file gives the old content, also
// after a saver putting it back was killed half-way and with one head
// damaged; one whose piece table is damaged beside a torn file is refused,
// the file and the note as they are, with a word that asks for a restore
// and for no removal. One whose heads are both damaged, or that lies
// beside a copy of its file, cannot be shown the server's note of the file
// it lies beside: the user's, left as it is, and the file read and saved as
// without it.
TEST_F(InPlaceSaves, ANoteThatCannotBeUsedIsNeverApplied) {
    const std::string old(20000, 'o'), fresh(30000, 'n');
    const stdfs::path target = dir_.path() / "stand.xml";
    // A save dying at its n-th write: 1 the note's old content, 2 its piece
    // table, 3 its heads, 4 the target's new tail, 5 the new over the old.
    const auto dying = [&](int n, DiesAtWrite::When when) {
        return runForked([&] {
            setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, when));
            return writeWholeFile(target.string(), fresh).ok() ? 0 : 1;
        });
    };
    setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));

    putBytes(target, old);
    ASSERT_EQ(dying(3, DiesAtWrite::When::before), 9);
    EXPECT_FALSE(stdfs::exists(noteOf(target))) << "a note named before it is whole";
    EXPECT_EQ(readThroughServer(target), old);
    ASSERT_TRUE(writeWholeFile(target.string(), fresh).ok());
    EXPECT_FALSE(stdfs::exists(noteOf(target)));

    // Killed after its last write: the old content damaged behind a whole
    // head does not keep the new content from a reader or a saver.
    putBytes(target, old);
    ASSERT_EQ(dying(5, DiesAtWrite::When::after), 9);
    std::string behind = bytesOf(noteOf(target));
    behind[300] ^= 0x01;
    putBytes(noteOf(target), behind);
    EXPECT_EQ(readThroughServer(target), fresh) << "a note damaged behind its head beside a whole file";
    ASSERT_TRUE(writeWholeFile(target.string(), fresh).ok());
    EXPECT_FALSE(stdfs::exists(noteOf(target)));

    putBytes(target, old);
    ASSERT_EQ(dying(5, DiesAtWrite::When::half), 9);
    ASSERT_NE(bytesOf(target), old);
    EXPECT_EQ(readThroughServer(target), old) << "a whole note beside a torn file";
    // The next saver puts the old content back first: killed half-way.
    ASSERT_EQ(dying(1, DiesAtWrite::When::half), 9);
    const std::string torn = bytesOf(target);
    ASSERT_NE(torn, old);
    EXPECT_EQ(readThroughServer(target), old) << "a putting back cut short";
    std::string note = bytesOf(noteOf(target));
    note[20] ^= 0x10;
    putBytes(noteOf(target), note);
    EXPECT_EQ(readThroughServer(target), old) << "one head damaged";

    // Its piece table damaged: whether the file is what the writer left
    // cannot be told.
    std::string tableDamaged = note;
    tableDamaged[tableDamaged.size() - 3] ^= 0x01;
    putBytes(noteOf(target), tableDamaged);
    const std::string refusal = readThroughServer(target);
    EXPECT_EQ(refusal.rfind("!62 ", 0), 0u) << refusal.substr(0, 200);
    EXPECT_NE(refusal.find(noteOf(target).string()), std::string::npos);
    EXPECT_NE(refusal.find("Sicherung"), std::string::npos) << refusal;
    for (const char* advice : {"lösch", "entfern"}) EXPECT_EQ(refusal.find(advice), std::string::npos) << refusal;
    const Status saved = writeWholeFile(target.string(), fresh);
    EXPECT_EQ(saved.code, err::kInputPastEnd);
    EXPECT_EQ(bytesOf(target), torn);
    EXPECT_EQ(bytesOf(noteOf(target)), tableDamaged);
    putBytes(noteOf(target), note);

    // A copy of the folder: the note goes with its file.
    const stdfs::path copy = dir_.path() / "kopie";
    stdfs::create_directories(copy);
    stdfs::copy_file(target, copy / "stand.xml");
    stdfs::copy_file(noteOf(target), noteOf(copy / "stand.xml"));
    EXPECT_EQ(readThroughServer(copy / "stand.xml"), old);
    ASSERT_TRUE(writeWholeFile((copy / "stand.xml").string(), fresh).ok());
    EXPECT_EQ(bytesOf(copy / "stand.xml"), fresh);
    EXPECT_FALSE(stdfs::exists(noteOf(copy / "stand.xml")));

    // Both heads damaged: nothing shows the note the server's.
    note[kHeadBytesOfNote + 20] ^= 0x01;
    putBytes(noteOf(target), note);
    EXPECT_EQ(readThroughServer(target), torn);
    ASSERT_TRUE(writeWholeFile(target.string(), fresh).ok());
    EXPECT_EQ(bytesOf(target), fresh);
    EXPECT_EQ(bytesOf(noteOf(target)), note);
}

}  // namespace
}  // namespace bau::test
