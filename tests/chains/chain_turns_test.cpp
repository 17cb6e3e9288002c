// Readers and writers of one side file take turns: a writer waits out the
// readers inside and keeps new ones out while it waits, a turn kept too long
// is asked about, and a read that had to let its turn go for the error
// dialog reads the chain again from its head.

#include "core/apartment.h"
#include "platform/fs/faulty_file_system.h"
#include "records/chain_lock.h"
#include "records/error01_form.h"
#include "tests/chains/chain_fixture.h"
#include "tests/support/hold_wait.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace bau::test {
namespace {

using namespace std::chrono_literals;

constexpr int16_t kC = 103;
const std::string kKey = "01.02.0010    ";

std::vector<std::string> version(char letter, int count) {
    std::vector<std::string> chunks;
    for (int i = 1; i <= count; ++i) chunks.push_back(std::string(1, letter) + std::to_string(i) + std::string(kC - 3, letter));
    for (std::string& c : chunks) c.resize(kC, letter);
    return chunks;
}

class ChainTurns : public ChainTest {
protected:
    // Another user of the side file: an open of its own, outside every
    // apartment's channels.
    std::unique_ptr<File> otherUser() {
        std::unique_ptr<File> f;
        EXPECT_TRUE(fileSystem().open(at(kFile), OpenMode{}, f).ok());
        return f;
    }
    bool pendingHeld() {
        bool free = true;
        EXPECT_TRUE(otherUser()->lockIsFree(chain::kChainPending, 1, LockKind::shared, free).ok());
        return !free;
    }
    // In a thread of its own, as another user: its own apartment and channel.
    template <class Work>
    std::thread asAnotherUser(Work work) {
        const std::string project = projektBasis().AktPrjPfad;
        return std::thread([this, work, project] {
            Apartment::reset();
            projektBasis().AktPrjPfad = project;
            int32_t count = 0;
            Kanal kanal = openSide(kFile, count);
            work(kanal, count);
            DB_CloseAll();
        });
    }
    static void expectVersion(const ChainRead& r, const std::vector<std::string>& chunks) {
        EXPECT_EQ(r.result, ChainResult::Complete);
        ASSERT_EQ(r.n, int16_t(chunks.size()));
        for (std::size_t i = 0; i < chunks.size(); ++i) EXPECT_EQ(r.chunks[i + 1], chunks[i]) << "chunk " << i + 1;
    }

