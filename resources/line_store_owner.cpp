/*
 * Tracks, for each of five line stores in an apartment, which load filled it last. A load calls
 * `claim` and keeps the number returned; `ownedBy` later compares that number and the key with the
 * current owner.
 */
#include "resources/line_store_owner.h"

#include "core/apartment.h"
#include "core/automation_error.h"
#include "core/status.h"

#include <array>

namespace bau {

namespace {

struct Owners {
    std::array<LineStoreOwnership, 5> stores{LineStoreOwnership("L"), LineStoreOwnership("M"),
                                             LineStoreOwnership("G"), LineStoreOwnership("A"),
                                             LineStoreOwnership("LV")};
};

PerApartment<Owners> gOwners;

}  // namespace

uint64_t LineStoreOwnership::claim(int32_t record, std::string_view key) {
    owner_.record = record;
    owner_.key = std::string(key);
    owner_.generation = ++last_;
    return owner_.generation;
}

void LineStoreOwnership::release() {
    // Counting on here keeps numbers unique: after claim 1 and a release, the next claim gets 3.
    ++last_;
    owner_.record = 0;
    owner_.key.clear();
    owner_.generation = 0;
}

bool LineStoreOwnership::ownedBy(uint64_t generation, std::string_view key) const {
    // A released store and a holder that never loaded both have generation 0, which must not
    // match.
    return generation != 0 && generation == owner_.generation && key == owner_.key;
}

LineStoreOwnership& lineStoreOwner(std::string_view kind) {
    for (LineStoreOwnership& o : gOwners->stores)
        if (o.owner().kind == kind) return o;
    throw AutomationError(err::kIllegalCall, "lineStoreOwner", errorText(err::kIllegalCall));
}

}  // namespace bau
