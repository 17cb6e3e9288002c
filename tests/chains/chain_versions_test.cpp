// One user rewrites a chain in place, over and over, while other users read
// it by its head: every read gives one version of the chain whole (its own
// count of chunks, each in its place), no reader is shown a read check or
// the error dialog, and every rewrite goes through.

#include "base/project_basics.h"
#include "core/apartment.h"
#include "platform/codepage/codepage.h"
#include "records/chain_packers.h"
#include "tests/chains/chain_fixture.h"
#include "tests/support/forked.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

namespace bau::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int16_t kC = 103;
const std::string kOwner = "01.02.0010    ";
const std::string kOther = "07.00.0001    ";
constexpr int kShort = 3;
constexpr int kLong = 40;
// How long the writer and the readers run, together.
constexpr auto kRun = std::chrono::milliseconds(2500);
// A user saves now and then, not back to back: the readers get their turn.
constexpr auto kBetweenSaves = std::chrono::milliseconds(1);

// The writer's steps, version v taking step v % 7: each change of length
// both ways and same-length rewrites, through the block list of the
// writer's last write (after a shrink it keeps the old tail, so the chain
// grows again into one new block and the tail) or of a fresh read (the
// chain then grows into 37 new blocks at the end, past another owner's
// chain). So the long versions lie in two or three runs of blocks.
struct Step {
    int chunks;
    bool listOfRead;
    bool otherOwnerFirst;
};
constexpr std::array<Step, 7> kSteps{{
    {kShort, false, false},  // long to short; the list keeps the tail
    {kLong, false, false},   // short to long: one new block, the tail in place
    {kLong, false, false},   // the same length, three runs in place
    {kShort, true, false},   // long to short through a read's list
    {kShort, true, false},   // the same length
    {kLong, false, true},    // short to long into new blocks only
    {kLong, true, false},    // the same length through a read's list
}};
int chunksOf(int64_t version) { return kSteps[std::size_t(version % int64_t(kSteps.size()))].chunks; }

// Chunk i of a version: the version, the place and the version's count,
// then a fill of its own, so a chunk of another version or place shows.
std::string chunkText(int64_t version, int i) {
    char head[40];
    std::snprintf(head, sizeof head, "v%07lld c%02d/%02d ", static_cast<long long>(version), i, chunksOf(version));
    std::string text(head);
    text.resize(std::size_t(kC), char('A' + (version * 7 + i) % 26));
    return text;
}

// The version a chunk names, -1 when it names none.
int64_t versionOf(std::string_view chunk) {
    if (chunk.size() < 8 || chunk[0] != 'v') return -1;
    int64_t v = 0;
    for (char c : chunk.substr(1, 7)) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string resultName(ChainResult r) {
    switch (r) {
        case ChainResult::Complete: return "Complete";
        case ChainResult::Damaged: return "Damaged";
        case ChainResult::Abandoned: return "Abandoned";
        case ChainResult::TooLong: return "TooLong";
    }
    return "?";
}

// The start of a chunk or message for the report, on one line, in UTF-8.
std::string printable(std::string_view text, std::size_t width = 40) {
    std::string out(text.substr(0, width));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32) c = '|';
    return cp1252ToUtf8(out);
}

// What one child saw: its calls, the calls that went wrong, each kind of
// fault and its first two examples. Saved to a file for the parent: the
// first line "calls faulty versions", then the text to show.
class Tally {
public:
    void call() { ++calls_; }
    void fault(const std::string& kind, const std::string& what) {
        if (lastFaulty_ != calls_) ++faulty_;
        lastFaulty_ = calls_;
        if (++kinds_[kind] <= 2) examples_.push_back("#" + std::to_string(calls_) + ": " + kind + ": " + what);
    }
    void saw(int64_t version) { versions_.insert(version); }
    int64_t faulty() const { return faulty_; }

    bool save(const std::filesystem::path& to, const std::string& who, const std::string& unit) const {
        std::ofstream out(to);
        out << calls_ << ' ' << faulty_ << ' ' << versions_.size() << '\n';
        out << who << ": " << calls_ << ' ' << unit << ", " << faulty_ << " faulty";
        if (unit == "reads") out << ", " << versions_.size() << " versions seen";
        for (const auto& [kind, count] : kinds_) out << "; " << kind << " " << count;
        for (const std::string& e : examples_) out << "\n    " << e;
        out << '\n';
        return bool(out);
    }

private:
    int64_t calls_ = 0;
    int64_t faulty_ = 0;
    int64_t lastFaulty_ = -1;
    std::map<std::string, int64_t> kinds_;
    std::vector<std::string> examples_;
    std::set<int64_t> versions_;
};

