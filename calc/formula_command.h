#pragma once
// `FormelBefehl`: the single entry of the free-formula interpreter. Every
// formula of the system passes through it with an opcode; it keeps the
// formula variables from one call to the next, evaluates through the syntax
// check, the substitution and the evaluator, rounds to the caller's
// decimals, and reports each fault as a status code and, unless quiet, in a
// message box (collected into one box in collect mode).
//
// State per apartment: `FormelVariablenTabelle` (names in upper case, unique
// under an exact comparison, longest first, equal lengths in order of
// creation), the message buffer and the quiet and collect flags.
//
// Decisions: exponent letters are the capitals "D" and "E" only (this entry
// upper-cases the line; a direct caller's "1.5e3" reads as 1.5 followed by
// other text). A partial result of 1E15 or more, which has no number text,
// ends the evaluation with status 23 and result 0, reported through the
// message step. A name right of an operator ("2*X") gives status 2 like one
// left of it. ARCSIN(1) and ARCSIN(-1) give ±pi/2; ARCSIN and ARCCOS check
// the square of their argument for the Double range (error 6) before the
// domain test (status 18). A failed evaluation inside an assignment is
// reported and stores nothing. The syntax codes 10 and 16 are not masked by
// a substitution; code 3 is (stored sheets compute with names that hold
// "_").
//
// Limits: a text longer than 32,767 characters raises error 6 (positions are
// 16-bit); bracket levels beyond 1,000 end with status 11 instead of
// recursing on. Both ways cost time about linear in the text's length
// (formula_rewrite_nesting.h, formula_rewrite_steps.h, formula_sign_runs.h);
// the tests compare them with a literal transcription of the rewriting
// (tests/calc/formula_reference.cpp), and fuzz/formula_fuzz.cpp aborts when
// they disagree.

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

namespace formel {
inline constexpr int16_t kRechnen = 1;
inline constexpr int16_t kLeeren = 10;
inline constexpr int16_t kZuweisen = 11;
inline constexpr int16_t kSpeichern = 12;
inline constexpr int16_t kLoeschen = 13;
inline constexpr int16_t kGlobaleAnzeigen = 30;
inline constexpr int16_t kVorhanden = 31;
inline constexpr int16_t kMitWerten = 32;
inline constexpr int16_t kMitWertenUndBemerkung = 33;
inline constexpr int16_t kStillAn = 96;
inline constexpr int16_t kStillAus = 97;
inline constexpr int16_t kSammelnAn = 98;
inline constexpr int16_t kSammelnAus = 99;

inline constexpr int16_t kReserviert = 1;      // reserved name or forbidden character
inline constexpr int16_t kGleichheit = 4;      // an "=" where none may stand
inline constexpr int16_t kExistiert = 5;
inline constexpr int16_t kGespeichert = -2;
inline constexpr int16_t kEingesetzt = -1;
}  // namespace formel

struct FormelVariablenTabelle {
    std::vector<std::string> namen;
    std::vector<double> werte;
    std::string meldungen;  // messages not yet shown
    bool still = false;
    bool sammeln = false;
};

FormelVariablenTabelle& formelVariablen();

void FormelBefehl(int16_t opcode, std::string& zeile, double& ergebnis, int16_t nachkomma, int16_t& status);

}  // namespace bau
