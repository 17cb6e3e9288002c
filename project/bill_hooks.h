#pragma once
// The long text with its gaps filled and the totals as the bill-of-quantities
// cursor asks for them (project/lv_hooks.h): they are the project's own, so
// they are the defaults of those hooks in every apartment.

#include "base/variant.h"
#include "records/channels.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

// `LV.LTxt`: mode 4 on a fresh table of 1001 rows, with the gap table whose
// head is given, no hand-over of kind-0 gaps, and the open project's ".PLT".
std::string langtextMitLuecken(const std::string& text, int32_t lueckenKopf, const std::string& PNr,
                               const std::string& SaA, const std::string& KTx);

// `LV.SummenRechnen`: `LVSummenErmitteln` with the caller's optional
// arguments (Missing when not given).
void summenDesLV(const Kanal& kanal, int32_t anz, std::vector<double>& LVSumMitZuNa,
                 std::vector<double>& LVSumOhneZuNa, double& LVEnthZuNa, double& LVKostenGesamt,
                 double& LVStundenGesamt, Variant& Varinate, Variant& Zuord, Variant& Aktion);

}  // namespace bau