struct Report {
    int64_t calls = -1;
    int64_t faulty = -1;
    int64_t versions = -1;
    std::string text;
};

Report load(const std::filesystem::path& from) {
    Report r;
    std::ifstream in(from);
    in >> r.calls >> r.faulty >> r.versions;
    std::ostringstream rest;
    rest << in.rdbuf();
    r.text = rest.str();
    return r;
}

// Checks one read (the chunks in order): one version whole, not older
// than the last this reader saw. Gives the version read, or `last`.
int64_t checkRead(ChainResult r, const std::vector<std::string_view>& chunks, int64_t last, Tally& tally) {
    if (r != ChainResult::Complete) tally.fault("result " + resultName(r), "");
    if (chunks.empty()) {
        tally.fault("empty", "no chunk read");
        return last;
    }
    const int64_t version = versionOf(chunks[0]);
    if (version < 0) {
        tally.fault("unreadable", "'" + printable(chunks[0]) + "'");
        return last;
    }
    tally.saw(version);
    if (int(chunks.size()) != chunksOf(version))
        tally.fault("count", "v" + std::to_string(version) + " has " + std::to_string(chunksOf(version)) +
                                 " chunks, read " + std::to_string(chunks.size()));
    for (std::size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i] != chunkText(version, int(i + 1))) {
            tally.fault("mixed", "chunk " + std::to_string(i + 1) + " of v" + std::to_string(version) + " reads '" +
                                     printable(chunks[i]) + "'");
            break;
        }
    if (version < last)
        tally.fault("older", "v" + std::to_string(version) + " after v" + std::to_string(last));
    return std::max(version, last);
}

// Whatever the user was shown during the call is a fault.
void checkShown(ScriptedDialogHost& host, Tally& tally) {
    for (const ShownDialog& d : host.shown()) {
        // A read check's box is counted by its number (F001 ... F005).
        if (d.kind == ShownDialog::Kind::MessageBox)
            tally.fault("message box " + d.text.substr(0, d.text.find(' ')), printable(d.text, 60));
        else
            tally.fault("dialog " + d.formName, printable(d.title, 60));
    }
    host.clear();
}

// Where the children find the chain and leave their reports.
struct Place {
    std::string path;
    std::string project;
    int32_t head = 0;
    std::filesystem::path reports;
};


bool openOwn(std::string& path, Kanal& kanal, int32_t& anz, bool& wasOpen) {
    std::vector<std::string> none;
    std::vector<int32_t> blocks;
    int16_t n = 0;
    return DB_Folgedaten(folgemodus::kOeffnen, path, 0, "", "", kanal, anz, none, blocks, n, &wasOpen) ==
           ChainResult::Complete;
}

struct Reader {
    const char* name;
    bool opensForEachRead;
    bool textPacker;
};
constexpr std::array<Reader, 3> kReaders{{
    {"reader, channel kept open", false, false},
    {"reader, opening the side file for each read", true, false},
    {"reader through the text packer", false, true},
}};

