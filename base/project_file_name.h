#pragma once
// `PrjDateiName`, the file-name part of the path of the project opened last
// in the apartment, as the print set-up and the temporary print list read
// it: empty until a project has been opened (closing one does not clear it).
// By default it is taken from `AktPrjPfad` the way the project's own values
// take it apart; the project module may register its own value instead.

#include <functional>
#include <string>

namespace bau {

std::string projectFileName();

// Registers the apartment's source of the value; an empty function returns
// to the default.
void setProjectFileNameHook(std::function<std::string()> hook);

}  // namespace bau
