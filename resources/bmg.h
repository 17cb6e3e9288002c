#pragma once
// `BMG`: the cursor over the equipment resources of the open project
// ("<project>.BMG"), built as `BML` is (resource_cursor.h). Its own rules:
// `GerArt` is the equipment kind 0 to 99, kept as digits in a two-character
// field; `DBPut` always stamps today's date; there is no `UserID` property.

#include "base/variant.h"
#include "resources/surcharged_resource.h"

namespace bau {

class BMG : public SurchargedResource {
public:
    BMG();

    std::string BGLNr() const { return text(layout::BMGSatz::BGLNr); }
    void setBGLNr(const std::string& v) { setText(layout::BMGSatz::BGLNr, v); }
    double NeuWe() const { return dbl(layout::BMGSatz::NeuWe); }
    void setNeuWe(double v) { setDbl(layout::BMGSatz::NeuWe, v); }
    double AV() const { return dbl(layout::BMGSatz::AV); }
    void setAV(double v) { setDbl(layout::BMGSatz::AV, v); }
    double Rep() const { return dbl(layout::BMGSatz::Rep); }
    void setRep(double v) { setDbl(layout::BMGSatz::Rep, v); }
    std::string Antr() const { return text(layout::BMGSatz::Antr); }
    void setAntr(const std::string& v) { setText(layout::BMGSatz::Antr, v); }
    std::string VerlA() const { return text(layout::BMGSatz::VerlA); }
    void setVerlA(const std::string& v) { setText(layout::BMGSatz::VerlA, v); }
    float Gew() const { return single(layout::BMGSatz::Gew); }
    void setGew(float v) { setSingle(layout::BMGSatz::Gew, v); }
    float Vol() const { return single(layout::BMGSatz::Vol); }
    void setVol(float v) { setSingle(layout::BMGSatz::Vol, v); }
    float MoLei() const { return single(layout::BMGSatz::MoLei); }
    void setMoLei(float v) { setSingle(layout::BMGSatz::MoLei, v); }
    double VorhMg() const { return dbl(layout::BMGSatz::VorhMg); }
    void setVorhMg(double v) { setDbl(layout::BMGSatz::VorhMg, v); }
    double BDau() const { return dbl(layout::BMGSatz::BDau); }
    void setBDau(double v) { setDbl(layout::BMGSatz::BDau, v); }
    double SDau() const { return dbl(layout::BMGSatz::SDau); }
    void setSDau(double v) { setDbl(layout::BMGSatz::SDau, v); }
    // The leading number of the field as a Double (0 for blanks or NULs);
    // the field of the older layout is not consulted. A let outside 0 to 99
    // reports 9 and keeps the stored kind.
    Variant GerArt() const;
    void setGerArt(const Variant& v);
    int16_t KoAL() const { return integer(layout::BMGSatz::KoAL); }
    void setKoAL(int16_t v) { setInteger(layout::BMGSatz::KoAL, v); }
    int16_t KoAM() const { return integer(layout::BMGSatz::KoAM); }
    void setKoAM(int16_t v) { setInteger(layout::BMGSatz::KoAM, v); }
};

}  // namespace bau
