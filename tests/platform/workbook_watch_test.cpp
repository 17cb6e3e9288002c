// The judge of a running workbook reader: the reader is looked at whatever
// signals its client gets, its bound is its own for its whole life, and a
// reader whose processor clock cannot be read is ended all the same. The
// readers are the stand-in (tests/helpers/workbook_reader_stub.cpp).

#include "platform/workbook/reader_process.h"
#include "tests/platform/workbook_reader_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bau {
namespace {

using namespace std::chrono_literals;
using namespace test;
using Clock = std::chrono::steady_clock;
using ReaderWatchTest = StubReaderTest;

// Sends the thread that makes it a signal every `every`, as a client's timer
// or profiler would, whose handler does nothing and asks for calls to be
// restarted (a poll never is); it stops after `cap`, so a client that never
// looks at its reader meanwhile still returns, late.
class SignalRain {
public:
    SignalRain(std::chrono::milliseconds every, std::chrono::seconds cap) : target_(::pthread_self()) {
        struct sigaction nothing {};
        nothing.sa_handler = [](int) {};
        nothing.sa_flags = SA_RESTART;
        ::sigaction(SIGUSR1, &nothing, &old_);
        thread_ = std::thread([this, every, cap] {
            for (const auto end = Clock::now() + cap; !stop_ && Clock::now() < end; ++sent_) {
                ::pthread_kill(target_, SIGUSR1);
                std::this_thread::sleep_for(every);
            }
        });
    }
    ~SignalRain() {
        stop_ = true;
        thread_.join();
        ::sigaction(SIGUSR1, &old_, nullptr);
    }
    int sent() const { return sent_; }

private:
    pthread_t target_;
    struct sigaction old_ {};
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    std::thread thread_;
};

TEST_F(ReaderWatchTest, AReaderIsJudgedWhateverSignalsTheClientGets) {
    struct Case {
        std::string action, payload;
        std::chrono::milliseconds work;  // its bound's base; 0 the server's
        int32_t code;
        std::chrono::milliseconds atLeast, within;
    };
    const std::string whole = oneEmptySheet();
    const std::chrono::milliseconds given{kSilence + 1s};  // the limit and a slice, with room to start
    const Case cases[] = {
        {"hang", "", 0ms, kBadWorkbook, 0ms, given},
        {"hang", whole, 0ms, kBadWorkbook, 0ms, given},  // its stream said, it never ends
        {"stop", "", 0ms, kBadWorkbook, 0ms, given},
        {"spin", "", 500ms, kBadWorkbook, 500ms, 20s},  // at its bound, not before
        {"busy " + std::to_string(3 * kSilence.count()), whole, 0ms, 0, 3 * kSilence, 3 * kSilence + 20s},
    };
    const int before = heldDescriptors();
    for (const Case& c : cases) {
        std::unique_ptr<Workbook> book;
        Clock::duration took{};
        int sent = 0;
        {
            SignalRain rain(kSilence / 10, 30s);
            const auto start = Clock::now();
            EXPECT_EQ(openWith(c.action, c.payload, book, kSilence, c.work).code, c.code) << c.action;
            took = Clock::now() - start;
            sent = rain.sent();
        }
        EXPECT_GE(took, c.atLeast) << c.action;
        EXPECT_LT(took, c.within) << c.action << " " << c.payload.size();
        EXPECT_GE(sent, 5) << c.action;
        EXPECT_TRUE(noChildLeft()) << c.action;
        book.reset();
        EXPECT_EQ(heldDescriptors(), before) << c.action;
    }
}

// A reader that holds enough to lift its bound works past the bound's base,
// says its whole stream and takes a while to end, showing no memory meanwhile
// (as a reader freeing a large workbook does): read.
TEST_F(ReaderWatchTest, AReaderWithinItsBoundIsReadToItsEnd) {
    // 64 MiB lift a base of 0.5 s by 8 s; its end lasts two slices and more.
    const std::string hold = "hold 64 1500 " + std::to_string((kSilence / 2).count());
    std::unique_ptr<Workbook> book;
    ASSERT_TRUE(openWith(hold, oneEmptySheet(), book, kSilence, 500ms));
    EXPECT_EQ(book->sheetNames(), std::vector<std::string>{"Blatt"});
    EXPECT_TRUE(noChildLeft());
}

// Where the system's clock of the reader cannot be had, its times in /proc
// bound it; where neither can, the silence limit alone judges it.
TEST_F(ReaderWatchTest, WithoutItsProcessorClockAReaderIsStillJudged) {
    struct Case {
        ReaderTimes times;
        std::string action;
        std::chrono::milliseconds work;  // its bound's base
        int32_t code;
        std::chrono::milliseconds atLeast, within;
    };
    const Case cases[] = {
        {ReaderTimes::procStat, "spin", 500ms, kBadWorkbook, 500ms, 20s},
        {ReaderTimes::procStat, "busy " + std::to_string(3 * kSilence.count()), kReaderWork, 0, 3 * kSilence,
         3 * kSilence + 20s},
        {ReaderTimes::none, "spin", 500ms, kBadWorkbook, kSilence, kSilence + 1s},
    };
    for (const Case& c : cases) {
        const int book = ::memfd_create("book", MFD_CLOEXEC);
        const std::string text = c.action + "\n" + oneEmptySheet();
        ASSERT_EQ(::write(book, text.data(), text.size()), ssize_t(text.size()));
        ReaderLimits limits;
        limits.silence = kSilence;
        limits.work = c.work;
        limits.times = c.times;
        std::vector<std::string> names;
        std::vector<ReadSheet> sheets;
        const auto start = Clock::now();
        EXPECT_EQ(runWorkbookReader(besideTheTests("workbook_reader_stub"), book, limits, names, sheets).code, c.code)
            << c.action;
        const auto took = Clock::now() - start;
        ::close(book);
        EXPECT_GE(took, c.atLeast) << c.action;
        EXPECT_LT(took, c.within) << c.action;
        EXPECT_TRUE(noChildLeft()) << c.action;
    }
}

}  // namespace
}  // namespace bau
