#include "platform/system/data_files.h"

#include "core/status.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"
#include "platform/system/system_info.h"
#include "platform/system/told_once.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace bau {

namespace {

// Server paths may use either separator; the operating system wants "/".
std::string asFolder(std::string folder) {
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Where each kind lies relative to the folder BAUSERVER_DATA names and to
// the server's folder.
struct Places {
    std::vector<const char*> besideData;
    std::vector<const char*> besideServer;
};

const Places& placesOf(Shipped kind) {
    static const Places data{{""}, {"../share/bauserver/"}};
    static const Places program{{"", "../../libexec/bauserver/"}, {"", "../libexec/bauserver/"}};
    return kind == Shipped::data ? data : program;
}

// Loaded once before any apartment asks; see the header.
ShippedFileHooks& hookDefaults() {
    static ShippedFileHooks hooks;
    return hooks;
}

// The folder BAUSERVER_DATA names, as a server path; nullopt when the
// variable is unset, or names a path Windows-1252 cannot spell: that one
// is told and not searched, its "?" form being another folder.
std::optional<std::string> dataFolder() {
    const char* data = std::getenv("BAUSERVER_DATA");
    if (!data || !*data) return std::nullopt;
    const auto found = firstUnspellable(data);
    if (!found) return asFolder(utf8ToCp1252(data));
    tellErrorLogOnce(std::string("BAUSERVER_DATA=") + data, err::kBadFileName, "BAUSERVER_DATA",
                     unspellableText("BAUSERVER_DATA", data, *found) + "; dort wird nicht gesucht");
    return std::nullopt;
}

bool isProgram(const std::string& osPath) {
    struct stat st {};
    return ::stat(osPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(osPath.c_str(), X_OK) == 0;
}

// A shipped file found nowhere: the error log says so once per apartment
// and name (53, the file's name), naming every place looked in, so a client
// whose import or texts failed for this learns why.
void tellMissing(Shipped kind, const std::string& name, const std::vector<std::string>& folders) {
    std::string text = kind == Shipped::program ? "Programm" : "Datei";
    text += " nicht gefunden, gesucht in: ";
    for (std::size_t i = 0; i < folders.size(); ++i) text += (i ? ", " : "") + folders[i];
    if (folders.empty()) text += "(keinem Ordner)";
    const char* data = std::getenv("BAUSERVER_DATA");
    if (!data || !*data) text += "; BAUSERVER_DATA ist nicht gesetzt";
    tellErrorLogOnce(name, err::kFileNotFound, name, text);
}

}  // namespace

std::vector<std::string> shippedFolders(Shipped kind, const std::string& programFolder,
                                        const std::string& serverFolder) {
    const Places& places = placesOf(kind);
    std::vector<std::string> folders;
    if (!programFolder.empty()) folders.push_back(asFolder(programFolder));
    if (const auto data = dataFolder())
        for (const char* place : places.besideData) folders.push_back(*data + place);
    if (!serverFolder.empty())
        for (const char* place : places.besideServer) folders.push_back(asFolder(serverFolder) + place);
    return folders;
}

std::string findDataFile(const std::string& programFolder, const std::string& fileName) {
    const std::vector<std::string> folders =
        shippedFolders(Shipped::data, programFolder, systemInfo().serverFolder());
    for (const std::string& folder : folders) {
        // An entry of that name is taken: one that cannot be read is then
        // reported by its reader rather than passed over for a copy in a
        // later place.
        const std::string path = folder + fileName;
        std::error_code ec;
        if (std::filesystem::exists(cp1252ToUtf8(path), ec)) return path;
    }
    tellMissing(Shipped::data, fileName, folders);
    return {};
}

std::string findShippedProgram(const std::string& programName, const std::string& serverFolder) {
    const ShippedFileHooks& hooks = hookDefaults();
    const std::string programFolder = hooks.programFolder ? hooks.programFolder() : std::string();
    const std::vector<std::string> folders = shippedFolders(Shipped::program, programFolder, serverFolder);
    for (const std::string& folder : folders)
        if (const std::string path = cp1252ToUtf8(folder + programName); isProgram(path)) return path;
    tellMissing(Shipped::program, programName, folders);
    return {};
}

void setShippedFileHooks(ShippedFileHooks hooks) { hookDefaults() = std::move(hooks); }

}  // namespace bau
