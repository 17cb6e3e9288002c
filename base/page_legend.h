#pragma once
// The page-legend drawer of the estimating and costing lists, as far as the
// runtime base makes and drops it: the apartment holds at most one drawer
// (`LegendeObjekt`), the name of the legend it draws (`LegendeAktuell`,
// "" for none) and the ten legend values (`LegendePar`, 1 to 10). What a
// drawer draws is the page legends' own business; a drawer whose print
// object is never set receives no page events and draws nothing.

#include "base/variant.h"
#include "platform/printer/paginor.h"

#include <array>
#include <memory>
#include <string>

namespace bau {

struct LegendenZustand;

class PPLegendenCls {
public:
    // Made without a print object, for the legend state it clears when dropped.
    explicit PPLegendenCls(LegendenZustand& zustand) : zustand_(zustand) {}
    // Dropping the drawer clears the legend name and the ten legend values.
    ~PPLegendenCls();
    PPLegendenCls(const PPLegendenCls&) = delete;
    PPLegendenCls& operator=(const PPLegendenCls&) = delete;

    const std::shared_ptr<Paginor_4>& printObject() const { return printObject_; }

private:
    LegendenZustand& zustand_;
    std::shared_ptr<Paginor_4> printObject_;
};

// The drawer comes last, so it is dropped while the values it clears still live.
struct LegendenZustand {
    std::string LegendeAktuell;
    std::array<Variant, 11> LegendePar;  // 1 to 10; element 0 unused
    std::unique_ptr<PPLegendenCls> LegendeObjekt;
};

LegendenZustand& legendenZustand();

// A new drawer in the apartment's one place (the one before is dropped).
void legendeAnlegen();
// Drops the apartment's drawer, when there is one.
void legendeFreigeben();

}  // namespace bau
