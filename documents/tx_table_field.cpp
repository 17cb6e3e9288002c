// The table fields 524 and 537: the project's tables of ".PLT" (chains "s"
// and "b", whose heads stand in ".PLV" record 8) built into the document as
// a four-column table at the field's place.

#include "documents/tx_controller.h"
#include "documents/tx_fields.h"
#include "documents/tx_table_build.h"

#include "base/strings.h"
#include "platform/dialog/desktop.h"
#include "platform/utility/files.h"
#include "platform/utility/number_images.h"
#include "platform/utility/text_ops.h"
#include "project/project_state.h"
#include "records/follow_chain.h"

#include <array>
#include <cmath>

namespace bau {

namespace {

constexpr int16_t kZeilenLaenge = 117;
constexpr int16_t kKettenGrenze = 2000;
constexpr int32_t kSpalten = 4;

// `TabellenZeile`, one entry of a table chain.
struct TabellenZeile {
    std::array<std::string, 4> zelle;  // trimmed texts
    int16_t flag1 = 0, flag2 = 0, flag3 = 0, flag4 = 0;
    int32_t code = 0;

    bool trenner() const { return zelle[0] == "-"; }
    // A block of NUL bytes: cell 1 holds something that is no text at all.
    bool leer() const { return !zelle[0].empty() && util::QPTrim(zelle[0]).empty(); }
};

TabellenZeile zerlegen(std::string chunk) {
    // A short chunk (a damaged block) reads as blanks past its end.
    chunk.resize(std::size_t(kZeilenLaenge), ' ');
    TabellenZeile z;
    z.zelle = {Trim(chunk.substr(0, 40)), Trim(chunk.substr(40, 18)), Trim(chunk.substr(58, 18)),
               Trim(chunk.substr(76, 18))};
    z.flag1 = util::CVI(chunk.substr(94, 2));
    z.flag2 = util::CVI(chunk.substr(96, 2));
    z.flag3 = util::CVI(chunk.substr(98, 2));
    z.code = util::CVL(chunk.substr(100, 4));
    z.flag4 = util::CVI(chunk.substr(104, 2));
    return z;
}

// The entries of the table's chain; empty when the chain is empty, damaged
// or the project's text store is missing (nothing is created).
std::vector<std::string> tabelleLesen(const std::string& art, int16_t kopfPos) {
    std::vector<std::string> zeilen;
    const int32_t kopf = txKopfLong(8, kopfPos);
    std::string plt = AktPrjPfad() + ".PLT";
    if (kopf < 2 || !util::Exist(plt)) return zeilen;
    Kanal kanal;
    int32_t anz = 0;
    bool warOffen = false;
    DB_Open(plt, access::kBytesShared, kanal, anz, warOffen);
    if (kanal.nr <= 0) return zeilen;
    std::vector<std::string> daten(std::size_t(kKettenGrenze) + 1);
    std::vector<int32_t> bloecke(std::size_t(kKettenGrenze) + 2, 0);
    bloecke[1] = kopf;
    int16_t n = 0;
    std::string keinName;
    ChainResult r = ChainResult::Abandoned;
    try {
        r = DB_Folgedaten(folgemodus::kLesen, keinName, kZeilenLaenge, art, "", kanal, anz, daten, bloecke, n);
    } catch (...) {
        DB_Close(kanal, warOffen);
        throw;
    }
    DB_Close(kanal, warOffen);
    if (r != ChainResult::Complete) return zeilen;
    for (int16_t i = 1; i <= n && std::size_t(i) < daten.size(); ++i) zeilen.push_back(daten[std::size_t(i)]);
    return zeilen;
}

int32_t gerundet(double v) { return int32_t(std::nearbyint(v)); }

}  // namespace

void TXAllgCls::InsertTableVariable(std::string& Value, int32_t nTXFieldID, int32_t ID) {
    // Without an open project there is no table: the field keeps its value.
    if (!skriptor_ || !txProjektLesbar()) return;
    const bool s = ID == 524;
    const int32_t tabelle = s ? 32767 : 32766;
    const std::vector<std::string> eintraege = tabelleLesen(s ? "s" : "b", s ? 235 : 378);
    if (eintraege.empty()) return;
    txTabelleBauen(*skriptor_, eintraege, tabelle, nTXFieldID, Value);
}

void txTabelleBauen(Skriptor_4& tx, const std::vector<std::string>& eintraege, int32_t tabelle, int32_t nTXFieldID,
                    std::string& Value) {
    std::vector<TabellenZeile> e;
    for (const std::string& chunk : eintraege) e.push_back(zerlegen(chunk));
    if (tx.DocumentState() != 2) {
        tx.RemoveTable(tabelle);
        return;
    }
    tx.RemoveTable(tabelle);
    // Entries up to the first empty block; separators are no rows.
    std::size_t ende = 0;
    int32_t zeilen = 0;
    for (; ende < e.size() && !e[ende].leer(); ++ende)
        if (!e[ende].trenner()) ++zeilen;
    if (zeilen == 0) return;

    tx.setSelStart(tx.FieldStart(nTXFieldID));
    tx.setSelLength(tx.FieldEnd(nTXFieldID) - tx.SelStart());
    const int32_t formatWert = tx.SelFormatValue();
    const std::string formatText = tx.SelFormatText();
    tx.setSelStart(0);
    tx.setSelLength(0);
    Value.clear();
    if (tx.InsertTable(tabelle, zeilen, kSpalten, tx.FieldStart(nTXFieldID) - 2) == 0) return;
    const int32_t editFlag = tx.TableEditFlag();
    tx.setTableEditFlag(-1);

    const double w = double(tx.PageWidth() - tx.PageMarginLeft() - tx.PageMarginRight());
    for (int32_t r = 1; r <= zeilen; ++r) {
        tx.CellAttribute(tabelle, r, 1, 1, gerundet(w / 5 * 2 * 5.67));
        for (int32_t c = 2; c <= kSpalten; ++c) tx.CellAttribute(tabelle, r, c, 1, gerundet(w / 5 * 5.67));
    }

    const int32_t twipsY = desktop().screen().twipsPerPixelY;
    int32_t r = 1;
    for (std::size_t i = 0; i < ende; ++i) {
        const TabellenZeile& z = e[i];
        if (z.trenner()) continue;
        const bool letzte = i + 1 == e.size();
        const bool trennerFolgt = !letzte && e[i + 1].trenner();
        const bool linie = !letzte && (z.flag2 != 0 || trennerFolgt);
        for (int32_t c = 1; c <= kSpalten; ++c) {
            tx.setCellText(tabelle, r, c, z.zelle[std::size_t(c - 1)]);
            if (linie) tx.CellAttribute(tabelle, r, c, 8, gerundet(double(twipsY) * (trennerFolgt ? 2 : 1)));
            if (Trim(tx.CellText(tabelle, r, c)).empty()) continue;
            tx.setSelStart(tx.CellTextStart(tabelle, r, c) - 1);
            tx.setSelLength(tx.CellTextLength(tabelle, r, c));
            tx.setSelAlignment(c == 1 ? 0 : 1);
            tx.setSelFormatCode(z.code);
            tx.setSelFormatValue(formatWert);
            tx.setSelFormatText(formatText);
            tx.setSelStyleA(z.flag1 != 0);
            tx.setSelStyleB(z.flag3 != 0);
            tx.setSelStyleC(z.flag4 != 0 && c > 1);
        }
        ++r;
    }
    tx.setSelLength(0);
    tx.setTableEditFlag(editFlag);
}

}  // namespace bau
