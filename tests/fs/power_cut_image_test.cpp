// A call that reported a file saved, made or copied has put it on the disk
// when it returns, on a real file system: an ext4 image whose journal
// commits only when a program syncs (tests/support/ext4_image.h), its image
// copied at once after the call returned, without a sync, which is what a
// power cut then leaves, and mounted again. The next user finds the new
// content by its name, through each of the server's readers: not the old
// file at the name with the new one under a temporary name beside it, and
// not a new name missing. Skipped where no image can be mounted (not root,
// no mkfs.ext4, no loop device).

#include "base/file_text.h"
#include "documents/drawing_storage.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/file_system.h"
#include "platform/registry/registry.h"
#include "platform/registry/store_registry.h"
#include "platform/storage/compound_file.h"
#include "records/channels.h"
#include "records/file_copy.h"
#include "tests/fs/next_readers.h"
#include "tests/fs/prr_file.h"
#include "tests/support/ext4_image.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

// A record file (".PRR") of `bytes` bytes: its header, then `fill`.
std::string recordFile(std::size_t bytes, char fill) {
    return bytes == 0 ? std::string() : prr::recordFile(1, fill) + std::string(bytes - prr::kRecord, fill);
}

// How what the reader got stands against what the call wrote and what the
// name held before it.
std::string judged(const Found& f, const std::string& written, const std::optional<std::string>& old) {
    if (!f.refused.empty()) return "refused: " + f.refused;
    if (f.bytes == written) return "the new content";
    if (old && f.bytes == *old) return "the old content";
    return std::to_string(f.bytes.size()) + " bytes, neither old nor new";
}

// The names in the folder, for the message of a case that failed.
std::string listed(const stdfs::path& folder) {
    std::string out;
    for (const std::string& name : namesIn(folder)) out += (out.empty() ? "" : ", ") + name;
    return "[" + out + "]";
}

// The server's readers, each the first user after the power came back.
const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {wholeRead(), channelRead(), copiedRead("ABZUG.PRR")};
    return all;
}

class PowerCutImage : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(std::make_shared<ScriptedDialogHost>());  // every dialog closed: Abbrechen
        disk_ = std::make_unique<Ext4Image>();
        if (!disk_->unavailable().empty()) GTEST_SKIP() << disk_->unavailable();
    }

    // A folder of the case's own in the image, on the disk.
    stdfs::path caseFolder(int n) {
        const stdfs::path folder = disk_->root() / ("fall" + std::to_string(n));
        stdfs::create_directory(folder);
        EXPECT_TRUE(disk_->sync());
        return folder;
    }

    // The same folder on the disk a power cut leaves now (empty on a failure).
    stdfs::path afterPowerCut(const stdfs::path& folder) {
        std::string failure;
        const stdfs::path cut = disk_->afterPowerCut(failure);
        EXPECT_FALSE(cut.empty()) << failure;
        return cut.empty() ? cut : cut / folder.filename();
    }

    TempDir scratch_;  // outside the image
    std::unique_ptr<Ext4Image> disk_;
};

// A call of the server that gives one file of the folder (a server path
// ending in "/") its content, with the files the folder held before it.
struct FileCall {
    const char* what;
    const char* name;                                          // the file given its content
    std::vector<std::pair<std::string, std::string>> before;  // names and bytes, on the disk
    std::function<bool(const std::string& folder)> call;
    std::optional<std::string> written;  // none: whatever the call wrote
};

