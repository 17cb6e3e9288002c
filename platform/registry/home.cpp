#include "platform/registry/home.h"

#include <cstdlib>
#include <filesystem>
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

}  // namespace

std::string bauserverHome() {
    std::string home;
    if (const char* env = std::getenv("BAUSERVER_HOME"); env && *env) home = env;
    else home = userHome() + "/.config/bauserver";
    // A relative home is taken from the current directory at the time it is
    // read, so the folders the first start-up writes are absolute.
    if (home.front() != '/') {
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(home, ec);
        if (!ec) home = absolute.lexically_normal().string();
    }
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home;
}

}  // namespace bau
