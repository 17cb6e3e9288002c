#include "records/file_sort.h"

#include "base/host_form.h"
#include "base/shell_sort.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/io_error_dialog.h"
#include "platform/fs/faulty_file_system.h"
#include "tests/records/channel_fixture.h"

#include <algorithm>
#include <random>

namespace bau::test {
namespace {

std::vector<std::string> split(const std::string& bytes, std::size_t length) {
    std::vector<std::string> out;
    for (std::size_t p = 0; p + length <= bytes.size(); p += length) out.push_back(bytes.substr(p, length));
    return out;
}

// Whether both hold the same records, each as often.
bool sameRecords(std::vector<std::string> a, std::vector<std::string> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

std::string join(const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& r : records) out += r;
    return out;
}

class FileSort : public ChannelTest {
protected:
    struct Sorted {
        int32_t erster, letzter;
        std::string caption;  // of the progress start: the disk path ends it with "..."
    };
    Sorted sort(const std::string& name, int16_t length, int32_t erster, int32_t letzter, int32_t start,
                int16_t laenge, int16_t richtung, const std::string& trimmen) {
        Sorted s{erster, letzter, ""};
        MDIMain().setProgressHook([&](int16_t aktion, int32_t, int32_t, const std::string& text) {
            if (aktion == 1) s.caption = text;
        });
        DB_ShellSort(at(name), length, s.erster, s.letzter, start, laenge, richtung, trimmen);
        MDIMain().setProgressHook({});
        return s;
    }

