#pragma once
// Search for several words in a text: a search text is split at "." and
// blanks into at most 10 words, kept once per apartment, and later texts are
// tested for containing all of them. The word list is shared by all callers
// of the apartment: a second operation 1 replaces the first caller's list.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bau {

// Splits the text into the entries of worte (word i at worte[i - 1]; the
// vector's size is how many words it takes). A run of separators ends a
// word once; a separator at the start leaves word 1 empty, one at the end an
// empty last word that is counted. Words beyond the vector's size are
// ignored, and anzahl is at most its size.
void S_WorteTrennen(std::string_view text, std::vector<std::string>& worte, int16_t& anzahl);

// Operation 1: keeps the words of suchText (up to 10) and gives word 1 in
// text. Operation 2: ergebnis is -1 when every kept word occurs in text,
// else 0 (error 9 when no words are kept). Operation 3: drops the words.
// Other operations do nothing.
void S_SuchWorte(int16_t operation, std::string_view suchText, std::string& text, int16_t& ergebnis);

}  // namespace bau
