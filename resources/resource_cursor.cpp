// Positioning, the buffer and the texts of a resource cursor.

#include "resources/resource_cursor.h"

#include "base/date_text.h"
#include "base/error_object.h"
#include "base/strings.h"
#include "platform/utility/dates.h"
#include "records/keyed_file.h"
#include "records/keyless_records.h"
#include "records/record_shift.h"
#include "resources/line_store_owner.h"
#include "resources/resource_line_hooks.h"

#include <algorithm>

namespace bau {

namespace S = layout::BMSatz;

ResourceCursor::ResourceCursor(const ResourceKind& kind) : kind_(kind), buffer_(S::kLength, ' ') {
    kind_.clear(buffer_);
}

BMDatei& ResourceCursor::file() const { return bmDateien().*(kind_.file); }

// An unopened channel is returned as it is; the record length is checked only for an open one.
const Kanal& ResourceCursor::channel() const {
    const Kanal& k = file().kanal;
    if (k.nr > 0) {
        int16_t length = 0;
        DB_KanalInfo(k.nr, nullptr, &length);
        // Records of another length would be read and written across slots.
        if (length != S::kLength) raiseIoError(Status::Error(err::kBadRecordLength), kind_.moveSource);
    }
    return k;
}

// The count is refreshed only while the channel is open; otherwise the last known `Anz` is
// returned.
int32_t ResourceCursor::readCount() {
    BMDatei& f = file();
    if (f.kanal.nr > 0) DB_GetAnz(f.Anz, channel());
    return f.Anz;
}

void ResourceCursor::fail(int32_t nr, const char* source) {
    kind_.clear(buffer_);
    FehlerMelden(nr, source);
}

void ResourceCursor::noRecord(int32_t nr, const char* source) {
    rec_ = 0;
    key_.clear();
    text_.forget();
    remark_.forget();
    fail(nr, source);
}

std::string ResourceCursor::ownerKey() const { return std::string(1, kind_.letter) + text(S::Nr); }

std::string ResourceCursor::linesOwnerKey() const {
    return kind_.linesKeyedByNumber ? ownerKey() : std::string(15, ' ');
}

void ResourceCursor::readCurrent() {
    std::string data;
    raiseIfFailed(bau::readRecord(channel(), rec_, data, S::kLength), kind_.moveSource);
    // A resource without its number is told, once for each open.
    if (keylessRecord(data, S::Nr)) tellKeyless(channel(), rec_, rec_ == file().Anz, kind_.moveSource);
    standOn(std::move(data), rec_);
}

void ResourceCursor::standOn(std::string data, int32_t position) {
    // Cuts or zero-fills the data to the full record length, so the fixed field positions lie
    // inside the buffer.
    data.resize(std::size_t(S::kLength), '\0');
    buffer_ = Record(std::move(data));
    rec_ = position;
    eof_ = 0;
    bof_ = 0;
    // Needs the new buffer, since the key is taken from it. The texts are then dropped, so one
    // assigned but not yet written is lost by any successful positioning, even onto the same
    // record.
    key_ = text(S::Nr);
    text_.forget();
    remark_.forget();
}

bool ResourceCursor::standOnKey(const std::string& nr, int32_t hint) {
    std::string data;
    const ByKeyResult r = readByKey(channel(), *keyPlaceOf(kind_.dateiArt), nr, hint, data);
    if (r.outcome == ByKey::Gone) return false;
    // The position found may differ from the hint when records have shifted, so `rec_` takes the
    // found one.
    standOn(std::move(data), r.position);
    return true;
}

void ResourceCursor::loadLines(bool withOwnerKey) {
    LineStoreOwnership& owner = lineStoreOwner(std::string(1, kind_.letter));
    // Uses `rec_` and `key_`, so `standOn` must have run first. The generation kept here later
    // proves that the lines in the store are still this cursor's.
    linesGeneration_ = owner.claim(rec_, key_);
    loadResourceLines(kind_.letter, buffer_.int32(S::linesHead.pos),
                      withOwnerKey ? linesOwnerKey() : std::string(15, ' '));
}

void ResourceCursor::Move() {
    eof_ = 0;
    bof_ = 0;
    // The order matters: running past the end sets `rec_` to 0, which the next test catches too.
    // With a count of 5, record 6 sets both flags to -1, while stepping back from record 2 to 1
    // sets only `bof_`.
    if (rec_ > file().Anz) {
        rec_ = 0;
        eof_ = -1;
    }
    if (rec_ < 2) {
        rec_ = 0;
        bof_ = -1;
    }
    if (rec_ == 0) {
        // The lines of the record before stay in the store (and stay its).
        noRecord(99003, kind_.moveSource);
        return;
    }
    readCurrent();
    loadLines();
}

void ResourceCursor::DBInit() { kind_.clear(buffer_); }

void ResourceCursor::MoveFirst() {
    (void)readCount();
    rec_ = S::kFirstDataRecord;
    Move();
}

void ResourceCursor::MoveLast() {
    rec_ = readCount();
    Move();
}

void ResourceCursor::MoveNext() {
    (void)readCount();
    // From no record this is record 1, before the first: no record either.
    rec_ = rec_ + 1;
    Move();
}

void ResourceCursor::MovePrevious() {
    (void)readCount();
    rec_ = rec_ - 1;
    Move();
}

int32_t ResourceCursor::Anz() {
    const int32_t count = readCount();
    // Record 1 is not a data record, so a count of 5 gives 4, in step with `Rec`, which numbers
    // from 1.
    return count >= 2 ? count - 1 : 0;
}

void ResourceCursor::setRec(int32_t value) {
    const int32_t count = readCount();
    // Widened so that adding 1 to the largest value cannot overflow. With a count of 5, a value of
    // 9 becomes record 5 and -3 becomes the first data record. The lower bound is applied last, so
    // a file without data records yields a number above the count, and `Move` reports no record.
    int64_t r = int64_t(value) + 1;
    r = std::min<int64_t>(r, count);
    rec_ = int32_t(std::max<int64_t>(r, S::kFirstDataRecord));
    Move();
}

void ResourceCursor::setKey(const std::string& value) {
    std::string nr = Trim(UCase(value));
    setText(S::Nr, nr);
    // Read back from the field, so the search uses the number cut or padded to the field's width,
    // as the records hold it.
    nr = text(S::Nr);
    const int32_t count = readCount();
    // The record of the number is found and read under one lock, so another
    // user's insert between the search and the read cannot put a neighbour
    // into the buffer.
    if (standOnKey(nr, rec_)) {
        loadLines();
        return;
    }
    // No record has this number: `Move` goes to the position the search gives, whatever `found`
    // says, and reports if there is no record there.
    int32_t position = 0;
    bool found = false;
    DB_SearchKey(nr, count, kind_.dateiArt, channel(), position, found, true);
    rec_ = position;
    Move();
}

std::string ResourceCursor::Dat() const { return Dat_NumZuText(buffer_.int16(S::Dat.pos)); }

void ResourceCursor::setDat(const std::string& v) { buffer_.setInt16(S::Dat.pos, int16_t(util::EDate2Num(v))); }

// Reads the chain again at each call, from the head in the buffer, so it replaces a text assigned
// but not yet written.
std::string ResourceCursor::Txt() { return text_.load(buffer_.int32(S::textHead.pos), ownerKey(), key_); }

std::string ResourceCursor::Anm() { return remark_.load(buffer_.int32(S::remarkHead.pos), ownerKey(), key_); }

}  // namespace bau
