#pragma once
// The results of the calculation run: the booked costs by cost type become
// the targets of the project's cost types (chain "k" of ".PK7"), the booked
// hours by BAS number the targets of its BAS entries (chain "B"); in the
// export modes the hours go into a file of 79-byte records instead.
//
// Invariants
// - Every target of both chains is set to 0 before the run's amounts are
//   booked, so a code the run did not book keeps no old target.
// - A booked code without an entry gets a placeholder ("???"); a placeholder
//   of an earlier run for the same code is used again, so two equal runs
//   leave the chains at the same length.
// - BAS entries are sorted by number (stably, whatever the number) only
//   when a placeholder was added.
// - Export records: 61 blanks and 18 NULs before the fields are set; record
//   1 names the last record written.

#include "core/layout.h"
#include "core/record.h"
#include "records/channels.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace bau {

class File;

namespace layout::COEintrag {
// An entry of the controlling chains "k" (`KOAEintrag`) and "B" (`BASEintrag`).
inline constexpr int kLength = 117;
inline constexpr Field nummer{1, 2};       // Integer
inline constexpr Field bezeichnung{7, 40};
inline constexpr Field soll{69, 8};        // Double: `Soll_Kosten` / `SollStunden`
}  // namespace layout::COEintrag

namespace layout::StundenExportSatz {
inline constexpr int kLength = 79;
inline constexpr Field BAS{1, 4};
inline constexpr Field PNr{5, 14};
inline constexpr Field KTx{19, 43};
inline constexpr Field ausgeworfen{62, 2};  // Integer: -1 when the position's bit 12 is set
inline constexpr Field stunden{64, 8};      // Double: LvM x hours (mode 2), hours (mode 3)
inline constexpr Field abgerechnet{72, 8};  // Double: ArM x hours (mode 2)
inline constexpr Field letzterSatz{1, 4};   // record 1: Long, the last record written
}  // namespace layout::StundenExportSatz

namespace rechenlauf {

// Chain "k": targets of the cost types from `COKosten`; the head is written
// into ".PLV" record 4 through `plv`. Chains go through `pk7` (side file).
void kostenartenSchreiben(const Kanal& plv, Kanal& pk7, int32_t& pk7Anz);
// Chain "B": targets of the BAS entries from `COStunden`.
void basStundenSchreiben(const Kanal& plv, Kanal& pk7, int32_t& pk7Anz);

// The hours export file of modes 2 and 3.
class StundenExport {
public:
    ~StundenExport();
    // Replaces the file at `pfad`; false (and nothing written later) when it
    // cannot be created.
    bool oeffnen(const std::string& pfad);
    // Mode 2: one record per BAS number with hours of the position (whose
    // record is `position`), in ascending order; the hours are consumed.
    void position(const Record& position);
    // Mode 3: one record per BAS number with hours; consumed.
    void summen();
    // Record 1, then the file is closed. Also done by the destructor.
    void abschliessen();
    bool offen() const { return datei_ != nullptr; }

private:
    void schreiben(const Record& satz);
    // One record per BAS number with hours, filled by `fuellen` with the
    // hours; the hours are consumed whether or not the file is open.
    void stundenAusgeben(const std::function<void(Record&, double)>& fuellen);
    std::unique_ptr<File> datei_;
    int32_t letzter_ = 1;
};

}  // namespace rechenlauf

}  // namespace bau
