// ADR: opening the older address store, the moves and the fields.

#include "addresses/old_store.h"

#include "layouts/address_layout.h"
#include "addresses/engine_support.h"
#include "base/error_object.h"
#include "base/settings.h"
#include "base/startup.h"
#include "base/strings.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "records/chain_packers.h"
#include "records/follow_chain.h"
#include "records/keyed_file.h"
#include "records/record_shift.h"
#include "records/record_clearing.h"

#include <atomic>

namespace bau {

namespace {

namespace S = layout::ADRSatz;

using namespace oldstore;

// Atomic, so objects created on different threads still draw different numbers; the first gets 1.
std::atomic<uint64_t> gNextSerial{1};

}  // namespace

ADR::ADR() : serial_(gNextSerial++), satz_(std::size_t(S::kLength)) {
    ServerStart();
    ADRSatzLeeren(satz_);
}

ADR::~ADR() {
    try {
        closeChannels();
    } catch (...) {
        // Nothing is left to tell; destructors never throw.
    }
}

// Run by DBOpen before it opens anew and by the destructor. Both handles are reset afterwards, so
// a second run has no old channel to hand to DB_Close.
void ADR::closeChannels() {
    // A dead handle (after a close-all) closes nothing.
    DB_Close(off_, offWasOpen_);
    DB_Close(ofa_, ofaWasOpen_);
    off_ = Kanal{};
    ofa_ = Kanal{};
}

std::string ADR::ofaPath() const { return einstellungen().glAdrPf + "STAMM___.OFA"; }

void ADR::report(int32_t nr, const char* member) const { FehlerMelden(nr, std::string("ADR:") + member); }

// Gate for the members that read the files: both channels need a live file, otherwise the error is
// reported under the member's name and the caller returns without reading.
bool ADR::ready(const char* member) const {
    if (channelFile(ofa_) != nullptr && channelFile(off_) != nullptr) return true;
    report(err::kBadFileNumber, member);
    return false;
}

// Blanks only the record in memory; position, flags, remark and files stay as they are.
void ADR::DBInit() { ADRSatzLeeren(satz_); }

void ADR::DBOpen() {
    (void)G_Init(10);
    // A second open lets the first channels go.
    closeChannels();
    std::string path = ofaPath();
    DB_Open(path, access::kRecordsShared2, ofa_, last_, ofaWasOpen_);
    std::string follow = einstellungen().glAdrPf + "STAMM___" + ".OFF";
    std::vector<std::string> chunks;
    std::vector<int32_t> blocks;
    int16_t n = 0;
    (void)DB_Folgedaten(folgemodus::kOeffnen, follow, kChunk, "", "", off_, offCount_, chunks, blocks, n,
                        &offWasOpen_);
    // Stands before the first address with no record read yet; a move or a key has to follow to
    // fill the fields.
    cur_ = 0;
}

std::string ADR::ownerKey() const { return satz_.text(S::Nr); }

// Slot 1 of the block list takes the head number stored in satz_; a head below 2 means there is no
// chain, and the text stays empty. The right record must already be in satz_, since both the head
// and the owner key come from it.
void ADR::loadRemark() {
    remarkBlocks_.assign(kRemarkList, 0);
    remarkBlocks_[1] = satz_.int32(S::remarkHead.pos);
    anm_.clear();
    if (remarkBlocks_[1] < 2) return;
    (void)DB_FolgeText(folgemodus::kLesen, kChunk, "T", ownerKey(), off_, offCount_, remarkBlocks_, anm_, kTextFill);
}

// Corrects the position the caller left in cur_ and loads that record. With last_ at 12, MoveNext
// from 12 gives 13, which returns to 12 with EOF. BOF is set on the first address itself, not only
// before it. With last_ at 2, MoveFirst passes through both checks and sets both flags.
void ADR::Move(const char* member) {
    if (!ready(member)) return;
    eof_ = false;
    bof_ = false;
    if (cur_ > last_) {
        cur_ = last_;
        eof_ = true;
    }
    if (cur_ <= S::kFirstDataRecord) {
        cur_ = S::kFirstDataRecord;
        bof_ = true;
    }
    if (last_ < S::kFirstDataRecord) {
        // No address: record 3 is no record of the file.
        ADRSatzLeeren(satz_);
    } else {
        std::string bytes;
        // Raises before satz_ is replaced, so after a failed read the old record is still in
        // memory although cur_ has moved.
        raiseIfFailed(readRecord(ofa_, cur_, bytes, S::kLength), "ADR:Move");
        // A short read is filled with NULs, so every record in memory has the full length the
        // field positions rely on.
        bytes.resize(std::size_t(S::kLength), '\0');
        satz_.bytes() = std::move(bytes);
    }
    loadRemark();
    loadPersons();
}

void ADR::MoveFirst() {
    cur_ = S::kFirstDataRecord;
    Move("MoveFirst");
}

void ADR::MoveLast() {
    cur_ = last_;
    Move("MoveLast");
}

void ADR::MoveNext() {
    ++cur_;
    Move("MoveNext");
}

void ADR::MovePrevious() {
    --cur_;
    Move("MovePrevious");
}

// Addresses begin at record 3, so the numbers given out are two lower: last_ 12 means 10
// addresses. The max gives 0 instead of a negative number when there are none.
int32_t ADR::Anz() const { return std::max<int32_t>(0, last_ - 2); }
int32_t ADR::Rec() const { return std::max<int32_t>(0, cur_ - 2); }

void ADR::setRec(int32_t v) {
    // Computed in 64 bits, because adding 2 to a value near the int32_t limit would overflow. 5
    // asks for record 7; a number past the end is clamped to last_, so it does not set EOF while
    // there are addresses.
    const int64_t wanted = int64_t(v) + 2;
    cur_ = int32_t(std::max<int64_t>(std::min<int64_t>(wanted, last_), S::kFirstDataRecord));
    Move("Rec");
}

std::string ADR::Key() const { return satz_.text(S::Nr); }
std::string ADR::Nr() const { return satz_.text(S::Nr); }

void ADR::setKey(const std::string& v) {
    const std::string key = Trim(UCase(v));
    // Stored before the ready check, so Nr returns the new key even when the store is not open. A
    // record loaded further down replaces it.
    satz_.setText(S::Nr, key);
    if (!ready("Key")) return;
    std::string search = fitted(key, std::size_t(S::Nr.width));
    // Found and read under one lock: a search and a later read by number
    // could meet another user's insert or delete in between, and a search
    // made while records move can miss an address that is there.
    if (standOnKey(search)) return;
    // An absent number past the last address lands one beyond it, so the
    // move sets EOF there.
    int32_t position = 0;
    bool found = false;
    // The position is used whether or not the key was found, so after an absent key the fields
    // belong to the record Move loads there.
    DB_SearchKey(search, last_, kKind, ofa_, position, found, true);
    cur_ = position;
    Move("Key");
}

std::string ADR::Anm() {
    if (!ready("Anm")) return anm_;
    // Follows the chain again on each call; when the files are not open, the text loaded last is
    // returned instead.
    loadRemark();
    return anm_;
}

// Texts as stored, with their blanks; a write is cut and padded to the width.
std::string ADR::KdNr() const { return satz_.text(S::KdNr); }
void ADR::setKdNr(const std::string& v) { satz_.setText(S::KdNr, v); }
std::string ADR::UIDNr() const { return satz_.text(S::UIDNr); }
void ADR::setUIDNr(const std::string& v) { satz_.setText(S::UIDNr, v); }
std::string ADR::Anr() const { return satz_.text(S::Anr); }
void ADR::setAnr(const std::string& v) { satz_.setText(S::Anr, v); }
std::string ADR::Nam1() const { return satz_.text(S::Nam1); }
void ADR::setNam1(const std::string& v) { satz_.setText(S::Nam1, v); }
std::string ADR::Nam2() const { return satz_.text(S::Nam2); }
void ADR::setNam2(const std::string& v) { satz_.setText(S::Nam2, v); }
std::string ADR::Str() const { return satz_.text(S::Str); }
void ADR::setStr(const std::string& v) { satz_.setText(S::Str, v); }
std::string ADR::pf() const { return satz_.text(S::pf); }
void ADR::setpf(const std::string& v) { satz_.setText(S::pf, v); }
std::string ADR::PLZ() const { return satz_.text(S::PLZ); }
void ADR::setPLZ(const std::string& v) { satz_.setText(S::PLZ, v); }
std::string ADR::Ort() const { return satz_.text(S::Ort); }
void ADR::setOrt(const std::string& v) { satz_.setText(S::Ort, v); }
std::string ADR::Tel1() const { return satz_.text(S::Tel1); }
void ADR::setTel1(const std::string& v) { satz_.setText(S::Tel1, v); }
std::string ADR::Tel2() const { return satz_.text(S::Tel2); }
void ADR::setTel2(const std::string& v) { satz_.setText(S::Tel2, v); }
std::string ADR::Fax() const { return satz_.text(S::Fax); }
void ADR::setFax(const std::string& v) { satz_.setText(S::Fax, v); }
std::string ADR::Email() const { return satz_.text(S::Email); }
void ADR::setEmail(const std::string& v) { satz_.setText(S::Email, v); }

std::string ADR::Br(int i) const {
    // Checked before S::Br forms a field from the index. Thrown directly because raiseSubscript
    // would name ADRV3Cls as the source.
    if (i < 1 || i > 10) throw AutomationError(err::kSubscript, "ADR:Br", errorText(err::kSubscript));
    return satz_.text(S::Br(i));
}

void ADR::setBr(int i, const std::string& v) {
    // An index outside 1 to 10 is refused before satz_ is touched.
    if (i < 1 || i > 10) throw AutomationError(err::kSubscript, "ADR:Br", errorText(err::kSubscript));
    satz_.setText(S::Br(i), v);
}

}  // namespace bau
