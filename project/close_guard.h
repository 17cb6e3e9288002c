#pragma once
// Whether the project's files may be closed now. A long run of the
// calculation holds channels on them and yields to the client between
// positions; a `PRJ.DBOpen` or `PRJ.DBClose` made meanwhile would pull the
// files from under it. The calculation registers the check (at start-up,
// for every apartment); it reports the refusal itself. Without it every
// close is allowed.

#include <functional>
#include <string>

namespace bau {

// True when the close is refused; `quelle` names the caller for the report.
using SchliessenVerweigert = std::function<bool(const std::string& quelle)>;

void setProjektSchliessenPruefung(SchliessenVerweigert pruefung);

bool projektSchliessenVerweigert(const std::string& quelle);

}  // namespace bau
