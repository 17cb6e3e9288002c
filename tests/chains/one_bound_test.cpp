// A chain write waits out every hold in its way on one bound: whatever it
// meets, one after the other (a reader stopped inside its read, another
// user's turn and then the numbering lock), it brings up the error dialog
// once, after one bound, never after one bound for each. The bound is
// shortened for the test (the users' is two seconds); a refusal is looked
// for below 1.7 bounds: two waits take two, a loaded machine adds its
// lateness to one.

#include "records/io_error_dialog.h"
#include "tests/chains/turn_users.h"

namespace bau::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kBound = 400ms;

class OneBoundPerWrite : public TurnUsers {
protected:
    // Writes the chain again with rows of another version (new blocks for
    // `extra` more rows), Abbrechen in the dialog; expects one dialog,
    // after one bound, and the chain as it was.
    void expectOneDialogAfterOneBound(const Kanal& kanal, int32_t& count, int extra) {
        std::vector<std::string> rows;
        for (int i = 1; i <= kRows + extra; ++i) rows.push_back(row(1, i));
        std::vector<int32_t> list = blocks_;
        list.resize(rows.size() + 2, 0);
        SteadyClock::time_point asked{};
        dialogs_->clear();
        dialogs_->form({FormAction::call([&](FormModel&) { asked = SteadyClock::now(); }),
                        FormAction::press("Cmd1", antwort::kAbbrechen)});
        const std::string before = bytes(kFile).substr(0, std::size_t(kRows + 2) * 128);
        const auto start = SteadyClock::now();
        EXPECT_EQ(writeChain(kanal, count, "F", kSheet, kC, rows, list), ChainResult::Abandoned);
        ASSERT_EQ(dialogs_->forms().size(), 1u);
        const auto took = asked - start;
        EXPECT_GE(took, kBound) << "asked before the bound";
        EXPECT_LT(took, kBound * 17 / 10) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                          << " ms: a wait for each hold";
        EXPECT_EQ(bytes(kFile).substr(0, before.size()), before) << "the chain as it was";
    }
};

TEST_F(OneBoundPerWrite, AReaderStoppedInsideItsReadHoldsTheWriterForOneBound) {
    const ShortHoldWait bound(kBound);
    int32_t count = 0;
    Kanal kanal = openSide(kFile, count);
    // The writer has written here before; then another user's read is
    // stopped while it holds the chain.
    std::vector<int32_t> list = blocks_;
    std::vector<std::string> rows;
    for (int i = 1; i <= kRows; ++i) rows.push_back(row(0, i));
    ASSERT_EQ(writeChain(kanal, count, "F", kSheet, kC, rows, list), ChainResult::Complete);
    Child reading = asUser({}, [&](const Kanal& k) {
        chain::ReadHold hold;
        if (!hold.take(k).ok() || !hold.held()) return 2;
        board_->readers[0].asking = ++board_->counter;
        ::raise(SIGSTOP);
        return 0;
    });
    ASSERT_TRUE(within([&] { return board_->readers[0].asking != 0; })) << "the reader is inside";
    ASSERT_NO_FATAL_FAILURE(expectOneDialogAfterOneBound(kanal, count, 0));
    EXPECT_EQ(reading.end(), 0);
}

TEST_F(OneBoundPerWrite, AnotherUsersTurnAndThenTheNumberingLockCostOneBound) {
    const ShortHoldWait bound(kBound);
    int32_t count = 0;
    Kanal kanal = openSide(kFile, count);
    // Another user's writer holds its turn for most of the bound; the
    // header block, under which new blocks are numbered, is held on by
    // another program.
    Child writing = writerAsUser(0);
    ask(0, kHold);
    std::unique_ptr<File> numbering;
    ASSERT_TRUE(fileSystem().open(at(kFile), OpenMode{}, numbering).ok());
    ASSERT_TRUE(numbering->lock(0, 128, LockKind::exclusive).ok());
    const auto start = SteadyClock::now();
    std::thread giveBack([&] {
        std::this_thread::sleep_until(start + kBound * 9 / 10);
        ask(0, kGiveBack);
    });
    expectOneDialogAfterOneBound(kanal, count, 5);
    giveBack.join();
    ask(0, kEnd);
    EXPECT_EQ(writing.end(), 0);
    EXPECT_EQ(board_->writers[0].faults, 0);
}

}  // namespace
}  // namespace bau::test
