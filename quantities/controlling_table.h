#pragma once
// The table a controlling cursor (`CO_BAS`, `CO_KOA`) loads from a chain of
// the open project's ".PK7", and the cursor over it.
//
// Invariants
// - The table holds entries 1 to `Anz` (at most 10,000) of the chain as it
//   was stored at `DBOpen`; element 0 stays empty. A longer chain loads its
//   first 10,000 entries and is reported as chain damage; it is never
//   written back from the table (writes go through calc/controlling_chains.h,
//   which starts from the stored chain).
// - The table remembers the ".PLV" channel handle of the project open it
//   was loaded under; a write from it goes only to that same open (a close
//   and open, even of the same project, makes the handle stale).
// - `Rec` 0 is no current entry; field reads then give 0 and "".

#include "calc/controlling_chains.h"
#include "core/layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

class COTabelle {
public:
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    int16_t Eof() const { return eof_ ? -1 : 0; }
    int16_t Bof() const { return bof_ ? -1 : 0; }
    int32_t Anz() const { return anz_ < 0 ? 0 : anz_; }
    int16_t Rec() const { return rec_ < 0 ? 0 : rec_; }
    void setRec(int16_t wert);

    // Entries a table holds at most.
    static constexpr int kPlaetze = 10000;

protected:
    // `klasse` is the source of the reports ("CO_BAS", "CO_KOA").
    explicit COTabelle(const char* klasse);
    ~COTabelle();

    // Loads the chain of the open project (`DBOpen`); a failing file access
    // raises an AutomationError for "<klasse>:DBOpen".
    void laden(controlling::KettenArt art);
    // Rec, EOF, BOF and Anz 0, the table released.
    void freigeben();

    // Entry `Rec`; nullptr without a current entry.
    const std::string* aktuell() const;
    std::string* aktuell();
    int16_t zahl16(Field f) const;
    double zahl(Field f) const;
    std::string text(Field f) const;  // trimmed both sides

    // The ".PLV" handle the table was loaded under; empty when none.
    const Kanal& geladenUnter() const { return geladenUnter_; }
    // True when the table's project open is the apartment's live one.
    bool unterDiesemProjekt() const;
    const std::vector<std::string>& eintraege() const { return eintraege_; }
    const char* klasse() const { return klasse_; }

private:
    void pruefen();

    const char* klasse_;
    std::vector<std::string> eintraege_;
    int16_t anz_ = 0;
    int16_t rec_ = 0;
    bool eof_ = false;
    bool bof_ = false;
    Kanal geladenUnter_;
};

}  // namespace bau
