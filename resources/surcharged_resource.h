#pragma once
// The fields that labour, material and equipment resources share beyond the
// common head: the three surcharge indexes (0 to 99 of the project's
// surcharge table, -1 for none), the cost type and the goods group. The
// classes store them as given; the calculation reads them.

#include "resources/resource_cursor.h"

namespace bau {

class SurchargedResource : public ResourceCursor {
public:
    int16_t Zu1() const { return integer(layout::BMZuschlaege::Zu1); }
    void setZu1(int16_t v) { setInteger(layout::BMZuschlaege::Zu1, v); }
    int16_t Zu2() const { return integer(layout::BMZuschlaege::Zu2); }
    void setZu2(int16_t v) { setInteger(layout::BMZuschlaege::Zu2, v); }
    int16_t Zu3() const { return integer(layout::BMZuschlaege::Zu3); }
    void setZu3(int16_t v) { setInteger(layout::BMZuschlaege::Zu3, v); }
    int16_t KoA() const { return integer(layout::BMZuschlaege::KoA); }
    void setKoA(int16_t v) { setInteger(layout::BMZuschlaege::KoA, v); }
    int16_t WGr() const { return integer(layout::BMZuschlaege::WGr); }
    void setWGr(int16_t v) { setInteger(layout::BMZuschlaege::WGr, v); }

protected:
    using ResourceCursor::ResourceCursor;
};

}  // namespace bau
