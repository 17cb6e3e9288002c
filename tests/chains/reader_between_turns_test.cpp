// A writer that takes turns in a side file, back to back, each turn
// writing a sheet's rows in place one by one as the billing run does, and a
// reader of another user: a read that meets a turn goes in once that turn
// is over, before the writer's next one, and every read is one version
// whole.
//
// Both users note when each of their calls began and ended (the monotonic
// clock is one for all processes); afterwards every read is held against
// the writer's turns: a turn that began after the read began and ended
// before it ended is one the read waited through. A reader that waited
// through several turns each time would get one read done in several
// turns; one that goes in between gets about one read per turn.
//
// Reads the machine held up are left out of that count, and the turns they
// waited through out of the turns the reader must keep pace with: reads
// during which the reader, and the writer in its turns meanwhile, stood
// ready to run while others had the processor for half a turn or more in
// all. A writer taken off the processor in the middle of its turn or its
// hand-over holds the reader up, whose pauses then grow with the time
// waited, so that it sleeps through the next turn; a reader woken but not
// run misses the turns meanwhile. How often the scheduler took the
// processor away says less: where the two share one, the reader's every
// wake takes it from the writer for a moment. Where the kernel does not
// tell the time, any time it took the processor from either counts.

#include "core/apartment.h"
#include "records/chain_lock.h"
#include "tests/chains/chain_fixture.h"
#include "tests/support/forked.h"
#include "tests/support/scheduled.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

namespace bau::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int16_t kC = 109;
const std::string kSheet = "B0000001";
constexpr int kRows = 40;
constexpr auto kRun = std::chrono::milliseconds(1500);

// A read, or one of the writer's turns: `asked` when it asked (for a turn
// the end of the one before, so that the turns cover the writer's time
// without a gap), `from` when it had its turn, `to` when it was done, and
// what the scheduler did to it from `asked` to `to`.
struct Span {
    int64_t asked = 0;
    int64_t from = 0;
    int64_t to = 0;
    Scheduled sched;
};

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
    for (const Span& s : spans)
        out << s.asked << ' ' << s.from << ' ' << s.to << ' ' << s.sched.preempted << ' ' << s.sched.yielded << ' '
            << s.sched.ready << '\n';
    return bool(out);
}

std::vector<Span> load(const std::filesystem::path& from, int64_t& faults) {
    std::ifstream in(from);
    std::size_t count = 0;
    faults = -1;
    in >> faults >> count;
    std::vector<Span> spans(count);
    for (Span& s : spans) in >> s.asked >> s.from >> s.to >> s.sched.preempted >> s.sched.yielded >> s.sched.ready;
    if (!in) faults = -1;
    return spans;
}

int64_t medianLength(const std::vector<Span>& turns) {
    std::vector<int64_t> lengths;
    for (const Span& s : turns) lengths.push_back(s.to - s.from);
    std::nth_element(lengths.begin(), lengths.begin() + std::ptrdiff_t(lengths.size() / 2), lengths.end());
    return lengths.empty() ? 0 : lengths[lengths.size() / 2];
}

