#include "base/shell_sort.h"

#include "platform/textservice/textdienst.h"

#include "base/basic_types.h"
#include "base/host_form.h"
#include "base/numbers.h"
#include "base/strings.h"
#include "core/status.h"

#include <cmath>
#include <utility>

namespace bau {

std::string sortKey(std::string_view element, int32_t start, int16_t laenge, std::string_view trimmen,
                    bool grossSchreiben) {
    std::string k = Mid(element, start, laenge);
    if (grossSchreiben) k = UCase(k);
    if (trimmen == "L") return LTrim(k);
    if (trimmen == "R") return RTrim(k);
    if (trimmen == "B") return Trim(k);
    return k;
}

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

    auto at = [&](int32_t i) -> std::string& { return arr[static_cast<std::size_t>(i - untergrenze)]; };
    const bool aufsteigend = richtung >= 0;
    auto outOfOrder = [&](int32_t i, int32_t j) {
        std::string a = sortKey(at(i), start, laenge, trimmen, grossSchreiben);
        std::string b = sortKey(at(j), start, laenge, trimmen, grossSchreiben);
        return aufsteigend ? a > b : a < b;
    };
    auto exchange = [&](int32_t i, int32_t j) { std::swap(at(i), at(j)); };
    shellSortExchanges(erster, letzter, outOfOrder, exchange,
                       [&](int32_t pass) { host.StatusBar_Handler(2, pass, 0, ""); });

    if (passes > 0) host.StatusBar_Handler(2, passes, 0, "");
    host.StatusBar_Handler(3, 0, 0, "");
}

}  // namespace bau
