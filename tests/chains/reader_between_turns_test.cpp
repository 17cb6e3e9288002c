// A writer that takes turn after turn in a side file, back to back, each
// turn writing a sheet's rows in place one by one as the billing run does,
// and a reader of another user: a read that meets a turn goes in once that turn is over,
// before the writer's next one, and every read is one version whole.
//
// Both users note when each of their calls began and ended (the monotonic
// clock is one for all processes); afterwards every read is held against
// the writer's turns: a turn that began after the read began and ended
// before it ended is one the read waited through. A reader that waited
// through several turns each time would get one read done in several
// turns; one that goes in between gets about one read per turn. The reads
// the scheduler interrupted are left out of the count of turns waited
// through: on a busy machine the writer goes on while the reader is off
// the processor.

#include "core/apartment.h"
#include "records/chain_lock.h"
#include "tests/chains/chain_fixture.h"
#include "tests/support/forked.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <string_view>
#include <vector>

namespace bau::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int16_t kC = 109;
const std::string kSheet = "B0000001";
constexpr int kRows = 40;
constexpr auto kRun = std::chrono::milliseconds(1500);

struct Span {
    int64_t from = 0;
    int64_t to = 0;
    int64_t preempted = 0;  // times the scheduler took the processor away meanwhile
};

// The times the scheduler took the processor from this thread so far.
int64_t preemptions() {
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return u.ru_nivcsw;
}

int64_t now() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// Row i of version v: the version first, so a read of two versions shows.
std::string row(int64_t v, int i) {
    char head[32];
    std::snprintf(head, sizeof head, "v%07lld r%02d ", static_cast<long long>(v), i);
    std::string text(head);
    text.resize(std::size_t(kC), char('a' + (v + i) % 26));
    return text;
}

bool save(const std::filesystem::path& to, const std::vector<Span>& spans, int64_t faults) {
    std::ofstream out(to);
    out << faults << ' ' << spans.size() << '\n';
    for (const Span& s : spans) out << s.from << ' ' << s.to << ' ' << s.preempted << '\n';
    return bool(out);
}

std::vector<Span> load(const std::filesystem::path& from, int64_t& faults) {
    std::ifstream in(from);
    std::size_t count = 0;
    faults = -1;
    in >> faults >> count;
    std::vector<Span> spans(count);
    for (Span& s : spans) in >> s.from >> s.to >> s.preempted;
    if (!in) faults = -1;
    return spans;
}

class ReaderBetweenTurns : public ChainTest {
protected:
    static constexpr const char* kFile = "zeilen.PAF";

    // Each user in a process of its own: its own apartment and channel.
    Kanal ownUser(int32_t& count) {
        Apartment::reset();
        projektBasis().AktPrjPfad = projekt_.folder() + "PROJEKT";
        setDialogHost(std::make_shared<ScriptedDialogHost>());
        return openSide(kFile, count);
    }

    int writer(const std::vector<int32_t>& blocks) {
        int32_t count = 0;
        Kanal kanal = ownUser(count);
        std::vector<Span> turns;
        int64_t faults = 0;
        for (int64_t v = 1, until = now() + std::chrono::nanoseconds(kRun).count(); now() < until; ++v) {
            chain::WriteHold turn(kanal);
            if (!turn.take().ok()) ++faults;
            Span s{now(), 0};
            // Each row behind its block's 19 header bytes.
            for (int i = 1; i <= kRows; ++i)
                if (!writeBytes(kanal, int64_t(blocks[std::size_t(i)] - 1) * 128 + 20, row(v, i)).ok()) ++faults;
            turn.release();
            s.to = now();
            turns.push_back(s);
        }
        DB_CloseAll();
        return save(dir_.path() / "writer", turns, faults) ? 0 : 2;
    }

    int reader(int32_t head) {
        int32_t count = 0;
        Kanal kanal = ownUser(count);
        std::vector<Span> reads;
        int64_t faults = 0;
        for (const int64_t until = now() + std::chrono::nanoseconds(kRun).count(); now() < until;) {
            const int64_t before = preemptions();
            Span s{now(), 0};
            const ChainRead r = readChain(kanal, count, "F", kSheet, kC, head, kRows);
            s.to = now();
            s.preempted = preemptions() - before;
            reads.push_back(s);
            const std::string_view first = r.n > 0 ? std::string_view(r.chunks[1]).substr(0, 8) : "";
            bool whole = r.result == ChainResult::Complete && r.n == kRows;
            for (int i = 1; whole && i <= r.n; ++i)
                whole = std::string_view(r.chunks[std::size_t(i)]).substr(0, 8) == first;
            if (!whole) ++faults;
        }
        DB_CloseAll();
        return save(dir_.path() / "reader", reads, faults) ? 0 : 2;
    }
};

TEST_F(ReaderBetweenTurns, AReaderGoesInBetweenTwoTurnsOfOneWriter) {
    int32_t count = 0;
    Kanal kanal = openSide(kFile, count);
    std::vector<std::string> rows;
    for (int i = 1; i <= kRows; ++i) rows.push_back(row(0, i));
    std::vector<int32_t> blocks(kRows + 2, 0);
    ASSERT_EQ(writeChain(kanal, count, "F", kSheet, kC, rows, blocks), ChainResult::Complete);
    DB_CloseAll();

    const std::vector<int> codes = runForked(2, [&](int i) { return i == 0 ? writer(blocks) : reader(blocks[1]); });
    ASSERT_EQ(codes, (std::vector<int>{0, 0})) << "exit codes of the writer and the reader";
    int64_t writeFaults = 0, readFaults = 0;
    const std::vector<Span> turns = load(dir_.path() / "writer", writeFaults);
    const std::vector<Span> reads = load(dir_.path() / "reader", readFaults);
    EXPECT_EQ(writeFaults, 0) << "rewrites that did not complete";
    EXPECT_EQ(readFaults, 0) << "reads that were not one version whole";
    ASSERT_GE(turns.size(), 100u) << "the writer's turns";

    // The reads made while the writer took its turns, and for those the
    // scheduler let run, the turns that lay wholly within each.
    std::size_t t = 0;
    int64_t during = 0, preempted = 0, kept = 0, longest = 0;
    for (const Span& r : reads) {
        if (r.from < turns.front().from || r.to > turns.back().to) continue;
        ++during;
        while (t < turns.size() && turns[t].from < r.from) ++t;
        if (r.preempted > 0) {
            ++preempted;
            continue;
        }
        int64_t n = 0;
        for (std::size_t k = t; k < turns.size() && turns[k].from < r.to; ++k) n += turns[k].to <= r.to;
        kept += n >= 3;
        longest = std::max(longest, n);
    }
    std::printf("%zu turns, %lld reads during them (%lld interrupted by the scheduler); of the others %lld waited "
                "through three turns or more, the longest through %lld\n",
                turns.size(), static_cast<long long>(during), static_cast<long long>(preempted),
                static_cast<long long>(kept), static_cast<long long>(longest));
    EXPECT_GE(during, int64_t(turns.size() / 3)) << "reads done while the writer took its turns";
    EXPECT_LE(kept, during / 20) << "reads that waited through three turns of the writer or more";
}

}  // namespace
}  // namespace bau::test
