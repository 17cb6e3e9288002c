#pragma once
// `BMA`: the cursor over the resources of the fourth kind of the open
// project ("<project>.BMA"), built as `BML` is (resource_cursor.h). Such a
// resource has no prices of its own: its cost comes from its lines, whose
// "K" chain carries the owner key "A" followed by the number. `DBPut`
// always stamps today's date. Creating an object empties the shared line
// store of the kind (its lines and its count), which then belongs to no
// record.

#include "resources/resource_cursor.h"

namespace bau {

class BMA : public ResourceCursor {
public:
    BMA();

private:
    // `BMAZeilenLesen`: a second way to load the lines of the current
    // record, with the owner key of the kind's chains.
    void BMAZeilenLesen();
};

}  // namespace bau
