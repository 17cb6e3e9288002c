// The assignment categories of "ADRZuOd.INI": per section a number of lines
// ("Anzahlzeilen") and one line per category ("Z01" to "Z10"), each the
// category's name followed by its choices, separated by "|".

#include "addresses/adr_engine.h"

#include "addresses/engine_support.h"
#include "base/ini_file.h"
#include "base/numbers.h"
#include "base/strings.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "platform/dialog/dialog_host.h"
#include "platform/fs/file_system.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/text_ops.h"

#include <cstdio>

namespace bau {

namespace {

constexpr int16_t kMaxLines = 10;

// The value of a key of the file (at most 254 characters), trimmed; ""
// when the file, the section or the key is missing.
std::string iniValue(const std::string& path, const std::string& section, const std::string& key) {
    return Trim(INI_GetValue(section, key, "", path).toString());
}

std::string lineKey(int16_t line) {
    char key[8];
    std::snprintf(key, sizeof key, "Z%02d", int(line));
    return key;
}

}  // namespace

void MemoryAssignmentList::addCategory(const std::string& name) { items.emplace_back(name, std::vector<std::string>{}); }

void MemoryAssignmentList::addChoice(int32_t category, const std::string& choice) {
    if (category < 1 || std::size_t(category) > items.size())
        throw AutomationError(err::kSubscript, "AssignmentList:addChoice", errorText(err::kSubscript));
    items[std::size_t(category - 1)].second.push_back(choice);
}

int16_t ADRV3Cls::assignmentLines(const std::string& Section, bool countTested) {
    if (countTested && !fileSystem().exists(zuordIniFile_)) return -1;
    const std::string count = iniValue(zuordIniFile_, Section, "Anzahlzeilen");
    // A missing count is no category at all.
    if (count.empty()) return 0;
    int16_t n = CInt(std::string_view(count));
    if (n > kMaxLines) {
        dialogHost().messageBox("Maximal 10 Zuordnungen möglich!", vbCritical, textdienst().GetText(engine::kTitleHinweis));
        n = kMaxLines;
    }
    return n;
}

std::vector<std::string> ADRV3Cls::assignmentLine(const std::string& Section, int16_t line) const {
    return util::ParseString(iniValue(zuordIniFile_, Section, lineKey(line)), "|");
}

int16_t ADRV3Cls::GetZuordBez(const std::string& Section, std::vector<std::string>& ZuOrdBez) {
    const int16_t n = assignmentLines(Section, true);
    if (n <= 0) return n;
    ZuOrdBez.assign(std::size_t(n) + 1, std::string());
    for (int16_t i = 1; i <= n; ++i) ZuOrdBez[std::size_t(i)] = RTrim(assignmentLine(Section, i)[0]);
    return n;
}

void ADRV3Cls::GetZuordWahl(const std::string& Section, const std::string& ZuBez, std::vector<std::string>& ZuWahl) {
    const int16_t n = assignmentLines(Section, false);
    for (int16_t i = 1; i <= n; ++i) {
        const std::vector<std::string> entries = assignmentLine(Section, i);
        if (RTrim(entries[0]) != ZuBez) continue;
        // A category without choices gives an empty list.
        ZuWahl.assign(entries.begin(), entries.end());
        ZuWahl[0].clear();
        return;
    }
}

void ADRV3Cls::GetZuordTab(const std::string& Section, AssignmentList& SmartUI) {
    const int16_t n = assignmentLines(Section, false);
    for (int16_t i = 1; i <= n; ++i) {
        const std::vector<std::string> entries = assignmentLine(Section, i);
        SmartUI.addCategory(entries[0]);
        for (std::size_t k = 1; k < entries.size(); ++k) SmartUI.addChoice(i, entries[k]);
    }
}

}  // namespace bau
