#include "platform/system/system_info.h"

#include "core/apartment.h"
#include "core/status.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"
#include "platform/fs/path_names.h"
#include "platform/system/told_once.h"
#include "platform/system/version.h"

#include <climits>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <unistd.h>

namespace bau {

namespace {

// The operating-system path of the file this code was loaded from: the shared
// library when a client loaded it, else the program it is linked into.
std::string findCodeFilePath() {
    Dl_info info{};
    struct link_map* map = nullptr;
    static const int anchor = 0;
    if (dladdr1(&anchor, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && map &&
        map->l_name && map->l_name[0]) {
        if (char* real = ::realpath(map->l_name, nullptr)) {
            std::string path(real);
            std::free(real);
            return path;
        }
        return map->l_name;
    }
    // The main program has no name of its own in the loader's list.
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Found once for the process: the code stays loaded from the same file, and
// the search (a link resolved per folder of the path) would otherwise be
// repeated at every start-up's look for the shipped data and every log line.
const std::string& codeFilePath() {
    static const std::string path = findCodeFilePath();
    return path;
}

// The folder of that file as the operating system and the server name it;
// found once for the process, as the path is.
struct CodeFolder {
    std::string os;
    std::string server;                  // "" when Windows-1252 cannot spell it or it holds "?" or "*"
    std::optional<Unspellable> refused;  // then its first such character
    bool wildcard = false;               // it holds "?" or "*"
};

const CodeFolder& codeFolder() {
    static const CodeFolder folder = [] {
        const std::string& path = codeFilePath();
        CodeFolder f;
        f.os = path.substr(0, path.rfind('/') + 1);
        f.refused = firstUnspellable(f.os);
        f.wildcard = holdsWildcard(f.os);
        if (!f.refused && !f.wildcard) f.server = utf8ToCp1252(f.os);
        return f;
    }();
    return folder;
}

std::string baseName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string loginName() {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    for (const char* var : {"USER", "LOGNAME"})
        if (const char* value = std::getenv(var); value && *value) return value;
    return {};
}

class MachineSystemInfo : public SystemInfo {
public:
    std::string userName() override { return utf8ToCp1252(loginName()); }

    std::string computerName() override {
        char buffer[256] = {};
        if (::gethostname(buffer, sizeof buffer - 1) != 0) return {};
        std::string name(buffer);
        name = name.substr(0, name.find('.'));
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return utf8ToCp1252(name);
    }

    WindowsVersion windowsVersion() override { return WindowsVersion{2, 10, 0, 0}; }

    uint32_t tickCount() override {
        struct timespec ts {};
        ::clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                     static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
    }

    std::string serverFolder() override {
        const CodeFolder& folder = codeFolder();
        // Its "?" form is another folder, or none: the server neither
        // searches nor writes there. The error log's own look at this folder
        // while the line is written finds it told already.
        if (folder.refused)
            tellErrorLogOnce("Serverordner=" + folder.os, err::kBadFileName, "Serverordner",
                             unspellableText("Der Ordner der Serverdatei", folder.os, *folder.refused) +
                                 "; dort wird weder gesucht noch geschrieben");
        // A "?" or "*" in it names no folder to the file layer, which
        // refuses it; said once, as the unspellable one is.
        else if (folder.wildcard)
            tellErrorLogOnce("Serverordner=" + folder.os, err::kBadFileName, "Serverordner",
                             "Der Ordner der Serverdatei \"" + utf8ToCp1252(folder.os) +
                                 "\" enthält ? oder *; dort wird weder gesucht noch geschrieben");
        return folder.server;
    }

    std::string serverFileName() override {
        std::string name = baseName(codeFilePath());
        // "libbauserver.so" and "libbauserver.so.1" alike name the server
        // "libbauserver"; a program's name has no extension to drop.
        if (std::size_t so = name.find(".so"); so != std::string::npos &&
            (so + 3 == name.size() || name[so + 3] == '.'))
            name.erase(so);
        return utf8ToCp1252(name);
    }

    ServerVersion serverVersion() override {
        return ServerVersion{version::kMajor, version::kMinor, version::kRevision};
    }

    bool terminalServicesEnabled() override { return false; }
    bool isUserAdministrator() override { return ::geteuid() == 0; }
    // Each process loads its own copy of the server; the count of others is
    // not needed for anything but the event record, so one is reported.
    int32_t processInstances(const std::string&) override { return 1; }
};

struct SystemState {
    std::shared_ptr<SystemInfo> current;
};

PerApartment<SystemState> g_system;

}  // namespace

std::shared_ptr<SystemInfo> makeMachineSystemInfo() { return std::make_shared<MachineSystemInfo>(); }

SystemInfo& systemInfo() {
    SystemState& state = g_system.get();
    if (!state.current) state.current = makeMachineSystemInfo();
    return *state.current;
}

void setSystemInfo(std::shared_ptr<SystemInfo> impl) { g_system->current = std::move(impl); }

}  // namespace bau
