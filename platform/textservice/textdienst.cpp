/*
 * Answers text numbers with wordings from a table that is kept in memory and read again when its
 * file changes. The getters and the message box go through the virtual lookup, which loads the
 * table on demand, so TextInit need not come first. The scripted service records a call, may
 * throw, and then hands over to the base methods, which come back to its own lookup for replaced
 * wordings. The service in use is held per apartment.
 */
#include "platform/textservice/textdienst.h"

#include "core/apartment.h"
#include "core/automation_error.h"
#include "platform/dialog/dialog_host.h"
#include "platform/helperservice/placeholders.h"

#include <sys/stat.h>

namespace bau {

namespace {

struct TextServiceState {
    std::shared_ptr<Textdienst> service;
};
PerApartment<TextServiceState> textServiceState;

// What tells one version of a file from another without reading it; empty
// when the file cannot be looked at.
std::string fileVersion(const std::filesystem::path& file) {
    // Device and inode show a file swapped for another, size and times one rewritten in place; the
    // change time also moves when the modification time is set back.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

}  // namespace

std::string missingText(int32_t number) { return "[Text " + std::to_string(number) + "]"; }

int16_t TableTextService::TextInit(const std::string& programFolder, const std::string& /*productCode*/,
                                   const std::string& uiLanguage, const std::string& printLanguage) {
    uiLanguage_ = uiLanguage;
    printLanguage_ = printLanguage;
    // Set before the search, so a failed load is not repeated at every lookup; another TextInit
    // does try again.
    tried_ = true;
    auto file = findTextTable(programFolder);
    // Taken before the read: if the file changes in between, the stored version is the old one and
    // the next TextInit reads again.
    const std::string version = file ? fileVersion(*file) : std::string();
    if (!file || version.empty() || *file != table_.source || version != tableVersion_) {
        table_ = TextTable{};
        tableVersion_.clear();
        if (file && loadTextTable(*file, table_).ok()) tableVersion_ = version;
        else table_ = TextTable{};
    }
    return table_.texts.empty() ? 0 : -1;
}

void TableTextService::ensureLoaded() {
    if (tried_) return;
    TextInit("", "", "", "");
}

const TextTable& TableTextService::table() {
    ensureLoaded();
    return table_;
}

std::string TableTextService::lookup(int32_t number) {
    ensureLoaded();
    const std::string* text = table_.find(number);
    return text ? *text : missingText(number);
}

std::string TableTextService::GetText(int32_t number, int32_t, int32_t) { return lookup(number); }

// One table serves both languages: the suite ships the same German wording
// for the screen and for print.
std::string TableTextService::GetDruckText(int32_t number) { return lookup(number); }

int16_t TableTextService::MeldungZeigen(int32_t titleNumber, int32_t messageNumber, int32_t style,
                                        const std::vector<std::string>& values) {
    std::string title = lookup(titleNumber);
    std::string text = fillPlaceholders(lookup(messageNumber), values);
    return dialogHost().messageBox(text, style, title);
}

void ScriptedTextService::setText(int32_t number, std::string text) { overrides_[number] = std::move(text); }

void ScriptedTextService::failAtCall(std::size_t n, int32_t errorNumber, std::string description) {
    // The count starts from the calls already recorded: after 3 calls, n = 2 makes the fifth fail.
    // Later calls pass again, since enter compares for equality.
    failAt_ = n == 0 ? 0 : calls_.size() + n;
    failNumber_ = errorNumber;
    failDescription_ = std::move(description);
}

void ScriptedTextService::enter(std::string call) {
    // Recorded before the throw, so the failing call is in the list too.
    calls_.push_back(std::move(call));
    if (failAt_ != 0 && calls_.size() == failAt_)
        throw AutomationError(failNumber_, "Textdienst", failDescription_);
}

std::string ScriptedTextService::lookup(int32_t number) {
    auto it = overrides_.find(number);
    return it != overrides_.end() ? it->second : TableTextService::lookup(number);
}

std::string ScriptedTextService::GetText(int32_t number, int32_t reserved1, int32_t reserved2) {
    enter("GetText " + std::to_string(number));
    return TableTextService::GetText(number, reserved1, reserved2);
}

std::string ScriptedTextService::GetDruckText(int32_t number) {
    enter("GetDruckText " + std::to_string(number));
    return TableTextService::GetDruckText(number);
}

int16_t ScriptedTextService::MeldungZeigen(int32_t titleNumber, int32_t messageNumber, int32_t style,
                                           const std::vector<std::string>& values) {
    enter("MeldungZeigen " + std::to_string(titleNumber) + " " + std::to_string(messageNumber));
    // The base fetches title and message through lookup, not GetText, so one box leaves one record
    // and counts as one call.
    return TableTextService::MeldungZeigen(titleNumber, messageNumber, style, values);
}

Textdienst& textdienst() {
    TextServiceState& s = *textServiceState;
    if (!s.service) s.service = std::make_shared<TableTextService>();
    // The reference does not keep the service alive: setTextdienst gives up the apartment's share,
    // so do not hold it across that call.
    return *s.service;
}

void setTextdienst(std::shared_ptr<Textdienst> service) { textServiceState->service = std::move(service); }

}  // namespace bau
