// The country table: loading "ADR_Ländercodes.csv" and the lookups by id
// and by name.

#include "addresses/country_table.h"

#include "base/error_log.h"
#include "base/file_text.h"
#include "base/registry_layer.h"
#include "base/settings.h"
#include "base/strings.h"
#include "platform/fs/file_system.h"
#include "platform/registry/keys.h"
#include "platform/utility/text_ops.h"

#include <new>
#include <string_view>

namespace bau {

const char* const kCountryFileName = "ADR_Ländercodes.csv";

namespace {

// What one line of the table may hold: the rows are a code and a few names,
// so a longer line (a damaged file) is read up to here and no further.
constexpr std::size_t kMaxLine = 4096;

// The lines of a text file as the platform's line input gives them: a line
// ends at CR LF or LF, and a last line break opens no further line. Each
// line is seen in place, cut to kMaxLine.
template <class F>
void forEachLine(std::string_view content, F f) {
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!f(line.substr(0, kMaxLine))) return;
        start = end + 1;
    }
}

// Field `i` (from 0) of a line separated by ";", in place; empty past the last.
std::string_view fieldAt(std::string_view line, std::size_t i) {
    std::size_t start = 0;
    for (std::size_t n = 0; n < i; ++n) {
        const std::size_t sep = line.find(';', start);
        if (sep == std::string_view::npos) return {};
        start = sep + 1;
    }
    return line.substr(start, line.find(';', start) - start);
}

// The last field from 1 on equal to the language; 1 when none is.
std::size_t languageColumn(std::string_view header, const std::string& language) {
    std::size_t column = 1;
    std::size_t i = 0, start = 0;
    for (;;) {
        const std::size_t sep = header.find(';', start);
        const std::string_view field = header.substr(start, sep - start);
        if (i >= 1 && field == language) column = i;
        if (sep == std::string_view::npos) return column;
        start = sep + 1;
        ++i;
    }
}

}  // namespace

void readLanguageSettings(std::string& uiLanguage, std::string& printLanguage) {
    const Einstellungen& e = einstellungen();
    const std::string code = e.glProduktCode.empty() ? std::string("QV4_4") : e.glProduktCode;
    const std::string key = e.glRegProgramm.empty() ? std::string(regkeys::kRegProgramm) : e.glRegProgramm;
    uiLanguage = Reg_GetValue(reg::HKEY_CURRENT_USER, key, code + "_Sprache", Variant("")).toString();
    printLanguage = Reg_GetValue(reg::HKEY_CURRENT_USER, key, code + "_PRNSprache", Variant("")).toString();
}

void CountryTable::load(const std::string& path, const std::string& uiLanguage, const std::string& printLanguage) {
    rows_.clear();
    if (!fileSystem().exists(path)) return;
    // An unreadable table must not stop the address work: the lookups then
    // find nothing. Memory running out on a damaged file counts as unreadable.
    try {
        std::string content;
        if (readWholeFile(path, content)) {
            parse(content, uiLanguage, printLanguage);
            return;
        }
    } catch (const std::bad_alloc&) {
        rows_.clear();
    }
    appendToErrorLog(0, "ADRV3Cls:LänderCodesLaden", path + " kann nicht gelesen werden");
}

void CountryTable::parse(const std::string& content, const std::string& uiLanguage, const std::string& printLanguage) {
    rows_.clear();
    std::size_t uiColumn = 1, printColumn = 1;
    bool header = true;
    forEachLine(content, [&](std::string_view line) {
        if (header) {
            uiColumn = languageColumn(line, uiLanguage);
            printColumn = languageColumn(line, printLanguage);
            header = false;
            return true;
        }
        std::string code(fieldAt(line, 0).substr(0, 2));
        code.resize(2, ' ');
        rows_.push_back({code, Trim(std::string(fieldAt(line, uiColumn))), Trim(std::string(fieldAt(line, printColumn)))});
        return rows_.size() < kMaxRows;
    });
}

void CountryTable::GetLänderCodeTabelle(int16_t Aktion, Variant& LndCodTab) const {
    if (rows_.empty()) {
        LndCodTab = Variant::array(0, 0);
        return;
    }
    LndCodTab = Variant::array(1, Long(rows_.size()), 1, 2);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        LndCodTab.at(Long(i + 1), 1) = Variant(rows_[i].Code);
        if (Aktion == 1) LndCodTab.at(Long(i + 1), 2) = Variant(rows_[i].NameUI);
        if (Aktion == 2) LndCodTab.at(Long(i + 1), 2) = Variant(rows_[i].NamePrint);
    }
}

std::string CountryTable::GetLänderCodeName(int16_t Aktion, const std::string& ID) const {
    if (ID.empty() || (Aktion != 1 && Aktion != 2)) return {};
    for (const CountryRow& r : rows_)
        if (r.Code == ID) return Aktion == 1 ? r.NameUI : r.NamePrint;
    return {};
}

std::string CountryTable::GetLänderIDName(const std::string& Name) const {
    if (Name.empty()) return {};
    const std::string wanted = UCase(Name);
    for (const CountryRow& r : rows_)
        if (UCase(r.NameUI) == wanted) return r.Code;
    return {};
}

}  // namespace bau
