// A folder shared through the sticky bit (mode 1777) lets only a file's
// owner, the folder's and the superuser put another file in a file's
// place. Whoever may write a file there saves it all the same, with every
// saver: E's saves over C's file are written in place, whole, with nothing
// left beside it and the file's rights as they were; C's own and root's go
// beside it as anywhere; a file E may not write (or not read, for the
// hours export that replaces it) stays refused, untouched. A kill in the
// middle of E's save leaves the old content or the new whole, also where
// another writer's void note holds the note's name.

#include "base/file_text.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/in_place_note_format.h"
#include "tests/fs/interposed_rights.h"
#include "tests/fs/office.h"
#include "tests/fs/savers.h"
#include "tests/keyed/dies_at_write.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

using namespace office;

// The file's owner, group, mode and access list.
std::string rightsOf(const stdfs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return "gone";
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    const std::string list = fd >= 0 ? interposed::listText(fd) : "?";
    if (fd >= 0) ::close(fd);
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + std::to_string(st.st_mode & 07777) +
           " " + list;
}

// Which of the two contents the file holds: "old", "new" or "other".
std::string contentIn(const stdfs::path& file, const std::string& old, const std::string& fresh) {
    const std::string bytes = bytesOf(file);
    return bytes == old ? "old" : bytes == fresh ? "new" : "other";
}

ino_t fileNumberOf(const stdfs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

class StickyFolderSaves : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to take the office's ids";
        setDialogHost(std::make_shared<ScriptedDialogHost>());  // every dialog closed: Abbrechen
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
        stdfs::create_directories(folder_);
        ASSERT_EQ(::chmod(folder_.c_str(), 01777), 0);
        putCopySources(folder_);
    }

    // C's file with the content, of the group and mode.
    void makeTarget(const stdfs::path& target, const std::string& content, gid_t group, mode_t mode) {
        stdfs::remove(target);
        stdfs::remove(target.string() + std::string(kInPlaceNoteSuffix));
        putBytes(target, content);
        ASSERT_EQ(::chown(target.c_str(), kC.uid, group), 0);
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    }

    TempDir dir_;
    const stdfs::path folder_ = dir_.path() / "geteilt";
};

TEST_F(StickyFolderSaves, WhoeverMayWriteAFileSavesItThere) {
    enum class Outcome { inPlace, beside, refused };
    struct Case {
        const char* name;
        const Person* who;
        gid_t group;
        mode_t mode;
        Outcome outcome;
    };
    const Case cases[] = {
        {"E over C's 0666 file", &kE, kU, 0666, Outcome::inPlace},
        {"E over C's 0664 file of his group K", &kE, kK, 0664, Outcome::inPlace},
        // A file E may not change, nor (not reading it) write in place.
        {"E over C's 0644 file", &kE, kU, 0644, Outcome::refused},
        {"E over C's 0622 file", &kE, kU, 0622, Outcome::refused},
        // The file's owner and the superuser may put a file in its place.
        {"C over his 0666 file", &kC, kU, 0666, Outcome::beside},
        {"root over C's 0666 file", &kRoot, kU, 0666, Outcome::beside},
    };
    for (const Saver& saver : savers()) {
        SCOPED_TRACE(saver.name);
        const std::string old = contentOf(saver, dir_.path(), 0), fresh = contentOf(saver, dir_.path(), 1);
        ASSERT_NE(old, fresh);
        const stdfs::path target = folder_ / saver.file;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_NO_FATAL_FAILURE(makeTarget(target, old, c.group, c.mode));
            const std::string rights = rightsOf(target);
            const std::vector<std::string> access = accessOf({target}), names = namesIn(folder_);
            const ino_t number = fileNumberOf(target);

            const int saved = runForked([&] {
                if (!become(*c.who)) return 100;
                return saver.save(folder_.string() + "/", 1) ? 0 : 1;
            });
            EXPECT_EQ(saved, c.outcome == Outcome::refused ? 1 : 0) << "0: saved, 1: refused, 100: no ids";
            EXPECT_EQ(contentIn(target, old, fresh), c.outcome == Outcome::refused ? "old" : "new");
            if (c.outcome != Outcome::refused) {
                EXPECT_EQ(fileNumberOf(target) == number, c.outcome == Outcome::inPlace) << "the same file";
            }
            EXPECT_EQ(namesIn(folder_), names) << "nothing left beside it";
            EXPECT_EQ(rightsOf(target), rights);
            EXPECT_EQ(accessOf({target}), access);
        }
    }
}

// E's document save over C's file, killed before, half-way through and
// after each of its writes: C reads the old or the new content whole, and
// E's next save writes the new one and leaves nothing beside it.
TEST_F(StickyFolderSaves, ASaveInPlaceKilledAtAnyWriteLeavesOneContentWhole) {
    const std::string old(20000, 'o'), fresh(30000, 'n');
    const stdfs::path target = folder_ / "Stand.xml";
    const auto saveAsE = [&](const std::function<void()>& before) {
        return runForked([&] {
            if (!become(kE)) return 100;
            before();
            return writeWholeFile(target.string(), fresh).ok() ? 0 : 1;
        });
    };
    const auto readByC = [&] {
        return runForked([&] {
            if (!become(kC)) return 100;
            std::string bytes;
            if (!readWholeFile(target.string(), bytes).ok()) return 2;
            return bytes == old || bytes == fresh ? 0 : 1;
        });
    };
    // A void note another writer's killed save left at the note's name,
    // which E may neither take away nor fill: E's note takes the second.
    const stdfs::path voidNote = target.string() + std::string(kInPlaceNoteSuffix);
    const auto leaveVoidNote = [&] {
        in_place::Head head;
        head.state = in_place::HeadState::voided;
        head.oldLength = head.newLength = int64_t(old.size());
        const std::string sealed = in_place::headBytes(head);
        putBytes(voidNote, sealed + sealed + std::string(old.size(), 'v'));
        ASSERT_EQ(::chown(voidNote.c_str(), kA.uid, kU), 0);
        ASSERT_EQ(::chmod(voidNote.c_str(), 0666), 0);
    };
    for (const bool besideVoidNote : {false, true})
    for (const auto when : {DiesAtWrite::When::before, DiesAtWrite::When::half, DiesAtWrite::When::after}) {
        ASSERT_NO_FATAL_FAILURE(makeTarget(target, old, kU, 0666));
        if (besideVoidNote) {
            ASSERT_NO_FATAL_FAILURE(leaveVoidNote());
        }
        const std::vector<std::string> names = namesIn(folder_);
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << (besideVoidNote ? "beside A's void note, " : "") << int(when)
                                            << " at write " << n);
            ASSERT_NO_FATAL_FAILURE(makeTarget(target, old, kU, 0666));
            if (besideVoidNote) {
                ASSERT_NO_FATAL_FAILURE(leaveVoidNote());
            }
            const int died = saveAsE([&] { setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, when)); });
            if (died == 0) {
                EXPECT_EQ(contentIn(target, old, fresh), "new") << "the save ran through";
                break;
            }
            ASSERT_EQ(died, 9) << "0: saved, 1: refused, 100: no ids";
            EXPECT_EQ(readByC(), 0) << "1: a mix, 2: refused";
            EXPECT_EQ(saveAsE([] {}), 0);
            EXPECT_EQ(contentIn(target, old, fresh), "new");
            EXPECT_EQ(namesIn(folder_), names);
            ASSERT_LT(n, 40) << "a save that never ends";
        }
    }
}

}  // namespace
}  // namespace bau::test
