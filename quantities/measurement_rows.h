#pragma once
// The formula rows of the current measurement sheet: the apartment's row
// store `ABFZeilen`, the cursor `ABF` over it and the recompute
// `ABFZeilenRechnen`.
//
// Invariants
// - One store per apartment, shared by every `ABF` object. It is made
//   afresh (600 rows, every byte zero) by every `PRJ` object's creation and
//   by every move of the sheet cursor (measurement_sheets.h), which then
//   reads the sheet's rows into it. Rows 1 to `Anz` are rows read from the
//   file or cleared rows; rows beyond are zero or cleared.
// - Edits change only the store; the sheet cursor's `DBPut` writes the
//   whole store as the sheet's "F" chain through `Blockliste`, the blocks
//   the rows were read from.
// - Rows with a status letter are protected: "K" and "O" rows cannot be
//   edited, deleted or pushed down by an insert; any other letter protects
//   the row itself only. "O" rows keep their result through recomputes.
// - Refusals are reported to the error object and change nothing; a field
//   read or written without a current row raises 9 to the caller.

#include "layouts/measurement_layout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bau {

struct ABFZeilenSpeicher {
    std::vector<ABFZeile> Zeilen;        // 0 to 600, element 0 unused; empty until first made
    int16_t Anz = 0;
    int16_t AnzKor = 0;                  // "K" rows when the sheet was read
    int16_t Rec = 0;                     // current row, 0 = none
    std::vector<int32_t> Blockliste;     // 0 to 601, element 1 the chain head

    // 600 rows and the block list, every byte zero; no rows, no current row.
    void neu();
};

// The apartment's row store.
ABFZeilenSpeicher& ABFZeilen();

// Recomputes from the current row: the variable rows above it, then the row
// itself and, for a variable row, every row below it.
void ABFZeilenRechnen();

class ABF {
public:
    ABF();

    void DBDelete();
    void DBInsert();
    void Rechnen() { ABFZeilenRechnen(); }
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    int16_t Eof() const;
    int16_t Bof() const;
    int16_t Anz() const { return ABFZeilen().Anz; }
    int16_t AnzKor() const { return ABFZeilen().AnzKor; }
    int16_t Rec() const { return ABFZeilen().Rec; }
    void setRec(int16_t value);

    void DBInit();
    std::string PNr() const;
    void setPNr(const std::string& value);
    std::string Ans() const;
    void setAns(const std::string& value);
    double Erg() const;
    std::string PrV() const;

private:
    void Move();
};

}  // namespace bau
