// The hours export of a calculation run replaces whatever has its name, but
// never a file its user may not write: he may write the folder, yet the
// file is another's to change. His export is refused with an error that
// names the file and says what to do, and the file keeps its owner, group,
// mode, list and content, so nobody loses access to it. A file he may
// write but not read is replaced as before (the new one his alone).

#include "calc/run_results.h"
#include "calc/run_state.h"
#include "core/apartment.h"
#include "core/automation_error.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "tests/fs/interposed_rights.h"
#include "tests/fs/office.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

using namespace office;

// A user who has left: no process acts as him any more.
constexpr uid_t kLeft = 5199;

// Owner, group, mode and list of the file, and its content.
std::string stateOf(const stdfs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return "gone";
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
    const std::string list = fd >= 0 ? interposed::listText(fd) : "?";
    if (fd >= 0) ::close(fd);
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + std::to_string(st.st_mode & 07777) +
           " " + list + " [" + bytesOf(file) + "]";
}

class UnwritableExports : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to take the office's ids";
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
        if (!makeFolder(office_)) GTEST_SKIP() << "the test folder's file system keeps no access lists";
        stdfs::create_directories(open_);
        ASSERT_EQ(::chmod(open_.c_str(), 0777), 0);
        // A folder everybody may write, whose default entries give F and
        // the group H their own rights.
        stdfs::create_directories(defaults_);
        ASSERT_EQ(::chmod(defaults_.c_str(), 0777), 0);
        ASSERT_TRUE(setList(defaults_, "u::rwx,u:5106:rw-,g::rwx,g:5204:r--,m::rwx,o::rwx", ACL_TYPE_DEFAULT));
    }

    // The person's hours export over `target`, in a process of his own:
    // "done", or the error number and description raised.
    std::string exportAs(const Person& p, const stdfs::path& target) {
        return toldByChild([&](std::string& seen) {
            if (!become(p)) return 100;
            Apartment::reset();
            setDialogHost(std::make_shared<ScriptedDialogHost>());
            seen = "done";
            try {
                rechenlauf::StundenExport stunden;
                if (!stunden.oeffnen(target.string())) {
                    seen = "not opened";
                } else {
                    std::vector<double>& h = rechenlaufZustand().COStunden;
                    h.assign(10000, 0.0);
                    for (int b = 0; b < 40; ++b) h[std::size_t(b * 3)] = 1.5 + b;
                    stunden.summen();
                    stunden.abschliessen();
                }
            } catch (const AutomationError& e) {
                seen = std::to_string(e.number()) + " " + e.description();
            }
            return 0;
        });
    }

    TempDir dir_;
    const stdfs::path office_ = dir_.path() / "buero", open_ = dir_.path() / "offen",
                      defaults_ = dir_.path() / "vorgaben";
};

TEST_F(UnwritableExports, AnExportOverAFileItsUserMayNotWriteIsRefusedAndTheFileStaysAsItWas) {
    struct Case {
        const char* name;
        const Person* who;
        const stdfs::path* folder;
        uid_t owner;
        gid_t group;
        mode_t mode;
        const char* list;  // or null: the mode alone
    };
    const Case cases[] = {
        // Root gave A's file the group H: B, C and O are none of its.
        {"B over A's file of group H, 0640", &kB, &office_, kA.uid, kH, 0640, nullptr},
        {"C over A's file of group H, 0640", &kC, &office_, kA.uid, kH, 0640, nullptr},
        {"O over A's file of group H, 0640", &kO, &office_, kA.uid, kH, 0640, nullptr},
        // E's group K has no rights, all others may read and write.
        {"E over A's file of group K, 0606", &kE, &open_, kA.uid, kK, 0606, nullptr},
        {"E over a file of group K, 0606, whose owner has left", &kE, &open_, kLeft, kK, 0606, nullptr},
        {"E over A's file of group K with a list, in a folder with default entries", &kE, &defaults_, kA.uid, kK,
         0606, "u::rw-,u:5106:rw-,g::---,g:5204:r--,m::rw-,o::rw-"},
        // He may read it, not write it.
        {"O over A's file of group G, 0644", &kO, &open_, kA.uid, kG, 0644, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const stdfs::path target = *c.folder / "stunden.dat";
        stdfs::remove(target);
        putBytes(target, "die Stunden des Vormonats");
        ASSERT_EQ(::chown(target.c_str(), c.owner, c.group), 0);
        if (c.list != nullptr) {
            ASSERT_TRUE(setList(target, c.list));
        } else {
            ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        }
        const std::string before = stateOf(target);
        const std::vector<std::string> names = namesIn(*c.folder);
        const std::vector<std::string> access = accessOf({target});

        const std::string said = exportAs(*c.who, target);
        EXPECT_EQ(said.substr(0, 3), "75 ") << said;
        EXPECT_NE(said.find("\"" + target.string() + "\" darf von Ihnen nicht geschrieben werden"), std::string::npos)
            << said;
        EXPECT_NE(said.find("das Schreibrecht geben"), std::string::npos) << said;
        EXPECT_EQ(stateOf(target), before);
        EXPECT_EQ(namesIn(*c.folder), names);
        EXPECT_EQ(accessOf({target}), access);
    }
}

// Guard: a file its user may write but not read is replaced, as the
// export always did; the new file is his alone.
TEST_F(UnwritableExports, AFileItsUserMayWriteButNotReadIsStillReplaced) {
    const stdfs::path target = open_ / "stunden.dat";
    putBytes(target, "die Stunden des Vormonats");
    ASSERT_EQ(::chown(target.c_str(), kA.uid, kK), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0602), 0);
    EXPECT_EQ(exportAs(kO, target), "done");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kO.uid);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(bytesOf(target), "die Stunden des Vormonats");
}

}  // namespace
}  // namespace bau::test
