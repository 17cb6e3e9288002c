/*
 * Drawings are stored in, read from and removed from a real compound file, and the tests check
 * results, error boxes and what a failure or a kill leaves behind. Each drawing is a storage named
 * from three padded parts, with its bytes in a stream DATA. OpenFile has to come first, and the
 * file stays held until CloseFile. PutDrawing commits by itself, so a drawing lasts even if the
 * file is never closed. Boxes are collected by the scripted host, faults come from a wrapper round
 * the storage tool, and second openers and killed writers are forked processes.
 */
#include "documents/drawing_storage.h"

#include "platform/dialog/scripted_dialog_host.h"
#include "platform/storage/faulty_storage_tool.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bau {
namespace {

class DrawingStorageTest : public test::ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(host_);
    }
    std::string file() const { return home_.folder() + "Zeichnungen.stg"; }
    std::vector<ShownDialog> boxes() const { return host_->messageBoxes(); }
    std::shared_ptr<ScriptedDialogHost> host_ = std::make_shared<ScriptedDialogHost>();
};

stg::Bytes bytesOf(const std::string& s) { return stg::Bytes(s.begin(), s.end()); }

// The parts are filled on the right to 4, 20 and 4 characters: "7", "A1" and "12" become "7000",
// "A1" with 18 zeros, and "1200". A longer part is kept whole, so 5, 25 and 5 characters make a
// name of 35.
TEST(DrawingStorageNameTest, PartsArePaddedWithZeros) {
    EXPECT_EQ(DrawingStorageCls::BuildElementName("7", "A1", "12"), "7000A10000000000000000001200");
    EXPECT_EQ(DrawingStorageCls::BuildElementName("MODUL", std::string(25, 'K'), "12345"),
              "MODUL" + std::string(25, 'K') + "12345");
    EXPECT_EQ(DrawingStorageCls::BuildElementName("", "", ""), std::string(28, '0'));
}

TEST_F(DrawingStorageTest, NothingHappensBeforeOpenFile) {
    DrawingStorageCls store;
    // The content is there to show that a GetDrawing that finds nothing leaves the caller's bytes
    // as they were.
    stg::Bytes data = bytesOf("x");
    EXPECT_EQ(store.PutDrawing("7", "A1", "1", data), 0);
    EXPECT_EQ(store.GetDrawing("7", "A1", "1", data), 0);
    EXPECT_EQ(store.DeleteKey("7", "A1", "1"), 0);
    EXPECT_EQ(store.RenameKey("7", "A1", "1", "B", "2"), 0);
    EXPECT_FALSE(store.KeyExists("7", "A1", "1"));
    store.CloseFile();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(data, bytesOf("x"));
}

TEST_F(DrawingStorageTest, StoresDrawingsThatAnIndependentReaderLists) {
    DrawingStorageCls store;
    ASSERT_EQ(store.OpenFile(file()), 1);
    EXPECT_EQ(store.PutDrawing("7", "A1", "12", stg::Bytes(5000, 'a')), 1);
    EXPECT_EQ(store.PutDrawing("7", "B2", "1", bytesOf("zwei")), 1);
    EXPECT_EQ(store.PutDrawing("7", "B2", "1", bytesOf("ersetzt")), 1);  // replaced whole
    // Found although it was stored as "A1": the lookup takes no notice of case.
    EXPECT_TRUE(store.KeyExists("7", "a1", "12"));
    EXPECT_EQ(store.RenameKey("7", "B2", "1", "C3", "2"), 1);
    EXPECT_FALSE(store.KeyExists("7", "B2", "1"));
    stg::Bytes got = bytesOf("alt");
    EXPECT_EQ(store.GetDrawing("7", "B2", "1", got), 0);  // gone: no message, Daten unchanged
    EXPECT_EQ(got, bytesOf("alt"));
    EXPECT_EQ(store.GetDrawing("7", "C3", "2", got), 7);
    EXPECT_EQ(got, bytesOf("ersetzt"));
    EXPECT_EQ(store.PutDrawing("7", "D4", "1", {}), 1);
    EXPECT_EQ(store.GetDrawing("7", "D4", "1", got), 0);  // an empty drawing leaves Daten alone
    EXPECT_EQ(got, bytesOf("ersetzt"));
    EXPECT_EQ(store.DeleteKey("7", "D4", "1"), 1);
    // Deleting a drawing that is gone answers 0 and shows no box.
    EXPECT_EQ(store.DeleteKey("7", "D4", "1"), 0);
    EXPECT_TRUE(boxes().empty());
    // The file must be committed and let go before another program reads it.
    store.CloseFile();

    // The skip comes after the store's own checks, so those count even where the tool is missing.
    if (access("/usr/bin/olecfinfo", X_OK) != 0) GTEST_SKIP() << "olecfinfo (libolecf-utils) missing";
    // Error output is joined to the listing, so that a failed check prints the reason as well.
    std::string cmd = "/usr/bin/olecfinfo -a '" + file() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string listing;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), int(buf.size()), p)) listing += buf.data();
    EXPECT_EQ(pclose(p), 0) << listing;
    EXPECT_NE(listing.find("7000A10000000000000000001200 (0 bytes)\n    DATA (5000 bytes)"), std::string::npos)
        << listing;
    EXPECT_NE(listing.find("7000C30000000000000000002000 (0 bytes)\n    DATA (7 bytes)"), std::string::npos)
        << listing;
    // The old name of the renamed drawing and the deleted one must be gone from the file's
    // directory, not merely out of the store's reach.
    EXPECT_EQ(listing.find("B2"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("D4"), std::string::npos) << listing;
}

