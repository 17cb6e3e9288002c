#include "platform/system/data_files.h"

#include "core/apartment.h"
#include "core/status.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"
#include "platform/fs/file_system.h"
#include "platform/fs/path_names.h"
#include "platform/system/system_info.h"
#include "platform/system/told_once.h"

#include <algorithm>
#include <cstdlib>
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

// The shipped files this apartment looked for and found nowhere, as told.
struct Missing {
    std::vector<std::string> told;
};
PerApartment<Missing> gMissing;

// A folder of the rule, and who named it (the error log's source).
struct Place {
    std::string folder;
    const char* source;
};

std::vector<Place> shippedPlaces(Shipped kind, const std::string& programFolder, const std::string& serverFolder) {
    const Places& places = placesOf(kind);
    std::vector<Place> found;
    if (!programFolder.empty()) found.push_back({asFolder(programFolder), "Programmordner"});
    if (const auto data = dataFolder())
        for (const char* place : places.besideData) found.push_back({*data + place, "BAUSERVER_DATA"});
    if (!serverFolder.empty())
        for (const char* place : places.besideServer) found.push_back({asFolder(serverFolder) + place, "Serverordner"});
    return found;
}

// Whether the file layer refuses `path`, a shipped file's name in `place`:
// a folder it refuses (a name with "?" or "*", a relative one under a
// current folder Windows-1252 cannot spell or that is gone) is passed over
// and told once,
// naming it and why. Every shipped file is looked for by this one
// judgement, so the text table and the country table never part over a
// refusal without a word.
bool refusedByTheLayer(const Place& place, const std::string& path) {
    int64_t bytes = 0;
    const Status why = fileSystem().fileSize(path, bytes);
    // A gone current folder's refusal says why; a folder merely missing does not.
    if (why.code != err::kBadFileName && !(why.code == err::kPathNotFound && why.described)) return false;
    const std::string reason = holdsWildcard(place.folder) ? std::string("sein Name enthält ? oder *") : why.detail;
    tellErrorLogOnce("Datenordner=" + place.folder, why.code, place.source,
                     "Der Ordner \"" + place.folder + "\" wird nicht durchsucht: " + reason);
    return true;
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
    if (kind == Shipped::data) {
        std::vector<std::string>& told = gMissing->told;
        const std::string line = name + ": " + text;
        if (std::find(told.begin(), told.end(), line) == told.end()) told.push_back(line);
    }
    tellErrorLogOnce(name, err::kFileNotFound, name, text);
}

}  // namespace

std::vector<std::string> shippedFolders(Shipped kind, const std::string& programFolder,
                                        const std::string& serverFolder) {
    std::vector<std::string> folders;
    for (Place& place : shippedPlaces(kind, programFolder, serverFolder)) folders.push_back(std::move(place.folder));
    return folders;
}

std::string findDataFile(const std::string& programFolder, const std::string& fileName) {
    std::vector<std::string> folders;
    for (Place& place : shippedPlaces(Shipped::data, programFolder, systemInfo().serverFolder())) {
        // An entry of that name is taken: one that cannot be read is then
        // reported by its reader rather than passed over for a copy in a
        // later place. Only a name not found is asked why.
        const std::string path = place.folder + fileName;
        if (fileSystem().exists(path)) return path;
        (void)refusedByTheLayer(place, path);
        folders.push_back(std::move(place.folder));
    }
    tellMissing(Shipped::data, fileName, folders);
    return {};
}

std::vector<std::string> shippedDataMissing() { return gMissing->told; }

std::string findShippedProgram(const std::string& programName, const std::string& serverFolder) {
    const ShippedFileHooks& hooks = hookDefaults();
    const std::string programFolder = hooks.programFolder ? hooks.programFolder() : std::string();
    std::vector<std::string> folders;
    for (Place& place : shippedPlaces(Shipped::program, programFolder, serverFolder)) {
        // The program is started by its system name, so the layer only judges the folder.
        if (!refusedByTheLayer(place, place.folder + programName))
            if (const std::string path = cp1252ToUtf8(place.folder + programName); isProgram(path)) return path;
        folders.push_back(std::move(place.folder));
    }
    tellMissing(Shipped::program, programName, folders);
    return {};
}

void setShippedFileHooks(ShippedFileHooks hooks) { hookDefaults() = std::move(hooks); }

}  // namespace bau
