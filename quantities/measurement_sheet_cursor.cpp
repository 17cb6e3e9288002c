// Positioning and the fields of the measurement-sheet cursor `ABV`.

#include "quantities/measurement_sheets.h"
#include "quantities/measurement_sheet_state.h"

#include "base/date_text.h"
#include "base/error_object.h"
#include "base/numbers.h"
#include "base/startup.h"
#include "base/strings.h"
#include "core/apartment.h"
#include "core/automation_error.h"
#include "platform/utility/bits.h"
#include "platform/utility/dates.h"
#include "project/project_state.h"
#include "quantities/measurement_rows.h"
#include "records/chain_packers.h"
#include "records/file_kinds.h"
#include "records/keyed_file.h"
#include "records/keyless_records.h"
#include "records/record_shift.h"

#include <algorithm>

namespace bau {

namespace S = layout::ABVSatz;

namespace abv {

namespace {

constexpr int32_t kKeinDatensatz = 99003;
constexpr int16_t kSheetKind = 10;
PerApartment<Zustand> gZustand;

// The sheet's rows into the row store, made afresh.
void zeilenLaden() {
    ABFZeilenSpeicher& s = ABFZeilen();
    s.neu();
    const int32_t kopf = zustand().buffer.int32(S::FKopf.pos);
    if (kopf > 0) {
        ProjektZustand& p = projektZustand();
        // The chain is followed from element 1, so the head must be there before the read. A head
        // of 0 skips the read and leaves the sheet without rows.
        s.Blockliste[1] = kopf;
        int16_t n = 0, k = 0;
        std::string bits;
        (void)DB_FolgeABF(folgemodus::kLesen, "F", zustand().buffer.text(S::Nr), p.PAFKan, p.PAFInd, s.Zeilen,
                          s.Blockliste, n, bits, k);
        s.Anz = n;
        s.AnzKor = k;
    }
    // Loading a sheet selects no row: until an `ABF` moves, its field access raises 9.
    s.Rec = 0;
}

// Shared end of bewegen and aufBlatt. The key is kept apart from the buffer because setKey and
// DBInit can change the number there; DBPut compares the two. It also compares the project channel
// noted here, to refuse a sheet read under an earlier open. The rows come last because zeilenLaden
// takes head and number from the new buffer.
void stehen(std::string daten, int32_t position) {
    Zustand& z = zustand();
    daten.resize(std::size_t(S::kLength), '\0');
    z.buffer = Record(std::move(daten));
    z.R = position;
    z.key = z.buffer.text(S::Nr);
    z.projekt = projektZustand().PLVKan;
    zeilenLaden();
}

}  // namespace

Zustand& zustand() { return gZustand.get(); }

// Only an open channel (number above 0) has its record length checked, before a record is read
// with the wrong layout; a closed one is returned as it is.
const Kanal& kanal(const char* source) {
    const Kanal& k = projektZustand().PAVKan;
    if (k.nr > 0) {
        int16_t laenge = 0;
        DB_KanalInfo(k.nr, nullptr, &laenge);
        if (laenge != S::kLength) raiseIoError(Status::Error(err::kBadRecordLength), source);
    }
    return k;
}

// Other users insert and delete sheets, so the count is fetched again from the header at each
// call. With the channel closed, the last known count is returned.
int32_t anzahl(const char* source) {
    ProjektZustand& p = projektZustand();
    if (kanal(source).nr > 0) DB_GetAnz(p.PAVInd, p.PAVKan);
    return p.PAVInd;
}

KeyPlace platz() { return *keyPlaceOf(kSheetKind); }

// Clears the buffer only. Position, key and rows stay, so a DBPut straight after DBInit finds a
// number that differs from the key and refuses.
void leeren() { zustand().buffer = Record(std::size_t(S::kLength), '\0'); }

void keinBlatt(int32_t nr, const char* source) {
    Zustand& z = zustand();
    z.R = 0;
    z.key.clear();
    leeren();
    FehlerMelden(nr, source);
}

// Compares R with the count in the project state and does not refresh it, so callers run anzahl
// first. After a refusal R is 0; a MoveNext from there gives 1, still before the first data
// record, and is refused again.
void bewegen() {
    Zustand& z = zustand();
    if (z.R > projektZustand().PAVInd || z.R < S::kFirstDataRecord) {
        // The rows of the sheet before stay in the store.
        keinBlatt(kKeinDatensatz, "ABV:Move");
        return;
    }
    std::string daten;
    // A failed read leaves by exception before stehen: buffer, key and rows are still those of the
    // sheet before, while R already holds the new position.
    raiseIfFailed(readRecord(kanal("ABV:Move"), z.R, daten, S::kLength), "ABV:Move");
    // A sheet without its number is told, once for each open.
    if (keylessRecord(daten, S::Nr))
        tellKeyless(kanal("ABV:Move"), z.R, z.R == projektZustand().PAVInd, "ABV:Move");
    stehen(std::move(daten), z.R);
}

// The position is taken from the result, not from the hint, because inserts and deletes by others
// shift the records.
bool aufBlatt(const std::string& nr, int32_t hint) {
    std::string daten;
    const ByKeyResult r = readByKey(kanal("ABV:Move"), platz(), nr, hint, daten);
    if (r.outcome == ByKey::Gone) return false;
    stehen(std::move(daten), r.position);
    return true;
}

// The path is part of the key so that equal sheet numbers in two projects do not share a held
// remark.
std::string anmerkungsSchluessel(const std::string& nr) { return AktPrjPfad() + '\n' + nr; }

}  // namespace abv

namespace {

// Channel and count are functions, not values, because the place is made once in the constructor
// while the project's channel can change later.
HeldTextPlace anmerkungsPlatz() {
    // Elements 0 to 100 of the block list: at most 99 chunks of 109 characters.
    return HeldTextPlace{'A', 109, 101, [] () -> const Kanal& { return projektZustand().PAFKan; },
                         [] () -> int32_t& { return projektZustand().PAFInd; }, true};
}

std::string zahlText(const Record& b, Field f) { return std::to_string(b.int16(f.pos)); }

// A text that is no whole number, or one beyond 16 bits, raises the
// conversion error (13 or 6) and leaves the field.
void zahlSetzen(Field f, const std::string& v) { abv::zustand().buffer.setInt16(f.pos, CInt(v)); }

}  // namespace

// The remark is held by this one object, whereas buffer, position and rows are shared by the `ABV`
// objects of the apartment.
ABV::ABV() : remark_(anmerkungsPlatz()) { ServerStart(); }

const Record& ABV::buffer() { return abv::zustand().buffer; }

void ABV::DBInit() { abv::leeren(); }

void ABV::MoveFirst() {
    (void)abv::anzahl("ABV:Move");
    abv::zustand().R = S::kFirstDataRecord;
    abv::bewegen();
}

// In a file without sheets the count lies below the first data record, so bewegen reports 99003.
void ABV::MoveLast() {
    abv::zustand().R = abv::anzahl("ABV:Move");
    abv::bewegen();
}

void ABV::MoveNext() {
    (void)abv::anzahl("ABV:Move");
    abv::zustand().R += 1;
    abv::bewegen();
}

void ABV::MovePrevious() {
    (void)abv::anzahl("ABV:Move");
    abv::zustand().R -= 1;
    abv::bewegen();
}

// Asks the file for the count, so a sheet that another user has added at the end turns the answer
// to 0. It is -1 on the last sheet itself, not behind it.
int16_t ABV::Eof() { return abv::zustand().R == abv::anzahl("ABV:EOF") ? -1 : 0; }
int16_t ABV::Bof() const { return abv::zustand().R == S::kFirstDataRecord ? -1 : 0; }

int32_t ABV::Anz() {
    // Sheets are counted from behind the first ten records: 13 records are 3 sheets, and 10 or
    // fewer are none.
    const int32_t n = abv::anzahl("ABV:Anz");
    return n >= S::kFirstDataRecord ? n - 10 : 0;
}

int32_t ABV::Rec() const {
    const int32_t r = abv::zustand().R;
    return r >= S::kFirstDataRecord ? r - 10 : 0;
}

void ABV::setRec(int32_t value) {
    const int32_t n = abv::anzahl("ABV:Move");
    // Added in 64 bits because a value near the 32-bit limit would overflow. With 15 records, 3
    // gives record 13, 99 gives 15, and -4 gives 6, which is raised to the first data record.
    int64_t r = std::min<int64_t>(int64_t(value) + 10, n);
    if (r <= 10) r = S::kFirstDataRecord;
    abv::zustand().R = int32_t(r);
    abv::bewegen();
}

void ABV::setKey(const std::string& value) {
    abv::Zustand& z = abv::zustand();
    z.buffer.setText(S::Nr, Trim(UCase(value)));
    // Read back from the buffer so that the search uses the number in the form the field holds it.
    std::string nr = z.buffer.text(S::Nr);
    const int32_t n = abv::anzahl("ABV:Move");
    // Found and read under one lock: another user's insert between the
    // search and the read cannot put a neighbour into the buffer.
    if (abv::aufBlatt(nr, z.R)) return;
    int32_t position = 0;
    bool gefunden = false;
    DB_SearchKey(nr, n, 10, abv::kanal("ABV:Move"), position, gefunden, false);
    z.buffer.setText(S::Nr, nr);
    // The result of the search is not tested: without an exact match the cursor goes to the
    // position it gave, and bewegen loads the sheet there or reports 99003. A caller tells a match
    // by comparing Nr afterwards. In an empty file the first data record exceeds the count, so
    // bewegen reports.
    z.R = n < S::kFirstDataRecord ? S::kFirstDataRecord : position;
    abv::bewegen();
}

std::string ABV::Nr() const { return abv::zustand().buffer.text(S::Nr); }
std::string ABV::Bez() const { return abv::zustand().buffer.text(S::Bez); }
// Like the other field setters, this changes only the shared buffer. DBPut brings it to the file;
// a move to another sheet before that replaces it.
void ABV::setBez(const std::string& v) { abv::zustand().buffer.setText(S::Bez, v); }
std::string ABV::BCd() const { return abv::zustand().buffer.text(S::BCd); }
void ABV::setBCd(const std::string& v) { abv::zustand().buffer.setText(S::BCd, v); }
std::string ABV::Lz() const { return zahlText(abv::zustand().buffer, S::Lz); }
void ABV::setLz(const std::string& v) { zahlSetzen(S::Lz, v); }
std::string ABV::AZ() const { return zahlText(abv::zustand().buffer, S::AZ); }
void ABV::setAZ(const std::string& v) { zahlSetzen(S::AZ, v); }
std::string ABV::Fi() const { return zahlText(abv::zustand().buffer, S::Fi); }
void ABV::setFi(const std::string& v) { zahlSetzen(S::Fi, v); }
std::string ABV::pa() const { return zahlText(abv::zustand().buffer, S::pa); }
void ABV::setpa(const std::string& v) { zahlSetzen(S::pa, v); }
std::string ABV::Task() const { return zahlText(abv::zustand().buffer, S::Task); }
void ABV::setTask(const std::string& v) { zahlSetzen(S::Task, v); }
std::string ABV::Takt() const { return zahlText(abv::zustand().buffer, S::Takt); }
void ABV::setTakt(const std::string& v) { zahlSetzen(S::Takt, v); }

// Dates are kept in the record as 16-bit numbers and become text only here.
std::string ABV::Dat() const { return Dat_NumZuText(abv::zustand().buffer.int16(S::Dat.pos)); }
void ABV::setDat(const std::string& v) { abv::zustand().buffer.setInt16(S::Dat.pos, int16_t(util::EDate2Num(v))); }
std::string ABV::DatP() const { return Dat_NumZuText(abv::zustand().buffer.int16(S::DatP.pos)); }
void ABV::setDatP(const std::string& v) {
    abv::zustand().buffer.setInt16(S::DatP.pos, int16_t(util::EDate2Num(v)));
}

bool ABV::Geprueft() const {
    return util::GetBit(abv::zustand().buffer.text(S::KzBits), S::kBitGeprueft) != 0;
}

void ABV::setGeprueft(bool v) {
    Record& b = abv::zustand().buffer;
    // The whole bit field is read, changed in one bit and stored back, so the other flags survive.
    std::string bits = b.text(S::KzBits);
    util::SetBit(bits, S::kBitGeprueft, v ? 1 : 0);
    b.setText(S::KzBits, bits);
}

std::string ABV::Anm() {
    const abv::Zustand& z = abv::zustand();
    // Without a sheet the head counts as 0, whatever the buffer holds.
    const int32_t kopf = z.key.empty() ? 0 : z.buffer.int32(S::AKopf.pos);
    return remark_.load(kopf, z.key, abv::anmerkungsSchluessel(z.key));
}

// Held in the object under project and sheet key until DBPut writes it as a chain and puts the
// head into the record.
void ABV::setAnm(const std::string& v) { remark_.assign(v, abv::anmerkungsSchluessel(abv::zustand().key)); }

}  // namespace bau