TEST_F(DrawingStorageTest, FailuresShowTheGermanBox) {
    DrawingStorageCls store;
    ASSERT_EQ(store.OpenFile(file()), 1);
    // A key of 25 characters makes a 33-character name, which the file format cannot keep.
    EXPECT_EQ(store.PutDrawing("7", std::string(25, 'K'), "1", bytesOf("x")), 0);
    // KeyExists answers false for the same impossible name without a box, which is why only two
    // boxes are counted below.
    EXPECT_FALSE(store.KeyExists("7", std::string(25, 'K'), "1"));
    EXPECT_EQ(store.RenameKey("7", "fehlt", "1", "neu", "2"), 0);
    auto shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Fehler");
    EXPECT_EQ(shown[0].style, 16);
    EXPECT_EQ(shown[0].text,
              "Der folgende unerwartete Fehler ist aufgetreten: \r\n\r\nUngültiger Name!\r\n\r\n"
              "Modul: DrawingStorageCls::PutDrawing");
    EXPECT_EQ(shown[1].text,
              "Der folgende unerwartete Fehler ist aufgetreten: \r\n\r\nDatei oder Stream nicht gefunden!\r\n\r\n"
              "Modul: DrawingStorageCls::RenameKey");

    // Another opener of the held file, in a second process.
    const std::string name = file();
    // The result comes back as an exit code, since an expectation failing in the child would be
    // recorded only in the child's memory: 1 means the file was opened after all, 2 that the box
    // was wrong.
    int code = test::runForked([&] {
        // The fork copied the parent's host with its two boxes; a new one makes the count of one
        // below mean this opener's box.
        auto host = std::make_shared<ScriptedDialogHost>();
        setDialogHost(host);
        DrawingStorageCls second;
        if (second.OpenFile(name) != 0) return 1;
        auto b = host->messageBoxes();
        return b.size() == 1 && b[0].text ==
                                    "Der folgende unerwartete Fehler ist aufgetreten: \r\n\r\nZugriffsverletzung. "
                                    "Datei wird bereits verwendet!\r\n\r\nDatei: " +
                                        name + "\r\nModul: DrawingStorage::OpenFile"
                   ? 0
                   : 2;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(DrawingStorageTest, MessagesByNumber) {
    EXPECT_EQ(DrawingStorageCls::storageErrorMessage(30006), "Ungüliger Handle!");
    EXPECT_EQ(DrawingStorageCls::storageErrorMessage(30261), "Die OLE-Systemdateien sind veraltert!");
    // Numbers without a text of their own share the general one, whether they lie in the 30000s or
    // not.
    EXPECT_EQ(DrawingStorageCls::storageErrorMessage(30001), "Unbekannter interner Fehler!");
    EXPECT_EQ(DrawingStorageCls::storageErrorMessage(53), "Unbekannter interner Fehler!");
}

TEST_F(DrawingStorageTest, FailingStepsReportAndLeaveTheStoreUsable) {
    // The wrapper passes calls on to the real tool and fails the chosen one. It is set before the
    // store opens the file, so that the store works through it.
    auto faulty = std::make_shared<stg::FaultyStorageTool>(stg::newGsfStorageTool());
    stg::setStorageTool(faulty);
    DrawingStorageCls store;
    ASSERT_EQ(store.OpenFile(file()), 1);
    ASSERT_EQ(store.PutDrawing("7", "A", "1", bytesOf("alt")), 1);
    // A replacement failing at any of its calls leaves the old drawing.
    for (int n = 1; n <= 4; ++n) {  // CreateStorage, CreateStream, Put, Commit
        // Calls are counted from here on, so n = 1 is the first call of the PutDrawing below.
        faulty->failCall(n, stg::kMediumFull);
        EXPECT_EQ(store.PutDrawing("7", "A", "1", bytesOf("neu")), 0);
        // Shows that the put failed at the planned call and not for another reason before it.
        EXPECT_TRUE(faulty->plan().hit) << n;
        // Turns the plan off, so that the read below meets a working tool.
        faulty->failCall(0, 0);
        stg::Bytes kept;
        EXPECT_EQ(store.GetDrawing("7", "A", "1", kept), 3) << n;
        EXPECT_EQ(kept, bytesOf("alt")) << n;
    }
    faulty->failCall(1, stg::kWriteFault);
    store.CloseFile();  // a failed commit keeps the file open
    faulty->failCall(0, 0);
    stg::Bytes got;
    EXPECT_EQ(store.GetDrawing("7", "A", "1", got), 3);
    auto shown = boxes();
    // Four failed puts and the failed close; the reads between them added none.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_NE(shown[0].text.find("Medium ist voll!"), std::string::npos);
    EXPECT_NE(shown[4].text.find("Modul: DrawingStorage::CloseFile"), std::string::npos);
}

// A child that opens the store and keeps putting; it writes one byte to
// `ready` after its first put and goes on until killed.
pid_t startWriter(const std::string& file, int ready, bool loop) {
    // Only the parent returns from here. The child leaves by _exit or by the kill, so it never
    // runs on into the test or its teardown.
    pid_t pid = fork();
    if (pid != 0) return pid;
    DrawingStorageCls store;
    if (store.OpenFile(file) != 1) _exit(3);
    for (int i = 0;; ++i) {
        // Size and letter change together, 200000 of 'A' and 201000 of 'B' by turns, so a mixture
        // of two drawings can be told from either.
        stg::Bytes data(200000 + std::size_t(i % 2) * 1000, uint8_t('A' + i % 2));
        if (store.PutDrawing("7", "K", "1", data) != 1) _exit(4);
        // Sent only once the first put has succeeded, so the parent's read also waits for a
        // drawing in the file.
        if (i == 0 && write(ready, "x", 1) != 1) _exit(5);
        // Without the loop the child idles with the file open and unclosed, so the kill meets no
        // put under way.
        if (!loop) pause();
    }
}

// Round 0 kills an idle writer, the other seven kill one that is putting. All rounds use the same
// file, so each writer must also be able to open what the last kill left.
TEST_F(DrawingStorageTest, KilledWriterLeavesOldOrNewStore) {
    // The fixed seed gives the same delays in each run, though the point a put has reached by then
    // still varies.
    std::mt19937 random(36);
    for (int round = 0; round < 8; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        bool loop = round > 0;
        pid_t pid = startWriter(file(), fds[1], loop);
        char c = 0;
        ASSERT_EQ(read(fds[0], &c, 1), 1);  // the first drawing is stored
        if (!loop) {
            // A drawing put before the kill is there at the next open.
            kill(pid, SIGKILL);
            // The child must be gone before the file is opened again, as a living one would still
            // hold it.
            waitpid(pid, nullptr, 0);
            DrawingStorageCls store;
            ASSERT_EQ(store.OpenFile(file()), 1);
            stg::Bytes got;
            EXPECT_EQ(store.GetDrawing("7", "K", "1", got), 200000);
            store.CloseFile();
            close(fds[0]);
            close(fds[1]);
            continue;
        }
        // Between 0 and 29999 microseconds, to spread the kills over the steps of a put.
        if (loop) std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(fds[0]);
        close(fds[1]);

        // A put reaches the file as one rewrite: the store holds the
        // drawing before the kill or the one after it, whole.
        std::shared_ptr<stg::Storage> root, sub;
        std::shared_ptr<stg::Stream> data;
        // Read through the storage tool itself, level by level, so that a damaged file shows at
        // which step and with what code it fails.
        ASSERT_EQ(stg::storageTool()->OpenStorageFile(file(), 18, root), 0) << round;
        ASSERT_EQ(root->OpenStorage(DrawingStorageCls::BuildElementName("7", "K", "1"), 16, sub), 0) << round;
        ASSERT_EQ(sub->OpenStream("DATA", 16, data), 0) << round;
        int64_t size = -1;
        ASSERT_EQ(data->GetSize(size), 0);
        ASSERT_TRUE(size == 200000 || size == 201000) << round << " " << size;
        stg::Bytes got(static_cast<std::size_t>(size));
        ASSERT_EQ(data->Get(0, got), 0);
        // The size decides the letter, and each byte must be that one: 201000 bytes with a single
        // 'A' among them would be a torn drawing.
        EXPECT_EQ(got, stg::Bytes(std::size_t(size), uint8_t(size == 200000 ? 'A' : 'B')));
    }
    // Boxes the writers showed stay in their own processes; these are the parent's, and any of
    // them counts as a failure.
    for (const auto& b : boxes()) ADD_FAILURE() << b.text;
}

}  // namespace
}  // namespace bau
