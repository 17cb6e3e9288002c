#include "platform/registry/home.h"

#include "core/status.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace bau {

namespace {

std::string userHome() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // A service started without HOME still has a home in the user database.
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

// A relative home as first resolved, by the text of the variable. Kept for
// the process: resolved again after the client changed its current
// directory, it would be a second home with settings and folders made anew.
std::string absoluteOnce(const std::string& relative) {
    static std::mutex guard;
    static std::map<std::string, std::string> resolved;
    const std::lock_guard<std::mutex> lock(guard);
    if (auto kept = resolved.find(relative); kept != resolved.end()) return kept->second;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(relative, ec);
    if (ec) return relative;  // no current directory now: tried again at the next read
    return resolved[relative] = absolute.lexically_normal().string();
}

}  // namespace

std::string bauserverHome() {
    std::string home;
    if (const char* env = std::getenv("BAUSERVER_HOME"); env && *env) home = env;
    else home = userHome() + "/.config/bauserver";
    // Absolute, so the folders the first start-up writes are absolute.
    if (home.front() != '/') home = absoluteOnce(home);
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

HomeFolder homeFolder() {
    HomeFolder home{bauserverHome(), {}, {}};
    const auto found = firstUnspellable(home.os);
    const std::size_t wildcard = home.os.find_first_of("?*");
    // Still relative: it was to be taken from a current directory that
    // cannot be found (removed before the start), where nothing can be made.
    const bool relative = home.os.empty() || home.os.front() != '/';
    if (!found && wildcard == std::string::npos && !relative) {
        home.server = utf8ToCp1252(home.os);
        return home;
    }
    const char* env = std::getenv("BAUSERVER_HOME");
    const bool named = env && *env;
    const char* whose =
        named ? "BAUSERVER_HOME" : "Das Home-Verzeichnis der Anmeldung (BAUSERVER_HOME ist nicht gesetzt)";
    if (relative && !found && wildcard == std::string::npos) {
        home.number = err::kPathNotFound;
        home.refusal = std::string(whose) + " nennt den relativen Pfad \"" + utf8ToCp1252(home.os) +
                       "\", und der aktuelle Ordner ist nicht zu finden (entfernt?); der Server arbeitet nicht in "
                       "diesem Ordner";
        return home;
    }
    // A "?" or "*" names no file to the file layer: every hive, folder and
    // log in that home would be refused one by one.
    home.refusal = found ? unspellableText(whose, home.os, *found)
                         : std::string(whose) + " nennt den Pfad \"" + utf8ToCp1252(home.os) + "\", der \"" +
                               home.os[wildcard] + "\" enthält";
    home.refusal += "; der Server arbeitet nicht in diesem Ordner";
    return home;
}

}  // namespace bau