    static constexpr const char* kFile = "turns.PLT";
};

TEST_F(ChainTurns, AWriterWaitsOutTheReaderInsideAndReadersThatComeMeanwhileWaitForIt) {
    int32_t count = 0;
    Kanal kanal = openSide(kFile, count);
    std::vector<int32_t> blocks(8, 0);
    ASSERT_EQ(writeChain(kanal, count, "L", kKey, kC, version('a', 3), blocks), ChainResult::Complete);
    const int32_t head = blocks[1];

    // A reader in the middle of its walk.
    std::unique_ptr<File> inside = otherUser();
    ASSERT_TRUE(inside->lock(0, chain::kChainPending, LockKind::shared).ok());

    std::atomic<bool> written{false}, read{false};
    std::atomic<bool> readAfterWrite{false};
    ChainRead late;
    std::thread writer = asAnotherUser([&](Kanal k, int32_t n) {
        std::vector<int32_t> list = blocks;
        EXPECT_EQ(writeChain(k, n, "L", kKey, kC, version('b', 5), list), ChainResult::Complete);
        written = true;
    });
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(written) << "the writer waits for the reader inside";
    EXPECT_TRUE(pendingHeld()) << "and has announced its turn";

    std::thread reader = asAnotherUser([&](Kanal k, int32_t n) {
        late = readChain(k, n, "L", kKey, kC, head, 8);
        readAfterWrite = written.load();
        read = true;
    });
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(read) << "a reader that came after the writer's announcement holds back";

    ASSERT_TRUE(inside->unlock(0, chain::kChainPending).ok());
    writer.join();
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_TRUE(readAfterWrite) << "the reader went in after the writer";
    expectVersion(late, version('b', 5));
    EXPECT_FALSE(pendingHeld());
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(dialogs_->forms().empty());
}

// A turn kept past the wait: the error dialog asks with the lock conflict.
// Readers may go on without their turn (Ignorieren); a writer may not. Its
// turn is given up whole, and the chain stays as it was.
TEST_F(ChainTurns, ATurnKeptPastTheWaitIsAskedAbout) {
    const ShortHoldWait askedSoon;
    struct Case {
        const char* name;
        bool reading;
        int16_t button;
        ChainResult result;
        const char* buttons;
    };
    const std::vector<Case> cases = {
        {"reader, Abbrechen", true, 0, ChainResult::Abandoned, "1111"},
        {"reader, Ignorieren", true, 2, ChainResult::Complete, "1111"},
        {"writer, Abbrechen", false, 0, ChainResult::Abandoned, "1100"},
    };
    int32_t count = 0;
    Kanal kanal = openSide(kFile, count);
    std::vector<int32_t> blocks(8, 0);
    ASSERT_EQ(writeChain(kanal, count, "L", kKey, kC, version('a', 3), blocks), ChainResult::Complete);
    const std::string before = bytes(kFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Another user's writer that does not finish, or a reader inside
        // that does not leave.
        std::unique_ptr<File> other = otherUser();
        if (c.reading) ASSERT_TRUE(other->lock(chain::kChainShared, 2, LockKind::exclusive).ok());
        else ASSERT_TRUE(other->lock(0, chain::kChainPending, LockKind::shared).ok());
        std::string description, buttons;
        dialogs_->clear();
        dialogs_->form({FormAction::call([&](FormModel& m) {
                            auto& frm = static_cast<Error01Frm&>(m);
                            description = frm.control("L1", 4).Caption();
                            buttons = frm.Buttons();
                        }),
                        FormAction::press("Cmd1", c.button)});
        const auto started = std::chrono::steady_clock::now();
        if (c.reading) {
            ChainRead r = readChain(kanal, count, "L", kKey, kC, blocks[1], 8);
            EXPECT_EQ(r.result, c.result);
            if (c.result == ChainResult::Complete) expectVersion(r, version('a', 3));
            else EXPECT_EQ(r.n, 0);
        } else {
            std::vector<int32_t> list = blocks;
            EXPECT_EQ(writeChain(kanal, count, "L", kKey, kC, version('b', 5), list), c.result);
            EXPECT_EQ(list, blocks) << "the block list comes back as it was";
            EXPECT_FALSE(pendingHeld()) << "the writer's turn is given up";
        }
        EXPECT_GE(std::chrono::steady_clock::now() - started, kShortHoldWait);
        ASSERT_EQ(dialogs_->forms().size(), 1u);
        EXPECT_EQ(description, errorText(err::kPermissionDenied));
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(bytes(kFile), before);
    }
}

// The chain is rewritten by another user while the error dialog of a
// failed read is shown; Wiederholen reads it again from its head, so the
// chunks read before the failure do not mix with those after it.
TEST_F(ChainTurns, WiederholenAfterAFailedReadReadsTheChainAgainFromItsHead) {
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    int32_t count = 0;
    Kanal kanal = openSide(kFile, count);
    // 40 blocks: the head comes with the rest of its page, the last blocks
    // in a read of their own.
    std::vector<int32_t> blocks(42, 0);
    ASSERT_EQ(writeChain(kanal, count, "L", kKey, kC, version('a', 40), blocks), ChainResult::Complete);

    // The header, the head's page, then the rest: from there on every read
    // fails until the dialog, so the rest's blocks fail one by one too.
    faulty->failAt(FsCall::read, 3, err::kDeviceIo, true);
    dialogs_->form({FormAction::call([&](FormModel&) {
                        faulty->disarm();
                        std::thread writer = asAnotherUser([&](Kanal k, int32_t n) {
                            std::vector<int32_t> list = blocks;
                            EXPECT_EQ(writeChain(k, n, "L", kKey, kC, version('b', 40), list),
                                      ChainResult::Complete);
                        });
                        writer.join();
                    }),
                    FormAction::press("Cmd1", 1)});  // Wiederholen
    ChainRead r = readChain(kanal, count, "L", kKey, kC, blocks[1], 40);
    EXPECT_GE(faulty->faultsHit(), 2);
    ASSERT_EQ(dialogs_->forms().size(), 1u);
    expectVersion(r, version('b', 40));
    EXPECT_TRUE(boxTexts().empty());
}

}  // namespace
}  // namespace bau::test
