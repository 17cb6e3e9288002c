#pragma once
// The project values of the open project: `G_ProjektDaten` reads the header
// of ".PLV" field by field into `ProjektZustand` (project_state.h) with the
// repairs it makes, checks the two price lists named in the header, loads
// the surcharge and equipment-factor tables from ".PK7", and builds the
// number formats (`G_Zahlenformate`).
//
// Repairs, written into the files without a message: a currency that is
// blank or "ÖS" becomes "ATS" (in the project header and, for a price list
// with such a currency, in the price list's header); price-list decimals
// outside 2 to 4 become 2. Decimals outside their range become their
// default in memory only. The price-list values start empty at every open,
// so a project without a price list never shows another project's values.

#include "records/channels.h"

namespace bau {

// Loads every value from the ".PLV" open on `plv` (record length 384).
void G_ProjektDaten(const Kanal& plv);

// Builds the five number formats from the decimals of the project values.
void G_Zahlenformate();

}  // namespace bau
