#pragma once
// In-memory Shell sort of a range of a text array by a key that is a
// substring of each element. The array is held as a vector with the lower
// bound of the original array (element i is arr[i - untergrenze]); whole
// elements are moved, keys are only read and are extracted afresh for every
// comparison. Progress goes to MDIMain.StatusBar_Handler.

#include <cstdint>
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
