#pragma once
// `PEL`: the cursor over a project's element list "<project>.PEL" (128-byte
// records from record 11, sorted by the element number) with each
// element's two texts and its sheet in ".PEF".
//
// Invariants
// - An object works on the list it opened (element_state.h): its channels
//   stay its own until its end, whatever other objects of the apartment open
//   or end.
// - The element number read at the move is the cursor's identity of its
//   element: `DBPut` and `DBDelete` reach the record by that key through
//   records/by_key.h, the record number only a hint. An element another
//   user deleted is reported (99003) and nothing is written.
// - `DBPut` writes the apartment's line table only when it holds this
//   element's lines of this list, and never a table loaded cut short; else
//   the stored "E" head stays. Chains read at the move are rewritten in
//   their own blocks, so an unchanged save appends nothing to ".PEF".
// - The count is read from the header before every positioning, so
//   elements another user inserted are reached.

#include "core/record.h"
#include "quantities/element_state.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bau {

class PEL {
public:
    PEL();

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    int16_t Eof() const { return eof_; }
    int16_t Bof() const { return bof_; }
    int32_t Anz();
    int32_t Rec() const { return rec_ >= 11 ? rec_ - 10 : 0; }
    void setRec(int32_t value);
    std::string Key() const { return satz_.text(layout::PELSatz::Nr); }
    void setKey(const std::string& value);
    std::string LVVorlProj() const { return LVVorlProj_; }
    std::string Nr() const { return satz_.text(layout::PELSatz::Nr); }
    std::string Bez() const { return satz_.text(layout::PELSatz::Bez); }
    void setBez(const std::string& v) { satz_.setText(layout::PELSatz::Bez, v); }
    std::string EH() const { return satz_.text(layout::PELSatz::EH); }
    void setEH(const std::string& v) { satz_.setText(layout::PELSatz::EH, v); }
    double Stk() const { return satz_.dbl(layout::PELSatz::Stk.pos); }
    void setStk(double v) { satz_.setDbl(layout::PELSatz::Stk.pos, v); }
    double Laenge() const { return satz_.dbl(layout::PELSatz::Laenge.pos); }
    void setLaenge(double v) { satz_.setDbl(layout::PELSatz::Laenge.pos, v); }
    double Breite() const { return satz_.dbl(layout::PELSatz::Breite.pos); }
    void setBreite(double v) { satz_.setDbl(layout::PELSatz::Breite.pos, v); }
    double Hoehe() const { return satz_.dbl(layout::PELSatz::Hoehe.pos); }
    void setHoehe(double v) { satz_.setDbl(layout::PELSatz::Hoehe.pos, v); }
    double Flaeche() const { return satz_.dbl(layout::PELSatz::Flaeche.pos); }
    void setFlaeche(double v) { satz_.setDbl(layout::PELSatz::Flaeche.pos, v); }
    double Vol() const { return satz_.dbl(layout::PELSatz::Vol.pos); }
    void setVol(double v) { satz_.setDbl(layout::PELSatz::Vol.pos, v); }
    std::string BauBe() const { return BauBe_; }
    void setBauBe(const std::string& v) { BauBe_ = v; }
    std::string Anm() const { return Anm_; }
    void setAnm(const std::string& v) { Anm_ = v; }

    void DBOpen(const std::string& strAktPrj);
    void DBInsertKey(std::string& NewPELNr);
    void DBPut();
    void DBDelete();

    // The record buffer (for tests).
    const Record& satz() const { return satz_; }

private:
    void DBMove();
    // Clears the record, leaves no current element and reports.
    void keinElement(int32_t nr, const char* quelle);
    int32_t anzahl();
    // Reads record `rec_` and its texts and lines.
    void lesen();
    bool offen() const { return liste_ && liste_->pel.nr > 0; }

    std::shared_ptr<ElementListe> liste_;
    std::string pfad_;
    std::string LVVorlProj_;
    Record satz_;
    int32_t rec_ = 0;
    int16_t eof_ = 0;
    int16_t bof_ = 0;
    std::string key_;  // the number of the element read at the move, "" for none
    std::string Anm_, BauBe_;
    std::vector<int32_t> anmBloecke_, bauBeBloecke_;  // blocks of the texts read at the move
};

}  // namespace bau
