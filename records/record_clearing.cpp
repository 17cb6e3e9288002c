// Clearing routines of the records whose layouts the subsystems own. Each is
// the common rule over the layout's fields plus the departures listed here.

#include "records/record_clearing.h"

#include "layouts/address_layout.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "layouts/offer_register_layout.h"
#include "layouts/position_layout.h"
#include "layouts/element_layout.h"
#include "records/clearing_plan.h"
#include "layouts/resource_layout.h"

namespace bau {

namespace {

using enum Departure;

// The flag bytes at 101-108 are bits, so they clear to NUL, not blanks.
constexpr ClearingPlan kLVPlan{"LVSatzLeeren", layout::LVSatz::kLength, layout::LVSatz::kFields,
                               {}};
// Checked while compiling: a plan that planIsSound rejects stops the build, so a layout change
// that breaks a plan shows before a record is cleared with it.
static_assert(planIsSound(kLVPlan));

constexpr ClearingPlan kABBPlan{"ABBSatzLeeren", layout::ABBSatz::kLength,
                                layout::ABBSatz::kFields, {}};
static_assert(planIsSound(kABBPlan));

// The kind letter and the surcharge indexes "none" (-1) of a resource.
template <char kLetter>
constexpr FieldDeparture kResourceDepartures[] = {
    {layout::BMSatz::kindLetter, Letter, kLetter},
    {layout::BMZuschlaege::Zu1, MinusOne},
    {layout::BMZuschlaege::Zu2, MinusOne},
    {layout::BMZuschlaege::Zu3, MinusOne},
};
// The length comes from BMSatz, shared by the four resource plans, while the fields come from each
// kind's own layout.
constexpr ClearingPlan kBMLPlan{"BMLSatzLeeren", layout::BMSatz::kLength,
                                layout::BMLSatz::kFields, kResourceDepartures<'L'>};
static_assert(planIsSound(kBMLPlan));

// A table of its own because this kind also needs `RGTNr` as NUL. The first four entries repeat
// kResourceDepartures, so a change to the surcharge rule there has to be made here too.
constexpr FieldDeparture kBMMDepartures[] = {
    {layout::BMSatz::kindLetter, Letter, 'M'},
    {layout::BMZuschlaege::Zu1, MinusOne},
    {layout::BMZuschlaege::Zu2, MinusOne},
    {layout::BMZuschlaege::Zu3, MinusOne},
    {layout::BMMSatz::RGTNr, Nul},
};
constexpr ClearingPlan kBMMPlan{"BMMSatzLeeren", layout::BMSatz::kLength,
                                layout::BMMSatz::kFields, kBMMDepartures};
static_assert(planIsSound(kBMMPlan));

constexpr ClearingPlan kBMGPlan{"BMGSatzLeeren", layout::BMSatz::kLength,
                                layout::BMGSatz::kFields, kResourceDepartures<'G'>};
static_assert(planIsSound(kBMGPlan));

// Only the kind letter departs; unlike the other three resource kinds, no surcharge index is set
// to -1 here.
constexpr FieldDeparture kBMADepartures[] = {{layout::BMSatz::kindLetter, Letter, 'A'}};
constexpr ClearingPlan kBMAPlan{"BMASatzLeeren", layout::BMSatz::kLength,
                                layout::BMASatz::kFields, kBMADepartures};
static_assert(planIsSound(kBMAPlan));

constexpr ClearingPlan kPELPlan{"PELSatzLeeren", layout::PELSatz::kLength,
                                layout::PELSatz::kFields, {}};
static_assert(planIsSound(kPELPlan));

constexpr ClearingPlan kPOKPlan{"POKSatzLeeren", layout::POKSatz::kLength,
                                layout::POKSatz::kFields, {}};
static_assert(planIsSound(kPOKPlan));

// The kind letter stays blank here; the keyed insert writes "V" into it.
constexpr ClearingPlan kABVPlan{"SatzLeeren10", layout::ABVSatz::kLength,
                                layout::ABVSatz::kFields, {}};
static_assert(planIsSound(kABVPlan));

constexpr ClearingPlan kADRV3Plan{"ADRV3SatzLeeren", layout::ADRV3Satz::kLength,
                                  layout::ADRV3Satz::kFields, {}};
static_assert(planIsSound(kADRV3Plan));

constexpr ClearingPlan kADRPlan{"ADRSatzLeeren", layout::ADRSatz::kLength,
                                layout::ADRSatz::kFields, {}};
static_assert(planIsSound(kADRPlan));

}  // namespace

// These wrappers bind each plan to a plain function with the signature of ClearingRoutine, so that
// they can be handed out as pointers.
void LVSatzLeeren(Record& r) { clearRecord(r, kLVPlan); }
void ABBSatzLeeren(Record& r) { clearRecord(r, kABBPlan); }
void BMLSatzLeeren(Record& r) { clearRecord(r, kBMLPlan); }
void BMMSatzLeeren(Record& r) { clearRecord(r, kBMMPlan); }
void BMGSatzLeeren(Record& r) { clearRecord(r, kBMGPlan); }
void BMASatzLeeren(Record& r) { clearRecord(r, kBMAPlan); }
void PELSatzLeeren(Record& r) { clearRecord(r, kPELPlan); }
void POKSatzLeeren(Record& r) { clearRecord(r, kPOKPlan); }
void SatzLeeren10(Record& r) { clearRecord(r, kABVPlan); }
void ADRV3SatzLeeren(Record& r) { clearRecord(r, kADRV3Plan); }
void ADRSatzLeeren(Record& r) { clearRecord(r, kADRPlan); }

// Works on a struct in memory instead of a Record, so no plan and no length check apply. Fields
// are set one by one: one added to ABFZeile keeps its old value until it gets a line here.
void ABFSatzLeeren(ABFZeile& row) {
    row.PNr.fill(' ');
    row.VarKz.fill(' ');
    row.Res16 = 0;
    row.Ans.fill(' ');
    row.Erg = 0;
    row.Res78 = 0;
    row.Res82 = 0;
    row.BCd.fill(' ');
    row.Fi = 0;
    row.Lz = 0;
    row.AZ = 0;
    row.PrV.fill(' ');
    row.Res97.fill('\0');
    row.ABVRes108 = 0;
    row.AbrNaechste = 0;
    row.Res105 = 0;
    row.Res109.fill('\0');
}

void K7ZeileLeeren(std::span<K7Zeile> table, int index) {
    // Indexes count from 0: a table of 20 lines takes 0 to 19, and an empty one refuses every
    // index. The sign is tested before the cast, which would turn -1 into a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= table.size())
        throw AutomationError(err::kSubscript, "K7ZeileLeeren", errorText(err::kSubscript));
    K7Zeile& line = table[static_cast<std::size_t>(index)];
    // The line amounts survive: evaluating the line sets them anew.
    const double price = line.BPr;
    const double cost = line.BKo;
    // Replaces the whole line at once, so a field added to K7Zeile is covered without a change
    // here; a text comes out blank only if its member initialiser says so. Both amounts have to be
    // copied out before this.
    line = K7Zeile{};
    line.BPr = price;
    line.BKo = cost;
}

}  // namespace bau
