#pragma once
// `POK`: the read-only cursor over the objects of "<project>.POK"; a move
// reads the object's lines from ".POF" and makes their numbers the
// apartment's number list, which `POKF` walks (object_lines.h).

#include "core/record.h"
#include "quantities/object_lines.h"

#include <cstdint>
#include <memory>
#include <string>

namespace bau {

class POK {
public:
    POK();

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    int16_t Eof() const { return eof_; }
    int16_t Bof() const { return bof_; }
    int32_t Anz();
    int32_t Rec() const { return rec_ >= 11 ? rec_ - 10 : 0; }
    void setRec(int32_t value);
    std::string Key() const { return {}; }
    void setKey(const std::string&) {}
    void DBOpen(const std::string& strAktPrj);
    std::string Abschnitt() const;
    std::string Bauteilcode() const;
    std::string Bezeichnung() const;
    std::string Ebene() const;
    std::string Gewerk() const;
    std::string HAchse() const;
    std::string ID() const;
    int16_t Indent() const;
    std::string UnterAbschnitt() const;
    std::string VAchse() const;

private:
    void DBMove();
    int32_t anzahl() { return dateien_ ? dateien_->anzahlLesen() : 0; }

    std::shared_ptr<ObjektDateien> dateien_;
    Record satz_;
    int32_t rec_ = 0;
    int16_t eof_ = 0;
    int16_t bof_ = 0;
};

class POKF {
public:
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    int16_t Eof() const { return eof_; }
    int16_t Bof() const { return bof_; }
    int16_t Anz() const;
    int16_t Rec() const;
    void setRec(int16_t value);
    // The current number, trimmed; no current entry raises 9.
    std::string Nr() const;

private:
    void Move();

    int16_t eof_ = 0;
    int16_t bof_ = 0;
};

}  // namespace bau
