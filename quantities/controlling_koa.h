#pragma once
// `CO_KOA`: the client's read-only cursor over the cost types of the open
// project (chain "k" of ".PK7"), with the calculation of their targets and
// the exchange of the three controlling tables ("H" main groups, "g"
// groups, "k" cost types) with a fixed-column text file
// (quantities/controlling_text.h).
//
// Invariants
// - The object never writes its loaded table. The import changes the
//   stored chains under the controlling lock (calc/controlling_chains.h)
//   and then reloads the table, as `Rechnen` does after the run.
// - Both text methods need the project's ".PLV" channel (99003 otherwise)
//   and report every failure (file, line, full table, an amount too wide)
//   to the error object with their own source and return normally.

#include "base/variant.h"
#include "quantities/controlling_table.h"

#include <cstdint>
#include <string>

namespace bau {

class CO_KOA : public COTabelle {
public:
    CO_KOA();

    void DBOpen();

    int16_t Nr() const;
    std::string Bez() const;
    Variant Gruppenzuordnung() const;
    double Soll_Kosten() const;
    double Ist_Kosten() const;
    Variant Kontonummer() const;

    // Runs the calculation for the quantity basis 0 to 7, then reloads the
    // table for any basis.
    void Rechnen(int16_t& MengenBasis, std::string& VonPos, std::string& BisPos);

    void ExportASCII(std::string& strASCIIFile, bool& bHauptgruppen, bool& bGruppen, bool& bGruppen_Bezeichnung,
                     bool& bGruppen_Gruppenzuordnung, bool& bKostenarten, bool& bKostenarten_Bezeichnung,
                     bool& bKostenarten_Standardkonten, bool& bKostenarten_Gruppenzuordnung,
                     bool& bKostenarten_Ist_Kosten,
                     bool& bKostenarten_Standardkonten_als_Kostenartennummern_verwenden);
    void ImportASCII(std::string& strASCIIFile, bool& bHauptgruppen, bool& bGruppen, bool& bGruppen_Bezeichnung,
                     bool& bGruppen_Gruppenzuordnung, bool& bKostenarten, bool& bKostenarten_Bezeichnung,
                     bool& bKostenarten_Standardkonten, bool& bKostenarten_Gruppenzuordnung,
                     bool& bKostenarten_Ist_Kosten,
                     bool& bKostenarten_Standardkonten_als_Kostenartennummern_verwenden);
};

}  // namespace bau
