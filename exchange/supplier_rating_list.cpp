// The rating list of one address: its central ratings, one grid row each,
// and a totals row with the average of every mark column.

#include "exchange/supplier_rating.h"

#include "base/date_text.h"
#include "base/grid_helpers.h"
#include "base/numbers.h"
#include "base/rounding.h"
#include "base/strings.h"
#include "core/automation_error.h"
#include "layouts/rating_layout.h"
#include "platform/dialog/grid_model.h"
#include "records/chain_packers.h"
#include "records/keyless_records.h"

#include <algorithm>

namespace bau {

namespace {

namespace B = layout::LiefBeurtSatz;

constexpr const char* kQuelle = "ADRV3Cls:LiefBeurtAdrToSS";
constexpr int16_t kChunk = 363;
constexpr std::size_t kListSize = 1002;
constexpr int32_t kErsteNote = 14, kLetzteSpalte = 24;
constexpr int32_t kRun = 32;

std::string readSlot(const Kanal& kanal, int32_t nr, int length) {
    std::string data;
    if (Status s = readRecord(kanal, nr, data, length); !s)
        throw AutomationError(s.code, kQuelle, errorText(s.code));
    return data;
}

// A value as the grid shows it.
std::string shown(Variant v) {
    const Variant a = SS_Anzeigewert(v);
    return a.type() == VarType::String ? a.toString() : CStr(a.toDouble());
}

}  // namespace

void SupplierRatings::LiefBeurtAdrToSS(GridModel& SS, const std::string& AktMatch) {
    // The count as the file holds it now, not as this object last saw it.
    DB_GetAnz(adbAnz_, adb_);
    const int32_t anz = adbAnz_;
    listed_.clear();
    std::array<double, kLetzteSpalte + 1> summe{};
    std::array<int32_t, kLetzteSpalte + 1> anzahl{};
    int32_t r = 0;

    // Only a code of at most 10 characters without trailing blanks equals a
    // stored code without its trailing blanks.
    if (AktMatch.size() <= 10 && (AktMatch.empty() || AktMatch.back() != ' ')) {
        const std::string code = AktMatch + std::string(10 - AktMatch.size(), ' ');
        // The file is sorted by its key, which starts with the code: the
        // first rating of the address is found by halves. A rating without
        // its code (records/keyless_records.h) is looked past to the next
        // one up that has one, and told.
        int32_t lo = B::kFirstDataRecord, hi = anz + 1, ohneCode = 0;
        RecordsHeld held(adb_, kQuelle);
        while (lo < hi) {
            const int32_t mid = lo + (hi - lo) / 2;
            int32_t at = mid;
            std::string match = readSlot(adb_, at, B::AdrMatch.width);
            while (keylessField(match) && held.holds(at)) {
                if (ohneCode == 0) ohneCode = at;
                if (++at >= hi) break;
                match = readSlot(adb_, at, B::AdrMatch.width);
            }
            if (at < hi && match < code) lo = at + 1;
            else hi = mid;
        }
        // The address's ratings follow each other: they are read in runs of
        // records, not one call per record.
        std::string run;
        int32_t runFirst = 0, runCount = 0;
        for (int32_t nr = lo; nr <= anz; ++nr) {
            if (nr >= runFirst + runCount) {
                runFirst = nr;
                runCount = std::min<int32_t>(kRun, anz - nr + 1);
                if (Status st = readBytes(adb_, int64_t(nr - 1) * B::kSlotLength + 1,
                                          std::size_t(runCount) * B::kSlotLength, run);
                    !st)
                    throw AutomationError(st.code, kQuelle, errorText(st.code));
            }
            const Record rec(run.substr(std::size_t(nr - runFirst) * B::kSlotLength, B::kSlotLength));
            if (keylessField(rec.text(B::AdrMatch)) && held.holds(nr)) {
                if (ohneCode == 0) ohneCode = nr;
                continue;
            }
            if (rec.text(B::AdrMatch) != code) break;
            ++r;
            if (r >= SS.MaxRows()) SS.setMaxRows(SS.MaxRows() + r);
            listed_[nr] = rec.text(B::Key);
            SS.setCellText(r, 1, rec.text(B::AdrMatch));
            SS.setCellText(r, 2, RTrim(rec.text(B::Baust)));
            SS.setCellText(r, 3, rec.text(B::Gew));
            SS.setCellText(r, 4, rec.text(B::SubBL));
            SS.setCellText(r, 5, rec.text(B::SubPol));
            SS.setCellText(r, 6, RTrim(rec.text(B::EigBL)));
            SS.setCellText(r, 7, rec.text(B::EigOBL));
            SS.setCellText(r, 8, rec.text(B::eUser));
            SS.setCellText(r, 9, Dat_NumZuText(rec.int32(B::Edat.pos)));
            SS.setCellText(r, 10, rec.text(B::uUser));
            SS.setCellText(r, 11, Dat_NumZuText(rec.int32(B::uDat.pos)));
            SS.setCellText(r, 12, rec.text(B::LstEdtUser));
            SS.setCellText(r, 13, Dat_NumZuText(rec.int32(B::LstEdtDat.pos)));
            for (int32_t col = kErsteNote; col <= kLetzteSpalte; ++col) {
                const Field f = col == kLetzteSpalte ? B::GesNote : B::Note(col - kErsteNote + 1);
                const double wert = rec.int16(f.pos) / 100.0;
                SS.setCellText(r, col, shown(Variant(wert)));
                // The averages add every value and count those above 0 (a
                // mark of 0 shows as an empty cell).
                summe[std::size_t(col)] += wert;
                if (wert > 0) ++anzahl[std::size_t(col)];
            }
            const int32_t head = rec.int32(B::textHead.pos);
            if (head > 1) {
                std::vector<int32_t> blocks(kListSize, 0);
                blocks[1] = head;
                std::string text;
                (void)DB_FolgeText(folgemodus::kLesen, kChunk, "L", rec.text(B::AdrMatch), engine_.followChannel(),
                                   engine_.followCount(), blocks, text, 32);
                SS.setCellText(r, 25, text);
            }
            SS.setCellText(r, 26, CStr(nr));
        }
        if (ohneCode != 0) tellKeyless(adb_, ohneCode, ohneCode == anz, kQuelle);
    }

    Long zeile = r + 1, alle = -1;
    SS.setMaxRows(zeile);
    SS.SetCellBorder(1, zeile, kLetzteSpalte, zeile, 4, -1, 1);
    SS.setCellText(zeile, 2, "Gesamtwertung");
    Long z1 = zeile, z2 = zeile, s1 = alle, s2 = alle;
    SS_BlockFormat(SS, 1, Variant(true), z1, z2, s1, s2);
    SS_BlockFormat(SS, 2, Variant(true), z1, z2, s1, s2);
    SS.put(grid::kRow, zeile);
    for (int32_t col = kErsteNote; col <= kLetzteSpalte; ++col) {
        SS.put(grid::kCol, col);
        SS.put(grid::kCellType, int32_t(2));
        SS.put(grid::kTypeSetting162, int32_t(2));
    }
    for (int32_t col = kErsteNote; col <= kLetzteSpalte; ++col) {
        const Variant mittel = G_Quotient(Variant(summe[std::size_t(col)]), Variant(Long(anzahl[std::size_t(col)])));
        SS.setCellText(zeile, col, shown(mittel));
    }
}

}  // namespace bau
