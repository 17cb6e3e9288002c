#pragma once
// Users of one side file for the tests of the chain turns, each a process
// of its own with its apartment and channel: writers that take 1-ms turns
// (a rewrite of a long text on a slow drive), each held `kBatch` at least,
// as the test asks, and readers that read a chain of 40 rows over and
// over, or once. Each notes its steps on a board in shared memory,
// numbered from one counter that all share, so the order of events is
// known without a clock. A child is let go on, killed and reaped on every
// way out, and every wait is bounded.

#include "records/chain_lock.h"
#include "tests/chains/chain_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/hold_wait.h"
#include "tests/support/scheduled.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <thread>

namespace bau::test {

// What a writer is asked to do: take its turn and hold it, give it back,
// take one turn, take turn after turn until asked again, or end.
enum TurnAsk : int { kHold = 1, kGiveBack, kOneTurn, kTurns, kEnd };

struct TurnBoard {
    static constexpr int kWriters = 2;
    static constexpr int kReaders = 3;
    static constexpr int kLogged = 1 << 14;

    std::atomic<int64_t> counter{0};
    std::atomic<int64_t> turns{0};  // begun by all writers
    std::atomic<bool> stopReading{false};
    std::atomic<bool> pauseReading{false};  // readers that read over and over wait meanwhile
    struct Writer {
        std::atomic<int> ask{0};
        std::atomic<int> asked{0};  // asks so far; the writer answers each in `done`
        std::atomic<int> done{0};
        std::atomic<int64_t> asking{0};  // the counter when it asked for the turn it waits for, 0 when none
        std::atomic<int> faults{0};      // turns refused
        std::atomic<int> longWaits{0};   // turns had after half its bound or more
        std::atomic<int> logged{0};
        struct Turn {
            int64_t asked, got;      // the counter when it asked, and when it had its turn
            bool heldOff;            // the machine kept the writer off the processor meanwhile
            bool afterGap;           // asked `kGap` / 2 or more after it gave its last turn back
            int64_t askedAt, gotAt;  // the same on the steady clock, in its ticks (one for all processes)
        } log[kLogged];
    } writers[kWriters];
    struct Reader {
        std::atomic<int64_t> asking{0};  // the counter when it asked for the read under way, 0 when none
        std::atomic<bool> paused{false};
        std::atomic<int64_t> reads{0};
        std::atomic<int64_t> refused{0};  // reads that brought up the error dialog
        std::atomic<int64_t> torn{0};     // reads not one version whole
        std::atomic<int64_t> heldUp{0};   // reads of half its bound or more the machine left on the processor
        std::atomic<int> logged{0};
        struct Read {
            int64_t asked, done;  // the counter when it asked, and once the read was done
            bool heldOff;         // the machine kept the reader off the processor meanwhile
        } log[kLogged];
    } readers[kReaders];
};

class TurnUsers : public ChainTest {
protected:
    static constexpr const char* kFile = "zeilen.PAF";
    static constexpr int16_t kC = 109;
    static constexpr int kRows = 40;
    static constexpr std::chrono::milliseconds kTurnLength{1};
    inline static const std::string kSheet = "B0000001";

    void SetUp() override {
        ChainTest::SetUp();
        board_ = sharedBoard<TurnBoard>();
        ASSERT_NE(board_, nullptr);
        int32_t count = 0;
        Kanal kanal = openSide(kFile, count);
        std::vector<std::string> rows;
        for (int i = 1; i <= kRows; ++i) rows.push_back(row(0, i));
        blocks_.assign(kRows + 2, 0);
        ASSERT_EQ(writeChain(kanal, count, "F", kSheet, kC, rows, blocks_), ChainResult::Complete);
        DB_CloseAll();
    }
    void TearDown() override {
        unshare(board_);
        ChainTest::TearDown();
    }

    // Row i of version v: the version first, so a read of two versions shows.
    static std::string row(int64_t v, int i) {
        char head[32];
        std::snprintf(head, sizeof head, "v%07lld r%02d ", static_cast<long long>(v), i);
        std::string text(head);
        text.resize(std::size_t(kC), char('a' + (v + i) % 26));
        return text;
    }