int readerWork(const Reader& how, const Place& place, int index) {
    const auto host = ownApartment(place.project);
    std::string path = place.path;
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    if (!how.opensForEachRead && !openOwn(path, kanal, anz, wasOpen)) return 2;
    Tally tally;
    std::vector<std::string> daten;
    std::vector<int32_t> blocks;
    std::vector<std::string_view> chunks;
    std::string text, unused;
    int64_t last = -1;
    for (const auto until = Clock::now() + kRun; Clock::now() < until;) {
        tally.call();
        chunks.clear();
        if (how.opensForEachRead && !openOwn(path, kanal, anz, wasOpen)) {
            tally.fault("open", "side file not opened");
            checkShown(*host, tally);
            continue;
        }
        blocks.assign(kLong + 2, 0);
        blocks[1] = place.head;
        ChainResult r;
        if (how.textPacker) {
            r = DB_FolgeText(folgemodus::kLesen, kC, "L", kOwner, kanal, anz, blocks, text, 32);
            if (text.size() % std::size_t(kC) != 0)
                tally.fault("length", std::to_string(text.size()) + " characters");
            for (std::size_t at = 0; at + std::size_t(kC) <= text.size(); at += std::size_t(kC))
                chunks.push_back(std::string_view(text).substr(at, std::size_t(kC)));
        } else {
            daten.resize(kLong + 1);
            int16_t n = 0;
            r = DB_Folgedaten(folgemodus::kLesen, unused, kC, "L", kOwner, kanal, anz, daten, blocks, n);
            for (int i = 1; i <= n; ++i) chunks.push_back(daten[std::size_t(i)]);
        }
        last = checkRead(r, chunks, last, tally);
        if (how.opensForEachRead) DB_Close(kanal, wasOpen);
        checkShown(*host, tally);
    }
    DB_CloseAll();
    return tally.save(place.reports / ("reader" + std::to_string(index)), how.name, "reads") ? 0 : 2;
}

// Writes version v through `list`; what went wrong goes to the tally.
void writeVersion(int64_t v, std::vector<std::string>& daten, const std::vector<int32_t>& before,
                  std::vector<int32_t>& list, Kanal& kanal, int32_t& anz, Tally& tally) {
    int16_t n = int16_t(chunksOf(v));
    for (int i = 1; i <= n; ++i) daten[std::size_t(i)] = chunkText(v, i);
    std::string unused;
    const ChainResult r = DB_Folgedaten(folgemodus::kSchreiben, unused, kC, "L", kOwner, kanal, anz, daten, list, n);
    if (r != ChainResult::Complete) tally.fault("result " + resultName(r), "v" + std::to_string(v));
    if (before.size() > 1 && list[1] != before[1])
        tally.fault("head", "v" + std::to_string(v) + " moved the head to " + std::to_string(list[1]));
}

// The writer goes on from version `from`, the list of its last write given.
int writerWork(const Place& place, int64_t from, std::vector<int32_t> list) {
    const auto host = ownApartment(place.project);
    std::string path = place.path;
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    if (!openOwn(path, kanal, anz, wasOpen)) return 2;
    Tally tally;
    std::vector<std::string> daten(kLong + 1);
    std::vector<int32_t> other;
    int64_t written = from - 1;
    const auto until = Clock::now() + kRun;
    for (int64_t v = from; Clock::now() < until; ++v) {
        tally.call();
        const Step& step = kSteps[std::size_t(v % int64_t(kSteps.size()))];
        if (step.otherOwnerFirst) {
            other.assign(3, 0);
            std::vector<std::string> one{"", std::string(std::size_t(kC), 'o')};
            int16_t n = 1;
            std::string unused;
            const ChainResult r =
                DB_Folgedaten(folgemodus::kSchreiben, unused, kC, "L", kOther, kanal, anz, one, other, n);
            if (r != ChainResult::Complete) tally.fault("other owner's chain " + resultName(r), "");
        }
        if (step.listOfRead) {
            // Only this user writes: its read gives what it wrote last.
            std::vector<std::string> back(kLong + 1);
            list.assign(kLong + 2, 0);
            list[1] = place.head;
            int16_t n = 0;
            std::string unused;
            const ChainResult r =
                DB_Folgedaten(folgemodus::kLesen, unused, kC, "L", kOwner, kanal, anz, back, list, n);
            std::vector<std::string_view> chunks(back.begin() + 1, back.begin() + 1 + std::max<int16_t>(n, 0));
            if (checkRead(r, chunks, -1, tally) != written)
                tally.fault("own read", "not v" + std::to_string(written));
        }
        const std::vector<int32_t> before = list;
        writeVersion(v, daten, before, list, kanal, anz, tally);
        written = v;
        checkShown(*host, tally);
        std::this_thread::sleep_for(kBetweenSaves);
    }
    DB_CloseAll();
    return tally.save(place.reports / "writer", "writer", "rewrites") ? 0 : 2;
}