TEST_F(PowerCutImage, AFileSavedMadeOrCopiedIsFoundNewByItsNameByEveryReader) {
    const std::string quelle = recordFile(5000, 'q');
    const std::vector<FileCall> calls = {
        // A save written beside the file and renamed over it (the saver
        // may make files in the folder), growing, shrinking, from empty.
        {"a save beside, 6,000 bytes as 10,000", "STAND.PRR", {{"STAND.PRR", recordFile(6000, 'a')}},
         [](const std::string& folder) { return writeWholeFile(folder + "STAND.PRR", recordFile(10000, 'b')).ok(); },
         recordFile(10000, 'b')},
        {"a save beside, 10,000 bytes as 6,000", "STAND.PRR", {{"STAND.PRR", recordFile(10000, 'a')}},
         [](const std::string& folder) { return writeWholeFile(folder + "STAND.PRR", recordFile(6000, 'b')).ok(); },
         recordFile(6000, 'b')},
        {"a save beside, an empty file as 2,000 bytes", "STAND.PRR", {{"STAND.PRR", ""}},
         [](const std::string& folder) { return writeWholeFile(folder + "STAND.PRR", recordFile(2000, 'b')).ok(); },
         recordFile(2000, 'b')},
        // A new file made whole under a temporary name and given its own.
        {"a file made whole", "NEU.PRR", {},
         [](const std::string& folder) {
             return fileSystem().createWhole(folder + "NEU.PRR", recordFile(3000, 'm')).ok();
         },
         recordFile(3000, 'm')},
        {"a new record file, made by a channel's open", "NEU.PRR", {},
         [](const std::string& folder) {
             std::string name = folder + "NEU.PRR";
             Kanal kanal;
             int32_t anz = 0;
             bool wasOpen = false;
             DB_Open(name, access::kRecordsShared, kanal, anz, wasOpen);
             if (kanal.nr == 0) return false;
             DB_Close(kanal, wasOpen);
             return true;
         },
         std::nullopt},
        // A copy, written beside its target and put in its place.
        {"a copy over an existing file", "KOPIE.PRR",
         {{"QUELLE.PRR", quelle}, {"KOPIE.PRR", recordFile(7000, 'k')}},
         [](const std::string& folder) { return D_FileCopy(folder + "QUELLE.PRR", folder + "KOPIE.PRR"); }, quelle},
        {"a copy to a new name", "KOPIE.PRR", {{"QUELLE.PRR", quelle}},
         [](const std::string& folder) { return D_FileCopy(folder + "QUELLE.PRR", folder + "KOPIE.PRR"); }, quelle},
    };
    int n = 0;
    for (const FileCall& c : calls) {
        SCOPED_TRACE(c.what);
        const stdfs::path folder = caseFolder(++n);
        std::optional<std::string> old;
        for (const auto& [name, bytes] : c.before) {
            putBytes(folder / name, bytes);
            if (name == c.name) old = bytes;
        }
        ASSERT_TRUE(disk_->sync());
        ASSERT_TRUE(c.call(folder.string() + "/"));
        // What the call wrote, as this machine sees it before the cut.
        ASSERT_TRUE(stdfs::exists(folder / c.name));
        const std::string written = bytesOf(folder / c.name);
        if (c.written) { ASSERT_EQ(written, *c.written); }
        if (old) { ASSERT_NE(written, *old); }

        // Each reader is the first user after the power came back, on a
        // disk of its own: a channel gives an empty record file its header.
        for (const Reader& r : readers()) {
            const stdfs::path cut = afterPowerCut(folder);
            ASSERT_FALSE(cut.empty());
            if (!stdfs::exists(cut / c.name)) {
                ADD_FAILURE() << c.name << " missing after the cut; the folder holds " << listed(cut);
                break;
            }
            // The old content as this reader gets it.
            std::optional<std::string> oldRead;
            if (old) {
                putBytes(scratch_.path() / "ALT.PRR", *old);
                oldRead = r.read(scratch_.path() / "ALT.PRR", scratch_.path()).bytes;
            }
            EXPECT_EQ(judged(r.read(cut / c.name, scratch_.path()), written, oldRead), "the new content")
                << r.name << "; the folder holds " << listed(cut);
        }
    }
}

// A compound file written through the storage tool: the drawing store's
// drawing put (each change writes the whole file anew beside it and
// renames it), and a compound file made anew over an existing one.
struct StoreCall {
    const char* what;
    bool before;  // the store there, with a drawing or a stream of `old` bytes
    bool drawing;  // a drawing store's drawing, else the tool's stream "DATA"
};

const std::string kModul = "PLAN", kKey = "K1", kNr = "1";

stg::Bytes bytesFilled(std::size_t n, uint8_t fill) { return stg::Bytes(n, fill); }

// Puts the drawing into the store at `path` (made where missing).
bool putDrawing(const std::string& path, const stg::Bytes& bytes) {
    DrawingStorageCls store;
    if (store.OpenFile(path) == 0) return false;
    const bool put = store.PutDrawing(kModul, kKey, kNr, bytes) != 0;
    store.CloseFile();
    return put;
}

// Makes the compound file at `path` anew, its one stream holding `bytes`.
bool makeCompound(const std::string& path, const stg::Bytes& bytes) {
    constexpr int32_t kNew = stg::STGM_CREATE | stg::STGM_READWRITE | stg::STGM_SHARE_EXCLUSIVE;
    std::shared_ptr<stg::Storage> root;
    std::shared_ptr<stg::Stream> stream;
    return stg::storageTool()->CreateStorageFile(path, kNew, root) == 0 &&
           root->CreateStream("DATA", kNew, stream) == 0 && stream->Put(0, bytes) == 0;
}

