#pragma once
// Formulas typical of calculation sheets (numbers with decimals, brackets,
// the functions and constants, 5 to 60 characters), each with its form in
// the peer parser's syntax for the comparison.

#include <array>
#include <string_view>

namespace bau::bench {

struct KorpusFormel {
    std::string_view unsere;  // as the evaluator reads it
    std::string_view peer;    // the same formula for the peer parser
};

inline constexpr std::array<KorpusFormel, 20> kFormelKorpus{{
    {"2.5*3", "2.5*3"},
    {"12.75*1.2", "12.75*1.2"},
    {"(4.5+2.25)*3", "(4.5+2.25)*3"},
    {"2*(3.5+1.25)-0.75", "2*(3.5+1.25)-0.75"},
    {"15.4*0.85/2", "15.4*0.85/2"},
    {"W(16.5*2.3)", "sqrt(16.5*2.3)"},
    {"1.5^2*PI/4", "1.5^2*_pi/4"},
    {"SIN(30*AG)*2.4", "sin(30*0.017453293)*2.4"},
    {"(12.5-2*0.3)*(4.2-2*0.3)*0.25", "(12.5-2*0.3)*(4.2-2*0.3)*0.25"},
    {"ABS(-3.75)+EXP(0.5)", "abs(-3.75)+exp(0.5)"},
    {"LN(2.5)*LG(100)", "ln(2.5)*log10(100)"},
    {"(3.2+4.8)/2*1.05", "(3.2+4.8)/2*1.05"},
    {"0.3*0.3*PI*12.5", "0.3*0.3*_pi*12.5"},
    {"TAN(45*AG)*3.6+COS(0.2)", "tan(45*0.017453293)*3.6+cos(0.2)"},
    {"((1.2+0.8)*2.5-(0.4*3))/1.5", "((1.2+0.8)*2.5-(0.4*3))/1.5"},
    {"125.5*1.2*0.95+12.4", "125.5*1.2*0.95+12.4"},
    {"ARCTAN(0.75)*AR", "atan(0.75)*57.29577951"},
    {"2.45*(1+0.2)^2-0.05*2.45", "2.45*(1+0.2)^2-0.05*2.45"},
    {"W(3.5^2+4.25^2)*2+1.15*(0.6+0.35)", "sqrt(3.5^2+4.25^2)*2+1.15*(0.6+0.35)"},
    {"17.5-3.25*2+(8.4/2.1)*1.5-0.125", "17.5-3.25*2+(8.4/2.1)*1.5-0.125"},
}};

}  // namespace bau::bench
