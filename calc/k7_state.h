#pragma once
// The per-apartment state of the sheet evaluation that several routines of
// the calculation share: the line evaluator, the position references, the
// composite expansion and the calculation run.
//
// Invariants
// - `RueckgriffTiefe` and `AufloesTiefe` are nesting depths: every routine
//   that raises one gives it back on every way out, an exception included
//   (`TiefeHalten`), so a failed reference or expansion never leaves a
//   depth behind that would make later lines add nothing.
// - `KALKZeilenErg` is the quantity of the line a `KALK` move is evaluating,
//   and 0 at all other times.
// - `K7RechenlaufAktiv` is set by the calculation run for its duration only;
//   while set, the line evaluator shows no message boxes.

#include <cstdint>

namespace bau {

struct K7Rechenzustand {
    bool K7RechenlaufAktiv = false;
    int16_t RueckgriffTiefe = 0;  // references being resolved
    int16_t AufloesTiefe = 0;     // composite expansions being resolved
    int16_t COBASNr = 0;          // BAS number the run books hours under
    double KALKZeilenErg = 0;     // quantity of the line a KALK move evaluates
};

K7Rechenzustand& k7Rechenzustand();

void RueckgriffTiefeSetzen(int16_t n);
void K7RechenlaufAktivSetzen(bool aktiv);

// Raises a depth for the lifetime of the object and puts the value it found
// back when the object ends, whatever way the scope is left.
class TiefeHalten {
public:
    explicit TiefeHalten(int16_t& tiefe) : tiefe_(tiefe), vorher_(tiefe) { ++tiefe_; }
    ~TiefeHalten() { tiefe_ = vorher_; }
    TiefeHalten(const TiefeHalten&) = delete;
    TiefeHalten& operator=(const TiefeHalten&) = delete;
    int16_t jetzt() const { return tiefe_; }

private:
    int16_t& tiefe_;
    int16_t vorher_;
};

// Sets a value for the lifetime of the object and restores the old one.
template <class T>
class WertHalten {
public:
    WertHalten(T& ziel, T wert) : ziel_(ziel), vorher_(ziel) { ziel_ = wert; }
    ~WertHalten() { ziel_ = vorher_; }
    WertHalten(const WertHalten&) = delete;
    WertHalten& operator=(const WertHalten&) = delete;

private:
    T& ziel_;
    T vorher_;
};

}  // namespace bau
