#pragma once
// Where the server finds the data files it ships ("texte.txt",
// "ADR_Ländercodes.csv"), one rule for all of them:
//   1. the program folder (the setting glExePf) when it holds the name;
//   2. else the folder named by BAUSERVER_DATA;
//   3. else share/bauserver beside the folder of the server's own file:
//      <prefix>/lib/../share/bauserver for the installed shared library,
//      <prefix>/bin/../share/bauserver for a program linked statically.
// The server never looks into the tree it was built from: a build tree's
// programs name its data/ through BAUSERVER_DATA.

#include <string>

namespace bau {

// The server path (Windows-1252) of the data file `fileName` (a
// Windows-1252 name) by the rule above, or "" when no place holds it.
// `programFolder` is a server path with or without its closing separator.
std::string findDataFile(const std::string& programFolder, const std::string& fileName);

}  // namespace bau
