#pragma once
// How a clearing routine empties a record: the common rule by field type
// (texts blank, numbers 0, flag bits and filler NUL) applied field by field
// in stored order, except for the fields a plan lists as departures.
// A plan is checked at compile time: its fields tile the record and every
// departure names one of its fields, in field order.

#include "core/layout.h"
#include "core/record.h"

#include <span>

namespace bau {

enum class Departure : unsigned char {
    Nul,       // NUL characters instead of blanks
    MinusOne,  // Integer -1 instead of 0
    Letter,    // a one-character text set to a fixed letter
    Keep,      // left as it is
};

struct FieldDeparture {
    Field field;
    Departure how;
    char letter = '\0';
};

struct ClearingPlan {
    const char* routine;  // the routine's name, the source of its errors
    int length;
    std::span<const LayoutField> fields;
    std::span<const FieldDeparture> departures;
};

constexpr bool planIsSound(const ClearingPlan& plan) {
    if (!layout::tilesRecord(plan.fields, plan.length)) return false;
    std::size_t d = 0;
    for (const LayoutField& f : plan.fields) {
        if (d < plan.departures.size() && plan.departures[d].field.pos == f.field.pos) {
            const FieldDeparture& dep = plan.departures[d];
            if (dep.field.width != f.field.width) return false;
            if (dep.how == Departure::MinusOne && (f.type != FieldType::Number || f.field.width != 2))
                return false;
            if (dep.how == Departure::Letter && (f.type != FieldType::Text || f.field.width != 1))
                return false;
            ++d;
        }
    }
    return d == plan.departures.size();
}

// Empties r by the plan. A record of another length raises error 9 with the
// routine's name as source and leaves r untouched.
void clearRecord(Record& r, const ClearingPlan& plan);

}  // namespace bau
