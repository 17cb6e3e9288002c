/*
 * Pins ArrShellSort, which sorts part of a string array in place by a key cut from each element,
 * and the progress it reports to the host form. The caller passes the array's lower bound, so
 * first and last index count from there and not from the vector's 0. The fixture's hook records
 * each report as code, two numbers and text: code 1 opens the sort, 2 follows a pass and 3 closes
 * it. Tests of reports compare the whole list, order included.
 */
#include "base/shell_sort.h"
#include "platform/textservice/textdienst.h"

#include "base/host_form.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <functional>
#include <tuple>

namespace bau {
namespace {

using Report = std::tuple<int16_t, int32_t, int32_t, std::string>;

class ShellSort : public test::ApartmentTest {
protected:
    void SetUp() override {
        test::ApartmentTest::SetUp();
        // The hook holds this, so it is only good for as long as the fixture lives.
        MDIMain().setProgressHook([this](int16_t a, int32_t w1, int32_t w2, const std::string& k) {
            reports_.emplace_back(a, w1, w2, k);
        });
    }

    // Sorts a 1-based array completely and returns it.
    std::vector<std::string> sorted(std::vector<std::string> arr, int16_t richtung,
                                    std::string_view trimmen, bool gross = false,
                                    int32_t start = 1, int16_t laenge = 1) {
        // Both bounds must be variables, because the sort writes corrected values back into them.
        int32_t erster = 1, letzter = static_cast<int32_t>(arr.size());
        ArrShellSort(arr, 1, erster, letzter, start, laenge, richtung, trimmen, gross);
        return arr;
    }

