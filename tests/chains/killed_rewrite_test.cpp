// A writer killed at a random moment while it rewrites a chain that lies in
// two or three runs of blocks behind another owner's chain: afterwards a
// reader that kept its channel open all along and a fresh process (on a
// channel that may write, or a read-only one) each read one version whole,
// the old one or the new one; and once they have read, the file itself
// holds one version whole again, for every program that reads it. And a
// read on the writer's own channel while its error dialog is shown gets the
// old version whole.

#include "base/project_basics.h"
#include "core/apartment.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/faulty_file_system.h"
#include "records/chain_packers.h"
#include "tests/chains/chain_fixture.h"
#include "tests/support/forked.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bau::test {
namespace {

constexpr int16_t kC = 103;
constexpr int kL = 128;
const std::string kOwner = "01.02.0010    ";
const std::string kOther = "07.00.0001    ";
constexpr int kLongest = 40;

// Chunk i of a version of m chunks: the version, the place and the count,
// then a fill of its own, so that a chunk of another version or place shows.
std::string chunkText(int64_t version, int i, int m) {
    char head[40];
    std::snprintf(head, sizeof head, "v%07lld c%02d/%02d ", static_cast<long long>(version), i, m);
    std::string text(head);
    text.resize(std::size_t(kC), char('A' + (version * 7 + i) % 26));
    return text;
}

int digits(std::string_view s) {
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string printable(std::string_view text) {
    std::string out(text.substr(0, 24));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32) c = '|';
    return cp1252ToUtf8(out);
}

// Empty when the chunks are one version whole (the count its chunks name,
// each chunk in its place), else what is wrong.
std::string faultOf(ChainResult r, const std::vector<std::string_view>& chunks) {
    if (r != ChainResult::Complete) return "result " + std::to_string(int(r));
    if (chunks.empty()) return "no chunk";
    const std::string_view first = chunks[0];
    const int v = first.size() > 15 && first[0] == 'v' ? digits(first.substr(1, 7)) : -1;
    const int m = v >= 0 ? digits(first.substr(13, 2)) : -1;
    if (v < 0 || m < 0) return "chunk 1 reads '" + printable(first) + "'";
    if (int(chunks.size()) != m)
        return "v" + std::to_string(v) + " has " + std::to_string(m) + " chunks, read " +
               std::to_string(chunks.size());
    for (std::size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i] != chunkText(v, int(i + 1), m))
            return "chunk " + std::to_string(i + 1) + " of v" + std::to_string(v) + "/" + std::to_string(m) +
                   " reads '" + printable(chunks[i]) + "'";
    return {};
}

// The chain as the file holds it, walked without the server: empty when it
// is one version whole and the header's reserve is NUL.
std::string rawFault(const std::string& file, int32_t head) {
    if (file.size() < 64) return "no header";
    if (file.substr(60, 4) != std::string(4, '\0')) return "the header's reserve is not NUL";
    std::vector<std::string_view> chunks;
    int32_t block = head;
    int32_t announced = -1;
    for (int hop = 1; block > 1 && hop <= kLongest + 1; ++hop) {
        const std::size_t at = std::size_t(block - 1) * kL;
        if (at + kL > file.size()) return "block " + std::to_string(block) + " past the end";
        const std::string_view b(file.data() + at, kL);
        int32_t first = 0, next = 0;
        int16_t sequence = 0;
        std::memcpy(&first, b.data(), 4);
        std::memcpy(&next, b.data() + 4, 4);
        std::memcpy(&sequence, b.data() + 8, 2);
        if (sequence != hop || b[10] != 'L') return "block " + std::to_string(block) + " out of place";
        if (hop == 1) announced = first;
        chunks.push_back(b.substr(11 + kOwner.size(), std::size_t(kC)));
        block = next;
    }
    if (int(chunks.size()) != announced) return "the head announces " + std::to_string(announced);
    return faultOf(ChainResult::Complete, chunks);
}

// How the writer rewrites: in place through the list the chain was built
// with (the same length, or a growth into the tail an earlier long version
// left, its block list kept), or the head in place and the rest into new
// blocks.
enum class Way { inPlace, keptTail, freshTail };

struct Shape {
    const char* name;
    int counts[2];  // chunks of even and odd versions
    int runs[3];    // the runs of blocks of the chain as built
    Way way;
    int rounds;
};

constexpr Shape kShapes[] = {
    {"40 <-> 40 in 3 runs", {40, 40}, {3, 14, 23}, Way::inPlace, 12},
    {"25 <-> 25 in 3 runs", {25, 25}, {3, 10, 12}, Way::inPlace, 12},
    {"17 <-> 17 in 2 runs", {17, 17}, {3, 14, 0}, Way::inPlace, 12},
    {"8 -> 40 into a kept tail", {8, 40}, {3, 14, 23}, Way::keptTail, 12},
    {"17 <-> 40 through new blocks", {17, 40}, {3, 14, 0}, Way::freshTail, 4},
};

