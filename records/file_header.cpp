/*
 * Finds a data file's record geometry from its name and builds the header for a new file of that
 * geometry. The lookup upper-cases the ending and scans a constant table; the entry it returns by
 * value is what the header builder takes. No file is opened or written here, and a header draws on
 * the current day and the settings at the moment it is built.
 */
#include "records/file_header.h"

#include "base/date_text.h"

#include "base/settings.h"
#include "base/strings.h"
#include "platform/utility/dates.h"

#include <array>

namespace bau {

namespace {

// The ending is kept with its dot and in capitals, since the lookup compares it exactly with an
// upper-cased one.
struct Endung {
    std::string_view endung;
    DateiTyp typ;
};

// `DateiTypTabelle`: the 71 kinds of data files.
constexpr std::array<Endung, 71> kDateiTypen{{
    {".PRR", {64, 2}},
    {".PVF", {64, 21}},   {".PVE", {64, 21}},
    {".BMF", {128, 2}},   {".PLT", {128, 2}},   {".PK7", {128, 2}},   {".PAF", {128, 2}},
    {".PBF", {128, 2}},   {".ABF", {128, 2}},   {".PKF", {128, 2}},   {".PDD", {128, 2}},
    {".KMF", {128, 2}},   {".TBV", {128, 2}},   {".TBF", {128, 2}},   {".PHF", {128, 2}},
    {".PBD", {128, 2}},   {".PBO", {128, 2}},   {".TMP", {128, 2}},   {".PST", {128, 2}},
    {".OFF", {128, 2}},   {".PSF", {128, 2}},   {".LIV", {128, 2}},   {".PKD", {128, 2}},
    {".PFS", {128, 3}},
    {".PAV", {128, 11}},  {".PEL", {128, 11}},  {".PEF", {128, 11}},
    {".PSA", {128, 21}},
    {".K3F", {160, 2}},
    {".ZQF", {162, 2}},
    {".PPS", {192, 2}},
    {".POF", {192, 11}},
    {".BML", {220, 2}},   {".BMM", {220, 2}},   {".BMG", {220, 2}},   {".BMA", {220, 2}},
    {".KMP", {220, 2}},
    {".ODV", {246, 2}},   {".PDC", {246, 2}},
    {".PDF", {256, 2}},   {".BPF", {256, 2}},   {".LIF", {256, 2}},   {".ADB", {256, 2}},
    {".POK", {256, 11}},  {".PBU", {256, 11}},  {".PZP", {256, 11}},
    {".PKM", {256, 21}},  {".PSG", {256, 21}},
    {".PPL", {256, 41}},
    {".ADF", {384, 2}},
    {".PLV", {384, 41}},  {".PVR", {384, 41}},
    {".ZQI", {512, 2}},   {".PHB", {512, 2}},   {".PRA", {512, 2}},   {".PGW", {512, 2}},
    {".K3A", {512, 6}},
    {".PBT", {512, 11}},  {".ABB", {512, 11}},
    {".OFA", {520, 3}},
    {".PKV", {640, 21}},
    {".K3T", {768, 6}},
    {".PKO", {768, 11}},  {".BPH", {768, 11}},
    {".ADR", {896, 3}},
    {".K3R", {896, 6}},
    {".PMF", {1024, 2}},
    {".K3L", {1024, 6}},  {".K3B", {1024, 6}},
    {".RGT", {1024, 21}},
    {".PAM", {4096, 2}},
}};

}  // namespace

std::optional<DateiTyp> dateiTypVon(std::string_view name) {
    // Without this test the subtraction below would wrap around for a shorter name and `substr`
    // would throw.
    if (name.size() < 4) return std::nullopt;
    std::string endung = UCase(name.substr(name.size() - 4));
    for (const Endung& e : kDateiTypen)
        if (e.endung == endung) return e.typ;
    return std::nullopt;
}

Record neuerDateiKopf(const DateiTyp& typ) {
    namespace K = layout::DateiKopf;
    // 64 bytes whatever the kind: the header area of a ".PRA" file is 512 * 1 bytes, so the caller
    // gets less than the whole area.
    Record kopf(std::size_t(K::kLength), '\0');
    // With no data record yet, the last used one is the end of the header area: 20 for ".PKM",
    // where G is 21.
    kopf.setInt32(K::LetzterSatz.pos, typ.ersterDatensatz - 1);
    kopf.setInt32(K::ErsterDatensatz.pos, typ.ersterDatensatz);
    kopf.setInt16(K::Formatwert.pos, kFormatwert);
    kopf.setInt16(K::Satzlaenge.pos, typ.satzlaenge);
    kopf.setInt16(K::Anlagedatum.pos, int16_t(todayDayNumber()));
    const Einstellungen& e = einstellungen();
    kopf.setText(K::Benutzer, e.glUsr);
    kopf.setText(K::Firmenname, e.AnwenderFirma);
    return kopf;
}

}  // namespace bau