    std::vector<Report> reports_;
};

using V = std::vector<std::string>;

TEST_F(ShellSort, OrdersByKeyWithDirectionTrimAndCase) {
    struct Fall {
        const char* name;
        V eingabe;
        int16_t richtung;
        const char* trimmen;
        bool gross;
        int16_t laenge;
        V erwartet;
    };
    // Direction 0 sorts upwards and -1 downwards. Trimming and upper-casing touch only the key
    // used for comparing: "  C" keeps its blanks in the result and "a" stays lower case. The key
    // length of 3 in the trim rows matters, as a single character of "  C" would be just a blank.
    const Fall faelle[] = {
        {"ascending", {"C", "A", "D", "B"}, 0, "", false, 1, {"A", "B", "C", "D"}},
        {"descending", {"C", "A", "D", "B"}, -1, "", false, 1, {"D", "C", "B", "A"}},
        {"leading blanks trimmed", {"  C", " B", "A"}, 0, "L", false, 3, {"A", " B", "  C"}},
        {"blank sorts first untrimmed", {"A", "  C", " B"}, 0, "", false, 3, {"  C", " B", "A"}},
        {"both sides trimmed", {"B  ", " A "}, 0, "B", false, 3, {" A ", "B  "}},
        {"upper-cased keys", {"B", "a"}, 0, "", true, 1, {"a", "B"}},
        {"binary without upper-casing", {"a", "B"}, 0, "", false, 1, {"B", "a"}},
        // Byte order: an umlaut (0xC4) sorts after Z.
        {"bytes above 127", {"\xC4", "Z"}, 0, "", false, 1, {"Z", "\xC4"}},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(sorted(f.eingabe, f.richtung, f.trimmen, f.gross, 1, f.laenge), f.erwartet);
    }
    // A key beyond the end of an element is empty and sorts first.
    EXPECT_EQ(sorted({"xB", "yA", "z"}, 0, "", false, 2, 1), (V{"z", "yA", "xB"}));
}

TEST_F(ShellSort, SortsAShuffledThousandByAKeyPrefix) {
    V arr;
    // 7919 shares no factor with 1000, so the keys 1000 to 1999 occur once each in scrambled
    // order. With no equal keys, sorting by the four-character prefix must match std::sort on the
    // full text, even though a shell sort does not keep equal keys in order.
    for (int i = 0; i < 1000; ++i) arr.push_back(std::to_string((i * 7919) % 1000 + 1000) + "|" + std::to_string(i));
    V erwartet = arr;
    std::sort(erwartet.begin(), erwartet.end(), std::greater<>());
    EXPECT_EQ(sorted(arr, -1, "", false, 1, 4), erwartet);
}

TEST_F(ShellSort, BoundsAreCorrectedAndWrittenBack) {
    V arr{"D", "B", "A", "C"};  // lower bound 0: elements 0..3
    // Both lie outside the array and are pulled to its edges, 0 and 3.
    int32_t erster = -5, letzter = 99;
    ArrShellSort(arr, 0, erster, letzter, 1, 1, 0, "");
    EXPECT_EQ(arr, (V{"A", "B", "C", "D"}));
    EXPECT_EQ(erster, 0);
    EXPECT_EQ(letzter, 3);
}

TEST_F(ShellSort, NegativeLowerBoundIsSortedWhenARunEndsWithASwapAtRowZero) {
    // Elements -3..3; the first run's last swap is at row 0 and leaves rows
    // -1 and 0 out of order.
    V arr{"B", "A", "D", "E", "C", "F", "G"};
    int32_t erster = -3, letzter = 3;
    ArrShellSort(arr, -3, erster, letzter, 1, 1, 0, "");
    EXPECT_EQ(arr, (V{"A", "B", "C", "D", "E", "F", "G"}));
}

TEST_F(ShellSort, SortsOnlyItsRange) {
    V arr;
    // The array falls from 1100 to 1001, so any step outside rows 41 to 50 would move a neighbour
    // and show up.
    for (int i = 100; i >= 1; --i) arr.push_back(std::to_string(1000 + i));
    V vorher = arr;
    int32_t erster = 41, letzter = 50;
    ArrShellSort(arr, 1, erster, letzter, 1, 4, 0, "");
    for (int i = 1; i <= 100; ++i) {
        if (i >= 41 && i <= 50) continue;
        EXPECT_EQ(arr[i - 1], vorher[i - 1]) << i;
    }
    V mitte(arr.begin() + 40, arr.begin() + 50);
    EXPECT_TRUE(std::is_sorted(mitte.begin(), mitte.end()));
    // Row 50 held the smallest value of the range, 1051, which now comes first.
    EXPECT_EQ(mitte.front(), vorher[49]);
}

TEST_F(ShellSort, ReportsPassesToTheHost) {
    // Equal elements cause no swaps, so each gap needs a single pass and the number of reports is
    // predictable.
    V arr(1000, "x");
    int32_t erster = 1, letzter = 1000;
    ArrShellSort(arr, 1, erster, letzter, 1, 1, 0, "");
    // Gaps 500, 250, 125, 62, 31, 15, 7, 3, 1: nine passes, then the estimate.
    std::vector<Report> erwartet{{1, 1, 10, textdienst().GetText(15860)}};
    for (int32_t p = 1; p <= 9; ++p) erwartet.emplace_back(2, p, 0, "");
    erwartet.emplace_back(2, 10, 0, "");
    erwartet.emplace_back(3, 0, 0, "");
    EXPECT_EQ(reports_, erwartet);
}

TEST_F(ShellSort, LastIndexOneSortsNothingAndReportsStartAndEnd) {
    V arr{"B", "A"};
    int32_t erster = 0, letzter = 1;
    ArrShellSort(arr, 0, erster, letzter, 1, 1, 0, "");
    EXPECT_EQ(arr, (V{"B", "A"}));
    // The range covers two elements, but with a last index of 1 no pass runs: the estimate is 0
    // and no report with code 2 appears.
    EXPECT_EQ(reports_, (std::vector<Report>{{1, 1, 0, textdienst().GetText(15860)}, {3, 0, 0, ""}}));
}

TEST_F(ShellSort, InvalidArgumentsRaiseError5) {
    V arr{"B", "A"};
    // A last index below the lower bound is refused before the opening report, so the host never
    // sees a sort begin.
    int32_t erster = 1, letzter = 0;
    EXPECT_EQ(test::raisedError([&] { ArrShellSort(arr, 1, erster, letzter, 1, 1, 0, ""); }), 5);
    EXPECT_TRUE(reports_.empty());

    letzter = 2;
    // Key positions count from 1, so a start of 0 is refused and the array stays as it was.
    EXPECT_EQ(test::raisedError([&] { ArrShellSort(arr, 1, erster, letzter, 0, 1, 0, ""); }), 5);
    EXPECT_EQ(arr, (V{"B", "A"}));
}

TEST_F(ShellSort, WorksWithoutAHostHook) {
    // An empty hook has to be skipped rather than called, and the sort itself must not depend on
    // it.
    MDIMain().setProgressHook({});
    V arr{"B", "A", "C"};
    int32_t erster = 1, letzter = 3;
    ArrShellSort(arr, 1, erster, letzter, 1, 1, 0, "");
    EXPECT_EQ(arr, (V{"A", "B", "C"}));
    EXPECT_TRUE(reports_.empty());
}

}  // namespace
}  // namespace bau
