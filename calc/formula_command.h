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
