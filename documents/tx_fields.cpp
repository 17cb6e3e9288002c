// The document field list: counting, the order of the groups, the general
// and user fields and the project's info variables.

#include "documents/tx_fields.h"

#include "base/format.h"
#include "base/registry_layer.h"
#include "base/strings.h"
#include "base/settings.h"
#include "documents/tx_controller.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/number_images.h"
#include "project/info_table.h"
#include "project/project_state.h"
#include "records/field_access.h"

namespace bau {

namespace {

// Record length of ".PLV"; both the direct reads and the cached ones must use the same value to
// hit the same record.
constexpr int16_t kPLVSatz = 384;
// Bits 2 and 4 and 15 to 31; bits 15 to 31 alone.
constexpr int32_t kMaskeProjekt = -32762;
// Type code -32751 is FFFF8011 in hex: it has the high bits, 16 and 1, but neither 2 nor 4.
constexpr int32_t kMaskeHoch = -32768;

std::string registryWert(const std::string& name) {
    return Reg_GetValue(reg::HKEY_CURRENT_USER, einstellungen().glRegCommon, name).toString();
}

// Adds exactly the 16 entries `GetFelder` counts for bit 1. The company, user and registry values
// are filled with or without an open project.
void gruppe1(TxFelderBau& b) {
    const Einstellungen& e = einstellungen();
    const bool prj = txProjektLesbar();
    const ProjektWerte& w = projektZustand().werte;
    // Blanks the values still held in the project state when the project may not be read; the
    // entries themselves remain in the list.
    auto projekt = [&](const std::string& v) { return prj ? v : std::string(); };
    b.add(7, txText(6445), txText(24325), e.AnwenderFirma, -1);
    b.add(2, txText(16405), txText(24330), projekt(AktPrjPfad()), -1);
    b.add(3, txText(16410), txText(24335), projekt(w.Nr), -1);
    b.add(4, txText(7170) + " 1", txText(24340), projekt(w.Bez1), -1);
    b.add(5, txText(7170) + " 2", txText(24345), projekt(w.Bez2), -1);
    b.add(6, txText(1590), txText(24350), projekt(w.Gew), -1);
    b.add(8, txText(16415), txText(24355), e.glUsr, -1);
    b.add(9, txText(16315), txText(24360), e.glInstallationsKennung, -1);
    b.add(11, txText(34790), "{UserName}", registryWert("UsrName"), -1);
    for (int n = 1; n <= 5; ++n) {
        const std::string d = std::to_string(n);
        // Field numbers run from 12 to 16, one for each address line, between the user name at 11
        // and the e-mail at 17.
        b.add(int16_t(11 + n), txText(34795) + " " + d, "{UserAdr " + d + "}", registryWert("UsrAdr" + d), -1);
    }
    b.add(17, txText(34800), "{UserEMail}", registryWert("UserEmail"), -1);
    b.add(18, txText(34805), "{UserStandort}", b.tx.addressEngine().GetLänderCodeName(1, e.Laenderkennung), -1);
}

// Each info row gives two entries, and `GetFelder` reserves 40 for the group, so a change of
// `kInfoZeilen` has to be matched there.
void gruppe16(TxFelderBau& b) {
    InfoTabelle tabelle;
    for (auto& zeile : tabelle) zeile = {"", ""};
    std::vector<int32_t> bloecke(kInfoZeilen + 2, 0);
    bloecke[1] = b.kopfLong(2, 342);
    // With no first block (0, which is also the answer for an unreadable project) the table stays
    // blank and the rows are still listed.
    if (bloecke[1] >= 1) PositionsInfoLesenSchreiben(1, bloecke, tabelle);
    // Row 3 gives field numbers 1504 and 1505; its placeholders carry "03", its captions plain
    // "3".
    for (int r = 1; r <= int(kInfoZeilen); ++r) {
        const std::string rr = (r < 10 ? "0" : "") + std::to_string(r);
        const std::string nr = std::to_string(r);
        const auto& zeile = tabelle[std::size_t(r - 1)];
        b.add(int16_t(1500 + 2 * (r - 1)), txText(24365) + " " + nr, "{" + txText(16310) + rr + txText(24370) + "}",
              zeile[0], 16);
        b.add(int16_t(1501 + 2 * (r - 1)), txText(24885) + " " + nr, "{" + txText(16310) + rr + txText(11965) + "}",
              zeile[1], 16);
    }
}

}  // namespace

// Counts up before storing, so the first entry lands at index 1 and element 0 stays unused. `at`
// throws when a group adds more entries than were counted for it.
void TxFelderBau::add(int16_t nr, std::string bez, std::string tag, std::string wert, int32_t gruppe,
                      int32_t aktualisierbar) {
    DokFeld& f = felder.at(++index);
    f.FeldNr = nr;
    f.FeldTyp = 16;
    f.Aktualisierbar = aktualisierbar;
    f.Platzhalter = std::move(tag);
    f.Bez = std::move(bez);
    f.Wert = std::move(wert);
    f.Gruppe = gruppe;
}

std::string TxFelderBau::countryName(const std::string& code) { return tx.GetCountryName(code); }
bool TxFelderBau::sbDruckAktiv() const { return tx.sbDruckAktiv_; }

// Copies the engine's entries whole instead of going through `add`, so they keep their own group
// and type. Their number has to agree with `AnzFreieDruckVars`, which sized the array.
void TxFelderBau::freePrintVariables() {
    std::vector<DokFeld> fd;
    tx.adr_->InitFreieDruckVars(fd);
    for (std::size_t i = 1; i < fd.size(); ++i) felder.at(++index) = fd[i];
}

std::string txText(int32_t n) { return textdienst().GetText(n, 0, 0); }

bool txProjektLesbar() { return !AktPrjPfad().empty() && channelFile(projektZustand().PLVKan) != nullptr; }

std::string txKopfText(int32_t satz, int16_t pos, int16_t len) {
    if (!txProjektLesbar()) return {};
    return DB_GetFeld(projektZustand().PLVKan, satz, kPLVSatz, pos, len).toString();
}

int32_t txKopfLong(int32_t satz, int16_t pos) {
    if (!txProjektLesbar()) return 0;
    return util::CVL(txKopfText(satz, pos, 4));
}

// The first request for a record reads all 384 bytes; later fields are cut from that copy, so the
// many amounts in record 16 cost one read. A failed read is not kept, and the next field of that
// record tries again.
std::string TxFelderBau::kopfText(int32_t satz, int16_t pos, int16_t len) {
    if (!txProjektLesbar()) return {};
    auto it = kopfSaetze.find(satz);
    if (it == kopfSaetze.end()) {
        std::string s;
        // A record that cannot be read is read field by field, so the
        // file layer reports its error as it does for every header field.
        if (!readRecord(projektZustand().PLVKan, satz, s, kPLVSatz).ok()) return txKopfText(satz, pos, len);
        it = kopfSaetze.emplace(satz, std::move(s)).first;
    }
    const std::string& s = it->second;
    // Positions count from 1, so 208 is offset 207. A position past the end gives an empty text,
    // where `substr` alone could throw.
    if (pos < 1 || std::size_t(pos) > s.size()) return {};
    return RTrim(s.substr(std::size_t(pos - 1), std::size_t(len)));
}

// The amount is stored as an 8-byte number image, converted by `CVD` and shown in the project's
// currency format.
std::string TxFelderBau::kopfBetrag(int32_t satz, int16_t pos) {
    if (!txProjektLesbar()) return {};
    return Format(util::CVD(kopfText(satz, pos, 8)), projektZustand().werte.FormatWaehRuLeer);
}

int32_t TxFelderBau::kopfLong(int32_t satz, int16_t pos) {
    if (!txProjektLesbar()) return 0;
    return util::CVL(kopfText(satz, pos, 4));
}

// Works in two passes: count the entries of the requested groups, then let each group fill its
// own. The counts are fixed numbers, so a field added to a group must be added here too. Code 19
// (16 + 2 + 1) gives 16 + 40 + 25 + 17 = 98.
int16_t TXAllgCls::GetFelder(const int32_t& Aktion, std::vector<DokFeld>& FelderV3) {
    const int32_t a = Aktion;
    // `gP` is true if 2, 4 or a high bit is set, so the shared project group appears once even
    // when several of them are requested.
    const bool g1 = a & 1, g16 = a & 16, gP = a & kMaskeProjekt, g2 = a & 2, g4 = a & 4, gH = a & kMaskeHoch,
               g8 = a & 8, g512 = a & 512, g128 = a & 128;
    int16_t n = 0;
    n = int16_t(n + (g1 ? 16 : 0) + (g16 ? 40 : 0) + (gP ? 25 : 0) + (g2 ? 17 : 0) + (g4 ? 19 : 0) +
                (gH ? 5 : 0) + (g8 ? 20 : 0) + (g128 ? 17 : 0));
    if (g512) n = int16_t(n + adr_->AnzFreieDruckVars());
    if (n <= 0) return n;
    // Clears whatever the caller's vector held; the extra element is the unused index 0.
    FelderV3.assign(std::size_t(n) + 1, DokFeld{});

    // The project group serves several masks at once, so its entries carry all those requested: 2
    // and 4 together give 6.
    int32_t M = 0;
    if (g2) M |= 2;
    if (g4) M |= 4;
    if (gH) M |= kMaskeHoch;
    // The builder and its record cache live for this call only, so the next list reads the header
    // afresh.
    TxFelderBau b{*this, FelderV3};
    if (g1) gruppe1(b);
    if (g16) gruppe16(b);
    if (gP) txGruppeProjekt(b, M);
    if (g2) txGruppe2(b, M);
    if (g4) txGruppe4(b, M);
    if (gH) txGruppeHoch(b);
    if (g8) txGruppe8(b);
    if (g512) b.freePrintVariables();
    if (g128) txGruppe128(b);
    return n;
}

}  // namespace bau
