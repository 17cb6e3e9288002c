#pragma once
// Sign folding of the formula evaluator: "++" becomes "+", else "-+" becomes
// "-", else "--" becomes "+", the first such pair of the text each time,
// until none is left; "+-" stays. Each run of signs ends in one of "+", "-"
// or "+-", independently of the other runs, and which one follows from its
// first sign and its count of "-": a run that begins with "+" ends in "+"
// (even count) or "+-" (odd); one that begins with "-" ends in "-" when it
// holds one "-", else in "+" (even) or "+-" (odd).

#include <cstddef>
#include <string>
#include <string_view>

namespace bau {

// The folded form of a run of `laenge` signs ("" for no sign).
inline std::string_view gefalteteZeichen(bool beginntMitPlus, std::size_t minus, std::size_t laenge) {
    if (laenge == 0) return "";
    if (beginntMitPlus) return minus % 2 == 0 ? "+" : "+-";
    if (minus == 1) return "-";
    return minus % 2 == 0 ? "+" : "+-";
}

// Folds every run of signs of the text in place.
inline void zeichenFalten(std::string& text) {
    std::string aus;
    aus.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '+' && text[i] != '-') {
            aus += text[i++];
            continue;
        }
        const bool plus = text[i] == '+';
        std::size_t minus = 0, laenge = 0;
        for (; i < text.size() && (text[i] == '+' || text[i] == '-'); ++i, ++laenge) minus += text[i] == '-';
        aus += gefalteteZeichen(plus, minus, laenge);
    }
    text.swap(aus);
}

}  // namespace bau
