/*
 * Sorts a range of strings in place by a key cut from each element, reporting the passes to the
 * host form's status bar. The order is worked out on indexes and integer key ranks first, and the
 * strings move only at the end. Exchange passes run only when some but not all keys are equal,
 * since they then decide how the equal ones end up.
 */
#include "base/shell_sort.h"

#include "platform/textservice/textdienst.h"

#include "base/basic_types.h"
#include "base/host_form.h"
#include "base/numbers.h"
#include "base/strings.h"
#include "core/status.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace bau {

// The cut comes before the trim, so start and laenge count from the untrimmed element.
std::string sortKey(std::string_view element, int32_t start, int16_t laenge, std::string_view trimmen,
                    bool grossSchreiben) {
    std::string k = Mid(element, start, laenge);
    if (grossSchreiben) k = UCase(k);
    if (trimmen == "L") return LTrim(k);
    if (trimmen == "R") return RTrim(k);
    if (trimmen == "B") return Trim(k);
    return k;
}

namespace {

// Ranks of the keys: equal keys share a rank, a greater key has a greater
// one. byKey receives the indexes in key order; `distinct` whether no two
// keys are equal.
std::vector<uint32_t> ranksOf(const std::vector<std::string>& keys, std::vector<int32_t>& byKey, bool& distinct,
                              bool& allEqual) {
    byKey.resize(keys.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(),
              [&](int32_t a, int32_t b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
    std::vector<uint32_t> rank(keys.size(), 0);
    uint32_t r = 0;
    // Keys b, a, b get the ranks 1, 0, 1. The order of equal keys within byKey is unspecified, so
    // it serves as a result only when distinct is true.
    for (std::size_t k = 1; k < byKey.size(); ++k) {
        if (keys[std::size_t(byKey[k - 1])] != keys[std::size_t(byKey[k])]) ++r;
        rank[std::size_t(byKey[k])] = r;
    }
    distinct = byKey.size() < 2 || r + 1 == byKey.size();
    allEqual = r == 0;
    return rank;
}

}  // namespace

std::vector<int32_t> shellSortOrder(int32_t erster, int32_t letzter, bool ascending,
                                    const std::function<std::vector<std::string>()>& keys,
                                    const std::function<void(int32_t)>& pass) {
    std::vector<int32_t> order(letzter >= erster ? std::size_t(int64_t{letzter} - erster + 1) : 0);
    std::iota(order.begin(), order.end(), 0);
    // The passes up to the first that compares anything.
    int32_t announced = 0;
    // The first gap comes from the last index, not the range length, so early passes may compare
    // nothing: 6 to 10 starts with gap 5, which fits no pair, and stops at gap 2 with two passes
    // announced.
    int32_t gap = letzter / 2;
    for (; gap > 0; gap /= 2) {
        pass(++announced);
        if (int64_t{erster} <= int64_t{letzter} - gap) break;
    }
    // No gap fits a pair, as with a single element: the order stays unchanged and keys is not
    // called.
    if (gap <= 0) return order;

    std::vector<int32_t> byKey;
    bool distinct = false, allEqual = false;
    const std::vector<uint32_t> rank = ranksOf(keys(), byKey, distinct, allEqual);
    auto laterPass = [&](int32_t n) {
        if (n > announced) pass(n);
    };
    if (distinct || allEqual) {
        // The sorted order is the only one (distinct), or nothing is ever
        // out of order (all equal).
        if (distinct) order = byKey;
        if (distinct && !ascending) std::reverse(order.begin(), order.end());
        // The remaining passes are still announced although nothing is exchanged: from gap 5 two
        // more follow, for 2 and 1.
        for (int32_t n = announced + 1; gap / 2 > 0; gap /= 2) laterPass(n++);
        return order;
    }
    // Rank above, index below: one word per element, exchanged whole.
    std::vector<uint64_t> slot(order.size());
    // Comparisons look at the rank alone, so equal keys are never out of order; the index travels
    // along.
    for (std::size_t i = 0; i < slot.size(); ++i) slot[i] = (uint64_t{rank[i]} << 32) | uint64_t(i);
    auto at = [&](int32_t r) -> uint64_t& { return slot[std::size_t(int64_t{r} - erster)]; };
    if (ascending)
        shellSortExchanges(
            erster, letzter, [&](int32_t i, int32_t j) { return (at(i) >> 32) > (at(j) >> 32); },
            [&](int32_t i, int32_t j) { std::swap(at(i), at(j)); }, laterPass);
    else
        shellSortExchanges(
            erster, letzter, [&](int32_t i, int32_t j) { return (at(i) >> 32) < (at(j) >> 32); },
            [&](int32_t i, int32_t j) { std::swap(at(i), at(j)); }, laterPass);
    for (std::size_t k = 0; k < slot.size(); ++k) order[k] = int32_t(slot[k] & 0xFFFFFFFFu);
    return order;
}

void ArrShellSort(std::vector<std::string>& arr, int32_t untergrenze, int32_t& erster,
                  int32_t& letzter, int32_t start, int16_t laenge, int16_t richtung,
                  std::string_view trimmen, bool grossSchreiben) {
    // The clamped bounds go back to the caller through the references.
    const int32_t obergrenze = untergrenze + static_cast<int32_t>(arr.size()) - 1;
    if (erster < untergrenze) erster = untergrenze;
    if (letzter > obergrenze) letzter = obergrenze;

    // The pass estimate takes the logarithm of the last index.
    if (letzter < 1) raiseBasicError(err::kIllegalCall);
    // Rounding can exceed the real count: 12 gives 4, while the gaps 6, 3 and 1 make 3 passes.
    const Long passes = CLng(std::log(static_cast<double>(letzter)) / std::log(2.0));

    MDIMainForm& host = MDIMain();
    host.StatusBar_Handler(1, 1, passes, textdienst().GetText(15860));

    auto at = [&](int64_t i) -> std::string& { return arr[static_cast<std::size_t>(i - untergrenze)]; };
    const int32_t from = erster;
    auto keys = [&] {
        std::vector<std::string> k(std::size_t(int64_t{letzter} - from + 1));
        for (std::size_t i = 0; i < k.size(); ++i) k[i] = sortKey(at(from + int64_t(i)), start, laenge, trimmen, grossSchreiben);
        return k;
    };
    const std::vector<int32_t> order = shellSortOrder(erster, letzter, richtung >= 0, keys,
                                                      [&](int32_t pass) { host.StatusBar_Handler(2, pass, 0, ""); });
    // order[k] is the offset of the element that belongs at place k. Writing in place would
    // overwrite strings still to be moved.
    std::vector<std::string> moved(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) moved[k] = std::move(at(from + int64_t(order[k])));
    for (std::size_t k = 0; k < order.size(); ++k) at(from + int64_t(k)) = std::move(moved[k]);

    // Reports the estimated last pass, which the sort itself may not have reached.
    if (passes > 0) host.StatusBar_Handler(2, passes, 0, "");
    host.StatusBar_Handler(3, 0, 0, "");
}

}  // namespace bau
