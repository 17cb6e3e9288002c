#include "platform/textservice/text_table.h"

#include "platform/codepage/codepage.h"
#include "platform/system/data_files.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace bau {

namespace {

std::string lineNote(std::size_t line, const std::string& what) {
    return "Zeile " + std::to_string(line) + ": " + what;
}

bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

const std::string* TextTable::find(int32_t number) const {
    auto it = texts.find(number);
    return it == texts.end() ? nullptr : &it->second;
}

TextTable parseTextTable(std::string_view utf8) {
    TextTable table;
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    std::size_t lineNo = 0;
    while (!utf8.empty()) {
        std::size_t end = utf8.find('\n');
        std::string_view line = utf8.substr(0, end);
        utf8.remove_prefix(end == std::string_view::npos ? utf8.size() : end + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            table.problems.push_back(lineNote(lineNo, "kein Tabulator"));
            continue;
        }
        std::string_view digits = line.substr(0, tab);
        int32_t number = 0;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty()) {
            table.problems.push_back(lineNote(lineNo, "keine Textnummer"));
            continue;
        }
        std::string_view utf8Text = line.substr(tab + 1);
        std::string text = utf8ToCp1252(utf8Text);
        if (cp1252ToUtf8(text) != utf8Text)
            table.problems.push_back(lineNote(lineNo, "Zeichen ohne Entsprechung durch ? ersetzt"));
        if (!table.texts.emplace(number, std::move(text)).second)
            table.problems.push_back(lineNote(lineNo, "Textnummer " + std::to_string(number) + " doppelt"));
    }
    return table;
}

std::optional<std::filesystem::path> findTextTable(const std::string& programFolder) {
    const std::string file = findDataFile(programFolder, kTextTableFile);
    if (file.empty()) return std::nullopt;
    return std::filesystem::path(cp1252ToUtf8(file));
}

Status loadTextTable(const std::filesystem::path& file, TextTable& table) {
    if (!isFile(file)) return Status::Error(err::kFileNotFound, file.string());
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in.good() && !in.eof()) return Status::Error(err::kPathFileAccess, file.string());
    table = parseTextTable(content.str());
    table.source = file;
    return Status::Ok();
}

}  // namespace bau
