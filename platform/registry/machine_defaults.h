#pragma once
// The settings a fresh machine needs before the first start-up: the shared
// and the program key under HKEY_LOCAL_MACHINE, with the folders of a home
// installation below the home folder ("<home>/Adressen/", "<home>/Projekte/"
// ...; folder values end with "/"). Start-up copies these keys to a user who
// has none.

#include "platform/registry/registry.h"

#include <string>
#include <vector>

namespace bau::reg {

struct MachineDefault {
    const char* key;     // kRegCommon or kRegProgramm
    const char* name;    // value name
    std::string text;    // REG_SZ text, Windows-1252
    std::string folder;  // the folder the value names (OS path), or empty
};

// The defaults for the home folder `home` (OS path) and the login `user`:
// glUsr is the login cut to 6 characters in capitals, "USER" when unknown.
std::vector<MachineDefault> machineDefaults(const std::string& home, const std::string& user);

// When the HKEY_LOCAL_MACHINE file of the home folder does not exist yet:
// creates the default folders, then writes the defaults to that file (in one
// locked change, so two processes starting at once write them once). A file
// that exists is left alone. ERROR_INVALID_PARAMETER when the home folder's
// name has no Windows-1252 form; the registry error of a failed write, or
// the error of a folder that cannot be made (nothing is then written, so the
// next start-up tries again).
int32_t ensureMachineDefaults();

// Writes the defaults through `registry` (a test twin, say), without folders.
int32_t writeMachineDefaults(Registry& registry, const std::string& home, const std::string& user);

}  // namespace bau::reg
