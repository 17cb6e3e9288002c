#pragma once
// Changing the current folder with a fallback, and copying a file with the
// user's retry through the input/output error dialog.

#include <string>

namespace bau {

// Makes the path the apartment's current folder, in at most three attempts.
// After a failed attempt the path is replaced -- by the export folder
// `glExpPf` for errors 75 and 76, by the current folder otherwise -- and the
// next attempt uses it; the caller's variable keeps the last replacement.
// No error reaches the caller.
void D_ChDir(std::string& pfad);

// Copies the file over the target (an existing target is replaced). A
// failure is shown in the error dialog (Abbrechen, Wiederholen, Drucken);
// Wiederholen copies again. True when the file was copied.
bool D_FileCopy(const std::string& quelle, const std::string& ziel);

}  // namespace bau
