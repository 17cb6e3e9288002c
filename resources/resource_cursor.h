#pragma once
// The cursor over one resource file of the open project, shared by the
// public classes `BML`, `BMM`, `BMG` and `BMA`: positioning, the record
// buffer, text and remark, the write, the insert and the delete.
//
// Invariants
// - A cursor stands on one record (number 2 to the header's count) or on
//   none (0). The record's key as it was read is the cursor's identity of
//   the record: every write and delete goes through the record layer's
//   by-key routines (records/by_key.h) with the number as a hint, so another
//   user's insert or delete between the move and the write never makes it
//   change a neighbour. A record another user deleted is refused (99003).
// - `DBPut` writes only a buffer whose key is the key of the record the
//   cursor stands on (990073 otherwise: a cleared buffer would put a blank
//   key into the sorted file).
// - Text and remark are written only when they were read or assigned for
//   this record (held_text.h); lines only while this cursor owns the kind's
//   line store (line_store_owner.h). Otherwise the stored heads stay, taken
//   from the record under the same lock as the write.
// - The count is the header's: it is read again before every positioning,
//   so records another user appended are reached.
// - Expected failures clear the buffer and report to the error object; a
//   failure of the file layer (a lock held by another user: 70) reaches the
//   caller as an AutomationError, for a retry.

#include "base/strings.h"
#include "core/record.h"
#include "records/by_key.h"
#include "resources/held_text.h"
#include "resources/resource_files.h"
#include "layouts/resource_layout.h"

#include <cstdint>
#include <string>

namespace bau {

// What sets one resource class apart from the others.
struct ResourceKind {
    char letter;                       // kind letter of the records, and of the line store
    int16_t dateiArt;                  // file-kind code of the keyed routines
    const char* extension;             // of the project file
    BMDatei BMDateienZustand::*file;   // the project file in the resource file set
    void (*clear)(Record&);            // the kind's clearing routine
    const char* moveSource;            // failure sources, as the clients know them
    const char* putSource;
    const char* deleteSource;
    const char* insertSource;
    bool stampAlways;                  // `Dat` := today at every DBPut (else only with a `UserID`)
    bool linesKeyedByNumber;           // "K" chain owner key: letter + `Nr` (else 15 blanks)
    bool reloadLinesAfterInsert;       // `DBInsertKey` loads the lines of the record it stands on again
};

class ResourceCursor {
public:
    void DBInit();
    void DBPut();
    void DBDelete();
    void DBInsertKey(std::string& newNr);
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    int16_t Eof() const { return eof_; }
    int16_t Bof() const { return bof_; }
    int32_t Anz();
    int32_t Rec() const { return rec_ >= 2 ? rec_ - 1 : 0; }
    void setRec(int32_t value);
    std::string Key() const { return text(layout::BMSatz::Nr); }
    void setKey(const std::string& value);
    std::string Nr() const { return text(layout::BMSatz::Nr); }
    std::string Bez() const { return text(layout::BMSatz::Bez); }
    void setBez(const std::string& v) { setText(layout::BMSatz::Bez, v); }
    std::string EH() const { return text(layout::BMSatz::EH); }
    void setEH(const std::string& v) { setText(layout::BMSatz::EH, v); }
    std::string Dat() const;
    void setDat(const std::string& v);
    double Mg() const { return buffer_.dbl(layout::BMSatz::Mg.pos); }
    double MgWp() const { return buffer_.dbl(layout::BMSatz::MgWp.pos); }
    std::string Txt();
    void setTxt(const std::string& v) { text_.assign(v, key_); }
    std::string Anm();
    void setAnm(const std::string& v) { remark_.assign(v, key_); }

    // The record buffer (for the kinds' own fields and for tests).
    const Record& buffer() const { return buffer_; }

protected:
    explicit ResourceCursor(const ResourceKind& kind);

    std::string text(Field f) const { return buffer_.text(f); }
    // Left-aligned, cut to the field or padded with blanks.
    void setText(Field f, const std::string& v) { buffer_.setText(f, v); }
    int16_t integer(Field f) const { return buffer_.int16(f.pos); }
    void setInteger(Field f, int16_t v) { buffer_.setInt16(f.pos, v); }
    double dbl(Field f) const { return buffer_.dbl(f.pos); }
    void setDbl(Field f, double v) { buffer_.setDbl(f.pos, v); }
    float single(Field f) const { return buffer_.single(f.pos); }
    void setSingle(Field f, float v) { buffer_.setSingle(f.pos, v); }
    // `UserID` of the classes that show it: stored upper-cased.
    std::string userID() const { return text(layout::BMSatz::UserID); }
    void setUserIDText(const std::string& v) { setText(layout::BMSatz::UserID, UCase(v)); }

    // The kind's Move: reads record `rec_` and loads its lines, or reports
    // 99003 when there is no such record.
    void Move();
    // Loads the lines of the record in the buffer into the kind's store and
    // claims it; the chain is read with 15 blanks as owner key, or with the
    // kind's own owner key (the owner key is written, never compared).
    void loadLines(bool withOwnerKey = false);

    const ResourceKind& kind_;

private:
    BMDatei& file() const;
    // The project file's channel, checked to hold 220-byte records.
    const Kanal& channel() const;
    int32_t readCount();
    // Clears the buffer and reports `nr` with `source`.
    void fail(int32_t nr, const char* source);
    void noRecord(int32_t nr, const char* source);
    std::string ownerKey() const;
    std::string linesOwnerKey() const;
    // Reads record `rec_` into the buffer; no lines, no report.
    void readCurrent();
    // The cursor stands on `data`, read at `position`.
    void standOn(std::string data, int32_t position);
    // Reads the record of key `nr` under the file's lock (`hint` its number
    // as last known) and stands on it; false, the cursor unmoved, when the
    // file holds no such key.
    bool standOnKey(const std::string& nr, int32_t hint);
    // The write of DBPut, under the file's lock, keeping the stored heads
    // the cursor did not write.
    void writeRecord(bool textHead, bool remarkHead, bool linesHead);

    Record buffer_;
    int32_t rec_ = 0;
    int16_t eof_ = 0;
    int16_t bof_ = 0;
    std::string key_;  // key of the record the cursor stands on, "" for none
    HeldText text_{'T'};
    HeldText remark_{'A'};
    uint64_t linesGeneration_ = 0;  // the load of the kind's store this cursor made last
};

}  // namespace bau
