#pragma once
// The results of the calculation run: the booked costs by cost type become
// the targets of the project's cost types (chain "k" of ".PK7"), the booked
// hours by BAS number the targets of its BAS entries (chain "B"); in the
// export modes the hours go into a file of 79-byte records instead.
//
// Invariants
// - Both chains are changed under the controlling lock, from the chains as
//   stored at that moment (calc/controlling_chains.h), so actual hours or
//   amounts another user writes meanwhile are kept.
// - Every target of both chains is set to 0 before the run's amounts are
//   booked, so a code the run did not book keeps no old target.
// - A booked code without an entry gets a placeholder ("???"); a placeholder
//   of an earlier run for the same code is used again, so two equal runs
//   leave the chains at the same length.
// - BAS entries are sorted by number (stably, whatever the number) only
//   when a placeholder was added.
// - Export records: 61 blanks and 18 NULs before the fields are set; record
//   1 names the last record written.

#include "core/record.h"
#include "layouts/controlling_layout.h"
#include "platform/fs/written_beside.h"
#include "records/channels.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace bau {

class File;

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
    // cannot be created. A file its user may not write is refused, raised
    // (70/75 with a description of its own) and left as it is. The records go into a new file beside it, which
    // takes its place when the export is finished: a run that dies or fails
    // to write a record leaves the old file as it was.
    bool oeffnen(const std::string& pfad);
    // Mode 2: one record per BAS number with hours of the position (whose
    // record is `position`), in ascending order; the hours are consumed.
    void position(const Record& position);
    // Mode 3: one record per BAS number with hours; consumed.
    void summen();
    // Record 1, then the file is closed. Also done by the destructor.
    void abschliessen();
    bool offen() const { return datei_.isOpen(); }

private:
    void schreiben(const Record& satz);
    // One record per BAS number with hours, filled by `fuellen` with the
    // hours; the hours are consumed whether or not the file is open.
    void stundenAusgeben(const std::function<void(Record&, double)>& fuellen);
    WrittenBeside datei_;
    bool verdorben_ = false;  // a record was not written: the file must not take the target's place
    int32_t letzter_ = 1;
};

}  // namespace rechenlauf

}  // namespace bau
