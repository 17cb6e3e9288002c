#pragma once
// The open project of an apartment: `ProjektZustand`.
//
// A project is the set of data files that share one base path `AktPrjPfad`
// and differ by extension. `PRJ.DBOpen` fills this state once for the whole
// apartment; every class over the project's files (bill of quantities,
// resources, calculation sheets, measurement, controlling, goods groups)
// reaches the files through the channels and counts kept here instead of
// opening them itself.
//
// Invariants
// - One project per apartment. Every `PRJ` object, and every other class,
//   sees the same state; a `PRJ.DBOpen` on any object replaces it for all.
// - The channel fields are `Kanal` handles. Every close-all (the start of
//   `PRJ.DBOpen`, `PRJ.DBClose`, the end of a `PRJ` or `QV4` object) makes
//   them dead: a read or write through them fails with 52 and never reaches
//   the file that a later open gave the same number. They live again only
//   after the next `PRJ.DBOpen` that returned -1. A channel that could not
//   be opened stays the empty handle (number 0).
// - The counts (`…Ind`) are the `LetzterSatz` the open reported; the chain
//   writers update `PK7Ind` and `PLTInd` in place, `LV.DBPut` raises
//   `PK7SatzInd`. Readers that must be exact re-read the header.
// - `PK7Kan` (side file, byte access) and `PK7SatzKan` (records) are two
//   channels on the one ".PK7".
// - The base path, folder and file name (`AktPrjPfad`, `PrjOrdner`,
//   `PrjDateiName`) and the currency decimals `WaehRu` live in
//   `projektBasis()` (base/project_basics.h), because the runtime base reads
//   them too; the accessors below forward there. They, the project values
//   and the goods-group table outlive `PRJ.DBClose` until the next open.
// - The values are replaced at every `PRJ.DBOpen` that gets past the
//   password; a refused open leaves the previous project's values, with
//   every channel dead and `AktPrjPfad` naming the refused project.

#include "records/channels.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

namespace bau {

// One entry of the surcharge table (`ZuschlagTabelle`, index 0 to 99).
struct Zuschlag {
    std::string ZS_Bez = std::string(40, ' ');  // 40 characters, blank-padded
    double ZS_Wert = 0;
};

// One entry of the equipment-factor table (`GeraeteFaktorTabelle`).
struct GeraeteFaktor {
    std::string GF_Art = " ";                   // 1 character
    std::string GF_Bez = std::string(40, ' ');  // 40 characters
    double GF_AuV = 0;
    double GF_RepLohn = 0;
    double GF_RepMat = 0;
    double GF_VorHr = 1;
};

// The header values a client can change; `PRJ.DBPut` writes only those
// changed since the open or the last `PRJ.DBPut`, so another user's change
// to a field this apartment left alone survives.
enum class KopfFeld : int {
    Nr, Bez1, Bez2, Gew, EPText1, EPText2, EPText3, EPText4, Waeh, WaehRu, Mwst, PrBas, LvMgRu, LVKenn,
    Zuschlaege, Anzahl
};

// The header values of the project as `G_ProjektDaten` loads them and the
// `PRJ` properties change them in memory until `PRJ.DBPut`.
struct ProjektWerte {
    std::string Nr, Bez1, Bez2, Gew;
    std::array<std::string, 5> EPText;  // 1 to 4; element 0 unused
    int16_t PaCounter = 1;
    std::string Waeh;
    double Mwst = 0;
    std::string LVKenn;
    std::string PrBas;
    int16_t LvMgRu = 2;
    std::array<std::string, 3> Preislisten;  // 1 and 2; element 0 unused
    std::string PL1Waeh, PL2Waeh;
    int16_t PL1Nachkomma = 0, PL2Nachkomma = 0;
    std::string Ladelohn;
    int16_t AnsatzNachkomma = 4;
    std::array<int16_t, 10> KostenartSpalte{};
    int16_t K7Nachkomma = 0;
    std::array<Zuschlag, 100> ZuschlagTabelle;
    std::array<GeraeteFaktor, 100> GeraeteFaktorTabelle;
    int16_t AufmassNachkomma = 2;
    std::string AufmassFussText1, AufmassFussText2;
    std::string ZWaehrung;
    // Number formats built by G_Zahlenformate.
    std::string FormatWaehRuLeer, FormatAnsatzLeer, FormatK7Leer, FormatPL1Leer, FormatAufmassLeer;
    // Which values a let or set changed since the open or the last DBPut.
    std::bitset<std::size_t(KopfFeld::Anzahl)> geaendert;
    void aendern(KopfFeld f) { geaendert.set(std::size_t(f)); }
    bool istGeaendert(KopfFeld f) const { return geaendert.test(std::size_t(f)); }
};

// The text width of one block of the text store ".PLT".
inline constexpr int16_t kPLTTextChunk = 103;

struct ProjektZustand {
    // The bill of quantities ".PLV" (records, mode 101).
    Kanal PLVKan;
    int32_t PLVInd = 0;
    bool PLVKanWasOpen = false;
    // The text store ".PLT" (side file, chains of `kPLTTextChunk` characters).
    Kanal PLTKan;
    int32_t PLTInd = 0;
    bool PLTKanWasOpen = false;
    // The calculation store ".PK7" as side file ...
    Kanal PK7Kan;
    int32_t PK7Ind = 0;
    bool PK7KanWasOpen = false;
    // ... and as record file (apportionment records).
    Kanal PK7SatzKan;
    int32_t PK7SatzInd = 0;
    bool PK7SatzKanWasOpen = false;
    // Measurement-sheet directory ".PAV" and rows ".PAF".
    Kanal PAVKan;
    int32_t PAVInd = 0;
    bool PAVKanWasOpen = false;
    Kanal PAFKan;
    int32_t PAFInd = 0;
    bool PAFKanWasOpen = false;
    // Channels the calculation uses when a line refers to another position.
    Kanal RueckgriffPLVKan;
    Kanal RueckgriffPK7Kan;
    int32_t RueckgriffPK7Ind = 0;

    ProjektWerte werte;
};

// The apartment's project state.
ProjektZustand& projektZustand();

// Forwarders to the values the runtime base keeps (see above).
const std::string& AktPrjPfad();
void setAktPrjPfad(const std::string& pfad);
int16_t WaehRu();
void setWaehRu(int16_t value);

}  // namespace bau
