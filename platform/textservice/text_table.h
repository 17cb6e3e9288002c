#pragma once
// The table of the text service: texts by number, read from the table file
// "texte.txt". The file is UTF-8, one "number<TAB>text" a line; lines that
// are empty or begin with "#" are notes. Inside the server every text is
// Windows-1252. A line that cannot be read (no tab, no number, a number
// given twice) is skipped and named in `problems`; the first occurrence of a
// number wins.

#include "core/status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bau {

inline constexpr const char* kTextTableFile = "texte.txt";

struct TextTable {
    std::unordered_map<int32_t, std::string> texts;  // Windows-1252
    std::vector<std::string> problems;               // one note per skipped or altered line
    std::filesystem::path source;                    // the file read, empty when none

    const std::string* find(int32_t number) const;
};

// Reads the table from the content of a table file.
TextTable parseTextTable(std::string_view utf8);

// Where the table file is, by the rule of the server's data files
// (platform/system/data_files.h): the program folder (a Windows-1252 server
// path), BAUSERVER_DATA, share/bauserver beside the server's own file.
std::optional<std::filesystem::path> findTextTable(const std::string& programFolder);

// Reads a table file through the file layer; error 53 when it is missing,
// 75 when it cannot be read.
Status loadTextTable(const std::filesystem::path& file, TextTable& table);

}  // namespace bau
