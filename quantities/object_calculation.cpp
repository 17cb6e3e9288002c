/*
 * Keeps a cursor on a project's object records and, when it lands on one, replaces the shared list
 * of line numbers that a second cursor steps through. The record moves only set a record number,
 * then DBMove checks the range, sets the end flags, loads the record and refills the list. DBOpen
 * must have succeeded first, because without files the count is 0 and a move ends in error 99003.
 * Loading an object leaves the list position as it was, so callers place the second cursor anew
 * with MoveFirst, MoveLast or setRec.
 */
#include "quantities/object_calculation.h"

#include "base/error_object.h"
#include "base/startup.h"
#include "base/strings.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "layouts/element_layout.h"
#include "platform/dialog/dialog_host.h"
#include "platform/fs/file_system.h"
#include "records/record_clearing.h"
#include "records/record_shift.h"

#include <algorithm>

namespace bau {

namespace {

namespace O = layout::POKSatz;

constexpr int64_t kKopfbereich = int64_t{O::kLength} * (O::kFirstDataRecord - 1);

}  // namespace

POK::POK() : satz_(std::size_t(O::kLength), ' ') {
    POKSatzLeeren(satz_);
    (void)G_Init(10);
}

void POK::DBOpen(const std::string& strAktPrj) {
    int64_t groesse = 0;
    // A missing file, or one shorter than its header area, leaves the files opened earlier in use;
    // past this check they are released even if the new open fails.
    if (!fileSystem().fileSize(strAktPrj + ".POK", groesse).ok() || groesse < kKopfbereich) return;
    dateien_.reset();
    auto d = std::make_shared<ObjektDateien>();
    std::string name = strAktPrj + ".POK";
    DB_Open(name, access::kRecordsShared, d->pok, d->pokAnz, d->pokWarOffen);
    if (d->pok.nr < 1) return;
    ObjektZustand& z = objektZustand();
    // An already open channel may belong to another POK, so its file set is joined while that set
    // is alive and still names the same channel. The channel number alone is not enough, since the
    // map can hold expired entries.
    if (d->pokWarOffen)
        if (auto it = z.dateien.find(d->pok.nr); it != z.dateien.end())
            if (std::shared_ptr<ObjektDateien> offen = it->second.lock(); offen && offen->pok == d->pok) {
                dateien_ = std::move(offen);
                return;
            }
    if (!ObjektFormelDateiOeffnen(*d, strAktPrj)) {
        (void)dialogHost().messageBox("Objektberechnung " + std::string(1, char(180)) + strAktPrj +
                                          std::string(1, char(180)) + " konnte nicht ge\xF6" "ffnet werden!",
                                      vbCritical, "Fehler");
        return;
    }
    // The map holds a weak reference, so it never keeps files open by itself.
    z.dateien[d->pok.nr] = d;
    dateien_ = std::move(d);
}

int32_t POK::Anz() {
    const int32_t n = anzahl();
    return n >= O::kFirstDataRecord ? n - 10 : 0;
}

void POK::DBMove() {
    eof_ = 0;
    bof_ = 0;
    // Running past the end sets both flags, because the 0 stored here also fails the next test;
    // running off the front sets only bof_. From 0, MoveNext gives 1, still below the first data
    // record, so only MoveFirst, MoveLast or setRec leads back.
    if (rec_ > anzahl()) {
        rec_ = 0;
        eof_ = -1;
    }
    if (rec_ < O::kFirstDataRecord) {
        rec_ = 0;
        bof_ = -1;
    }
    if (rec_ == 0) {
        POKSatzLeeren(satz_);
        FehlerMelden(99003, "POK:DBMove");
        return;
    }
    std::string daten;
    raiseIfFailed(readRecord(dateien_->pok, rec_, daten, O::kLength), "POK:DBMove");
    daten.resize(std::size_t(O::kLength), '\0');
    satz_ = Record(std::move(daten));
    // The chain head goes into entry 1, where ObjektZeilenLesen looks for it; entry 0 is a filler.
    std::vector<int32_t> bloecke{0, satz_.int32(O::linesHead.pos)};
    std::vector<ObjektZeile> tabelle;
    int16_t n = 0;
    (void)ObjektZeilenLesen(*dateien_, objektSchluessel(satz_.int32(O::ID.pos)), bloecke, tabelle, n);
    ObjektZustand& z = objektZustand();
    z.ObjektNummernAnz = std::max<int16_t>(n, 0);
    z.ObjektNummern.assign(1, "");
    for (int i = 1; i <= z.ObjektNummernAnz; ++i) z.ObjektNummern.push_back(tabelle[std::size_t(i)].Nr);
}

void POK::MoveFirst() {
    rec_ = O::kFirstDataRecord;
    DBMove();
}

void POK::MoveLast() {
    rec_ = anzahl();
    DBMove();
}

void POK::MoveNext() {
    rec_ = rec_ + 1;
    DBMove();
}

void POK::MovePrevious() {
    rec_ = rec_ - 1;
    DBMove();
}

void POK::setRec(int32_t value) {
    // Widened to 64 bits so that adding 10 cannot overflow. With 15 as the last record, 3 gives
    // record 13, 99 gives 15 and -5 gives 11.
    const int64_t r = std::min<int64_t>(int64_t(value) + 10, anzahl());
    rec_ = int32_t(std::max<int64_t>(r, O::kFirstDataRecord));
    DBMove();
}

std::string POK::Abschnitt() const { return satz_.text(O::Abschnitt); }
std::string POK::Bauteilcode() const { return satz_.text(O::Bauteilcode); }
std::string POK::Bezeichnung() const { return satz_.text(O::Bezeichnung); }
std::string POK::Ebene() const { return satz_.text(O::Ebene); }
std::string POK::Gewerk() const { return satz_.text(O::Gewerk); }
std::string POK::HAchse() const { return satz_.text(O::HAchse); }
std::string POK::ID() const { return std::to_string(satz_.int32(O::ID.pos)); }
int16_t POK::Indent() const { return satz_.int16(O::Indent.pos); }
std::string POK::UnterAbschnitt() const { return satz_.text(O::UnterAbschnitt); }
std::string POK::VAchse() const { return satz_.text(O::VAchse); }

void POKF::Move() {
    ObjektZustand& z = objektZustand();
    eof_ = 0;
    bof_ = 0;
    // With three entries, MoveNext from 3 ends at 0 with both flags set. Another MoveNext would
    // land on entry 1 again, so a loop has to stop at Eof.
    if (z.ObjektNummernRec > z.ObjektNummernAnz) {
        z.ObjektNummernRec = 0;
        eof_ = -1;
    }
    if (z.ObjektNummernRec <= 0) {
        z.ObjektNummernRec = 0;
        bof_ = -1;
    }
    if (z.ObjektNummernRec == 0) FehlerMelden(99003, "POKF:Move");
}

void POKF::MoveFirst() {
    objektZustand().ObjektNummernRec = 1;
    Move();
}

void POKF::MoveLast() {
    objektZustand().ObjektNummernRec = objektZustand().ObjektNummernAnz;
    Move();
}

void POKF::MoveNext() {
    ++objektZustand().ObjektNummernRec;
    Move();
}

void POKF::MovePrevious() {
    --objektZustand().ObjektNummernRec;
    Move();
}

int16_t POKF::Anz() const { return objektZustand().ObjektNummernAnz; }
int16_t POKF::Rec() const { return objektZustand().ObjektNummernRec; }

void POKF::setRec(int16_t value) {
    ObjektZustand& z = objektZustand();
    z.ObjektNummernRec = std::max<int16_t>(std::min(value, z.ObjektNummernAnz), 1);
    Move();
}

std::string POKF::Nr() const {
    const ObjektZustand& z = objektZustand();
    const int i = z.ObjektNummernRec;
    // The position can be stale: if it stood at 5 and a POK then loads an object with three lines,
    // this raises the error until the cursor is moved.
    if (i < 1 || i > z.ObjektNummernAnz || std::size_t(i) >= z.ObjektNummern.size())
        throw AutomationError(err::kSubscript, "POKF:Nr", errorText(err::kSubscript));
    return Trim(z.ObjektNummern[std::size_t(i)]);
}

}  // namespace bau
