// LV: the fields of the current record (the shared buffer).

#include "project/lv.h"

#include "base/numbers.h"
#include "base/strings.h"
#include "platform/utility/bits.h"
#include "project/lv_state.h"
#include "layouts/position_layout.h"
#include "project/text_sets.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bau {

namespace {

namespace P = layout::LVSatz;

std::string text(Field f) { return LVSatz().text(f); }
void setText(Field f, const std::string& v) { LVSatz().setText(f, v); }
// Only the position of `f` is used; the width follows from the type.
double zahl(Field f) { return LVSatz().dbl(f.pos); }
void setZahl(Field f, double v) { LVSatz().setDbl(f.pos, v); }

int16_t bit(int n) {
    return util::GetBit(LVSatz().text(P::flags), n);
}
// Reads the whole flags field, changes one bit and writes it back, so the other flags and the HKZ
// code kept there survive. Any value other than 0 sets the bit, -1 as well as 1.
void setBit(int n, double v) {
    std::string flags = LVSatz().text(P::flags);
    util::SetBit(flags, n, v != 0 ? 1 : 0);
    LVSatz().setText(P::flags, flags);
}

constexpr Field kEP[] = {P::EP1, P::EP2, P::EP3, P::EP4};

// A share as its text of 15 significant digits reads it back.
double fuenfzehnStellen(double x) {
    // The longest result has 22 characters (sign, 15 digits, point and a three-digit exponent), so
    // 40 bytes suffice. As an example, 0.1 + 0.2 is held as 0.30000000000000004, prints as 0.3 and
    // reads back as 0.3.
    char puffer[40];
    std::snprintf(puffer, sizeof puffer, "%.15G", x);
    return std::strtod(puffer, nullptr);
}

// The HKZ codes 0 to 3 as the property shows them.
constexpr const char* kHKZ[] = {"Z", " ", "E", "H"};
constexpr const char* kBuchstaben = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

std::string LV::SaA() const { return text(P::SaA); }
void LV::setSaA(const std::string& v) { setText(P::SaA, v); }
// There is no setter, because the number is the record's key: `setKey` looks up a position and
// moves to it, it does not renumber the current one.
std::string LV::PNr() const { return text(P::PNr); }
std::string LV::KTx() const { return text(P::KTx); }
void LV::setKTx(const std::string& v) { setText(P::KTx, v); }
std::string LV::PoA() const { return text(P::PoA); }
void LV::setPoA(const std::string& v) { setText(P::PoA, v); }
std::string LV::Zkz() const { return text(P::Zkz); }
void LV::setZkz(const std::string& v) { setText(P::Zkz, v); }
std::string LV::AKz() const { return text(P::AKz); }
void LV::setAKz(const std::string& v) { setText(P::AKz, v); }
std::string LV::EH() const { return text(P::EH); }
void LV::setEH(const std::string& v) { setText(P::EH, v); }
std::string LV::IGr() const { return text(P::IGr); }
void LV::setIGr(const std::string& v) { setText(P::IGr, v); }

double LV::LvM() const { return zahl(P::LvM); }
void LV::setLvM(double v) { setZahl(P::LvM, v); }
double LV::ArM() const { return zahl(P::ArM); }
void LV::setArM(double v) { setZahl(P::ArM, v); }
double LV::KArM() const { return zahl(P::KArM); }
void LV::setKArM(double v) { setZahl(P::KArM, v); }
double LV::Pm1() const { return zahl(P::Pm1); }
void LV::setPm1(double v) { setZahl(P::Pm1, v); }
double LV::Pm2() const { return zahl(P::Pm2); }
void LV::setPm2(double v) { setZahl(P::Pm2, v); }
double LV::Pm3() const { return zahl(P::Pm3); }
void LV::setPm3(double v) { setZahl(P::Pm3, v); }
double LV::Pm4() const { return zahl(P::Pm4); }
void LV::setPm4(double v) { setZahl(P::Pm4, v); }
double LV::EP1() const { return zahl(P::EP1); }
void LV::setEP1(double v) { setZahl(P::EP1, v); }
double LV::EP2() const { return zahl(P::EP2); }
void LV::setEP2(double v) { setZahl(P::EP2, v); }
double LV::EP3() const { return zahl(P::EP3); }
void LV::setEP3(double v) { setZahl(P::EP3, v); }
double LV::EP4() const { return zahl(P::EP4); }
void LV::setEP4(double v) { setZahl(P::EP4, v); }
// Callers can only read `Kos` and `StS`; the class offers no setter for them.
double LV::Kos() const { return zahl(P::Kos); }
double LV::StS() const { return zahl(P::StS); }

// The unit price is not stored as such; it is the sum of its four shares.
double LV::EP() const { return EP1() + EP2() + EP3() + EP4(); }

// Spreads a new unit price over the shares in their present proportion. Shares of 10, 20, 30 and
// 40 with a new price of 150 give the factor 1.5 and become 15, 30, 45 and 60. The sum is taken
// before the loop, since the loop overwrites the shares it is made of.
void LV::setEP(double v) {
    const double s = EP();
    // The absolute value lets a negative sum be scaled too, while a sum near 0 would give a
    // useless factor or a division by 0.
    if (std::fabs(s) > 0.0005) {
        const double f = v / s;
        for (Field e : kEP) setZahl(e, fuenfzehnStellen(zahl(e)) * f);
        return;
    }
    // Shares that cancel out: the first takes what the others leave, so
    // that EP reads back as the value given.
    setZahl(P::EP1, v - (EP2() + EP3() + EP4()));
}

double LV::EP_Geschuetzt() const { return bit(P::kBitEP_Geschuetzt); }
void LV::setEP_Geschuetzt(double v) { setBit(P::kBitEP_Geschuetzt, v); }
double LV::KA_Geschuetzt() const { return bit(P::kBitKA_Geschuetzt); }
void LV::setKA_Geschuetzt(double v) { setBit(P::kBitKA_Geschuetzt, v); }
int16_t LV::EP_Auswerfen() const { return bit(P::kBitEP_Auswerfen); }

Variant LV::LB_Sachgebiet() const { return Variant(text(P::LB_Sachgebiet)); }
// A number passed to these LB setters is stored as its text.
void LV::setLB_Sachgebiet(const Variant& v) { setText(P::LB_Sachgebiet, v.toString()); }
Variant LV::LB_Version() const { return Variant(text(P::LB_Version)); }
void LV::setLB_Version(const Variant& v) { setText(P::LB_Version, v.toString()); }
Variant LV::LB_Datum() const { return Variant(text(P::LB_Datum)); }
void LV::setLB_Datum(const Variant& v) { setText(P::LB_Datum, v.toString()); }
Variant LV::LB_Nummer() const { return Variant(text(P::LB_Nummer)); }
void LV::setLB_Nummer(const Variant& v) { setText(P::LB_Nummer, v.toString()); }

Variant LV::HKZ() const {
    std::string flags = text(P::flags);
    int16_t code = 0;
    // Mode 1 takes the code out of the flags. It indexes `kHKZ`, so it must lie in 0 to 3.
    HKZBits(1, flags, code);
    return Variant(std::string(kHKZ[code]));
}

void LV::setHKZ(const Variant& v) {
    if (!v.isString()) return;
    const std::string wert = v.toString();
    for (int16_t code = 0; code < 4; ++code) {
        // Only an exact match counts: "E" gives code 2, while "e" or an empty text matches no
        // entry and leaves the record unchanged.
        if (wert != kHKZ[code]) continue;
        std::string flags = text(P::flags);
        // Mode 2 puts the code into the copied flags, which then go back as a whole, so the
        // protection bits stay.
        HKZBits(2, flags, code);
        setText(P::flags, flags);
        return;
    }
}

Variant LV::Mark() const { return Variant(text(P::Mark)); }

void LV::setMark(Variant& v) {
    const std::string wert = UCase(Trim(v.toString()));
    // The caller's value changes even when the mark is refused below.
    v = Variant(wert);
    // The text is looked up as a run within the alphabet: "bc" is found and stored as "B", while
    // "ac" or "3" is not found and leaves the old mark. An empty text clears the mark to a blank.
    if (!wert.empty() && std::string_view(kBuchstaben).find(wert) == std::string_view::npos) return;
    setText(P::Mark, wert.empty() ? " " : wert.substr(0, 1));
}

Variant LV::ZA() const { return Variant(LVSatz().int16(P::ZA.pos)); }

void LV::setZA(const Variant& v) {
    if (!v.isNumeric()) return;
    const double wert = v.toDouble();
    // Checked on the double, before the conversion to 16 bits: 999.4 is refused, and the old value
    // stays.
    if (wert < 0 || wert > 999) return;
    LVSatz().setInt16(P::ZA.pos, CInt(wert));
}

}  // namespace bau