struct Place {
    std::string path;
    std::string project;
    std::vector<int32_t> list;  // the chain's blocks as built
};


bool openOwn(const Place& place, int16_t mode, Kanal& kanal, int32_t& anz) {
    std::string path = place.path;
    bool wasOpen = false;
    DB_Open(path, mode, kanal, anz, wasOpen);
    return kanal.nr > 0;
}

// One read by the head, through DB_Folgedaten or DB_FolgeText: empty when
// it gave one version whole and showed the user nothing.
std::string readOnce(const Place& place, Kanal kanal, bool asText, ScriptedDialogHost& host) {
    int32_t anz = 0;
    std::vector<int32_t> blocks(kLongest + 2, 0);
    blocks[1] = place.list[1];
    std::vector<std::string_view> chunks;
    std::string text, unused;
    std::vector<std::string> daten(kLongest + 1);
    ChainResult r;
    if (asText) {
        r = DB_FolgeText(folgemodus::kLesen, kC, "L", kOwner, kanal, anz, blocks, text, 32);
        for (std::size_t at = 0; at + std::size_t(kC) <= text.size(); at += std::size_t(kC))
            chunks.push_back(std::string_view(text).substr(at, std::size_t(kC)));
    } else {
        int16_t n = 0;
        r = DB_Folgedaten(folgemodus::kLesen, unused, kC, "L", kOwner, kanal, anz, daten, blocks, n);
        for (int i = 1; i <= n; ++i) chunks.push_back(daten[std::size_t(i)]);
    }
    std::string fault = faultOf(r, chunks);
    for (const ShownDialog& d : host.shown())
        fault += (fault.empty() ? "" : "; ") + std::string("shown: ") + printable(d.text.empty() ? d.title : d.text);
    host.clear();
    return fault;
}

