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
