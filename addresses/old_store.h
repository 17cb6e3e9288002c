#pragma once
// The older address store: `ADR`, a cursor over "STAMM___.OFA" (520-byte
// slots, an `ADRSatz` of 502 bytes at the start of each, sorted by the
// 10-character address number from record 3; file kind 50 of the keyed
// routines), with the remark (chain "T") and the contact persons (chain "A",
// one 120-character entry per 256-byte block) in "STAMM___.OFF"; and
// `ADRF`, the cursor over the contact-person table.
//
// Invariants
// - The address number is the identity: `DBPut` and `DBDelete` change the
//   record that holds the current number at the moment of the change
//   (records/by_key.h); the current record number is only where to look
//   first. An address another user deleted is not written (99003).
// - Every member that touches a file checks first that both channels are
//   open; without them (an aborted or missing `DBOpen`, a close-all) it
//   reports 52 with "ADR:<member>" and reads and writes nothing.
// - The contact-person table exists once per apartment and carries its
//   owner: the `ADR` object and the address number whose move filled it.
//   `DBPut` writes the table back only for that owner; an object whose
//   address is not the table's keeps the address's stored persons.
// - A remark chain that could not be written (too long, abandoned) leaves
//   the record's previous remark head.
// - The bytes 503 to 520 of a slot and the fields no property exposes are
//   carried as read.

#include "core/record.h"
#include "records/channels.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bau {

namespace oldstore {
inline constexpr int16_t kKind = 50;        // the keyed-file kind of "STAMM___.OFA"
inline constexpr int16_t kChunk = 235;      // chunk length of "STAMM___.OFF"
inline constexpr int16_t kTextFill = 32;    // remark chunks are padded with blanks
inline constexpr std::size_t kRemarkList = 1002;  // up to 1000 remark chunks, from 1, and a 0
inline constexpr std::size_t kPersonList = 102;   // up to 100 entries, from 1, and a 0
inline constexpr int kEntryLength = 120;
}  // namespace oldstore

// A contact person of the older store: each field blank-padded to its width.
struct Ansprechperson {
    static constexpr int kNameWidth = 25, kTelWidth = 20, kEmailWidth = 36, kExtraWidth = 6;
    std::string Name = std::string(kNameWidth, ' ');
    std::string Tel1 = std::string(kTelWidth, ' ');
    std::string Tel2 = std::string(kTelWidth, ' ');
    std::string Email = std::string(kEmailWidth, ' ');
    std::string extra = std::string(kExtraWidth, ' ');  // carried, no property
};

// The apartment's contact-person table: entries 1 to 100 (element 0 unused).
struct PersonTable {
    static constexpr int16_t kCapacity = 100;
    std::array<Ansprechperson, kCapacity + 1> entries;
    int16_t count = 0;
    int16_t index = 0;  // the `ADRF` cursor
    // The move that filled the table: the object's serial (0: none) and the
    // address number.
    uint64_t ownerObject = 0;
    std::string ownerKey;
};
PersonTable& personTable();

class ADR {
public:
    ADR();
    ~ADR();
    ADR(const ADR&) = delete;
    ADR& operator=(const ADR&) = delete;

    void DBInit();
    void DBOpen();
    void DBPut();
    void DBDelete();
    void DBInsertKey(std::string& NewOFANr);
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int32_t Anz() const;
    int32_t Rec() const;
    void setRec(int32_t v);
    std::string Key() const;
    void setKey(const std::string& v);
    std::string Nr() const;

