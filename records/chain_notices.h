#pragma once
// What the chain routines tell the user: the texts they take from the text
// service, the message box of the read checks F001 to F005 and the message
// of a text too long for its chain. One place, so that the routines
// themselves stay free of wording.

#include <cstdint>
#include <string>

namespace bau {

namespace chaintext {
inline constexpr int32_t kFehler = 1110;           // title of the read-check box
inline constexpr int32_t kHinweis = 780;           // title of message 18995
inline constexpr int32_t kZuLang = 18995;          // "too long for its chain", placeholder: the key
inline constexpr int32_t kSchluessel = 19000;      // label before the key
inline constexpr int32_t kKettePruefen = 19005;    // closing line / F005
inline constexpr int32_t kArtFalsch = 19010;       // F002
inline constexpr int32_t kModusOeffnen = 19060;
inline constexpr int32_t kModusLesen = 19065;
inline constexpr int32_t kModusSchreiben = 19070;
inline constexpr int32_t kKanal = 19075;           // after the channel in the context
inline constexpr int32_t kAnzahl = 19080;          // after the count in the context
inline constexpr int32_t kLfdNrFalsch = 19085;     // F001
inline constexpr int32_t kZuLangeKette = 19090;    // F003
inline constexpr int32_t kBlockZuGross = 19095;    // F004
inline constexpr int32_t kFolgeart = 6120;         // label before the kind
}  // namespace chaintext

// The text of a number from the apartment's text service.
std::string chainText(int32_t number);

// The modal message box of a read check: critical style (16), title text 1110.
void showReadCheck(const std::string& message);

// Message 18995 (title text 780, critical style) naming the owner key
// without leading and trailing blanks.
void showTooLong(const std::string& key);

}  // namespace bau
