#pragma once
// Where the server finds the files it ships, one rule for all of them:
//   1. the program folder (the setting glExePf) when it holds the name;
//   2. else the folder named by BAUSERVER_DATA (share/bauserver of an
//      installed tree); one that Windows-1252 cannot spell is told once in
//      an apartment's error log and not searched;
//   3. else the folder of the server's own file, when Windows-1252 can
//      spell it and it holds no "?" or "*" (see SystemInfo::serverFolder).
// Each place is looked in through the file layer, by its rules: a folder
// the layer refuses (a name with "?" or "*", a relative BAUSERVER_DATA
// under a current folder Windows-1252 cannot spell) is passed over and told
// once in the error log, naming it and why, for every file alike.
// Data files ("texte.txt", "ADR_Ländercodes.csv") lie in the folder itself
// in 2, and in share/bauserver beside the server's folder in 3:
//   <prefix>/lib/../share/bauserver for the installed shared library,
//   <prefix>/bin/../share/bauserver for a program linked statically.
// Programs (the workbook reader) lie in the folder itself or in the tree's
// libexec/bauserver: <data>/../../libexec/bauserver in 2, the server's
// folder (a build tree) or <folder>/../libexec/bauserver in 3. So a
// program that links the archive and runs outside the prefix's bin/ finds
// both through BAUSERVER_DATA alone.
// The server never looks into the tree it was built from: a build tree's
// programs name its data/ through BAUSERVER_DATA.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bau {

enum class Shipped { data, program };

// The folders (server paths, each ending with "/") that the rule searches
// for a shipped file of `kind`, in order; places without a folder (no
// program folder, BAUSERVER_DATA unset) are left out. `programFolder` and
// `serverFolder` are server paths with or without their closing separator.
std::vector<std::string> shippedFolders(Shipped kind, const std::string& programFolder,
                                        const std::string& serverFolder);

// A shipped file found nowhere is told the first time in an apartment that
// its name is looked for: the error log says so (53, the file's name),
// naming every place looked in, so a client whose import failed, or whose
// texts read "[Text <number>]", learns why.

// The server path (Windows-1252) of the data file `fileName` (a
// Windows-1252 name) by the rule above, or "" when no place holds it.
std::string findDataFile(const std::string& programFolder, const std::string& fileName);

// The data files this apartment looked for and found nowhere, one text
// each as the error log told it ("texte.txt: Datei nicht gefunden, gesucht
// in: ..."), for a job that lists what went wrong.
std::vector<std::string> shippedDataMissing();

// The operating-system path of the shipped program `programName` by the
// rule above, the program folder taken from the runtime base and
// `serverFolder` the folder of the server's real file ("" for none); only a
// regular executable file counts. "" when no place holds one.
std::string findShippedProgram(const std::string& programName, const std::string& serverFolder);

// The runtime base lies above the platform: it knows the program folder of
// the calling apartment. It fills this when it is loaded
// (base/shipped_file_hooks.cpp); it is the process's default, the same for
// every apartment. Without it no program folder is searched.
struct ShippedFileHooks {
    std::function<std::string()> programFolder;
};
void setShippedFileHooks(ShippedFileHooks hooks);

}  // namespace bau
