// ADRF: the cursor over the apartment's contact-person table of the older
// address store.

#include "addresses/old_store.h"

#include "addresses/engine_support.h"
#include "base/error_object.h"
#include "base/startup.h"
#include "base/strings.h"
#include "core/apartment.h"

namespace bau {

namespace {

constexpr int32_t kUngueltigeSatzNr = 99003;
constexpr int32_t kTabelleVoll = 99008;
constexpr int32_t kLetzterGeloescht = 99013;

// One table per apartment: its ADRF objects share the entries, the count and the index, while eof_
// and bof_ belong to each object. A move through one object shifts the current entry of the
// others.
PerApartment<PersonTable> gTable;

void report(int32_t nr, const char* member) { FehlerMelden(nr, std::string("ADRF:") + member); }

}  // namespace

PersonTable& personTable() { return *gTable; }

ADRF::ADRF() { ServerStart(); }

// Entries sit at 1 to count. Outside that range the result is null, which the getters turn into an
// empty string and the setters into a write that does nothing.
Ansprechperson* ADRF::current() const {
    PersonTable& t = personTable();
    if (t.index < 1 || t.index > t.count) return nullptr;
    return &t.entries[std::size_t(t.index)];
}

// Brings a stepped index back into the table. The upper check has to come first: in an empty table
// an index of 1 falls to 0 there (EOF), then the lower check lifts it to 1 again (BOF), so both
// flags are set and current() still gives null.
void ADRF::Move() {
    PersonTable& t = personTable();
    eof_ = false;
    bof_ = false;
    if (t.index > t.count) {
        t.index = t.count;
        eof_ = true;
    }
    if (t.index <= 0) {
        t.index = 1;
        bof_ = true;
    }
}

void ADRF::MoveFirst() {
    personTable().index = 1;
    Move();
}

void ADRF::MoveLast() {
    personTable().index = personTable().count;
    Move();
}

void ADRF::MoveNext() {
    PersonTable& t = personTable();
    if (t.index < PersonTable::kCapacity + 1) ++t.index;
    Move();
}

void ADRF::MovePrevious() {
    PersonTable& t = personTable();
    if (t.index > 0) --t.index;
    Move();
}

int16_t ADRF::Anz() const { return personTable().count; }
int16_t ADRF::Rec() const { return personTable().index; }

void ADRF::setRec(int16_t v) {
    PersonTable& t = personTable();
    // Clamping before Move keeps EOF clear while there are entries: with 5 of them, 9 selects
    // entry 5. In an empty table the outer max wins and gives 1.
    t.index = std::max<int16_t>(std::min<int16_t>(v, t.count), 1);
    Move();
}

void ADRF::DBInsert() {
    PersonTable& t = personTable();
    if (t.count >= PersonTable::kCapacity) {
        report(kTabelleVoll, "DBInsert");
        return;
    }
    // An index left above the count by an earlier address inserts after the
    // last entry, so the table stays one run from 1 to the count.
    t.index = std::clamp<int16_t>(t.index, 0, t.count);
    // Runs from the top down so that no entry is overwritten before it is copied. With count 5 and
    // index 2, entries 5, 4 and 3 move to 6, 5 and 4, and the blank one lands at 3.
    for (int16_t i = t.count; i > t.index; --i) t.entries[std::size_t(i) + 1] = t.entries[std::size_t(i)];
    ++t.count;
    ++t.index;
    t.entries[std::size_t(t.index)] = Ansprechperson{};
}

void ADRF::DBDelete() {
    PersonTable& t = personTable();
    if (t.index < 1 || t.index > t.count) {
        report(kUngueltigeSatzNr, "DBDelete");
        return;
    }
    for (int16_t i = t.index; i < t.count; ++i) t.entries[std::size_t(i)] = t.entries[std::size_t(i) + 1];
    t.entries[std::size_t(t.count)] = Ansprechperson{};
    --t.count;
    // The index now names the entry that followed the deleted one. If the last was deleted it
    // steps back, from 3 to 2 or, for a sole entry, to 0.
    if (t.index > t.count) t.index = t.count;
    if (t.count == 0) {
        // Reported although the deletion itself has been done.
        report(kLetzterGeloescht, "DBDelete");
        eof_ = true;
        bof_ = true;
    }
}

std::string ADRF::Name() const {
    const Ansprechperson* p = current();
    // The name is trimmed here; the other texts come back with their padding blanks.
    return p ? Trim(p->Name) : std::string();
}
void ADRF::setName(const std::string& v) {
    if (Ansprechperson* p = current()) p->Name = fitted(v, std::size_t(Ansprechperson::kNameWidth));
}
std::string ADRF::Tel1() const {
    const Ansprechperson* p = current();
    return p ? p->Tel1 : std::string();
}
void ADRF::setTel1(const std::string& v) {
    if (Ansprechperson* p = current()) p->Tel1 = fitted(v, std::size_t(Ansprechperson::kTelWidth));
}
std::string ADRF::Tel2() const {
    const Ansprechperson* p = current();
    return p ? p->Tel2 : std::string();
}
void ADRF::setTel2(const std::string& v) {
    if (Ansprechperson* p = current()) p->Tel2 = fitted(v, std::size_t(Ansprechperson::kTelWidth));
}
std::string ADRF::Email() const {
    const Ansprechperson* p = current();
    return p ? p->Email : std::string();
}
void ADRF::setEmail(const std::string& v) {
    if (Ansprechperson* p = current()) p->Email = fitted(v, std::size_t(Ansprechperson::kEmailWidth));
}

}  // namespace bau
