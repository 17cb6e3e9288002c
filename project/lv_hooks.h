#pragma once
// What the bill-of-quantities cursor `LV` asks of the subsystems above it:
// the position's calculation sheet (the calculation-line table
// `LVK7Zeilen` that `KALK` loads and edits), the long text with its gap
// fill-ins, and the totals. Those subsystems register these hooks in their
// apartment, or as the defaults of every apartment when they are linked in
// (a namespace-scope registration filling their members of
// `lvHookDefaults()`); without either, each hook has the empty default
// named at its member, so a bill can be read and written without them. The
// long text and the totals are the project's own (project/bill_hooks.h) and
// are the defaults of their two hooks.

#include "base/variant.h"
#include "records/channels.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bau {

struct LVHooks {
    // An `LV` object was created: the shared table is emptied (500 lines, a
    // block list of 501 entries), its line count set to 0 and `K7Gelesen`
    // to false. Default: nothing.
    std::function<void()> k7TabelleLeeren;
    // A move read another position: the line count becomes 0 and
    // `K7Gelesen` false, so `KALK` loads the sheet again at its next use.
    // Default: nothing.
    std::function<void()> k7ZeilenVergessen;
    // The line count of `LVK7Zeilen` (lines loaded since the last move).
    // Default: 0, so `DBPut` leaves the sheet alone.
    std::function<int16_t()> k7ZeilenAnzahl;
    // `K7Gelesen`: the lines of the position were loaded since the last
    // move, so `DBPut` saves them even when none are left (an emptied
    // sheet is stored as head 0). Default: false.
    std::function<bool()> k7Gelesen;
    // `K7ZeilenRechnen` and `K7ZeilenSpeichern` (kind "LV", owner key of 15
    // blanks) of the loaded lines; `kopf` comes in as the position's sheet
    // head and receives the chain's first block (it stays when the lines
    // are not the position's or could not be stored). Called when the line
    // count is above 0 or the sheet was loaded. Default: nothing.
    std::function<void(int32_t& kopf)> k7RechnenUndSpeichern;
    // `LV_LangtextAufbauen` (mode 4): the long text as read, with the gap
    // table's head, the position number, `SaA` and `KTx`; returns the text
    // with the gaps filled in. Default: `langtextMitLuecken`.
    std::function<std::string(const std::string& text, int32_t lueckenKopf, const std::string& PNr,
                              const std::string& SaA, const std::string& KTx)>
        langtextAufbauen;
    // `LVSummenErmitteln` over the records 41 to `anz` of the ".PLV"
    // channel. Default: `summenDesLV`.
    std::function<void(const Kanal& kanal, int32_t anz, std::vector<double>& LVSumMitZuNa,
                       std::vector<double>& LVSumOhneZuNa, double& LVEnthZuNa, double& LVKostenGesamt,
                       double& LVStundenGesamt, Variant& Varinate, Variant& Zuord, Variant& Aktion)>
        summenErmitteln;
};

// Registers the hooks of the calling apartment in place of the defaults;
// empty members do nothing, but the long text and the totals take the
// project's own.
void setLVHooks(LVHooks hooks);
// The hooks of every apartment that sets none of its own; each subsystem
// fills its members while the program starts.
LVHooks& lvHookDefaults();
const LVHooks& lvHooks();

}  // namespace bau
