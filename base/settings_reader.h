#pragma once
// Reading the settings of the apartment from the registry.
//
// Every setting has one registry value, named as the setting, under the
// common key (shared by the suite's programs) or the program key, in
// HKEY_CURRENT_USER unless noted. A value that is missing or empty gives the
// setting's default; otherwise the kind's rule applies:
// - text: taken as stored (folder values end with their separator, "/" in
//   this build, and nothing is added);
// - number: the leading number with "." as decimal point (Val), 0 when
//   there is none; glAnpassen and UserHomeFlag in the user's notation
//   instead (0 when the text is no number);
// - flag: number rule, 0 off and anything else on ("True" is off);
// - colour: number rule as a Long.
// A whole number outside its type's range reads as 0, like a text that is
// no number, so that a damaged value cannot stop start-up.

#include <string>
#include <string_view>

namespace bau {

// A stored number by the number rule (Val); a damaged one, too large for a
// number, reads as 0.
double settingNumber(std::string_view text);

// Loads the user's regional settings from the registry into the locale, then
// takes its separators, trimmed; an empty one becomes ".", "," and "."
// (thousands, decimal, date). Also sets glTab.
void readCountrySettings();

// Reads glAnpassen and computes the form scale from it and `groesse`, then
// reads every other setting in reading order, with the steps between them:
// the temp folder is created when it holds no file, glTextbausteinePf is
// set after the recent projects, and the status bar of the host form gets
// the screen font after glPPLTxtFont. A folder setting that is not
// absolute is taken below `home`, the home folder as a server path.
void readSettings(float groesse, const std::string& home);

}  // namespace bau
