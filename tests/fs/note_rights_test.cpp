// A writer's note beside a data file (a sort's and a record shift's
// ".shift", a chain rewrite's ".chain") holds that file's records or bytes:
// from its first write on it lets in exactly whom the data file lets in,
// whatever the writer's umask.

#include "base/project_basics.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/channels.h"
#include "records/file_sort.h"
#include "records/follow_chain.h"
#include "records/record_shift.h"
#include "tests/fs/interposed_rights.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

// Another user and group, where the tests may give files away.
constexpr uid_t kOwner = 4321;
constexpr gid_t kGroup = 4322;

constexpr int32_t kLength = 128;
constexpr int32_t kRecords = 300;

std::string record(int key) {
    std::string r = "K" + std::to_string(key);
    r.resize(std::size_t(kLength), char('a' + key % 26));
    return r;
}

// Records in a random order from the first byte on; the first ten records
// stand for a data file's header area (NUL) where `header`.
std::string recordsFile(bool header) {
    std::vector<int> keys(kRecords);
    for (int i = 0; i < kRecords; ++i) keys[std::size_t(i)] = 100000 + i;
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    std::string bytes(header ? std::size_t(10 * kLength) : 0, '\0');
    for (const int key : keys) bytes += record(key);
    return bytes;
}

// Each writer: makes its data file with `give` applied, then writes its note.
struct Writer {
    const char* name;
    const char* file;
    const char* note;
    std::function<void(const std::string& path, const std::function<void()>& give)> run;
};

const Writer kWriters[] = {
    {"a sort", "ZEILEN.DAT", ".shift",
     [](const std::string& path, const std::function<void()>& give) {
         putBytes(path, recordsFile(false));
         give();
         int32_t erster = 1, letzter = kRecords;
         DB_ShellSort(path, int16_t(kLength), erster, letzter, 1, 7, 1, "");
         EXPECT_EQ(letzter, kRecords);
     }},
    {"a record shift", "ELEMENTE.DAT", ".shift",
     [](const std::string& path, const std::function<void()>& give) {
         putBytes(path, recordsFile(true));
         give();
         std::unique_ptr<File> file;
         ASSERT_TRUE(fileSystem().open(path, OpenMode{}, file).ok());
         ASSERT_TRUE(file->lock(0, kWholeFile, LockKind::exclusive, {}).ok());
         const int32_t last = 10 + kRecords, position = 20;
         {
             RecordShift shift(*file, kLength);
             Status s = shift.openSlot(position, last, record(1));
             if (s.ok()) s = file->writeAt(int64_t(position - 1) * kLength, record(1));
             if (s.ok()) s = shift.finish();
             EXPECT_TRUE(s.ok()) << s.detail;
         }
         EXPECT_TRUE(file->unlock(0, kWholeFile).ok());
         EXPECT_TRUE(file->close().ok());
     }},
    {"a chain rewrite", "FOLGE.PLT", ".chain",
     [](const std::string& path, const std::function<void()>& give) {
         constexpr int16_t kChunk = 75;
         const auto write = [&](Kanal& kanal, char fill, std::vector<int32_t>& blocks) {
             std::vector<std::string> chunks(9, std::string(std::size_t(kChunk), fill));
             int16_t n = 8;
             int32_t count = 0;
             std::string unused;
             return DB_Folgedaten(folgemodus::kSchreiben, unused, kChunk, "L", "01.02.0010    ", kanal, count,
                                  chunks, blocks, n);
         };
         std::string name = path;
         Kanal kanal;
         int32_t count = 0;
         int16_t n = 0;
         std::vector<std::string> chunks;
         std::vector<int32_t> blocks;
         ASSERT_EQ(DB_Folgedaten(folgemodus::kOeffnen, name, 0, "", "", kanal, count, chunks, blocks, n),
                   ChainResult::Complete);
         std::vector<int32_t> list(10, 0);
         ASSERT_EQ(write(kanal, 'A', list), ChainResult::Complete);
         give();
         EXPECT_EQ(write(kanal, 'B', list), ChainResult::Complete);
         DB_CloseAll();
     }},
};

// The data file's rights: another user's (where the tests may give files
// away), 0640, with or without a list naming a colleague.
const char* const kLists[] = {"u::rw-,g::r--,o::---", "u::rw-,u:4324:r--,g::r--,m::r--,o::---"};

// Owner, group, mode and list.
std::string rightsOf(const struct stat& st, const std::string& list) {
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + std::to_string(st.st_mode & 07777) +
           " " + list;
}

class NoteRights : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        projektBasis().AktPrjPfad = projekt_.folder() + "PROJEKT";
        setDialogHost(std::make_shared<ScriptedDialogHost>());
        interposed::rightsCalls() = {};
        interposed::notesSeen().clear();
    }
    void TearDown() override {
        interposed::rightsCalls() = {};
        ApartmentTest::TearDown();
    }

    TempDir dir_, projekt_;
};

TEST_F(NoteRights, ANoteHasItsDataFilesRightsFromItsFirstWrite) {
    const bool privileged = ::geteuid() == 0;
    for (const Writer& w : kWriters) {
        for (const char* listText : kLists) {
            for (const mode_t mask : {mode_t(022), mode_t(077)}) {
                SCOPED_TRACE(std::string(w.name) + ", " + listText + (mask == 022 ? ", umask 022" : ", umask 077"));
                const stdfs::path data = dir_.path() / w.file;
                stdfs::remove(data);
                bool listed = true;
                const auto give = [&] {
                    if (privileged) {
                        ASSERT_EQ(::chown(data.c_str(), kOwner, kGroup), 0);
                    }
                    acl_t list = ::acl_from_text(listText);
                    listed = ::acl_set_file(data.c_str(), ACL_TYPE_ACCESS, list) == 0;
                    ::acl_free(list);
                    if (!listed) {
                        ASSERT_EQ(::chmod(data.c_str(), 0640), 0);
                    }
                };
                interposed::notesSeen().clear();
                const mode_t was = ::umask(mask);
                interposed::rightsCalls().watchNotes = true;
                w.run(data.string(), give);
                interposed::rightsCalls().watchNotes = false;
                ::umask(was);
                if (!listed && listText != kLists[0]) continue;  // the file system keeps no lists
                const std::string noteName = data.string() + w.note;
                const auto& seen = interposed::notesSeen();
                auto it = std::find_if(seen.begin(), seen.end(),
                                       [&](const interposed::NoteLook& l) { return l.name == noteName; });
                ASSERT_NE(it, seen.end()) << "the note was never written";
                struct stat st {};
                ASSERT_EQ(::stat(data.c_str(), &st), 0);
                const int fd = ::open(data.c_str(), O_RDONLY);
                const std::string dataList = interposed::listText(fd);
                ::close(fd);
                EXPECT_EQ(rightsOf(it->st, it->list), rightsOf(st, dataList));
            }
        }
    }
}

}  // namespace
}  // namespace bau::test