// What the next user reads of the store: the drawing, or the stream.
Found readStore(const std::string& path, bool drawing) {
    stg::Bytes bytes;
    if (drawing) {
        DrawingStorageCls store;
        if (store.OpenFile(path) == 0) return {"not opened", {}};
        const Long size = store.GetDrawing(kModul, kKey, kNr, bytes);
        store.CloseFile();
        if (size <= 0) return {"no drawing", {}};
    } else {
        std::shared_ptr<stg::Storage> root;
        std::shared_ptr<stg::Stream> stream;
        int64_t size = 0;
        int32_t e = stg::storageTool()->OpenStorageFile(path, stg::STGM_READ | stg::STGM_SHARE_EXCLUSIVE, root);
        if (e == 0) e = root->OpenStream("DATA", stg::STGM_SHARE_EXCLUSIVE, stream);
        if (e == 0) e = stream->GetSize(size);
        bytes.resize(std::size_t(size));
        if (e == 0) e = stream->Get(0, bytes);
        if (e != 0) return {std::to_string(e), {}};
    }
    return {{}, std::string(bytes.begin(), bytes.end())};
}

TEST_F(PowerCutImage, ACompoundFileWrittenAnewIsFoundNewByItsName) {
    const StoreCall calls[] = {
        {"a drawing put into a new drawing store", false, true},
        {"a drawing put over the one in a drawing store", true, true},
        {"a compound file made anew over an existing one", true, false},
    };
    const stg::Bytes old = bytesFilled(3000, 'a'), fresh = bytesFilled(6000, 'b');
    int n = 0;
    for (const StoreCall& c : calls) {
        SCOPED_TRACE(c.what);
        const stdfs::path folder = caseFolder(++n);
        const std::string path = (folder / "PLAENE.STG").string();
        const auto write = [&](const stg::Bytes& bytes) {
            return c.drawing ? putDrawing(path, bytes) : makeCompound(path, bytes);
        };
        if (c.before) { ASSERT_TRUE(write(old)); }
        ASSERT_TRUE(disk_->sync());
        ASSERT_TRUE(write(fresh));

        const stdfs::path cut = afterPowerCut(folder);
        ASSERT_FALSE(cut.empty());
        if (!stdfs::exists(cut / "PLAENE.STG")) {
            ADD_FAILURE() << "the store missing after the cut; the folder holds " << listed(cut);
            continue;
        }
        const std::optional<std::string> was =
            c.before ? std::optional<std::string>(std::string(old.begin(), old.end())) : std::nullopt;
        EXPECT_EQ(judged(readStore((cut / "PLAENE.STG").string(), c.drawing), std::string(fresh.begin(), fresh.end()),
                         was),
                  "the new content")
            << "the folder holds " << listed(cut);
    }
}

// The settings of a hive in the home folder, the hive file written beside
// and renamed over the old one: a value changed in a hive that is there,
// and the first value of a hive not yet made.
TEST_F(PowerCutImage, ASettingWrittenIsFoundNewInTheHive) {
    constexpr const char* kKeyPath = "Software\\Bau\\Stand";
    const auto set = [&](const stdfs::path& home, const std::string& text) {
        ::setenv("BAUSERVER_HOME", home.c_str(), 1);
        std::shared_ptr<Registry> r = reg::makeFileRegistry();
        reg::HKEY key = 0;
        return r->createKey(reg::HKEY_CURRENT_USER, kKeyPath, key) == reg::ERROR_SUCCESS &&
               r->setValue(key, "Wert", reg::REG_SZ, reg::textData(text)) == reg::ERROR_SUCCESS &&
               r->closeKey(key) == reg::ERROR_SUCCESS;
    };
    const auto get = [&](const stdfs::path& home) -> Found {
        ::setenv("BAUSERVER_HOME", home.c_str(), 1);
        std::shared_ptr<Registry> r = reg::makeFileRegistry();
        reg::HKEY key = 0;
        uint32_t type = 0;
        std::string data;
        if (int32_t e = r->openKey(reg::HKEY_CURRENT_USER, kKeyPath, key)) return {"key: " + std::to_string(e), {}};
        const int32_t e = r->queryValue(key, "Wert", type, data);
        (void)r->closeKey(key);
        return e == reg::ERROR_SUCCESS ? Found{{}, reg::textOf(data)} : Found{"value: " + std::to_string(e), {}};
    };
    const struct {
        const char* what;
        std::optional<std::string> before;
    } calls[] = {
        {"a value changed in a hive that is there", "alt"},
        {"the first value of a new hive", std::nullopt},
    };
    int n = 0;
    for (const auto& c : calls) {
        SCOPED_TRACE(c.what);
        const stdfs::path home = caseFolder(++n);
        if (c.before) { ASSERT_TRUE(set(home, *c.before)); }
        ASSERT_TRUE(disk_->sync());
        ASSERT_TRUE(set(home, "neu"));

        const stdfs::path cut = afterPowerCut(home);
        ASSERT_FALSE(cut.empty());
        EXPECT_EQ(judged(get(cut), "neu", c.before), "the new content") << "the folder holds " << listed(cut);
    }
}

}  // namespace
}  // namespace bau::test
