// The import of a rating workbook (base name ending in "_PLT") into the
// central rating file: every grid row with a match code becomes a rating,
// inserted at its key's place or, after a question, written over the rating
// that has the key, re-using the blocks of its old text.

#include "exchange/supplier_rating.h"

#include "addresses/engine_support.h"
#include "base/date_text.h"
#include "base/error_object.h"
#include "base/numbers.h"
#include "base/path_helpers.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/text_helpers.h"
#include "core/automation_error.h"
#include "layouts/rating_layout.h"
#include "platform/dialog/dialog_host.h"
#include "platform/dialog/file_dialog.h"
#include "platform/dialog/grid_model.h"
#include "platform/fs/file_system.h"
#include "platform/textservice/textdienst.h"
#include "records/by_key.h"
#include "records/chain_packers.h"
#include "records/file_copy.h"
#include "records/keyed_file.h"

namespace bau {

namespace {

namespace B = layout::LiefBeurtSatz;

constexpr int16_t kKind = 52;
constexpr int16_t kChunk = 363;
constexpr int16_t kTextFill = 32;
// At most 1000 pieces: the list holds entries 0 to 1001.
constexpr std::size_t kListSize = 1002;
constexpr const char* kQuelle = "ADRV3Cls:LiefBeurtAdrImport";
constexpr int32_t kFilterText = 14615;

// A mark of the workbook times 100; beyond an Integer error 6.
int16_t markTimes100(const std::string& cell) {
    Variant v(cell);
    const int32_t x = int32_t(G_ZahlKonvert(v, "I").toInteger()) * 100;
    if (x < -32768 || x > 32767) throw AutomationError(err::kOverflow, kQuelle, errorText(err::kOverflow));
    return int16_t(x);
}

// The total mark keeps two decimals: single precision times 100, rounded.
int16_t totalTimes100(const std::string& cell) {
    Variant v(cell);
    const float s = G_ZahlKonvert(v, "S").toSingle();
    return CInt(double(float(s * 100.0f)));
}

// The workbook the user chooses; empty when the dialog was cancelled or
// failed. The current folder is the same afterwards, by its mark: the text
// of one Windows-1252 cannot spell names no folder. Where that folder was
// removed or renamed while the dialog was open, the way back is reported
// and the folder stays current, gone: the client's next relative name is
// refused, never made in the export folder. The chosen workbook, named in
// full, is imported all the same.
std::string chooseWorkbook() {
    FileSystem& fs = fileSystem();
    const FolderMark before = fs.markCurrentDirectory();
    std::string datei;
    try {
        // A copy: a failed change may replace the path it is given.
        std::string exportOrdner = einstellungen().glExpPf;
        D_ChDir(exportOrdner);
        CommonDialog dialog("ComDial1");
        dialog.InitDir = einstellungen().glExpPf;
        dialog.DialogTitle = "Lieferantenbeurteilung importieren";
        dialog.Filter = textdienst().GetText(kFilterText) + " (*.XLS)|*.XLS";
        dialog.Flags = cdlOFNOverwritePrompt | cdlOFNHideReadOnly | cdlOFNPathMustExist;
        dialog.CancelError = true;
        dialog.ShowOpen();
        datei = dialog.FileName;
    } catch (const AutomationError&) {
        datei.clear();
    }
    const Status zurueck = fs.returnToDirectory(before);
    if (!zurueck.ok())
        FehlerMelden(zurueck.code, kQuelle, zurueck.described ? zurueck.detail : errorText(zurueck.code));
    return datei;
}

bool endsWithPlt(const std::string& datei) {
    std::string ordner, name, ext, laufwerk, basis;
    D_PfadZerlegen(datei, ordner, name, ext, laufwerk, &basis);
    return basis.size() >= 4 && basis.compare(basis.size() - 4, 4, "_PLT") == 0;
}

// The rating of a grid row (columns 1 to 24) in its 256-byte slot.
Record ratingOfRow(GridModel& SS, int32_t row, const std::string& match) {
    auto cell = [&](int32_t col) { return SS.cellText(row, col); };
    Record r(std::size_t(B::kSlotLength), '\0');
    auto text = [&](Field f, int32_t col) { r.setText(f, fitted(cell(col), std::size_t(f.width))); };
    r.setText(B::AdrMatch, match);
    text(B::Baust, 2);
    text(B::Gew, 3);
    text(B::SubBL, 4);
    text(B::SubPol, 5);
    text(B::EigBL, 6);
    text(B::EigOBL, 7);
    text(B::eUser, 8);
    r.setInt32(B::Edat.pos, Dat_TextZuNum(Variant(cell(9))));
    text(B::uUser, 10);
    r.setInt32(B::uDat.pos, Dat_TextZuNum(Variant(cell(11))));
    text(B::LstEdtUser, 12);
    r.setInt32(B::LstEdtDat.pos, Dat_TextZuNum(Variant(cell(13))));
    for (int k = 1; k <= 10; ++k) r.setInt16(B::Note(k).pos, markTimes100(cell(13 + k)));
    r.setInt16(B::GesNote.pos, totalTimes100(cell(24)));
    return r;
}

}  // namespace

int32_t SupplierRatings::writeCentralText(const std::string& match, std::vector<int32_t>& blocks,
                                          const std::string& text) {
    if (blocks.size() < kListSize) blocks.resize(kListSize, 0);
    std::string work = text;
    // A text too long for its chain is not written and leaves the list, and
    // so the old head, as it was.
    (void)DB_FolgeText(folgemodus::kSchreiben, kChunk, "L", match, engine_.followChannel(), engine_.followCount(),
                       blocks, work, kTextFill);
    return blocks[1];
}

void SupplierRatings::importRow(GridModel& SS, int32_t row) {
    const std::string match = fitted(SS.cellText(row, 1), 10);
    if (Trim(match).empty()) return;
    // Everything that can fail on the row's values fails before the insert.
    Record r = ratingOfRow(SS, row, match);
    const std::string text = SS.cellText(row, 25);

    SchluesselTeile()[0] = Variant(r.text(B::Baust));
    SchluesselTeile()[1] = Variant(r.text(B::Gew));
    std::string key = match;
    int32_t position = 0;
    bool ok = false;
    try {
        DB_NewKey(adbPath(), key, kKind, adb_, adbAnz_, position, ok);
    } catch (...) {
        DB_KeyTeileLeeren();
        throw;
    }
    DB_KeyTeileLeeren();
    key = fitted(key, std::size_t(B::Key.width));
    r.setText(B::Key, key);
    const std::string code = key.substr(0, std::size_t(B::AdrMatch.width));
    const KeyPlace place = *keyPlaceOf(kKind);

    std::vector<int32_t> blocks(kListSize, 0);
    if (!ok) {
        if (position <= 1) return;
        if (dialogHost().messageBox("Vorhandenen Daten überschreiben?", vbYesNo | vbQuestion, "Frage") != vbYes)
            return;
        // The rating that has the key now (another user may have shifted
        // it since the search); its text's blocks are written over.
        std::string old;
        const ByKeyResult found = waitingForFile([&] { return readByKey(adb_, place, key, position, old); });
        if (found.outcome == ByKey::Gone) return;
        position = found.position;
        blocks[1] = Record(old).int32(B::textHead.pos);
        if (blocks[1] > 1) {
            std::string alt;
            (void)DB_FolgeText(folgemodus::kLesen, kChunk, "L", code, engine_.followChannel(),
                               engine_.followCount(), blocks, alt, kTextFill);
        } else {
            blocks[1] = 0;
        }
    }
    r.setInt32(B::textHead.pos, writeCentralText(code, blocks, text));
    (void)waitingForFile([&] { return writeByKey(adb_, place, key, position, r.bytes()); });
}

void SupplierRatings::LiefBeurtAdrImport(GridModel& SS) {
    const std::string datei = chooseWorkbook();
    if (!endsWithPlt(datei)) return;
    std::vector<std::string> blaetter;
    int16_t anzahl = 0, mappe = 0;
    if (!SS.listWorkbookSheets(datei, blaetter, anzahl, "", mappe, true)) return;
    if (!SS.importWorkbookSheet(mappe, 0)) return;
    if (engine_.followChannel().nr < 1) {
        FehlerMelden(99003, kQuelle, "Die Adressdatei ist nicht geöffnet.");
        return;
    }

    // A channel this object held before stays its own after the import.
    const Kanal vorher = adb_;
    const bool vorherOffen = adbWasOpen_;
    OpenLiefBeuAdr();
    if (adb_.nr < 1) return;
    // "STAMM___.ADB" is closed however the rows end.
    struct Closing {
        SupplierRatings& self;
        Kanal vorher;
        bool vorherOffen;
        ~Closing() {
            try {
                self.CloseLiefBeuAdr();
            } catch (...) {
            }
            if (vorher.nr > 0) {
                self.adb_ = vorher;
                self.adbWasOpen_ = vorherOffen;
            }
        }
    } closing{*this, vorher, vorherOffen};
    const int32_t rows = SS.MaxRows();
    for (int32_t row = 1; row <= rows; ++row) importRow(SS, row);
}

}  // namespace bau
