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

namespace bau {

const char* const kCountryFileName = "ADR_Ländercodes.csv";

namespace {

// The lines of a text file as the platform's line input gives them: a line
// ends at CR LF or LF, and a last line break opens no further line.
std::vector<std::string> linesOf(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The last field from 1 on equal to the language; 1 when none is.
std::size_t languageColumn(const std::vector<std::string>& header, const std::string& language) {
    std::size_t column = 1;
    for (std::size_t i = 1; i < header.size(); ++i)
        if (header[i] == language) column = i;
    return column;
}

std::string fieldOr(const std::vector<std::string>& fields, std::size_t i) {
    return i < fields.size() ? Trim(fields[i]) : std::string();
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
    std::string content;
    if (!readWholeFile(path, content)) {
        // An unreadable table must not stop the address work: the lookups
        // then find nothing.
        appendToErrorLog(0, "ADRV3Cls:LänderCodesLaden", path + " kann nicht gelesen werden");
        return;
    }
    parse(content, uiLanguage, printLanguage);
}

void CountryTable::parse(const std::string& content, const std::string& uiLanguage, const std::string& printLanguage) {
    rows_.clear();
    const std::vector<std::string> lines = linesOf(content);
    if (lines.empty()) return;
    const std::vector<std::string> header = util::ParseString(lines[0], ";");
    const std::size_t uiColumn = languageColumn(header, uiLanguage);
    const std::size_t printColumn = languageColumn(header, printLanguage);
    for (std::size_t l = 1; l < lines.size() && rows_.size() < kMaxRows; ++l) {
        const std::vector<std::string> fields = util::ParseString(lines[l], ";");
        std::string code = Left(fields[0], 2);
        code.resize(2, ' ');
        rows_.push_back({code, fieldOr(fields, uiColumn), fieldOr(fields, printColumn)});
    }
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