    std::string KdNr() const;
    void setKdNr(const std::string& v);
    std::string UIDNr() const;
    void setUIDNr(const std::string& v);
    std::string Anr() const;
    void setAnr(const std::string& v);
    std::string Nam1() const;
    void setNam1(const std::string& v);
    std::string Nam2() const;
    void setNam2(const std::string& v);
    std::string Str() const;
    void setStr(const std::string& v);
    std::string pf() const;
    void setpf(const std::string& v);
    std::string PLZ() const;
    void setPLZ(const std::string& v);
    std::string Ort() const;
    void setOrt(const std::string& v);
    std::string Tel1() const;
    void setTel1(const std::string& v);
    std::string Tel2() const;
    void setTel2(const std::string& v);
    std::string Fax() const;
    void setFax(const std::string& v);
    std::string Email() const;
    void setEmail(const std::string& v);
    // `Br1` to `Br10`; an index outside 1 to 10 raises error 9.
    std::string Br(int i) const;
    void setBr(int i, const std::string& v);
    std::string Br1() const { return Br(1); }
    std::string Br2() const { return Br(2); }
    std::string Br3() const { return Br(3); }
    std::string Br4() const { return Br(4); }
    std::string Br5() const { return Br(5); }
    std::string Br6() const { return Br(6); }
    std::string Br7() const { return Br(7); }
    std::string Br8() const { return Br(8); }
    std::string Br9() const { return Br(9); }
    std::string Br10() const { return Br(10); }
    void setBr1(const std::string& v) { setBr(1, v); }
    void setBr2(const std::string& v) { setBr(2, v); }
    void setBr3(const std::string& v) { setBr(3, v); }
    void setBr4(const std::string& v) { setBr(4, v); }
    void setBr5(const std::string& v) { setBr(5, v); }
    void setBr6(const std::string& v) { setBr(6, v); }
    void setBr7(const std::string& v) { setBr(7, v); }
    void setBr8(const std::string& v) { setBr(8, v); }
    void setBr9(const std::string& v) { setBr(9, v); }
    void setBr10(const std::string& v) { setBr(10, v); }
    // The remark: read anew from its chain at every read; a write sets the
    // buffer that `DBPut` stores.
    std::string Anm();
    void setAnm(const std::string& v) { anm_ = v; }

    // The record buffer (for tests).
    const Record& record() const { return satz_; }

private:
    // Both channels open and alive; otherwise 52 is reported for the member.
    bool ready(const char* member) const;
    void report(int32_t nr, const char* member) const;
    void Move(const char* member);
    // No current address any more (none at the cursor, or another user
    // removed it): 99003 reported for the member, the record emptied.
    void dropCurrent(const char* member);
    // Stands on the address that holds `key` (10 characters), found and
    // read under the store's whole-file lock; false when none holds it.
    bool standOnKey(const std::string& key);
    void loadRemark();
    void loadPersons();
    void writePersons(const std::string& key);
    void writeRemark(const std::string& key);
    void closeChannels();
    std::string ownerKey() const;
    std::string ofaPath() const;

    uint64_t serial_;
    Kanal ofa_, off_;
    bool ofaWasOpen_ = false, offWasOpen_ = false;
    int32_t last_ = 0;      // `LetzterSatz` of "STAMM___.OFA"
    int32_t offCount_ = 0;  // `LetzterSatz` of "STAMM___.OFF"
    int32_t cur_ = 0;
    bool eof_ = false, bof_ = false;
    Record satz_;
    std::string anm_;
    std::vector<int32_t> remarkBlocks_;
    std::vector<int32_t> personBlocks_;
};

class ADRF {
public:
    ADRF();

    void DBDelete();
    void DBInsert();
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int16_t Anz() const;
    int16_t Rec() const;
    void setRec(int16_t v);
    // While no entry is current (index outside 1 to the count) the fields
    // read empty and writes are dropped.
    std::string Name() const;
    void setName(const std::string& v);
    std::string Tel1() const;
    void setTel1(const std::string& v);
    std::string Tel2() const;
    void setTel2(const std::string& v);
    std::string Email() const;
    void setEmail(const std::string& v);

private:
    void Move();
    Ansprechperson* current() const;

    bool eof_ = false, bof_ = false;
};

}  // namespace bau
