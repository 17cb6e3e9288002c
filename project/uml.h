#pragma once
// The apportionment view `UML`: the apportionment record `UMLSatz` of the
// position that the last move of an `LV` object read into the shared
// buffer. It has no cursor of its own.
//
// Invariants
// - `UMLGelesen` is false after every move that reads a record; the first
//   property after it loads the record (once), so `Mg` changes live in the
//   buffer until the next `LV.DBPut`, and a move discards them.
// - A record number that points at no record of kind "U" is dropped: the
//   view shows the record initialised from the position, and the next
//   `DBPut` gives the position a new record.
// - New records are numbered under the header lock of ".PK7", the lock the
//   chain writers take to number their blocks (records/follow_chain.h): a
//   record never gets the number of a block or of another record.

namespace bau {

// Fills the shared `UMLSatz` from the position in the shared `LVSatz`.
void UMLSatzInit();
// Loads the record of the current position unless it is loaded.
void PruefeUMLGelesen();
// For `LV.DBPut`: when the record is loaded, writes it (a position without
// one gets the next number of ".PK7" first, stored in `LVSatz`). False when
// no number could be taken; nothing is written then.
bool umlSatzSchreiben();

class UML {
public:
    UML();

    double Mg() const;
    double kEp() const;
    double aEp() const;
    void setMg(double v);
    double uEp() const;
};

}  // namespace bau
