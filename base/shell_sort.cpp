#include "base/shell_sort.h"

#include "platform/textservice/textdienst.h"

#include "base/basic_types.h"
#include "base/host_form.h"
#include "base/numbers.h"
#include "base/strings.h"
#include "platform/status.h"

#include <cmath>
#include <utility>

namespace bau {

namespace {

struct KeyRule {
    int32_t start;
    int16_t laenge;
    std::string_view trimmen;
    bool grossSchreiben;

    std::string key(const std::string& element) const {
        std::string k = Mid(element, start, laenge);
        if (grossSchreiben) k = UCase(k);
        if (trimmen == "L") return LTrim(k);
        if (trimmen == "R") return RTrim(k);
        if (trimmen == "B") return Trim(k);
        return k;
    }
};

}  // namespace

void ArrShellSort(std::vector<std::string>& arr, int32_t untergrenze, int32_t& erster,
                  int32_t& letzter, int32_t start, int16_t laenge, int16_t richtung,
                  std::string_view trimmen, bool grossSchreiben) {
    const int32_t obergrenze = untergrenze + static_cast<int32_t>(arr.size()) - 1;
    if (erster < untergrenze) erster = untergrenze;
    if (letzter > obergrenze) letzter = obergrenze;

    // The pass estimate takes the logarithm of the last index.
    if (letzter < 1) raiseBasicError(err::kIllegalCall);
    const Long passes = CLng(std::log(static_cast<double>(letzter)) / std::log(2.0));

    MDIMainForm& host = MDIMain();
    host.StatusBar_Handler(1, 1, passes, textdienst().GetText(15860));

    const KeyRule rule{start, laenge, trimmen, grossSchreiben};
    auto at = [&](int32_t i) -> std::string& { return arr[static_cast<std::size_t>(i - untergrenze)]; };
    const bool aufsteigend = richtung >= 0;

    // The gap comes from the last index alone, whatever the first one is.
    int32_t pass = 0;
    for (int32_t gap = letzter / 2; gap > 0; gap /= 2) {
        host.StatusBar_Handler(2, ++pass, 0, "");
        int32_t limit = letzter - gap;
        bool swapped = false;
        do {
            swapped = false;
            int32_t lastSwap = 0;
            for (int32_t r = erster; r <= limit; ++r) {
                std::string a = rule.key(at(r));
                std::string b = rule.key(at(r + gap));
                if (aufsteigend ? a > b : a < b) {
                    std::swap(at(r), at(r + gap));
                    swapped = true;
                    lastSwap = r;
                }
            }
            // Rows after the last swap are already in order for this gap. A
            // flag rather than the row number ends the run, so that a swap
            // at row 0 of an array with lower bound 0 or below counts too.
            limit = lastSwap - gap;
        } while (swapped);
    }

    if (passes > 0) host.StatusBar_Handler(2, passes, 0, "");
    host.StatusBar_Handler(3, 0, 0, "");
}

}  // namespace bau
