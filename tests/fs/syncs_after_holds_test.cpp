// A call that gives a name returns once its folder is synced, but that
// sync is made after the call gave back every hold other users meet: at
// the moment of the folder's sync another opener takes the target (and a
// copy's source) at once, as it could before the syncs were added.

#include "base/file_text.h"
#include "platform/fs/file_system.h"
#include "platform/fs/posix_calls.h"
#include "platform/registry/registry.h"
#include "records/file_copy.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

// What another user meets at the moment of each folder's sync: the
// looks at a file are the path's description.
class AtTheFolderSync {
public:
    using Look = std::function<std::string()>;  // "" where the hold could be taken
    explicit AtTheFolderSync(std::vector<Look> looks) : looks_(std::move(looks)) {
        sys::setSyncWitness([this](int fd) {
            struct stat st {};
            if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return;
            ++folderSyncs;
            for (const Look& look : looks_)
                if (std::string met = look(); !met.empty()) refused.push_back(met);
        });
    }
    ~AtTheFolderSync() { sys::setSyncWitness(nullptr); }
    AtTheFolderSync(const AtTheFolderSync&) = delete;
    AtTheFolderSync& operator=(const AtTheFolderSync&) = delete;

    int folderSyncs = 0;
    std::vector<std::string> refused;

private:
    std::vector<Look> looks_;
};

// Another open description takes the file alone, for reading and writing,
// keeping every other opener out, and locks it whole.
AtTheFolderSync::Look heldAlone(const stdfs::path& file) {
    return [file]() -> std::string {
        std::unique_ptr<File> other;
        Status s = fileSystem().open(file.string(), OpenMode{Access::readWrite, false, Share::denyReadWrite}, other);
        if (!s.ok()) return file.filename().string() + ": " + std::to_string(s.code) + " " + s.detail;
        bool locked = false;
        s = other->tryLock(0, kWholeFile, LockKind::exclusive, locked);
        if (locked) (void)other->unlock(0, kWholeFile);
        (void)other->close();
        return locked ? std::string() : file.filename().string() + ": locked";
    };
}

std::string text(std::size_t length, char fill) {
    std::string t;
    while (t.size() < length) t += std::string(40, fill) + "\n";
    t.resize(length);
    return t;
}

class SyncsAfterHolds : public ApartmentTest {
protected:
    stdfs::path at(const char* name) const { return home_.path() / name; }
};

TEST_F(SyncsAfterHolds, TheTargetAndTheSourceAreFreeAtTheFolderSync) {
    struct Case {
        const char* what;
        bool old;  // a file under the target's name before
        std::function<bool(const stdfs::path& source, const stdfs::path& target)> call;
        bool sourceLooked;
    };
    const std::vector<Case> cases = {
        {"a save beside over a file", true,
         [](const stdfs::path&, const stdfs::path& t) { return writeWholeFile(t.string(), text(5000, 'n')).ok(); },
         false},
        {"a save beside of a new file", false,
         [](const stdfs::path&, const stdfs::path& t) { return writeWholeFile(t.string(), text(5000, 'n')).ok(); },
         false},
        {"a copy over a file", true,
         [](const stdfs::path& q, const stdfs::path& t) { return fileSystem().copy(q.string(), t.string()).ok(); },
         true},
        {"D_FileCopy over a file", true,
         [](const stdfs::path& q, const stdfs::path& t) { return D_FileCopy(q.string(), t.string()); }, true},
        {"D_FileCopy to a new name", false,
         [](const stdfs::path& q, const stdfs::path& t) { return D_FileCopy(q.string(), t.string()); }, true},
        {"a file made whole", false,
         [](const stdfs::path&, const stdfs::path& t) {
             return fileSystem().createWhole(t.string(), text(4096, 'w')).ok();
         },
         false},
        {"a file given a new name", false,
         [](const stdfs::path& q, const stdfs::path& t) { return fileSystem().rename(q.string(), t.string()).ok(); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const stdfs::path source = at("quelle.txt"), target = at("stand.txt");
        stdfs::remove(target);
        putBytes(source, text(7000, 'q'));
        if (c.old) putBytes(target, text(3000, 'a'));
        std::vector<AtTheFolderSync::Look> looks = {heldAlone(target)};
        if (c.sourceLooked) looks.push_back(heldAlone(source));
        bool done = false;
        {
            AtTheFolderSync witness(std::move(looks));
            done = c.call(source, target);
            EXPECT_GE(witness.folderSyncs, 1) << "the name is synced before the call returns";
            EXPECT_EQ(witness.refused, std::vector<std::string>{});
        }
        EXPECT_TRUE(done);
    }
}

// A setting's hive: its lock, which every other writer of the hive waits
// for, is given back before the folder's sync.
TEST_F(SyncsAfterHolds, AHivesLockIsFreeAtTheFolderSync) {
    using namespace reg;
    HKEY key{};
    ASSERT_EQ(registry().createKey(HKEY_CURRENT_USER, "Software\\Probe", key), ERROR_SUCCESS);
    const stdfs::path lock = home_.path() / "HKEY_CURRENT_USER.lock";
    AtTheFolderSync witness({[&]() -> std::string {
        const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return "no lock file";
        // The hive's lock byte (platform/registry/hive_files.cpp).
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0;
        fl.l_len = 1;
        const bool taken = ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
        ::close(fd);
        return taken ? std::string() : "the hive's lock";
    }});
    ASSERT_EQ(registry().setValue(key, "Stand", REG_SZ, textData("neu")), ERROR_SUCCESS);
    (void)registry().closeKey(key);
    EXPECT_GE(witness.folderSyncs, 1);
    EXPECT_EQ(witness.refused, std::vector<std::string>{});
}

}  // namespace
}  // namespace bau::test
