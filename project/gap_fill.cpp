// LV_LangtextAufbauen: reading and writing the stored gap table, collecting
// the gaps of a position, and assembling its long text with the gaps filled.

#include "project/gap_fill.h"

#include "base/strings.h"
#include "base/text_helpers.h"
#include "platform/utility/number_images.h"
#include "platform/utility/text_ops.h"
#include "project/gap_scan.h"
#include "layouts/position_layout.h"
#include "project/project_state.h"
#include "records/chain_packers.h"
#include "records/record_shift.h"

#include <algorithm>

namespace bau {

namespace {

namespace P = layout::LVSatz;

constexpr int16_t kLesen = 1;
constexpr int16_t kSchreiben = 2;
constexpr int16_t kBlankFuellung = 32;
// The kind letter of the gap table, byte 220 of the code page.
const std::string kTabellenArt = "\xDC";
const std::string kLangtextArt = "L";
constexpr std::size_t kLangtextBloecke = 1000;
// Fixes the layout of a stored entry: 4 length bytes, 5 id characters, then the fill-in, so an
// entry takes 9 bytes plus its text. Reader and writer both depend on it.
constexpr std::size_t kIdBreite = 5;
const std::string kZeilenende = "\r\n";

// Mode 1: the entries one after another (length Long, id, fill-in).
void tabelleLesen(const std::string& PosNr, const Kanal& PLTKan, Long& PLTInd, LueckenTabelle& Luecken,
                  std::vector<Long>& Zeiger, Integer& Anzahl) {
    // Element 1 carries the chain head, so a shorter vector names no chain. On this return, and
    // when the text is blank, `Luecken` and `Anzahl` keep what the caller had in them.
    if (Zeiger.size() < 2) return;
    std::string text;
    (void)DB_FolgeText(kLesen, kPLTTextChunk, kTabellenArt, PosNr, PLTKan, PLTInd, Zeiger, text, kBlankFuellung);
    if (Trim(text).empty()) return;
    Integer n = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        // `offset` counts from 0 but `Mid` from 1, hence the 5 and 10 below. With a length of 3 at
        // offset 0, the id is characters 5 to 9, the fill-in 10 to 12, and the next entry starts
        // at offset 12.
        const int32_t m = util::CVL(std::string_view(text).substr(offset, 4));
        // A length that cannot be is a damaged table: what came before stays.
        if (m < 0) break;
        // Only the rows the caller's table has.
        if (std::size_t(n) + 1 >= Luecken.size()) break;
        ++n;
        Luecken[std::size_t(n)] = {Mid(text, Long(offset + 5), Long(kIdBreite)),
                                   Mid(text, Long(offset + 10), m)};
        offset += 9 + std::size_t(m);
    }
    // Set after the loop, so a table cut short by either break still reports the entries that were
    // loaded.
    Anzahl = n;
}

// Mode 2: fill-ins trimmed in place, ids padded to 5.
void tabelleSchreiben(const std::string& PosNr, const Kanal& PLTKan, Long& PLTInd, LueckenTabelle& Luecken,
                      std::vector<Long>& Zeiger, Integer Anzahl) {
    std::string text;
    // Row 0 is no entry, so a table of n rows can give at most n - 1. A negative count is taken as
    // 0.
    const Integer bis = Integer(std::min<std::size_t>(std::size_t(std::max<Integer>(Anzahl, 0)),
                                                      Luecken.empty() ? 0 : Luecken.size() - 1));
    for (Integer i = 1; i <= bis; ++i) {
        auto& eintrag = Luecken[std::size_t(i)];
        // The trim has to precede the length taken in the next statement, otherwise the stored
        // length and the stored text would differ and the reader would lose its place in all later
        // entries.
        eintrag[1] = Trim(eintrag[1]);
        // Id "011" is stored as "011  ". With the fill-in "25 cm" the entry is 4 + 5 + 5 = 14
        // bytes long.
        text += util::MKL(Long(eintrag[1].size())) + S_LinksBuendig(Variant(eintrag[0]), Integer(kIdBreite)) +
                eintrag[1];
    }
    // A count of exactly 0 means no table: the head becomes 0 and nothing is written to the chain
    // file.
    if (text.empty() && Anzahl == 0) {
        if (Zeiger.size() > 1) Zeiger[1] = 0;
        return;
    }
    (void)DB_FolgeText(kSchreiben, kPLTTextChunk, kTabellenArt, PosNr, PLTKan, PLTInd, Zeiger, text, kBlankFuellung);
}

// A failed read is raised under the name of the public entry point, so the callers below need no
// check of their own.
Record positionLesen(const Kanal& plv, int32_t r) {
    std::string bytes;
    raiseIfFailed(readRecord(plv, r, bytes), "LV_LangtextAufbauen");
    return Record(std::move(bytes));
}

// The base position of record r: walking back, the first "GP" whose number
// the position's own number contains; a group heading ends the walk.
int32_t basisPosition(const Kanal& plv, int32_t r, const std::string& eigeneNummer, Record& basis) {
    // `basis` is overwritten at each step and holds some other record when the result is 0; use it
    // only after a result above 0. Records of kinds not named below are stepped over.
    for (int32_t i = r - 1; i >= P::kFirstDataRecord; --i) {
        basis = positionLesen(plv, i);
        const std::string art = basis.text(P::SaA);
        if (art == "U1" || art == "U2" || art == "LG" || art == "OG" || art == "HG") return 0;
        // The nearest "GP" decides alone: own number "01.02.003" contains "01.02" and gives i,
        // while a "GP" numbered "01.03" ends the walk with 0 instead of letting it search further
        // back.
        if (art == "GP") return InStr(eigeneNummer, Trim(basis.text(P::PNr))) > 0 ? i : 0;
    }
    return 0;
}

// Mode 3.
void sammeln(const std::string& PosNr, const Kanal& PLTKan, Long& PLTInd, LueckenTabelle& Luecken,
             Integer& Anzahl, const std::string& LText, const Variant& Zusatz1, const Variant& Zusatz2,
             Variant& Zusatz3, Variant* FehlerFlag) {
    const Long letzter = Zusatz2.toLong();
    const Long r = Zusatz3.toLong();
    // A record number out of range is only corrected for the caller and nothing is collected. With
    // last record 50, a request for 60 comes back as 50; one below the first data record comes
    // back as that record. `Luecken` and `Anzahl` stay untouched.
    if (r > letzter || r < P::kFirstDataRecord) {
        Long richtig = std::max<Long>(r, P::kFirstDataRecord);
        if (richtig > letzter) richtig = letzter;
        Zusatz3 = Variant(richtig);
        return;
    }
    const Kanal plv = channelFor(Integer(Zusatz1.toLong()));
    const Record satz = positionLesen(plv, r);
    const std::string art = satz.text(P::SaA);

    // One collector serves all texts, so its count runs on from the base position's gaps to the
    // position's own. The order of the scans matters: after base gaps 01 and 02, the checked text
    // must start with 03.
    gaps::Sammler sammler(Luecken, PosNr, FehlerFlag);
    // After a failed numbering check the count alone is reset. The rows filled so far stay in the
    // table and are void because `Anzahl` is 0.
    auto ende = [&] { Anzahl = 0; };
    if (art == "  " || art == "--") {
        Record basis;
        if (basisPosition(plv, r, Trim(satz.text(P::PNr)), basis) > 0) {
            (void)sammler.scan(basis.text(P::KTx), true, false);
            // A head of 0 means the base position has no long text; its short text has been
            // scanned by then.
            if (const Long kopf = basis.int32(P::longTextHead.pos); kopf > 0) {
                // Element 0 is unused and element 1 holds the head from which the chain is read,
                // as in the caller's `Zeiger`.
                std::vector<Long> bloecke(kLangtextBloecke + 2, 0);
                bloecke[1] = kopf;
                std::string langtext;
                (void)DB_FolgeText(kLesen, kPLTTextChunk, kLangtextArt, basis.text(P::PNr), PLTKan, PLTInd, bloecke,
                                   langtext, kBlankFuellung);
                (void)sammler.scan(langtext, true, false);
            }
        }
    }
    // The short text is checked for a "GP" alone. For any other kind, its own short text takes no
    // part in the collection.
    if (art == "GP" && !sammler.scan(satz.text(P::KTx), false, true)) return ende();
    if (!sammler.scan(LText.empty() ? std::string(" ") : LText, false, true)) return ende();
    Anzahl = sammler.n();
}

// Mode 4: the lines of the gaps inherited from the base position.
std::string basisListe(const LueckenTabelle& Luecken, Integer Anzahl) {
    std::string liste;
    for (Integer i = 1; i <= Anzahl; ++i) {
        const auto& [id, fuellung] = Luecken[std::size_t(i)];
        // Ids loaded from the stored table are padded to five characters, so the blanks must go
        // before the ending is compared. "011GP" passes; the five digits of a long marker do not,
        // so gaps with long markers never get a line.
        const std::string kennung = RTrim(id);
        if (kennung.size() < 2 || kennung.substr(kennung.size() - 2) != "GP") continue;
        if (util::QPTrim(fuellung).empty())
            liste += "L\xFC" "cke &" + id.substr(0, 3) + " aus GP " + std::string(40, '.');
        else
            liste += "&" + id.substr(0, 3) + ": " + fuellung;
        liste += kZeilenende;
    }
    return liste;
}

// Mode 4.
void aufbauen(const std::string& PosNr, const Kanal& PLTKan, Long& PLTInd, LueckenTabelle& Luecken,
              std::vector<Long>& Zeiger, Integer& Anzahl, std::string& LText, const Variant& Zusatz1,
              Variant& Zusatz2, const std::string& SaA, const std::string& KTx) {
    // Without a stored head the table and count passed in by the caller are used as they are.
    if (Zeiger.size() > 1 && Zeiger[1] > 0) tabelleLesen(PosNr, PLTKan, PLTInd, Luecken, Zeiger, Anzahl);
    // The steps below index rows 1 to `Anzahl` without further tests and depend on this limit.
    Anzahl = Integer(std::clamp<std::size_t>(std::size_t(std::max<Integer>(Anzahl, 0)), 0,
                                             Luecken.empty() ? 0 : Luecken.size() - 1));
    const bool kurztextLuecke = KTx.find('&') != std::string::npos && SaA == "  ";
    // The first entry then belongs to the short text and must not be used for the long text. With
    // three entries, rows 2 and 3 move to 1 and 2, row 3 is emptied and the count becomes 2. The
    // change is made in the caller's table.
    if (Anzahl > 0 && (Luecken[1][0].rfind("KTL", 0) == 0 || kurztextLuecke)) {
        std::move(Luecken.begin() + 2, Luecken.begin() + Anzahl + 1, Luecken.begin() + 1);
        Luecken[std::size_t(Anzahl)] = {};
        --Anzahl;
    }
    // Must run before the fill scan: that scan replaces the id of a matched entry by the marker's
    // digits, which removes the "GP" this list selects by.
    std::string liste = basisListe(Luecken, Anzahl);
    // The last line end is dropped first, so that the two added next leave exactly one blank line
    // between list and long text, and a list standing alone ends without a line break.
    if (liste.size() > 2 && liste.ends_with(kZeilenende)) liste.resize(liste.size() - 2);
    if (!LText.empty() && !Trim(liste).empty()) liste += kZeilenende + kZeilenende;
    // A list line starts like a short marker, for example "&011:", and would be filled itself. It
    // is masked before `LText` is appended, so the markers of the long text remain visible to the
    // scan.
    std::replace(liste.begin(), liste.end(), '&', kLueckenMaske);
    std::string text = liste + LText;
    // With nothing to assemble, `LText` and the flag in `Zusatz2` keep their incoming values.
    if (text.empty()) return;
    gaps::Fueller fueller(Luecken, PosNr, SaA, Zusatz1.toLong(), Zusatz2.toLong());
    fueller.scan(text);
    std::replace(text.begin(), text.end(), kLueckenMaske, '&');
    LText = text;
    Zusatz2 = Variant(fueller.flag());
}

}  // namespace