class ChainVersions : public ChainTest {
protected:
    // Version 0 (short), another owner's chain, then version 1 (long) through
    // the same list: the chain lies in blocks 2..4 and 6..42, and the writer
    // goes on from version 2.
    void SetUp() override {
        ChainTest::SetUp();
        int32_t count = 0;
        Kanal kanal = openSide(kFile, count);
        Tally setup;
        std::vector<std::string> daten(kLong + 1);
        list_.assign(kLong + 2, 0);
        writeVersion(0, daten, {}, list_, kanal, count, setup);
        std::vector<int32_t> other(3, 0);
        ASSERT_EQ(writeChain(kanal, count, "L", kOther, kC, {std::string(std::size_t(kC), 'o')}, other),
                  ChainResult::Complete);
        writeVersion(1, daten, list_, list_, kanal, count, setup);
        ASSERT_EQ(setup.faulty(), 0);
        ASSERT_EQ(list_[1], 2);
        ASSERT_EQ(list_[4], 6);
        ASSERT_TRUE(boxTexts().empty());
        DB_CloseAll();  // each user opens the file itself
        place_ = Place{at(kFile), projekt_.folder() + "PROJEKT", list_[1], dir_.path()};
    }

    // Runs the writer and the readers; `readersInThreads` puts the readers
    // into threads of one process (one apartment and channel each) beside
    // the writer's process. Then checks every report.
    void run(bool readersInThreads) {
        const auto started = Clock::now();
        const int readers = int(kReaders.size());
        std::vector<int> codes;
        if (readersInThreads) {
            codes = runForked(2, [&](int i) {
                if (i == 0) return writerWork(place_, 2, list_);
                std::vector<int> ends(kReaders.size(), -1);
                std::vector<std::thread> threads;
                for (int k = 0; k < readers; ++k)
                    threads.emplace_back(
                        [&, k] { ends[std::size_t(k)] = readerWork(kReaders[std::size_t(k)], place_, k); });
                for (std::thread& t : threads) t.join();
                return *std::max_element(ends.begin(), ends.end());
            });
            ASSERT_EQ(codes, (std::vector<int>{0, 0})) << "exit codes of the writer and the readers' process";
        } else {
            codes = runForked(1 + readers, [&](int i) {
                return i == 0 ? writerWork(place_, 2, list_) : readerWork(kReaders[std::size_t(i - 1)], place_, i - 1);
            });
            ASSERT_EQ(codes, std::vector<int>(std::size_t(1 + readers), 0)) << "exit codes, the writer first";
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

        const Report writer = load(place_.reports / "writer");
        std::printf("%.1f s\n%s", seconds, writer.text.c_str());
        EXPECT_EQ(writer.faulty, 0) << "faulty rewrites";
        EXPECT_GE(writer.calls, int64_t(2 * kSteps.size())) << "each step of the writer at least twice";
        for (int k = 0; k < readers; ++k) {
            const Report r = load(place_.reports / ("reader" + std::to_string(k)));
            std::printf("%s", r.text.c_str());
            EXPECT_EQ(r.faulty, 0) << "faulty reads of the " << kReaders[std::size_t(k)].name;
            EXPECT_GE(r.calls, 20) << kReaders[std::size_t(k)].name;
            EXPECT_GE(r.versions, 2) << "the reads went on while the chain was rewritten: "
                                     << kReaders[std::size_t(k)].name;
        }

        // And afterwards the chain is the writer's last version.
        int32_t count = 0;
        Kanal kanal = openSide(kFile, count);
        const ChainRead r = readChain(kanal, count, "L", kOwner, kC, place_.head, kLong);
        std::vector<std::string_view> chunks(r.chunks.begin() + 1, r.chunks.begin() + 1 + r.n);
        Tally after;
        const int64_t last = checkRead(r.result, chunks, -1, after);
        EXPECT_EQ(after.faulty(), 0);
        EXPECT_EQ(last + 1, 2 + writer.calls) << "the last version written";
        EXPECT_TRUE(boxTexts().empty());
    }

    static constexpr const char* kFile = "versionen.PLT";
    std::vector<int32_t> list_;
    Place place_;
};

TEST_F(ChainVersions, ReadersInOtherProcessesGetOneVersionWhole) { run(false); }

TEST_F(ChainVersions, ReadersInThreadsOfOneProcessGetOneVersionWhole) { run(true); }

}  // namespace
}  // namespace bau::test
