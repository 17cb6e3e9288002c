/*
 * Builds one list of default settings and writes it by either of two routes. At start-up the
 * folders are made first and the list then goes straight into the hive file through the store, in
 * one update. The other route sends the same list through a given registry, value by value, and
 * touches no folders. Both stop at the first error and return its code.
 */
#include "platform/registry/machine_defaults.h"

#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"
#include "platform/registry/file_hive_store.h"
#include "platform/registry/hive_files.h"
#include "platform/registry/home.h"
#include "platform/registry/keys.h"
#include "platform/system/system_info.h"

#include <filesystem>
#include <sys/stat.h>

namespace bau::reg {

namespace {

using regkeys::kRegCommon;
using regkeys::kRegProgramm;

// Value name and folder below the home folder ("" = the home folder itself).
struct FolderDefault {
    const char* key;
    const char* name;
    const char* folder;
};

constexpr FolderDefault kFolders[] = {
    {kRegCommon, regval::glAdrPf, "Adressen"},
    {kRegCommon, regval::glUsrHom, ""},
    {kRegProgramm, regval::glPrjPf, "Projekte"},
    {kRegProgramm, regval::glStmPf, "Stamm"},
    {kRegProgramm, regval::glExePf, "Programm"},
    {kRegProgramm, regval::glExpPf, "Export"},
    {kRegProgramm, regval::glArchPf, "Archiv"},
    {kRegProgramm, regval::glDruDokPf, "Druckdokumente"},
    {kRegProgramm, regval::glDocVorlPf, "Dokumentvorlagen"},
    {kRegProgramm, regval::glABBDat, "Angebotsbuch"},
};

std::string userCode(const std::string& user) {
    // "annabell" becomes "ANNABE"; a shorter login is kept whole.
    std::string code = capitals(user.substr(0, 6));
    return code.empty() ? "USER" : code;
}

}  // namespace

std::vector<MachineDefault> machineDefaults(const std::string& home, const std::string& user) {
    std::vector<MachineDefault> out;
    for (const auto& f : kFolders) {
        // `home` must come without a closing "/": "/home/anna" with "Adressen" gives
        // "/home/anna/Adressen/", and the empty folder gives "/home/anna/".
        std::string folder = f.folder[0] ? home + "/" + f.folder + "/" : home + "/";
        // The same path twice: in Windows-1252 for the registry, and in the operating system's
        // form for creating the folder.
        out.push_back({f.key, f.name, utf8ToCp1252(folder), folder});
    }
    // The empty last field marks a value that names no folder, so no directory is made for it.
    out.push_back({kRegCommon, regval::glUsr, userCode(user), {}});
    out.push_back({kRegCommon, regval::UserHomeFlag, "0", {}});
    out.push_back({kRegCommon, regval::MaxLogEntries, "1000", {}});
    return out;
}

int32_t ensureMachineDefaults() {
    const std::string home = bauserverHome();
    struct stat st {};
    if (::stat(hiveFilePath(home, HKEY_LOCAL_MACHINE).c_str(), &st) == 0) return ERROR_SUCCESS;
    // Checked before the first folder is made, so a refused home is left untouched.
    if (firstUnspellable(home)) return ERROR_INVALID_PARAMETER;

    const auto defaults = machineDefaults(home, systemInfo().userName());
    for (const auto& d : defaults) {
        std::error_code ec;
        // A folder that exists already is no error, so a start that failed halfway can be
        // repeated.
        if (!d.folder.empty()) std::filesystem::create_directories(d.folder, ec);
        if (ec) return registryErrorOf(ec.value());
    }
    FileHiveStore store;
    return store.update(home, HKEY_LOCAL_MACHINE, [&](HiveTree& tree) {
        // Another process may have written the file since the look above.
        if (!tree.empty()) return kUnchanged;
        // Several defaults share a key: the first creates it, the later ones find it again and add
        // their value.
        for (const auto& d : defaults)
            tree.create(splitKeyPath(d.key)).setValue(d.name, REG_SZ, textData(d.text));
        return ERROR_SUCCESS;
    });
}

int32_t writeMachineDefaults(Registry& registry, const std::string& home, const std::string& user) {
    for (const auto& d : machineDefaults(home, user)) {
        HKEY key = 0;
        if (int32_t rc = registry.createKey(HKEY_LOCAL_MACHINE, d.key, key)) return rc;
        int32_t rc = registry.setValue(key, d.name, REG_SZ, textData(d.text));
        (void)registry.closeKey(key);
        // Looked at only after the key is closed, so a failed write leaves no handle open. Values
        // written before it stay.
        if (rc) return rc;
    }
    return ERROR_SUCCESS;
}

}  // namespace bau::reg
