#pragma once
// Keyed scrambling of texts. Both routines work in place, keep the length,
// and are their own inverse under the same key. The scramble of a character
// depends only on the key and the character's position, never on the rest
// of the text, so passes with different keys may be undone in any order and
// a scrambled text cut after n characters unscrambles to the first n
// characters of the plain text.
//
// Encrypt enciphers every byte (blanks and padding included): the event
// log's text fields, which are never deciphered by the server.
//
// Encrypt2 scrambles the stored password. It keeps blanks and NULs where
// they are and never turns any other character into one, so a text without
// a blank or NUL at either end keeps none there: the scrambled password,
// blank-padded in its field, comes back whole through the trims of reading.

#include <string>
#include <string_view>

namespace bau::util {

void Encrypt(std::string& text, std::string_view key);
void Encrypt2(std::string& text, std::string_view key);

// The keys of the password scramble (two passes, A then B, both on writing
// and on reading). They are settings: these are the built-in defaults, which
// the settings layer may replace per apartment.
struct ScrambleKeys {
    std::string passwordKeyA = "Kalkulation#Bau&2034";
    std::string passwordKeyB = "LV.Passwort/Schutz-7";
};

const ScrambleKeys& scrambleKeys();
// Replaces the keys of this apartment; an empty key keeps its default.
void setScrambleKeys(const ScrambleKeys& keys);

}  // namespace bau::util
