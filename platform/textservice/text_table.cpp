/*
 * Turns the UTF-8 table file into a map from number to Windows-1252 text. Control runs from the
 * search for the file, through opening and reading it, to a parser that works on the content
 * alone. Bad lines never stop the parse: they end up as notes in the table's problem list. File
 * failures come back as a Status, and the caller's table then stays as it was.
 */
#include "platform/textservice/text_table.h"

#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"
#include "platform/fs/file_system.h"
#include "platform/fs/in_place_note.h"
#include "platform/system/data_files.h"

#include <charconv>
#include <memory>

namespace bau {

namespace {

std::string lineNote(std::size_t line, const std::string& what) {
    return "Zeile " + std::to_string(line) + ": " + what;
}

// Far above any table the server ships: a file that large is no table.
constexpr int64_t kMaxTableBytes = int64_t{64} << 20;

}  // namespace

const std::string* TextTable::find(int32_t number) const {
    auto it = texts.find(number);
    return it == texts.end() ? nullptr : &it->second;
}

TextTable parseTextTable(std::string_view utf8) {
    TextTable table;
    // A byte order mark left in place would hide a leading # or make the first number unreadable.
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    std::size_t lineNo = 0;
    while (!utf8.empty()) {
        std::size_t end = utf8.find('\n');
        std::string_view line = utf8.substr(0, end);
        // The last line may lack its newline; then the whole rest is taken, which also ends the
        // loop.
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
        // The whole field must be a number in the int32 range: "12a" stops short of the end, " 12"
        // fails at its blank, and 99999999999 overflows.
        if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty()) {
            table.problems.push_back(lineNote(lineNo, "keine Textnummer"));
            continue;
        }
        std::string_view utf8Text = line.substr(tab + 1);
        std::string text = utf8ToCp1252(utf8Text);
        // Converting back and comparing finds characters that were lost on the way; the altered
        // text is still stored.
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

// Read through the file layer, as the country table is: found by its
// judgement, read by its rules, so the two tables never part over a name.
Status loadTextTable(const std::filesystem::path& file, TextTable& table) {
    const auto name = cp1252Form(file.string());
    if (!name) return Status::Error(err::kBadFileName, file.string());
    std::unique_ptr<File> in;
    Status s = fileSystem().open(*name, OpenMode{Access::read, false, Share::denyNone}, in);
    if (!s.ok()) return s.code == err::kFileNotFound ? s : Status::Error(err::kPathFileAccess, file.string());
    std::string content;
    s = readSettled(*in, content, kMaxTableBytes);
    (void)in->close();
    if (!s.ok()) return Status::Error(err::kPathFileAccess, file.string());
    table = parseTextTable(content);
    // Set after the parse, since the assignment above replaces the whole table, source included.
    table.source = file;
    return Status::Ok();
}

}  // namespace bau
