#pragma once
// `BML`: the cursor over the labour resources of the open project
// ("<project>.BML"). Every object has its own record buffer and stands on
// one record at a time; all objects of an apartment share the file's count
// and the labour line store, which a move of any of them loads
// (resource_cursor.h gives the rules of the write, insert and delete).

#include "base/variant.h"
#include "resources/surcharged_resource.h"

namespace bau {

class BML : public SurchargedResource {
public:
    BML();

    double KoA1() const { return dbl(layout::BMLSatz::KoA1); }
    void setKoA1(double v) { setDbl(layout::BMLSatz::KoA1, v); }
    double KoA2() const { return dbl(layout::BMLSatz::KoA2); }
    void setKoA2(double v) { setDbl(layout::BMLSatz::KoA2, v); }
    double KoA3() const { return dbl(layout::BMLSatz::KoA3); }
    void setKoA3(double v) { setDbl(layout::BMLSatz::KoA3, v); }
    double KoA4() const { return dbl(layout::BMLSatz::KoA4); }
    void setKoA4(double v) { setDbl(layout::BMLSatz::KoA4, v); }
    // The cost of the resource, the sum of its four parts; a let splits the
    // value over the parts in their proportions.
    double ko() const;
    void setko(const Variant& v);
    int16_t Prod() const { return integer(layout::BMLSatz::Prod); }
    void setProd(int16_t v) { setInteger(layout::BMLSatz::Prod, v); }
    std::string UserID() const { return userID(); }
    void setUserID(const std::string& v) { setUserIDText(v); }
};

}  // namespace bau
