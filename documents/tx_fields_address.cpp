// The address fields (group 8) and the seventeen fields of group 128 of the
// document field list. Their values come later, by the server's request.

#include "documents/tx_fields.h"

#include <array>

namespace bau {

namespace {

// Caption: prefix, text a, then (when b is not 0) a blank and text b.
struct AdressFeld {
    int16_t nr;
    const char* prefix;
    int32_t a, b, tag;
};

constexpr int32_t kAdressat = 16420;
constexpr std::array<AdressFeld, 20> kAdressFelder{{
    {2000, "", 5115, kAdressat, 24610},   {2001, "", 6105, kAdressat, 24615},
    {2002, "", 16425, kAdressat, 24620},  {2003, "", 5105, kAdressat, 24625},
    {2004, "1.", 1005, kAdressat, 24630}, {2005, "2. ", 1005, kAdressat, 24635},
    {2006, "3. ", 1005, kAdressat, 24640}, {2007, "", 3530, kAdressat, 24645},
    {2008, "", 3535, kAdressat, 24650},   {2025, "", 31070, 0, 32170},
    {2009, "", 5860, kAdressat, 24655},   {2010, "", 5855, kAdressat, 24660},
    {2011, "1. ", 16430, kAdressat, 24665}, {2012, "2. ", 16430, kAdressat, 24670},
    {2013, "", 16435, kAdressat, 24675}, {2017, "", 24680, 0, 24685},
    {2018, "", 24690, 0, 24695},          {2024, "2. ", 24690, 0, 24696},
    {2019, "", 24700, 0, 24710},          {2020, "", 24705, 0, 24715},
}};

}  // namespace

void txGruppe8(TxFelderBau& b) {
    const int32_t akt = b.sbDruckAktiv() ? 0 : 1;
    for (const AdressFeld& f : kAdressFelder) {
        std::string bez = f.prefix + txText(f.a);
        if (f.b) bez += " " + txText(f.b);
        b.add(f.nr, bez, txText(f.tag), "", 8, akt);
    }
}

void txGruppe128(TxFelderBau& b) {
    for (int k = 0; k <= 16; ++k) {
        std::string bez;
        if (k < 10) bez = txText(24720 + 5 * k);
        else if (k == 10) bez = txText(24770) + " 1";
        else if (k == 11) bez = txText(24770) + " 2";
        else bez = txText(24775 + 5 * (k - 12));
        b.add(int16_t(3000 + k), bez, txText(24800 + 5 * k), "", 128);
    }
}

}  // namespace bau
