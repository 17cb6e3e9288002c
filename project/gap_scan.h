#pragma once
// Inside the gap fill-ins: the marker scan that collects the gaps of a
// position (with its numbering check) and the one that fills them in.

#include "project/gap_fill.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace bau::gaps {

// The length of the marker whose "&" stands at index `p` of `text`: 6 long,
// 4 short, 0 none.
int markerLaenge(std::string_view text, std::size_t p);

// Collects the gaps of the scanned texts into entries 1, 2, ... with empty
// fill-ins; `n` counts them across the texts of one call.
class Sammler {
public:
    Sammler(LueckenTabelle& t, const std::string& posNr, Variant* fehlerFlag)
        : t_(t), posNr_(posNr), fehlerFlag_(fehlerFlag) {}
    // Marks short-marker ids with "GP" for the texts of a base position;
    // checks the numbering when asked. False when the check failed (the
    // user was told or the flag set).
    bool scan(const std::string& text, bool basis, bool pruefen);
    Integer n() const { return n_; }

private:
    bool nummerPruefen();

    LueckenTabelle& t_;
    const std::string& posNr_;
    Variant* fehlerFlag_;
    Integer n_ = 0;
};

// Fills every gap of a text from the table; empty gaps become dots unless
// the position is a base position, and are flagged and handed over by kind.
class Fueller {
public:
    // `schalter` -1 hands over unfilled gaps of kind 0 too; 0 lets gaps of
    // kind 2 set the flag.
    Fueller(LueckenTabelle& t, const std::string& posNr, const std::string& saA, Long schalter, Long flag)
        : t_(t), posNr_(posNr), saA_(saA), schalter_(schalter), flag_(flag) {}
    void scan(std::string& text);
    Long flag() const { return flag_; }

private:
    std::size_t eintrag(std::string_view nummer) const;
    void leer(char art);

    LueckenTabelle& t_;
    const std::string& posNr_;
    const std::string& saA_;
    Long schalter_;
    Long flag_;
};

}  // namespace bau::gaps
