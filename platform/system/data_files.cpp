#include "platform/system/data_files.h"

#include "platform/codepage/codepage.h"
#include "platform/system/system_info.h"

#include <cstdlib>
#include <filesystem>

namespace bau {

namespace {

// `folder` (a server path) joined with `fileName`, when an entry of that
// name is there: one that cannot be read is then reported by its reader
// rather than passed over for a copy in a later place.
std::string fileIn(std::string folder, const std::string& fileName) {
    if (folder.empty()) return {};
    // Server paths may use either separator; the operating system wants "/".
    for (char& c : folder)
        if (c == '\\') c = '/';
    if (folder.back() != '/') folder += '/';
    const std::string path = folder + fileName;
    std::error_code ec;
    return std::filesystem::exists(cp1252ToUtf8(path), ec) ? path : std::string();
}

}  // namespace

std::string findDataFile(const std::string& programFolder, const std::string& fileName) {
    if (std::string p = fileIn(programFolder, fileName); !p.empty()) return p;
    if (const char* data = std::getenv("BAUSERVER_DATA"); data && *data)
        if (std::string p = fileIn(utf8ToCp1252(data), fileName); !p.empty()) return p;
    const std::string own = systemInfo().serverFolder();
    return own.empty() ? std::string() : fileIn(own + "../share/bauserver/", fileName);
}

}  // namespace bau