    // Runs `work(kanal)` in a child process as a user of its own, its waits
    // bounded by `bound` where that is set (else the users' bound).
    template <class Work>
    Child asUser(std::chrono::milliseconds bound, Work work) {
        const std::string project = projektBasis().AktPrjPfad;
        return forkChild([=, this] {
            host_ = ownApartment(project);
            std::optional<ShortHoldWait> shortWaits;
            if (bound.count() > 0) shortWaits.emplace(bound);
            int32_t count = 0;
            const int code = work(openSide(kFile, count));
            DB_CloseAll();
            return code;
        });
    }
    Child writerAsUser(int nr, std::chrono::milliseconds bound = {}) {
        return asUser(bound, [this, nr, bound](const Kanal& k) { return writer(k, nr, bound); });
    }
    Child readerAsUser(int nr, std::chrono::milliseconds bound = {}, bool once = false) {
        return asUser(bound, [this, nr, once](const Kanal& k) { return reader(k, nr, once); });
    }

    // Asks writer `nr` and waits until it is done, but for turn after turn
    // and for one turn that may have to wait.
    void ask(int nr, TurnAsk what) {
        TurnBoard::Writer& w = board_->writers[nr];
        w.ask = what;
        const int n = ++w.asked;
        if (what == kHold || what == kGiveBack) {
            ASSERT_TRUE(within([&] { return w.done >= n; })) << "writer " << nr << "'s ask " << n;
        }
    }
    // Readers that read over and over wait before their next read until
    // `resumeReaders`, so that what the test sets up holds none of them.
    void pauseReaders(std::initializer_list<int> readers) {
        board_->pauseReading = true;
        for (int nr : readers) ASSERT_TRUE(within([&] { return board_->readers[nr].paused.load(); })) << nr;
    }
    void resumeReaders() { board_->pauseReading = false; }
    // Waits until a user has asked for its turn or read and then long
    // enough to be inside its wait however that is made, and stops it.
    void stopWhileWaiting(const Child& user, const std::atomic<int64_t>& asking) {
        ASSERT_TRUE(within([&] { return asking != 0; })) << "the user asks";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        user.stop();
        ASSERT_NE(asking, 0) << "the user got in before it was stopped";
    }

    TurnBoard* board_ = nullptr;
    std::vector<int32_t> blocks_;
    std::shared_ptr<ScriptedDialogHost> host_;  // a child's own

private:
    using Clock = std::chrono::steady_clock;

    // A wait the machine drew out: the thread was taken off the processor,
    // or stood ready for one a quarter of a turn or more, long enough for
    // another user to begin a turn it would have begun. Other users go on
    // meanwhile, whatever the turns' order.
    // A reader that stood ready for a few tens of microseconds may look
    // later than every 250 µs and sleep through a hand-over of `kBatch`.
    struct Machine {
        Scheduled before = scheduled();
        bool heldOff(std::chrono::nanoseconds ready = std::chrono::nanoseconds(kTurnLength) / 4) const {
            const Scheduled d = scheduled().since(before);
            return d.preempted > 0 || d.ready >= ready.count();
        }
    };
    static constexpr std::chrono::microseconds kReaderReady{20};

