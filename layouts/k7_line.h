#pragma once
// One line of a calculation sheet (K7 sheet) in memory, the size of the line
// tables, and the stored form of a line: one 102-character chunk of a "K"
// chain in ".PK7" (position sheets) or ".BMF" (resource sheets).
// Only `BNr`, `Ans`, `BAS`, `Erg`, `PrHr`, `Status` and `SPtr` are stored;
// the text, the unit, the column costs and prices and the line amounts are
// recomputed whenever a sheet is loaded.

#include "core/fixed_text.h"
#include "core/layout.h"

#include <array>
#include <cstdint>

namespace bau {

struct K7Zeile {
    FixedText<15> BNr = FixedText<15>::filled(' ');  // type letter and the 14-character number
    FixedText<40> Ans = FixedText<40>::filled(' ');  // formula
    FixedText<40> Txt = FixedText<40>::filled(' ');  // designation, set by evaluation
    double Erg = 0;
    FixedText<4> EH = FixedText<4>::filled(' ');     // unit, set by evaluation
    FixedText<4> BAS = FixedText<4>::filled(' ');    // cost base
    double PrHr = 0;                                 // productive hours
    int16_t Status = 0;                              // status of the formula
    std::array<double, 5> Ko{};                      // cost per column, 0 = sum of 1 to 4
    std::array<double, 5> Pr{};                      // price per column, same indexing
    double BPr = 0;                                  // line price
    double BKo = 0;                                  // line cost
    int32_t SPtr = 0;                                // head of the line's text chain "S"

    bool operator==(const K7Zeile&) const = default;
};

// A line table has the elements 0 to 500: element 0 is the totals line,
// lines 1 to 500 follow; a sheet holds at most 499 lines, so element 500 is
// never filled. Its block list has the elements 0 to 501.
inline constexpr int kK7LastLine = 500;
inline constexpr int kK7TableSize = kK7LastLine + 1;
inline constexpr int kK7MaxLines = 499;
inline constexpr int kK7BlockListLast = 501;

namespace layout::K7Chunk {
inline constexpr int kLength = 102;

inline constexpr Field BNr{1, 15};
inline constexpr Field Res16{16, 1};   // blank
inline constexpr Field Ans{17, 40};
inline constexpr Field BAS{57, 4};
inline constexpr Field Erg{61, 8};     // Double
inline constexpr Field PrHr{69, 8};    // Double
inline constexpr Field Status{77, 2};  // Integer
inline constexpr Field Res79{79, 1};   // blank
inline constexpr Field Res80{80, 8};   // NUL
inline constexpr Field SPtr{88, 4};    // Long
inline constexpr Field Res92{92, 11};  // NUL

inline constexpr LayoutField kFields[] = {
    {BNr, kText},      {Res16, kText},     {Ans, kText},   {BAS, kText},
    {Erg, kNumber},    {PrHr, kNumber},    {Status, kNumber}, {Res79, kText},
    {Res80, kFiller},  {SPtr, kNumber},    {Res92, kFiller},
};
static_assert(tilesRecord(kFields, kLength));
}  // namespace layout::K7Chunk

}  // namespace bau