// Rewrites the chain for ever from version `from`; says on `started` when
// its channel is open.
[[noreturn]] void rewriteForEver(const Place& place, const Shape& shape, int64_t from, int started) {
    (void)ownApartment(place.project);
    Kanal kanal;
    int32_t anz = 0;
    if (!openOwn(place, access::kBytesShared, kanal, anz)) ::_exit(2);
    (void)!::write(started, "s", 1);
    ::close(started);
    std::vector<int32_t> list = place.list;
    std::vector<std::string> daten(kLongest + 1);
    std::string unused;
    for (int64_t v = from;; ++v) {
        int16_t n = int16_t(shape.counts[v % 2]);
        if (shape.way == Way::freshTail) {
            list.assign(std::size_t(n) + 2, 0);
            list[1] = place.list[1];
        } else if (shape.way == Way::inPlace) {
            list = place.list;
        }
        for (int i = 1; i <= n; ++i) daten[std::size_t(i)] = chunkText(v, i, n);
        if (DB_Folgedaten(folgemodus::kSchreiben, unused, kC, "L", kOwner, kanal, anz, daten, list, n) !=
            ChainResult::Complete)
            ::_exit(3);
        // New blocks for every version: the file grows, so not back to back.
        if (shape.way == Way::freshTail) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// A reader that keeps its channel open from before the first kill to after
// the last: asked over a pipe ('d' DB_Folgedaten, 't' DB_FolgeText, 'q'
// the end), it answers '0' for one version whole, '1' with the fault in
// `report`.
class HeldReader {
public:
    HeldReader(const Place& place, const std::filesystem::path& report) : report_(report) {
        int ask[2], answer[2];
        if (::pipe(ask) != 0 || ::pipe(answer) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ask[1]);
            ::close(answer[0]);
            serve(place, ask[0], answer[1]);
        }
        ::close(ask[0]);
        ::close(answer[1]);
        ask_ = ask[1];
        answer_ = answer[0];
    }
    ~HeldReader() {
        if (pid_ <= 0) return;
        (void)!::write(ask_, "q", 1);
        ::close(ask_);
        ::close(answer_);
        int status = 0;
        for (int i = 0; i < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }

    // Empty when the read gave one version whole; a reader that does not
    // answer within 10 s is a fault too.
    std::string read(bool asText) {
        if (pid_ <= 0 || ::write(ask_, asText ? "t" : "d", 1) != 1) return "no held reader";
        pollfd wait{answer_, POLLIN, 0};
        char c = 0;
        if (::poll(&wait, 1, 10000) != 1 || ::read(answer_, &c, 1) != 1) return "the held reader gave no answer";
        if (c == '0') return {};
        std::ifstream in(report_);
        std::string text;
        std::getline(in, text);
        return text;
    }

private:
    [[noreturn]] void serve(const Place& place, int ask, int answer) {
        const auto host = ownApartment(place.project);
        Kanal kanal;
        int32_t anz = 0;
        if (!openOwn(place, access::kBytesShared, kanal, anz)) ::_exit(2);
        char c = 0;
        while (::read(ask, &c, 1) == 1 && c != 'q') {
            const std::string fault = readOnce(place, kanal, c == 't', *host);
            if (!fault.empty()) std::ofstream(report_) << fault << '\n';
            (void)!::write(answer, fault.empty() ? "0" : "1", 1);
        }
        ::_exit(0);
    }

    std::filesystem::path report_;
    pid_t pid_ = -1;
    int ask_ = -1;
    int answer_ = -1;
};

// A process of its own that opens the side file and reads the chain once.
std::string freshRead(const Place& place, bool readOnly, bool asText, const std::filesystem::path& report) {
    const int code = runForked([&] {
        const auto host = ownApartment(place.project);
        Kanal kanal;
        int32_t anz = 0;
        if (!openOwn(place, readOnly ? access::kBytesReadOnly : access::kBytesShared, kanal, anz)) return 2;
        const std::string fault = readOnce(place, kanal, asText, *host);
        if (!fault.empty()) std::ofstream(report) << fault << '\n';
        return fault.empty() ? 0 : 1;
    });
    if (code == 0) return {};
    if (code != 1) return "the fresh reader ended with " + std::to_string(code);
    std::ifstream in(report);
    std::string text;
    std::getline(in, text);
    return text;
}

struct Tally {
    int kills = 0;
    int cut = 0;  // kills that left a note or a torn chain in the file
    int heldFaults = 0;
    int freshFaults = 0;
    int leftTorn = 0;
    std::vector<std::string> examples;
    void fault(int& count, const std::string& what) {
        ++count;
        if (examples.size() < 4) examples.push_back(what);
    }
    int faults() const { return heldFaults + freshFaults + leftTorn; }
};

class KilledRewrite : public ChainTest {
protected:
    // The chain in runs: each run appended by a longer version through the
    // list of the one before, another owner's chain of one block between.
    Place build(const Shape& shape, const std::string& name) {
        int32_t count = 0;
        Kanal kanal = openSide(name, count);
        std::vector<int32_t> list(kLongest + 2, 0);
        int m = 0;
        for (int r = 0; r < 3 && shape.runs[r] > 0; ++r) {
            if (r > 0) {
                std::vector<int32_t> other(3, 0);
                EXPECT_EQ(writeChain(kanal, count, "L", kOther, kC, {std::string(std::size_t(kC), 'o')}, other),
                          ChainResult::Complete);
            }
            m += shape.runs[r];
            std::vector<std::string> chunks;
            for (int i = 1; i <= m; ++i) chunks.push_back(chunkText(r + 1, i, m));
            EXPECT_EQ(writeChain(kanal, count, "L", kOwner, kC, chunks, list), ChainResult::Complete);
        }
        DB_CloseAll();  // each user opens the file itself
        return Place{at(name), projekt_.folder() + "PROJEKT", list};
    }

    Tally killLoop(const Shape& shape, const std::string& name, std::mt19937& random) {
        const Place place = build(shape, name);
        Tally t;
        HeldReader held(place, dir_.path() / "held.txt");
        for (int round = 0; round < shape.rounds; ++round) {
            // 1 µs to 20 ms into the rewrites.
            const bool killed = killAtWork(
                [&](int started) { rewriteForEver(place, shape, 1000 * int64_t(round + 1), started); },
                std::chrono::microseconds(1 + random() % kKillWindowMicros), std::chrono::seconds(10));
            EXPECT_TRUE(killed) << shape.name << ": the writer never began or stopped by itself";
            ++t.kills;
            const std::string where = std::string(shape.name) + ", round " + std::to_string(round) + ": ";
            if (!rawFault(bytes(name), place.list[1]).empty()) ++t.cut;

            // Both readers, in either order, each way of reading.
            const bool heldFirst = random() % 2 == 0;
            const bool readOnly = random() % 2 == 0;
            const bool freshAsText = random() % 2 == 0;
            std::string fault;
            if (heldFirst && !(fault = held.read(!freshAsText)).empty()) t.fault(t.heldFaults, where + "held: " + fault);
            if (!(fault = freshRead(place, readOnly, freshAsText, dir_.path() / "fresh.txt")).empty())
                t.fault(t.freshFaults, where + (readOnly ? "fresh, read-only: " : "fresh: ") + fault);
            if (!heldFirst && !(fault = held.read(!freshAsText)).empty())
                t.fault(t.heldFaults, where + "held: " + fault);
            if (!(fault = rawFault(bytes(name), place.list[1])).empty()) t.fault(t.leftTorn, where + "file: " + fault);
        }
        return t;
    }
};

// Every shape killed at random moments: no read is ever a mix, and no file
// stays torn once readers have come. The kills must meet the rewrites, not
// only the moments between them; on a busy machine the writer is often off
// the processor when its kill comes, so further passes are killed until two
// have met them (every pass's reads checked too).
TEST_F(KilledRewrite, EveryReadAfterAKillIsOneVersionWhole) {
    std::mt19937 random(55);
    int faults = 0, cut = 0;
    constexpr int kMostPasses = 5;
    for (int pass = 0; pass < kMostPasses && (pass == 0 || cut < 2); ++pass) {
        for (const Shape& shape : kShapes) {
            const std::string name =
                "KETTE" + std::to_string(&shape - kShapes) + (pass > 0 ? "P" + std::to_string(pass) : "") + ".PLT";
            const Tally t = killLoop(shape, name, random);
            std::printf("%-30s %3d kills, %3d cut; faulty reads: held %d, fresh %d; left torn %d\n", shape.name,
                        t.kills, t.cut, t.heldFaults, t.freshFaults, t.leftTorn);
            for (const std::string& e : t.examples) std::printf("    %s\n", e.c_str());
            faults += t.faults();
            if (shape.way != Way::freshTail) cut += t.cut;
        }
        // A sanitized writer spends its time elsewhere and is seldom met
        // there: that build checks the memory, this one the reach.
        if (kSanitized) break;
    }
    EXPECT_EQ(faults, 0);
    if (!kSanitized) {
        EXPECT_GE(cut, 2) << "kills that met a rewrite in " << kMostPasses << " passes";
    }
}

// Each write of a rewrite in three runs refused in turn; inside the error
// dialog the writer's own apartment reads the chain on the writer's channel:
// the old version whole, whatever the rewrite has written so far. After
// Abbrechen the chain is the old version, after Wiederholen the new one.
TEST_F(KilledRewrite, AReadInsideTheWritersOwnDialogGetsTheOldVersionWhole) {
    const Shape& shape = kShapes[0];
    const std::string name = "DIALOG.PLT";
    for (const int16_t button : {int16_t{0}, int16_t{1}}) {
        bool hit = true;
        for (int n = 1; hit && n < 40; ++n) {
            SCOPED_TRACE((button == 0 ? "Abbrechen, write " : "Wiederholen, write ") + std::to_string(n));
            setFileSystem(nullptr);
            std::filesystem::remove(dir_.path() / name);
            const Place place = build(shape, name);
            auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
            setFileSystem(faulty);
            int32_t count = 0;
            Kanal kanal = openSide(name, count);
            std::string inDialog = "no read";
            dialogs_->clear();
            dialogs_->form({FormAction::call([&](FormModel&) {
                                faulty->disarm();
                                const ChainRead r = readChain(kanal, count, "L", kOwner, kC, place.list[1], kLongest);
                                std::vector<std::string_view> chunks(r.chunks.begin() + 1, r.chunks.begin() + 1 + r.n);
                                inDialog = faultOf(r.result, chunks);
                                if (inDialog.empty() && chunks[0] != chunkText(3, 1, 40)) inDialog = "not the old version";
                            }),
                            FormAction::press("Cmd1", button)});
            faulty->failAt(FsCall::write, n);
            std::vector<int32_t> list = place.list;
            std::vector<std::string> chunks;
            for (int i = 1; i <= 40; ++i) chunks.push_back(chunkText(100, i, 40));
            const ChainResult written = writeChain(kanal, count, "L", kOwner, kC, chunks, list);
            hit = faulty->faultsHit() > 0;
            setFileSystem(nullptr);
            if (hit) {
                EXPECT_EQ(inDialog, "");
                EXPECT_EQ(written, button == 0 ? ChainResult::Abandoned : ChainResult::Complete);
            }
            const ChainRead after = readChain(kanal, count, "L", kOwner, kC, place.list[1], kLongest);
            std::vector<std::string_view> back(after.chunks.begin() + 1, after.chunks.begin() + 1 + after.n);
            EXPECT_EQ(faultOf(after.result, back), "");
            EXPECT_EQ(back.empty() ? "" : back[0], chunkText(written == ChainResult::Complete ? 100 : 3, 1, 40));
            EXPECT_EQ(rawFault(bytes(name), place.list[1]), "");
            DB_CloseAll();
            EXPECT_FALSE(std::filesystem::exists(dir_.path() / (name + ".chain"))) << "no note at rest";
        }
        EXPECT_FALSE(hit) << "the rewrite never ran untouched";
    }
}

}  // namespace
}  // namespace bau::test
