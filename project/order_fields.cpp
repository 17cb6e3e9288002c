// LVZusFelderCls: the "F" chain of the two order numbers, the parse of an
// exchange record and the machine switch.

#include "project/order_fields.h"

#include "base/numbers.h"
#include "base/registry_layer.h"
#include "base/settings.h"
#include "base/strings.h"
#include "core/automation_error.h"
#include "project/project_state.h"
#include "records/chain_packers.h"

namespace bau {

namespace {

constexpr int16_t kLesen = 1;
constexpr int16_t kSchreiben = 2;
constexpr int16_t kNulFuellung = 0;
constexpr std::size_t kKetteGroesse = 102;
constexpr Long kFeld = 30;
const std::string kArt = "F";

// Missing or empty: off. A number: on unless 0. A text that is no number
// cannot be compared with 0 and leaves the features off.
bool schalterAn(const Variant& wert) {
    if (wert.isEmpty() || wert.isNull() || wert.isMissing()) return false;
    if (wert.isString()) {
        const std::string t = wert.toString();
        if (Trim(t).empty() || !IsNumeric(t)) return false;
        return CDbl(t) != 0;
    }
    return wert.isNumeric() && wert.toDouble() != 0;
}

// `laenge` characters that start one character behind the first `wort`.
std::string hinter(const std::string& satz, std::string_view wort, Long laenge) {
    const Long p = InStr(satz, wort);
    if (p == 0) return {};
    return Mid(satz, p + Long(wort.size()) + 1, laenge);
}

}  // namespace

LVZusFelderCls::LVZusFelderCls() {
    reVUReg_ = schalterAn(Reg_GetValue(reg::HKEY_LOCAL_MACHINE, einstellungen().glRegProgramm, "ZODFeatures"));
}

void LVZusFelderCls::ReadLVZuatzFelder(int32_t Ptr, const std::string& Relink, const Kanal& PLTKan,
                                       int32_t& PLTInd) {
    kette_.emplace(kKetteGroesse, 0);
    (*kette_)[1] = Ptr;
    std::string text;
    (void)DB_FolgeText(kLesen, kPLTTextChunk, kArt, Relink, PLTKan, PLTInd, *kette_, text, kNulFuellung);
    auftragsNummer_ = RTrim(Mid(text, 1, kFeld));
    bestellNummer_ = RTrim(Mid(text, kFeld + 1, kFeld));
}

Variant LVZusFelderCls::WriteLVZuatzFelder(const std::string& Relink, const Kanal& PLTKan, int32_t& PLTInd) {
    std::string text(std::size_t(2 * kFeld), ' ');
    MidAssign(text, 1, kFeld, RTrim(auftragsNummer_));
    MidAssign(text, kFeld + 1, kFeld, RTrim(bestellNummer_));
    if (Trim(text).empty()) return Variant(Integer(0));
    // Without a read before (or after a write) the text goes into a new block.
    if (!kette_) kette_.emplace(kKetteGroesse, 0);
    std::vector<int32_t> kette = std::move(*kette_);
    kette_.reset();
    try {
        const ChainResult r =
            DB_FolgeText(kSchreiben, kPLTTextChunk, kArt, Relink, PLTKan, PLTInd, kette, text, kNulFuellung);
        // Given up: the user was told; the caller keeps its old head.
        if (r == ChainResult::Abandoned || r == ChainResult::TooLong) return Variant();
    } catch (const AutomationError&) {
        return Variant();
    }
    return Variant(Long(kette[1]));
}

std::string LVZusFelderCls::ParseReVUBestellnummer(const std::string& ONSatz) {
    return hinter(ONSatz, "Bestellung", 11);
}

std::string LVZusFelderCls::ParseReVUAuftragsnummer(const std::string& ONSatz) {
    return hinter(ONSatz, "CO-Auftrag:", 12);
}

}  // namespace bau
