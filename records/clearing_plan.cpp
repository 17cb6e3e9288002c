/*
 * Walks a plan's fields and its departures side by side, so that each field of the record is
 * handled once, either by the rule for its type or by its listed exception.
 */
#include "records/clearing_plan.h"

#include "core/automation_error.h"
#include "core/status.h"

#include <string>

namespace bau {

namespace {
void applyCommonRule(Record& r, const LayoutField& f) {
    r.fill(f.field, f.type == FieldType::Text ? ' ' : '\0');
}

void applyDeparture(Record& r, const FieldDeparture& d) {
    switch (d.how) {
    case Departure::Nul:
        r.fill(d.field, '\0');
        break;
    case Departure::MinusOne:
        r.setInt16(d.field.pos, -1);
        break;
    case Departure::Letter:
        r.setText(d.field, std::string(1, d.letter));
        break;
    case Departure::Keep:
        break;
    }
}
}  // namespace

void clearRecord(Record& r, const ClearingPlan& plan) {
    // Checked before the first byte is touched, so a foreign buffer stays as it was.
    if (r.length() != static_cast<std::size_t>(plan.length))
        throw AutomationError(err::kSubscript, plan.routine, errorText(err::kSubscript));
    // d moves on only when a departure matches, so departures must stand in field order: one that
    // is out of place would never match, and it and those behind it would fall back to the common
    // rule.
    std::size_t d = 0;
    for (const LayoutField& f : plan.fields) {
        if (d < plan.departures.size() && plan.departures[d].field.pos == f.field.pos)
            applyDeparture(r, plan.departures[d++]);
        else
            applyCommonRule(r, f);
    }
}

}  // namespace bau
