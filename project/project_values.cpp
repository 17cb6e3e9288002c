/*
 * Turns the header of an open project into usable values in memory, replacing what is missing or
 * out of range on the way. `G_ProjektDaten` drives the work, and the local loaders fill their
 * parts of the apartment's `ProjektWerte`. The order matters: the project record comes first,
 * because its currency, its decimals and `PaCounter` are what the price lists, the calculation
 * values and the second currency fall back on or are limited by. The number formats come last,
 * since they are built from the decimals settled before.
 */
#include "project/project_values.h"

#include "base/path_helpers.h"
#include "base/project_basics.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/variant.h"
#include "platform/utility/files.h"
#include "platform/utility/number_images.h"
#include "platform/utility/text_ops.h"
#include "project/header_fields.h"
#include "layouts/project_header_layout.h"
#include "project/project_state.h"
#include "project/second_currency.h"
#include "resources/resource_files.h"
#include "layouts/resource_layout.h"
#include "records/field_access.h"

#include <algorithm>
#include <cmath>

namespace bau {

namespace {

namespace P = layout::LVKopfProjekt;
namespace K = layout::LVKopfKalkulation;
namespace A = layout::LVKopfAufmass;
constexpr int16_t kLaenge = layout::LVKopf::kLength;
constexpr int32_t kProjekt = layout::LVKopf::kProjektSatz;
constexpr int32_t kKalkulation = layout::LVKopf::kKalkulationSatz;
constexpr int32_t kAufmass = layout::LVKopf::kAufmassSatz;
constexpr int16_t kPreislisteLaenge = 220;
constexpr const char* kATS = "ATS";

// Blank or the old shilling code: the currency the project never set.
bool waehrungFehlt(const std::string& waeh) {
    const std::string w = UCase(Trim(waeh));
    return w.empty() || w == "ÖS";
}

bool inBereich(int16_t v, int16_t von, int16_t bis) { return v >= von && v <= bis; }

// The currency and decimals of a price list's ".BML" header, repaired in the
// file when it holds none or out-of-range decimals. `schreibModus` is the
// access mode of the repairing open.
void preislistePruefen(const std::string& datei, int16_t schreibModus, std::string& waeh, int16_t& nachkomma) {
    namespace B = layout::BMLKopf;
    // A file shorter than one header record counts as missing. Nothing is read then, so the empty
    // currency and 0 decimals the caller passed in become the project's currency and 2 in memory,
    // while the file stays untouched.
    const bool vorhanden = util::FileSize(datei) >= kPreislisteLaenge;
    auto oeffnen = [&](int16_t modus, Kanal& kanal, bool& warOffen) {
        std::string name = datei;
        int32_t anz = 0;
        DB_Open(name, modus, kanal, anz, warOffen);
    };
    // Only a header that was read is repaired: one the user gave up reading
    // (another user holding the list) is never written over.
    bool gelesen = false;
    if (vorhanden) {
        Kanal kanal;
        bool warOffen = false;
        oeffnen(access::kRecordsReadOnly, kanal, warOffen);
        gelesen = kanal.nr > 0;
        // The two fields lie side by side: one read of both.
        static_assert(B::decimals.pos == B::currency.pos + B::currency.width);
        const std::string beide = DB_GetFeldBinaer(kanal, 1, kPreislisteLaenge, int16_t(B::currency.pos),
                                                   int16_t(B::currency.width + B::decimals.width))
                                      .toString();
        waeh = RTrim(Mid(beide, 1, B::currency.width));
        nachkomma = util::CVI(Mid(beide, 1 + B::currency.width, B::decimals.width));
        DB_Close(kanal, warOffen);
    }
    waeh = Trim(waeh);
    // Opens the file again for the one field, because the header was read through a read-only
    // channel that is closed by now.
    auto reparieren = [&](Field f, const Variant& wert) {
        if (!gelesen) return;
        Kanal kanal;
        bool warOffen = false;
        oeffnen(schreibModus, kanal, warOffen);
        (void)feldSchreiben(kanal, 1, kPreislisteLaenge, f, wert);
        DB_Close(kanal, warOffen);
    };
    if (waehrungFehlt(waeh)) {
        // Relies on `projektSatzLaden` having run: it has already put "ATS" in place of a missing
        // project currency.
        waeh = projektZustand().werte.Waeh;
        reparieren(B::currency, Variant(waeh));
    }
    // Decimals of 0 and 1 are out of range here as well, unlike the project's own currency
    // decimals, so a list stored with 0 comes out with 2.
    if (!inBereich(nachkomma, 2, 4)) {
        nachkomma = 2;
        reparieren(B::decimals, Variant(nachkomma));
    }
}

void projektSatzLaden(const Kanal& plv, ProjektWerte& w) {
    w.Nr = feldText(plv, kProjekt, kLaenge, P::Nr);
    w.Bez1 = feldText(plv, kProjekt, kLaenge, P::Bez1);
    w.Bez2 = feldText(plv, kProjekt, kLaenge, P::Bez2);
    w.Gew = Trim(feldText(plv, kProjekt, kLaenge, P::Gew));
    // Counts the filled texts, which is not the highest number in use: with texts 1 and 3 filled
    // and the others blank the result is 2.
    w.PaCounter = 0;
    for (int i = 1; i <= 4; ++i) {
        w.EPText[std::size_t(i)] = feldText(plv, kProjekt, kLaenge, P::EPText(i));
        if (!RTrim(w.EPText[std::size_t(i)]).empty()) ++w.PaCounter;
    }
    // At least 1 even with no text filled, as `G_ProjektDaten` uses this count as the upper limit
    // for `KostenartSpalte`.
    if (w.PaCounter < 1) w.PaCounter = 1;

    w.Waeh = feldText(plv, kProjekt, kLaenge, P::Waeh);
    if (waehrungFehlt(w.Waeh)) {
        w.Waeh = kATS;
        (void)feldSchreiben(plv, kProjekt, kLaenge, P::Waeh, Variant(w.Waeh));
    }
    const int16_t waehRu = feldInteger(plv, kProjekt, kLaenge, P::WaehRu);
    // Keeps 0 to 3. A stored 5 becomes 2 for the runtime base, while the header still holds 5.
    setWaehRu(inBereich(waehRu, 0, 3) ? waehRu : 2);
    w.Mwst = feldDouble(plv, kProjekt, kLaenge, P::Mwst);
    w.PrBas = feldText(plv, kProjekt, kLaenge, P::PrBas);
    const int16_t lvMgRu = feldInteger(plv, kProjekt, kLaenge, P::LvMgRu);
    w.LvMgRu = inBereich(lvMgRu, 2, 3) ? lvMgRu : 2;
    w.LVKenn = feldText(plv, kProjekt, kLaenge, P::LVKenn);
}

void preislistenLaden(const Kanal& plv, ProjektWerte& w) {
    w.PL1Waeh.clear();
    w.PL2Waeh.clear();
    w.PL1Nachkomma = 0;
    w.PL2Nachkomma = 0;
    // The two lists live in different places: the first is looked up in the project's folder, the
    // second under `glStmPf`, and a repair opens them in different access modes.
    w.Preislisten[1] = feldText(plv, kKalkulation, kLaenge, K::Preisliste1);
    preislistePruefen(projektBasis().PrjOrdner + w.Preislisten[1] + ".BML", access::kRecordsShared, w.PL1Waeh,
                      w.PL1Nachkomma);
    // Trimmed of NULs as well: the field of a header never written holds
    // NUL bytes, which must not become part of a file name.
    w.Preislisten[2] = util::QPTrim(feldText(plv, kKalkulation, kLaenge, K::Preisliste2));
    bmDateien().StammDatenName = w.Preislisten[2];
    preislistePruefen(einstellungen().glStmPf + w.Preislisten[2] + ".BML", access::kRecordsDenyWrite, w.PL2Waeh,
                      w.PL2Nachkomma);
}

void zuschlaegeLaden(const Kanal& plv, const Kanal& pk7, int32_t& pk7Anz, ProjektWerte& w) {
    namespace Z = layout::ZuschlagEintrag;
    const int32_t kopf = DB_GetFolgePtr(pk7Anz, plv, kKalkulation, kLaenge, int16_t(K::surchargeHead.pos),
                                        int16_t(K::surchargeHead.width), kPK7ChunkLength,
                                        Variant(" für ´Zuschlagsätze´ "), pk7);
    std::vector<int32_t> bloecke;
    const std::vector<std::string> chunks = pk7KetteLesen(pk7, pk7Anz, "Z", kopf, Z::kEntries, bloecke);
    // Chunks count from 1 and table entries from 0, so chunk 1 fills entry 0. Each entry is reset
    // before it is filled; a short chain therefore leaves blank names and zeros instead of the
    // previous project's surcharges.
    for (std::size_t i = 1; i <= std::size_t(Z::kEntries); ++i) {
        Zuschlag& z = w.ZuschlagTabelle[i - 1];
        z = Zuschlag{};
        // A head below 2 stands for no chain, and whatever the chain read returned is ignored.
        if (kopf < 2 || i >= chunks.size()) continue;
        const Record c(chunks[i]);
        z.ZS_Bez = c.text(Z::ZS_Bez);
        z.ZS_Wert = c.dbl(Z::ZS_Wert.pos);
    }
}

void geraeteFaktorenLaden(const Kanal& plv, const Kanal& pk7, int32_t& pk7Anz, ProjektWerte& w) {
    namespace G = layout::GeraeteFaktorEintrag;
    const int32_t kopf = DB_GetFolgePtr(pk7Anz, plv, kKalkulation, kLaenge, int16_t(K::equipmentHead.pos),
                                        int16_t(K::equipmentHead.width), kPK7ChunkLength,
                                        Variant(" für ´Gerätefaktoren´ "), pk7);
    std::vector<int32_t> bloecke;
    const std::vector<std::string> chunks = pk7KetteLesen(pk7, pk7Anz, "G", kopf, G::kEntries, bloecke);
    for (std::size_t i = 1; i <= std::size_t(G::kEntries); ++i) {
        GeraeteFaktor& g = w.GeraeteFaktorTabelle[i - 1];
        g = GeraeteFaktor{};
        // An entry beyond the end of the chain keeps the blank `GF_Art` of a fresh entry and ends
        // in the last branch below.
        if (i < chunks.size()) {
            const Record c(chunks[i]);
            g.GF_Bez = c.text(G::GF_Bez);
            g.GF_Art = c.text(G::GF_Art);
            g.GF_AuV = c.dbl(G::GF_AuV.pos);
            g.GF_RepLohn = c.dbl(G::GF_RepLohn.pos);
            g.GF_RepMat = c.dbl(G::GF_RepMat.pos);
            g.GF_VorHr = c.dbl(G::GF_VorHr.pos);
        }
        if (g.GF_Art == "L" || g.GF_Art == "R") {
            // A value closer to zero than 0.001 counts as not entered: 0 becomes 170, while 160
            // stays.
            if (std::fabs(g.GF_VorHr) < 0.001) g.GF_VorHr = 170;
        } else if (g.GF_Art == "V") {
            g.GF_VorHr = 1;
        } else {
            // A kind other than "L", "R" or "V" clears the whole entry, so names and numbers
            // stored beside it do not reach the table.
            g = GeraeteFaktor{};
        }
    }
}

// "#,0." and n zeros, then the empty zero section.
std::string leerFormat(int16_t nachkomma) {
    // Two decimals give "#,0.00" before the section marks. A negative count is raised to 0 first,
    // because converted to an unsigned length it would ask for an enormous string.
    return "#,0." + std::string(std::size_t(std::max<int16_t>(nachkomma, 0)), '0') + ";;\\ \\";
}

}  // namespace

void G_ProjektDaten(const Kanal& plv) {
    ProjektZustand& z = projektZustand();
    ProjektWerte& w = z.werte;
    ProjektBasis& basis = projektBasis();
    std::string extension, laufwerk;
    // Has to come before the price lists, since the first list's file name starts with
    // `PrjOrdner`.
    D_PfadZerlegen(basis.AktPrjPfad, basis.PrjOrdner, basis.PrjDateiName, extension, laufwerk);
    // Freshly loaded values count as unchanged; marks left from the previous project would make
    // the next `PRJ.DBPut` write fields nobody touched.
    w.geaendert.reset();
    // About forty fields of four header records: each record is read once.
    // The heads of the chains, which the chain lookups below may clear, are
    // not read again through the copies.
    const KopfsaetzeEinmalLesen kopfsaetze(plv);

    projektSatzLaden(plv, w);
    preislistenLaden(plv, w);

    w.Ladelohn = feldText(plv, kKalkulation, kLaenge, K::Ladelohn);
    const int16_t ansatz = feldInteger(plv, kKalkulation, kLaenge, K::AnsatzNachkomma);
    w.AnsatzNachkomma = inBereich(ansatz, 4, 8) ? ansatz : 4;
    const int16_t k7 = feldInteger(plv, kKalkulation, kLaenge, K::K7Nachkomma);
    // Calculation decimals are never fewer than the currency decimals: with `WaehRu` 2 a stored 0
    // becomes 2, and a stored 3 stays 3. `WaehRu` is already the corrected value at this point.
    w.K7Nachkomma = k7 < WaehRu() ? WaehRu() : k7;

    Kanal pk7;
    int32_t pk7Anz = 0;
    bool pk7WarOffen = false;
    // Both table loaders share this channel and block count, so it stays open until the end of the
    // function.
    seitendateiOeffnen(basis.AktPrjPfad + ".PK7", pk7, pk7Anz, pk7WarOffen);
    for (int k = 0; k < 10; ++k) {
        const int16_t spalte = feldInteger(plv, kKalkulation, kLaenge, K::KostenartSpalte(k));
        // A column past the filled texts is pulled back to the last one: with `PaCounter` 2 a
        // stored 4 becomes 2. Only the upper end is limited.
        w.KostenartSpalte[std::size_t(k)] = spalte > w.PaCounter ? w.PaCounter : spalte;
    }
    zuschlaegeLaden(plv, pk7, pk7Anz, w);
    geraeteFaktorenLaden(plv, pk7, pk7Anz, w);

    const int16_t aufmass = feldInteger(plv, kAufmass, kLaenge, A::AufmassNachkomma);
    w.AufmassNachkomma = inBereich(aufmass, 2, 3) ? aufmass : 2;
    w.AufmassFussText1 = feldText(plv, kAufmass, kLaenge, A::AufmassFussText1);
    w.AufmassFussText2 = feldText(plv, kAufmass, kLaenge, A::AufmassFussText2);

    std::string formel;
    double faktor = 1;
    // Only the currency code is kept; formula and factor are dropped here. The call needs `Waeh`
    // loaded, as the code and factor may be derived from it.
    G_ZweitWaehrungFaktor(formel, faktor, w.ZWaehrung);
    G_Zahlenformate();
    DB_Close(pk7, pk7WarOffen);
}

// The formats are stored strings and do not follow later changes, so this must run again after any
// of the decimals used here changes.
void G_Zahlenformate() {
    ProjektWerte& w = projektZustand().werte;
    const int16_t waehRu = WaehRu();
    // With 0 decimals `leerFormat` would leave a bare decimal point, as in "#,0.", so this case
    // has a format of its own.
    w.FormatWaehRuLeer = waehRu > 0 ? leerFormat(waehRu) : "#,0;;\\ \\";
    w.FormatAnsatzLeer = leerFormat(w.AnsatzNachkomma);
    w.FormatK7Leer = leerFormat(w.K7Nachkomma);
    w.FormatPL1Leer = leerFormat(w.PL1Nachkomma);
    w.FormatAufmassLeer = leerFormat(w.AufmassNachkomma);
}

}  // namespace bau
