#pragma once
// `CO_BAS`: the client's cursor over the BAS entries of the open project
// (chain "B" of ".PK7"): the target hours the calculation run writes and
// the actual hours the client sets.
//
// Invariants
// - `DBPut` writes only the actual hours set through `IstStunden` since the
//   load (or the last `DBPut`), each into the stored entry of the same BAS
//   number (the k-th entry of a number into the k-th stored one), under the
//   controlling lock, into the chain as it is stored at that moment. Targets
//   a run wrote after the load, placeholders it appended and other users'
//   changes stay.
// - A table loaded under another project open, or with none open, writes
//   nothing (99003 "CO_BAS:DBPut").

#include "quantities/controlling_table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

class CO_BAS : public COTabelle {
public:
    CO_BAS();

    void DBOpen();
    void DBPut();

    int16_t Nr() const;
    std::string Bez() const;
    std::string Umlagegruppe() const;
    std::string ZuordnungULG() const;
    double SollStunden() const;
    double IstStunden() const;
    void setIstStunden(double wert);

    // Runs the calculation for the quantity basis 0 to 7 (other values do
    // nothing); the loaded table is not reloaded.
    void Rechnen(int16_t& iMengenBasis, std::string& VonPos, std::string& BisPos);

private:
    // Entries whose actual hours the client set since the load.
    std::vector<bool> gesetzt_;
};

}  // namespace bau
