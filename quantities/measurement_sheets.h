#pragma once
// `ABV`: the cursor over the measurement sheets of the open project, the
// directory ".PAV" (one 128-byte record per sheet from record 11, sorted by
// the 8-character sheet number) with the rows and remarks in ".PAF".
//
// Invariants
// - The record buffer, the current record number R and the sheet's identity
//   (its number as read, and the project open it was read under) belong to
//   the apartment: every `ABV` object sees the sheet any of them moved to
//   last, and `ABF` objects see its rows (measurement_rows.h).
// - R is a hint; the sheet number is the identity. `DBPut` and `DBDelete`
//   reach the record by that number through the record layer's by-key
//   routines (records/by_key.h) on the project's ".PAV" channel, so another
//   user's insert or delete in between never makes them change a neighbour.
//   A sheet that is gone is reported (99003) and nothing is written.
// - `DBPut` writes only the sheet it stands on: a buffer whose number is
//   blank or another (after `DBInit`) is refused with 990073, and a sheet
//   read under an earlier project open with 99003, before anything is
//   written.
// - The remark is each object's own and belongs to the sheet it was read or
//   set for (resources/held_text.h): it is written only into that sheet;
//   any other sheet keeps its stored remark head.
// - The count is read from the header before every positioning, so sheets
//   another user added are reached.

#include "core/record.h"
#include "resources/held_text.h"

#include <cstdint>
#include <string>

namespace bau {

class ABV {
public:
    ABV();

    void DBInit();
    void DBPut();
    void DBDelete();
    void DBInsertKey(std::string& NewABVNr);
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    int16_t Eof();
    int16_t Bof() const;
    int32_t Anz();
    int32_t Rec() const;
    void setRec(int32_t value);
    std::string Key() const { return Nr(); }
    void setKey(const std::string& value);
    std::string Nr() const;
    std::string Bez() const;
    void setBez(const std::string& v);
    std::string BCd() const;
    void setBCd(const std::string& v);
    std::string Lz() const;
    void setLz(const std::string& v);
    std::string AZ() const;
    void setAZ(const std::string& v);
    std::string Fi() const;
    void setFi(const std::string& v);
    std::string pa() const;
    void setpa(const std::string& v);
    std::string Task() const;
    void setTask(const std::string& v);
    std::string Takt() const;
    void setTakt(const std::string& v);
    std::string Dat() const;
    void setDat(const std::string& v);
    std::string DatP() const;
    void setDatP(const std::string& v);
    std::string Anm();
    void setAnm(const std::string& v);
    bool Geprueft() const;
    void setGeprueft(bool v);

    // The billing-quantity run over the sheets within the bounds
    // (billing_run.h); the bounds are stored as the billing settings first.
    void Rechnen(std::string& VonLZ, std::string& BisLZ, std::string& vonAZ, std::string& bisAZ,
                 std::string& vonBTC, std::string& bisBTC, std::string& VonPos, std::string& BisPos,
                 std::string& vonAMBL, std::string& bisAMBL, std::string& vonFirma, std::string& bisFirma,
                 std::string& vonPartie, std::string& bisPartie, std::string& vonVorgang,
                 std::string& bisVorgang, std::string& vonTakt, std::string& bisTakt);

    // The apartment's record buffer (for tests).
    static const Record& buffer();

private:
    HeldText remark_;
};

}  // namespace bau