    // `gaveBack`: when the writer began to give its last turn back, if that
    // was just before (else the turn comes after a gap).
    bool turn(int nr, chain::WriteHold& hold, const Kanal& kanal, std::chrono::milliseconds bound, int64_t& version,
              Clock::time_point gaveBack) {
        TurnBoard::Writer& me = board_->writers[nr];
        const auto start = Clock::now();
        // A writer back from a gap may pass a reader marked below
        // (chain_lock.h); half of `kGap` is left for the take's first look.
        const bool afterGap = gaveBack == Clock::time_point{} || start - gaveBack >= chain::kGap / 2;
        const Machine machine;
        const int64_t asked = ++board_->counter;
        me.asking = asked;
        const bool had = hold.take().ok();
        const auto gotAt = Clock::now();
        const int64_t got = ++board_->counter;
        me.asking = 0;
        if (!had) {
            ++me.faults;
            return false;
        }
        ++board_->turns;
        if (bound.count() > 0 && Clock::now() - start >= bound / 2) ++me.longWaits;
        if (const int at = me.logged; at < TurnBoard::kLogged) {
            me.log[at] = {asked, got, machine.heldOff(), afterGap, start.time_since_epoch().count(),
                          gotAt.time_since_epoch().count()};
            me.logged = at + 1;
        }
        // Each row behind its block's 19 header bytes, then the rest of the turn.
        ++version;
        for (int i = 1; i <= kRows; ++i)
            if (!writeBytes(kanal, int64_t(blocks_[std::size_t(i)] - 1) * 128 + 20, row(version, i)).ok()) ++me.faults;
        // Held `kBatch` at least, so that the writer hands over after each turn
        // that met a reader.
        std::this_thread::sleep_until(std::max(start + kTurnLength, gotAt + chain::kBatch));
        return true;
    }

    int writer(const Kanal& kanal, int nr, std::chrono::milliseconds bound) {
        TurnBoard::Writer& me = board_->writers[nr];
        chain::WriteHold hold(kanal);
        int64_t version = int64_t(nr + 1) * 1000000;
        Clock::time_point gaveBack{};
        const auto giveBack = [&] {
            gaveBack = Clock::now();
            hold.release();
        };
        for (int n = 1;; ++n) {
            if (!within([&] { return me.asked >= n; }, std::chrono::seconds(20))) return 2;
            const int ask = me.ask;
            if (ask == kEnd) return 0;
            gaveBack = {};  // the test's ask came between
            if (ask == kHold) (void)turn(nr, hold, kanal, bound, version, gaveBack);
            if (ask == kGiveBack) hold.release();
            if (ask == kOneTurn) {
                (void)turn(nr, hold, kanal, bound, version, gaveBack);
                giveBack();
            }
            me.done = n;
            while (ask == kTurns && me.asked == n) {
                (void)turn(nr, hold, kanal, bound, version, gaveBack);
                giveBack();
            }
        }
    }

    int reader(const Kanal& kanal, int nr, bool once) {
        TurnBoard::Reader& me = board_->readers[nr];
        const auto heldUp = share::holdWait() / 2;
        int32_t count = 0;
        for (;;) {
            while (!once && board_->pauseReading && !board_->stopReading) {
                me.paused = true;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            me.paused = false;
            if (!once && board_->stopReading) return 0;
            const std::size_t shown = host_->forms().size();
            // The counter's two steps lie within what the machine is asked
            // about: a reader taken off the processor before or after its
            // read is not taken for one that waited.
            const Machine machine;
            const auto start = Clock::now();
            const int64_t asked = ++board_->counter;
            me.asking = asked;
            const ChainRead r = readChain(kanal, count, "F", kSheet, kC, blocks_[1], kRows);
            const int64_t done = ++board_->counter;
            me.asking = 0;
            const bool heldOff = machine.heldOff(kReaderReady);
            if (const int at = me.logged; at < TurnBoard::kLogged) {
                me.log[at] = {asked, done, heldOff};
                me.logged = at + 1;
            }
            ++me.reads;
            if (Clock::now() - start >= heldUp && !heldOff) ++me.heldUp;
            const std::string_view first = r.n > 0 ? std::string_view(r.chunks[1]).substr(0, 8) : "";
            bool whole = r.result == ChainResult::Complete && r.n == kRows;
            for (int i = 1; whole && i <= r.n; ++i)
                whole = std::string_view(r.chunks[std::size_t(i)]).substr(0, 8) == first;
            if (host_->forms().size() > shown) ++me.refused;
            else if (!whole) ++me.torn;
            if (once) return 0;
        }
    }
};

}  // namespace bau::test