void LV_LangtextAufbauen(Integer Modus, const std::string& /*Art*/, const std::string& PosNr, const Kanal& PLTKan,
                         Long& PLTInd, LueckenTabelle& Luecken, std::vector<Long>& Zeiger, Integer& Anzahl,
                         std::string& LText, const Variant& Zusatz1, Variant& Zusatz2, Variant& Zusatz3,
                         Variant* FehlerFlag, const std::string& SaA, const std::string& KTx) {
    // The modes share one parameter list but use different parts of it. `LText` is read in mode 3
    // and replaced in mode 4; `Zusatz3` matters in mode 3 alone. An unknown mode changes nothing.
    switch (Modus) {
    case 1:
        tabelleLesen(PosNr, PLTKan, PLTInd, Luecken, Zeiger, Anzahl);
        break;
    case 2:
        tabelleSchreiben(PosNr, PLTKan, PLTInd, Luecken, Zeiger, Anzahl);
        break;
    case 3:
        sammeln(PosNr, PLTKan, PLTInd, Luecken, Anzahl, LText, Zusatz1, Zusatz2, Zusatz3, FehlerFlag);
        break;
    case 4:
        aufbauen(PosNr, PLTKan, PLTInd, Luecken, Zeiger, Anzahl, LText, Zusatz1, Zusatz2, SaA, KTx);
        break;
    default:
        break;
    }
}

}  // namespace bau
