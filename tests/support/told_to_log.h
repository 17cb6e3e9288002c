#pragma once
// The error log as a test reads it: the lines one source told it, each from
// "Fehler: " on (the date and time cut off), so a test sees both what was
// told and how often.

#include "tests/support/file_bytes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bau::test {

inline std::vector<std::string> toldToLog(const std::filesystem::path& log, const std::string& modul) {
    std::vector<std::string> out;
    const std::string all = bytesOf(log);
    const std::string mark = "; Modul: " + modul + "; ";
    for (std::size_t pos = 0; pos < all.size();) {
        std::size_t end = all.find("\r\n", pos);
        if (end == std::string::npos) end = all.size();
        const std::string line = all.substr(pos, end - pos);
        pos = end + 2;
        const std::size_t fehler = line.find("Fehler: ");
        if (fehler != std::string::npos && line.find(mark) != std::string::npos) out.push_back(line.substr(fehler));
    }
    return out;
}

}  // namespace bau::test