// A read and the turns from the first begun in it, in microseconds from
// its start, with what the scheduler did to each.
std::string describe(const Span& read, const std::vector<Span>& turns, std::size_t first) {
    const auto us = [&](int64_t at) { return static_cast<long long>((at - read.from) / 1000); };
    const auto sched = [](const Scheduled& s) {
        char text[80];
        std::snprintf(text, sizeof text, "preempted %lld, yielded %lld, ready %lld us",
                      static_cast<long long>(s.preempted), static_cast<long long>(s.yielded),
                      static_cast<long long>(s.ready / 1000));
        return std::string(text);
    };
    char text[96];
    std::snprintf(text, sizeof text, "read of %lld us (", us(read.to));
    std::string line = text + sched(read.sched) + "); turns:";
    for (std::size_t k = first; k < turns.size() && turns[k].from < read.to; ++k) {
        std::snprintf(text, sizeof text, " [%lld..%lld, asked %lld, ", us(turns[k].from), us(turns[k].to),
                      us(turns[k].asked));
        line += text + sched(turns[k].sched) + "]";
    }
    return line + "\n";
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
        Scheduled before = scheduled();
        int64_t asked = now();
        for (int64_t v = 1, until = asked + std::chrono::nanoseconds(kRun).count(); asked < until; ++v) {
            chain::WriteHold turn(kanal);
            if (!turn.take().ok()) ++faults;
            Span s{asked, now(), 0, {}};
            // Each row behind its block's 19 header bytes.
            for (int i = 1; i <= kRows; ++i)
                if (!writeBytes(kanal, int64_t(blocks[std::size_t(i)] - 1) * 128 + 20, row(v, i)).ok()) ++faults;
            turn.release();
            s.to = asked = now();
            const Scheduled after = scheduled();
            s.sched = after.since(before);
            before = after;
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
            const Scheduled before = scheduled();
            const int64_t at = now();
            Span s{at, at, 0, {}};
            const ChainRead r = readChain(kanal, count, "F", kSheet, kC, head, kRows);
            s.to = now();
            s.sched = scheduled().since(before);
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
    // machine did not hold up, the turns that lay wholly within each.
    const int64_t turnLength = medianLength(turns);
    std::size_t t = 0;  // the first turn begun in the read
    std::size_t w = 0;  // the writer's turn (with its asking) under way when it began
    int64_t during = 0, delayed = 0, heldTurns = 0, kept = 0, longest = 0;
    std::string shown;
    for (const Span& r : reads) {
        if (r.from < turns.front().from || r.to > turns.back().to) continue;
        ++during;
        while (t < turns.size() && turns[t].from < r.from) ++t;
        while (w < turns.size() && turns[w].to < r.from) ++w;
        // Turns shorter than the batch the writer hands over after go by
        // together: those begun within `kBatch` of the first the read met
        // count as that one (records/chain_lock.h, what a reader is promised).
        int64_t n = 0, batchFrom = -1;
        const int64_t batch = std::chrono::nanoseconds(chain::kBatch).count();
        for (std::size_t k = t; k < turns.size() && turns[k].from < r.to; ++k) {
            if (turns[k].to > r.to) continue;
            if (batchFrom >= 0 && turns[k].from < batchFrom + batch) continue;
            batchFrom = turns[k].from;
            ++n;
        }
        Scheduled both = r.sched;
        for (std::size_t k = w; k < turns.size() && turns[k].asked < r.to; ++k) both.add(turns[k].sched);
        if (both.ready >= 0 ? both.ready >= turnLength / 2 : both.preempted > 0) {
            ++delayed;
            heldTurns += n;
            continue;
        }
        longest = std::max(longest, n);
        if (n < 3) continue;
        if (++kept <= 10) shown += describe(r, turns, t);
    }
    std::printf("%zu turns (median %lld us), %lld reads during them (%lld held up by the machine, through %lld "
                "turns); of the others %lld waited through three turns or more, the longest through %lld\n",
                turns.size(), static_cast<long long>(turnLength / 1000), static_cast<long long>(during),
                static_cast<long long>(delayed), static_cast<long long>(heldTurns), static_cast<long long>(kept),
                static_cast<long long>(longest));
    // The writer's turns as the reader must keep pace with them: by batches.
    int64_t batches = 0;
    for (int64_t k = 0, from = -1; k < int64_t(turns.size()); ++k)
        if (from < 0 || turns[std::size_t(k)].from >= from + std::chrono::nanoseconds(chain::kBatch).count()) {
            from = turns[std::size_t(k)].from;
            ++batches;
        }
    EXPECT_GE(during, (batches - heldTurns) / 3)
        << "reads done while the writer took its turns, beside the turns the machine held the reader up through";
    EXPECT_LE(kept, during / 20) << "reads that waited through three turns of the writer or more, such as\n"
                                 << shown;
}

}  // namespace
}  // namespace bau::test
