#pragma once
// The suite's text service `Textdienst`: texts by number for the user
// interface (`GetText`) and for printed output (`GetDruckText`), and the
// message box that shows a title text and a message text with up to four
// values filled into "{1}" .. "{4}" (`MeldungZeigen`). One object per
// apartment, created at its first use and kept.
//
// The default service reads the table file of data/ (text_table.h). A
// number that the table lacks gives the visible stand-in "[Text 12345]", so
// a missing wording shows up in every output instead of an empty caption.
// Message boxes go through the apartment's dialog host.
//
// The wording of a print caption fits the narrowest column any layout gives
// its number, in the short forms of the trade ("Kennz.", "Obj.", "BT",
// "Gesch.", "Nr."); the legend gallery's check (gallery/caption_check.h)
// measures every caption a legend prints.

#include "platform/textservice/text_table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bau {

class Textdienst {
public:
    virtual ~Textdienst() = default;
    // True (-1) when the texts are available, False (0) otherwise.
    virtual int16_t TextInit(const std::string& programFolder, const std::string& productCode,
                             const std::string& uiLanguage, const std::string& printLanguage) = 0;
    virtual std::string GetText(int32_t number, int32_t reserved1 = 0, int32_t reserved2 = 0) = 0;
    virtual std::string GetDruckText(int32_t number) = 0;
    // Shows the box modally; returns the button pressed (vbOK, vbYes, vbNo ...).
    virtual int16_t MeldungZeigen(int32_t titleNumber, int32_t messageNumber, int32_t style,
                                  const std::vector<std::string>& values = {}) = 0;
};

// The visible stand-in for a number without text.
std::string missingText(int32_t number);

class TableTextService : public Textdienst {
public:
    int16_t TextInit(const std::string& programFolder, const std::string& productCode,
                     const std::string& uiLanguage, const std::string& printLanguage) override;
    std::string GetText(int32_t number, int32_t reserved1 = 0, int32_t reserved2 = 0) override;
    std::string GetDruckText(int32_t number) override;
    int16_t MeldungZeigen(int32_t titleNumber, int32_t messageNumber, int32_t style,
                          const std::vector<std::string>& values = {}) override;

    const TextTable& table();
    const std::string& uiLanguage() const { return uiLanguage_; }
    const std::string& printLanguage() const { return printLanguage_; }

protected:
    // The text of a number; loads the table on first use when TextInit was
    // never called (the program folder is then unknown).
    virtual std::string lookup(int32_t number);

private:
    void ensureLoaded();

    bool tried_ = false;
    TextTable table_;
    // The table file's version when it was read (inode, size, time to the
    // nanosecond): every object creation runs TextInit, which reads the
    // file again only when it changed.
    std::string tableVersion_;
    std::string uiLanguage_, printLanguage_;
};

// The text service of tests: the table's texts, with single numbers given
// other wording, every call recorded ("GetText 1110", "GetDruckText 45",
// "MeldungZeigen 780 18990"), and the n-th call made to fail as the real
// service would, with an automation error.
class ScriptedTextService : public TableTextService {
public:
    void setText(int32_t number, std::string text);
    // Call number n (counted from 1 over GetText, GetDruckText and
    // MeldungZeigen) raises `error`; 0 switches the failure off.
    void failAtCall(std::size_t n, int32_t errorNumber = 440, std::string description = "Textdienst nicht erreichbar");
    const std::vector<std::string>& calls() const { return calls_; }

    std::string GetText(int32_t number, int32_t reserved1 = 0, int32_t reserved2 = 0) override;
    std::string GetDruckText(int32_t number) override;
    int16_t MeldungZeigen(int32_t titleNumber, int32_t messageNumber, int32_t style,
                          const std::vector<std::string>& values = {}) override;

protected:
    std::string lookup(int32_t number) override;

private:
    void enter(std::string call);

    std::unordered_map<int32_t, std::string> overrides_;
    std::vector<std::string> calls_;
    std::size_t failAt_ = 0;
    int32_t failNumber_ = 0;
    std::string failDescription_;
};

// The apartment's text service; a TableTextService until one is set.
Textdienst& textdienst();
// Sets the apartment's text service; nullptr returns to a fresh default.
void setTextdienst(std::shared_ptr<Textdienst> service);

}  // namespace bau