    // Records of `length` bytes: a key of 6 characters at 5-10 from a small
    // set (so that many are equal, with blanks around some), the record's
    // number after it, filler to the end.
    static std::vector<std::string> records(std::size_t n, std::size_t length, unsigned seed) {
        static const char* const keys[] = {"ALPHA ", " BETA ", "BETA  ", "gamma ", "  DELT", "ALPHA ", "Z     "};
        std::mt19937 random(seed);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < n; ++i) {
            std::string r = "<" + std::to_string(i % 1000) + ">";
            r.resize(4, '#');
            r += keys[random() % 7];
            r += std::to_string(i);
            r.resize(length, char('a' + i % 26));
            out.push_back(r);
        }
        return out;
    }
};

TEST_F(FileSort, MemoryAndDiskPathsGiveTheSameOrderAtTheBoundary) {
    // 8192 records of 128 bytes are exactly 1 MiB (disk); one byte less
    // (the last record cut short, outside the range) is sorted in memory.
    const std::vector<std::string> recs = records(8192, 128, 7);
    struct Case {
        int16_t richtung;
        const char* trimmen;
    };
    for (const Case& c : {Case{1, "B"}, Case{-1, "L"}, Case{1, ""}}) {
        put("DISK.TMP", join(recs));
        put("MEM.TMP", join(recs).substr(0, kSortInMemoryBelow - 1));
        Sorted disk = sort("DISK.TMP", 128, 1, 8191, 5, 6, c.richtung, c.trimmen);
        Sorted mem = sort("MEM.TMP", 128, 1, 8191, 5, 6, c.richtung, c.trimmen);
        EXPECT_EQ(disk.letzter, 8191);
        EXPECT_EQ(mem.letzter, 8191);
        EXPECT_TRUE(disk.caption.ends_with("...")) << disk.caption;
        EXPECT_FALSE(mem.caption.ends_with("...")) << mem.caption;
        const std::string d = get("DISK.TMP"), m = get("MEM.TMP");
        const std::size_t range = 8191 * 128;
        EXPECT_TRUE(d.compare(0, range, m, 0, range) == 0) << "same order on both paths " << c.trimmen;
        EXPECT_EQ(d.substr(range), recs.back()) << "the last record stays";

        std::vector<std::string> sorted = split(d.substr(0, range), 128);
        std::vector<std::string> original(recs.begin(), recs.end() - 1);
        EXPECT_TRUE(sameRecords(sorted, original));
        const std::string trim = c.trimmen;
        auto key = [&](const std::string& r) {
            std::string k = r.substr(4, 6);
            if (trim == "L" || trim == "B") k.erase(0, std::min(k.size(), k.find_first_not_of(' ')));
            if (trim == "R" || trim == "B") k.erase(k.find_last_not_of(' ') + 1);
            return k;
        };
        for (std::size_t i = 1; i < sorted.size(); ++i)
            ASSERT_TRUE(c.richtung > 0 ? key(sorted[i - 1]) <= key(sorted[i]) : key(sorted[i - 1]) >= key(sorted[i]))
                << i;
    }
}

// Many equal keys: both paths must leave the records exactly where the
// Shell sort's own exchanges, run record by record, would leave them.
TEST_F(FileSort, EqualKeysEndWhereTheShellSortsExchangesPutThem) {
    struct Case {
        std::size_t count;  // 3000 records lie below 1 MiB, 9000 above
        int32_t erster, letzter;
        int16_t richtung;
        const char* trimmen;
    };
    const Case cases[] = {{3000, 1, 3000, 1, "B"}, {3000, 7, 2990, -1, ""},
                          {9000, 1, 9000, 1, "R"}, {9000, 5, 8999, -1, "L"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + c.trimmen);
        const std::vector<std::string> recs = records(c.count, 128, unsigned(c.count) + unsigned(c.richtung));
        // The reference: the exchanges themselves, keys formed at every comparison.
        std::vector<std::string> expected = recs;
        auto key = [&](int32_t r) { return sortKey(expected[std::size_t(r - 1)], 5, 6, c.trimmen); };
        shellSortExchanges(
            c.erster, c.letzter, [&](int32_t i, int32_t j) { return c.richtung > 0 ? key(i) > key(j) : key(i) < key(j); },
            [&](int32_t i, int32_t j) { std::swap(expected[std::size_t(i - 1)], expected[std::size_t(j - 1)]); },
            [](int32_t) {});
        ASSERT_NE(expected, recs);
        put("GLEICH.TMP", join(recs));
        Sorted sorted = sort("GLEICH.TMP", 128, c.erster, c.letzter, 5, 6, c.richtung, c.trimmen);
        EXPECT_EQ(sorted.letzter, c.letzter);
        EXPECT_TRUE(split(get("GLEICH.TMP"), 128) == expected);
    }
}

TEST_F(FileSort, RangeIsBroughtWithinTheFile) {
    // Records of 4 bytes keyed by their first character; the file's last
    // record may be cut short.
    using namespace std::string_literals;
    struct Case {
        std::string content;
        int32_t erster, letzter;
        int32_t ersterAfter, letzterAfter;
        std::string after;
    };
    const Case cases[] = {
        {"d---b---c---a---", 0, 99, 1, 4, "a---b---c---d---"},
        {"d---b---c---a---", 2, 3, 2, 3, "d---b---c---a---"},  // already in order
        {"d---b---c---a---", 3, 1, 3, 3, "d---b---c---a---"},  // one record: nothing changes
        {"d---b---c---a-", 1, 9, 1, 4, "a-\0\0b---c---d---"s},  // 3.5 records count as 4
        {"d---b---c---a", 1, 9, 1, 3, "b---c---d---a"},          // 3.25 as 3
    };
    for (const Case& c : cases) {
        put("R.TMP", c.content);
        Sorted s = sort("R.TMP", 4, c.erster, c.letzter, 1, 1, 1, "");
        EXPECT_EQ(s.erster, c.ersterAfter) << c.content;
        EXPECT_EQ(s.letzter, c.letzterAfter) << c.content;
        EXPECT_EQ(get("R.TMP"), c.after) << c.content;
    }
}

TEST_F(FileSort, KeysEqualAfterTrimmingStayInTheirOrder) {
    put("T.TMP", "  x1 x 2x  3");
    Sorted s = sort("T.TMP", 4, 1, 3, 1, 3, 1, "B");
    EXPECT_EQ(s.letzter, 3);
    EXPECT_EQ(get("T.TMP"), "  x1 x 2x  3");
    s = sort("T.TMP", 4, 1, 3, 1, 3, -1, "R");  // leading blanks count: descending
    EXPECT_EQ(get("T.TMP"), "x  3 x 2  x1");
}

TEST_F(FileSort, WiederholenGoesOnAndAbbrechenEndsWithLetzterMinusOne) {
    auto host = std::make_shared<ScriptedDialogHost>();
    setDialogHost(host);
    // A missing file and a key before the record's start: the dialog is
    // closed, which counts as Abbrechen.
    Sorted s = sort("FEHLT.TMP", 4, 1, 9, 1, 1, 1, "");
    EXPECT_EQ(s.letzter, -1);
    EXPECT_FALSE(exists("FEHLT.TMP"));
    EXPECT_EQ(FehlerKontext(), "DB_ShellSort | " + at("FEHLT.TMP"));
    put("K.TMP", "b---a---");
    s = sort("K.TMP", 4, 1, 2, 0, 1, 1, "");
    EXPECT_EQ(s.letzter, -1);
    EXPECT_EQ(get("K.TMP"), "b---a---");

    // The write of the sorted records fails once; Wiederholen repeats it.
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    put("W.TMP", "d---c---b---a---");
    host->form({FormAction::press("Cmd1", 1)});
    faulty->failAt(FsCall::write, 1);
    s = sort("W.TMP", 4, 1, 4, 1, 1, 1, "");
    EXPECT_EQ(faulty->faultsHit(), 1);
    EXPECT_EQ(s.letzter, 4);
    EXPECT_EQ(get("W.TMP"), "a---b---c---d---");
    EXPECT_EQ(host->forms().size(), 3u);
    setFileSystem(nullptr);
}

// Every call of the file layer failing in turn, answered with Abbrechen:
// the records are all there, each once, however far the sort had got.
TEST_F(FileSort, AFailureMidSortLosesNoRecord) {
    struct Case {
        std::size_t count, length;  // 64 records of 16384 bytes: 1 MiB, the disk path
    };
    for (const Case& c : {Case{40, 16}, Case{64, 16384}}) {
        const std::vector<std::string> recs = records(c.count, c.length, 3);
        put("F.TMP", join(recs));
        int32_t letzter = 0;
        int runs = runWithFaults(
            [&] {
                int32_t erster = 1;
                letzter = 999;
                DB_ShellSort(at("F.TMP"), int16_t(c.length), erster, letzter, 5, 6, 1, "");
            },
            [&](const FaultRun& run) {
                const std::vector<std::string> now = split(get("F.TMP"), c.length);
                EXPECT_TRUE(sameRecords(now, recs))
                    << c.length << " run " << run.run;
                if (!run.hit) {
                    EXPECT_EQ(letzter, int32_t(c.count));
                    EXPECT_TRUE(std::is_sorted(now.begin(), now.end(), [](const std::string& a, const std::string& b) {
                        return a.substr(4, 6) < b.substr(4, 6);
                    }));
                }
                put("F.TMP", join(recs));
            });
        // The open, the read, each written piece and the close fail in turn.
        EXPECT_GE(runs, 5) << c.length;
    }
}

}  // namespace
}  // namespace bau::test
