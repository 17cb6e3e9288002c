#pragma once
// In-memory Shell sort of a range of a text array by a key that is a
// substring of each element. The array is held as a vector with the lower
// bound of the original array (element i is arr[i - untergrenze]); whole
// elements are moved. Progress goes to MDIMain.StatusBar_Handler.
//
// The order of equal keys is the Shell sort's, not a stable sort's, and
// callers rely on it. `shellSortOrder` finds that order fast: each key is
// extracted once and replaced by its rank; where all keys differ the
// sorted order is the only one, so a plain sort gives it; where some are
// equal the Shell sort's exchanges are run on the ranks, which compare as
// the keys do.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bau {

// The sort key of an element: Mid(element, start, laenge), upper-cased when
// grossSchreiben is set, then trimmed by trimmen ("L", "R", "B", else not).
std::string sortKey(std::string_view element, int32_t start, int16_t laenge, std::string_view trimmen,
                    bool grossSchreiben = false);

// The exchange order of the Shell sort over elements erster..letzter, which
// every sort of the server follows so that equal keys end in the same
// order: the gap starts at letzter / 2 (whatever erster is) and halves; for
// each gap, runs over erster..limit exchange the elements i and i + gap that
// are out of order, until a run exchanges nothing, each next run ending
// before the last exchange of the previous. pass(n) is called as pass n
// (1, 2 ...) begins.
template <class OutOfOrder, class Exchange, class Pass>
void shellSortExchanges(int32_t erster, int32_t letzter, OutOfOrder outOfOrder, Exchange exchange, Pass pass) {
    int32_t passNumber = 0;
    for (int32_t gap = letzter / 2; gap > 0; gap /= 2) {
        pass(++passNumber);
        int32_t limit = letzter - gap;
        bool swapped = false;
        do {
            swapped = false;
            int32_t lastSwap = 0;
            for (int32_t r = erster; r <= limit; ++r) {
                if (outOfOrder(r, r + gap)) {
                    exchange(r, r + gap);
                    swapped = true;
                    lastSwap = r;
                }
            }
            // A flag rather than the element number ends the runs, so that
            // an exchange at element 0 of a range starting at 0 or below
            // counts too.
            limit = lastSwap - gap;
        } while (swapped);
    }
}

// The order in which the Shell sort above leaves elements erster..letzter:
// order[k] is the index (from 0 at erster) of the element that ends at
// erster + k. keys() gives the keys of erster..letzter in that indexing;
// it is asked once, when the sort would make its first comparison (so a
// key that cannot be formed fails there, as it would in the sort), and not
// at all when nothing is compared. pass(n) is called as in
// shellSortExchanges. Keys compare by byte value.
std::vector<int32_t> shellSortOrder(int32_t erster, int32_t letzter, bool ascending,
                                    const std::function<std::vector<std::string>()>& keys,
                                    const std::function<void(int32_t)>& pass);

// Sorts elements erster..letzter in place by Mid(element, start, laenge),
// ascending for richtung >= 0, descending below. The key is upper-cased when
// grossSchreiben is set, then trimmed by trimmen: "L" leading blanks, "R"
// trailing, "B" both, anything else not at all; keys compare by byte value.
// erster and letzter are brought within the array's bounds and written back.
// A letzter below 1 raises error 5 before anything is sorted; a start below 1
// or a negative laenge raises error 5 at the first comparison.
void ArrShellSort(std::vector<std::string>& arr, int32_t untergrenze, int32_t& erster,
                  int32_t& letzter, int32_t start, int16_t laenge, int16_t richtung,
                  std::string_view trimmen, bool grossSchreiben = false);

}  // namespace bau
