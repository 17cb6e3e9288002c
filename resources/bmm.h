#pragma once
// `BMM`: the cursor over the material resources of the open project
// ("<project>.BMM"), built as `BML` is (resource_cursor.h). Its own rules:
// `ExtPreisWartung` is bit 5 of `KzBits`; `DBInsertKey` loads the lines of
// the record it ends on again.

#include "base/variant.h"
#include "resources/surcharged_resource.h"

namespace bau {

class BMM : public SurchargedResource {
public:
    BMM();

    // -1 when the bit is set, else 0. A let clears it for a value equal to
    // Empty or the empty text (so also 0 and False) and sets it for any
    // other, Null included; only the buffer changes.
    Variant ExtPreisWartung() const;
    void setExtPreisWartung(const Variant& v);

    double LiPr() const { return dbl(layout::BMMSatz::LiPr); }
    void setLiPr(double v) { setDbl(layout::BMMSatz::LiPr, v); }
    int16_t Rab() const { return integer(layout::BMMSatz::Rab); }
    void setRab(int16_t v) { setInteger(layout::BMMSatz::Rab, v); }
    double Fra() const { return dbl(layout::BMMSatz::Fra); }
    void setFra(double v) { setDbl(layout::BMMSatz::Fra, v); }
    double Man() const { return dbl(layout::BMMSatz::Man); }
    void setMan(double v) { setDbl(layout::BMMSatz::Man, v); }
    double LaZ() const { return dbl(layout::BMMSatz::LaZ); }
    void setLaZ(double v) { setDbl(layout::BMMSatz::LaZ, v); }
    int16_t Verl() const { return integer(layout::BMMSatz::Verl); }
    void setVerl(int16_t v) { setInteger(layout::BMMSatz::Verl, v); }
    float Gew() const { return single(layout::BMMSatz::Gew); }
    void setGew(float v) { setSingle(layout::BMMSatz::Gew, v); }
    float Vol() const { return single(layout::BMMSatz::Vol); }
    void setVol(float v) { setSingle(layout::BMMSatz::Vol, v); }
    std::string Lief() const { return text(layout::BMMSatz::Lief); }
    void setLief(const std::string& v) { setText(layout::BMMSatz::Lief, v); }
    std::string BSLNr() const { return text(layout::BMMSatz::BSLNr); }
    void setBSLNr(const std::string& v) { setText(layout::BMMSatz::BSLNr, v); }
    std::string BSLVer() const { return text(layout::BMMSatz::BSLVer); }
    void setBSLVer(const std::string& v) { setText(layout::BMMSatz::BSLVer, v); }
    double BSLFak() const { return dbl(layout::BMMSatz::BSLFak); }
    void setBSLFak(double v) { setDbl(layout::BMMSatz::BSLFak, v); }
    std::string UserID() const { return userID(); }
    void setUserID(const std::string& v) { setUserIDText(v); }
    std::string RGTNr() const { return text(layout::BMMSatz::RGTNr); }
    void setRGTNr(const std::string& v) { setText(layout::BMMSatz::RGTNr, v); }
};

}  // namespace bau
