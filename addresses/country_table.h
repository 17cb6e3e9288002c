#pragma once
// The country table of the address engine: the known country ids with their
// names in the user-interface and the print language, read from
// "ADR_Ländercodes.csv" in the program folder when an engine is created.
//
// The file is Windows-1252 text, fields separated by ";" without quoting.
// Line 1 names the language columns (field 0 unused); every further line is
// a country: field 0 its id (the first two characters, blank-filled), then
// its name per language. At most 500 countries are kept.

#include "base/variant.h"

#include <string>
#include <vector>

namespace bau {

struct CountryRow {
    std::string Code;  // exactly 2 characters
    std::string NameUI;
    std::string NamePrint;
};

class CountryTable {
public:
    static constexpr std::size_t kMaxRows = 500;

    // `LänderCodesLaden`: the file of `path` read with the two language
    // settings. A missing file gives an empty table; a file that exists but
    // cannot be read gives an empty table too, and a line in the error log.
    void load(const std::string& path, const std::string& uiLanguage, const std::string& printLanguage);
    // Rows parsed from the file's bytes (the part of `load` after the read).
    void parse(const std::string& content, const std::string& uiLanguage, const std::string& printLanguage);

    const std::vector<CountryRow>& rows() const { return rows_; }

    // `GetLänderCodeTabelle`: (1..n, 1..2) code and name (Aktion 1 user
    // interface, 2 print; any other Aktion leaves the names Empty); an empty
    // table gives the one-element array holding Empty.
    void GetLänderCodeTabelle(int16_t Aktion, Variant& LndCodTab) const;
    // `GetLänderCodeName`: the name of the first row whose code equals `ID`
    // exactly; "" when none does or Aktion is neither 1 nor 2.
    std::string GetLänderCodeName(int16_t Aktion, const std::string& ID) const;
    // `GetLänderIDName`: the code of the first row whose user-interface name
    // equals `Name` in upper case; "" when none does.
    std::string GetLänderIDName(const std::string& Name) const;

private:
    std::vector<CountryRow> rows_;
};

// The file name of the country table in the program folder.
extern const char* const kCountryFileName;

// The two language settings of the current user: the values `<product
// code>_Sprache` and `<product code>_PRNSprache` of the program key.
void readLanguageSettings(std::string& uiLanguage, std::string& printLanguage);

}  // namespace bau
