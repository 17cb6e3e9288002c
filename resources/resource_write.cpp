// The write, the delete and the insert of a resource cursor: each reaches
// its record by key, under the whole-file lock of the project file.

#include "resources/resource_cursor.h"

#include "base/date_text.h"
#include "base/error_object.h"
#include "base/strings.h"
#include "platform/textservice/textdienst.h"
#include "base/project_basics.h"
#include "records/by_key.h"
#include "records/chain_notices.h"
#include "records/keyed_file.h"
#include "resources/line_store_owner.h"
#include "resources/resource_line_hooks.h"

#include <algorithm>

namespace bau {

namespace S = layout::BMSatz;

namespace {

constexpr int32_t kNoRecord = 99003;
constexpr int32_t kLastDeleted = 99013;
constexpr int32_t kKeyExists = 990072;
constexpr int32_t kKeyEmpty = 990073;

// A key of blanks or NUL characters (a cleared or never-written buffer).
bool isBlankKey(std::string_view key) {
    return std::all_of(key.begin(), key.end(), [](char c) { return c == ' ' || c == '\0'; });
}

KeyPlace placeOf(int16_t dateiArt) { return *keyPlaceOf(dateiArt); }

// The refusal of a text too long for its chain: the chain layer has shown
// its box; the client learns it from the error object.
void reportTooLong(const std::string& ownerKey, const char* source) {
    std::string text = textdienst().GetText(chaintext::kZuLang);
    const std::string::size_type at = text.find("{1}");
    if (at != std::string::npos) text.replace(at, 3, Trim(ownerKey));
    FehlerMelden(chaintext::kZuLang, source, text);
}

}  // namespace

void ResourceCursor::writeRecord(bool textHead, bool remarkHead, bool linesHead) {
    const ByKeyResult r = updateByKey(channel(), placeOf(kind_.dateiArt), key_, rec_, [&](std::string& stored) {
        // A head this cursor did not write is the stored one: another
        // object's or user's chain written meanwhile stays reachable.
        auto keep = [&](Field f, bool written) {
            if (!written) buffer_.bytes().replace(std::size_t(f.pos - 1), std::size_t(f.width), stored,
                                                  std::size_t(f.pos - 1), std::size_t(f.width));
        };
        keep(S::textHead, textHead);
        keep(S::remarkHead, remarkHead);
        keep(S::linesHead, linesHead);
        stored = buffer_.bytes();
    });
    if (r.outcome == ByKey::Gone) {
        noRecord(kNoRecord, kind_.putSource);  // another user deleted it
        return;
    }
    rec_ = r.position;
}

void ResourceCursor::DBPut() {
    if (rec_ < S::kFirstDataRecord || key_.empty()) {
        noRecord(kNoRecord, kind_.putSource);
        return;
    }
    // Only the record the cursor stands on, under its own key: a cleared
    // buffer would put a blank key into the middle of the sorted file.
    const std::string nr = text(S::Nr);
    if (isBlankKey(nr) || nr != key_) {
        fail(kKeyEmpty, kind_.putSource);
        return;
    }
    const std::string owner = ownerKey();
    auto writeText = [&](HeldText& held, Field head) {
        int32_t h = 0;
        switch (held.write(key_, owner, h)) {
        case HeldText::Written::Stored:
            buffer_.setInt32(head.pos, h);
            return true;
        case HeldText::Written::TooLong:
            reportTooLong(owner, kind_.putSource);
            return false;
        case HeldText::Written::Kept:
            break;
        }
        return false;
    };
    const bool remarkWritten = writeText(remark_, S::remarkHead);
    const bool textWritten = writeText(text_, S::textHead);

    bool linesWritten = false;
    if (lineStoreOwner(std::string(1, kind_.letter)).ownedBy(linesGeneration_, key_)) {
        recomputeResourceLines(kind_.letter);
        int32_t head = 0;
        if (saveResourceLines(kind_.letter, linesOwnerKey(), head)) {
            buffer_.setInt32(S::linesHead.pos, head);
            linesWritten = true;
        }
    }
    if (kind_.stampAlways || !Trim(text(S::UserID)).empty())
        buffer_.setInt16(S::Dat.pos, int16_t(todayDayNumber()));
    writeRecord(textWritten, remarkWritten, linesWritten);
}

void ResourceCursor::DBDelete() {
    if (rec_ < S::kFirstDataRecord || key_.empty()) {
        noRecord(kNoRecord, kind_.deleteSource);
        return;
    }
    // By the key the cursor read, never by the number alone: another user
    // may have shifted the record, or deleted it.
    const ByKeyResult r = deleteByKey(channel(), placeOf(kind_.dateiArt), key_, rec_);
    if (r.outcome == ByKey::Gone) {
        noRecord(kNoRecord, kind_.deleteSource);
        return;
    }
    readAfterChange([&] {
        const int32_t count = readCount();
        rec_ = std::min(r.position, count);
        if (count < S::kFirstDataRecord) {
            eof_ = -1;
            bof_ = -1;
            noRecord(kLastDeleted, kind_.deleteSource);
            return;
        }
        Move();
    });
}

void ResourceCursor::DBInsertKey(std::string& newNr) {
    // Upper case before the search: the file holds upper-case numbers only,
    // and a number that differs in case is the same resource.
    std::string nr = UCase(newNr.substr(0, std::size_t(S::Nr.width)));
    nr.resize(std::size_t(S::Nr.width), ' ');
    newNr = nr;
    if (isBlankKey(nr)) {
        fail(kKeyEmpty, kind_.insertSource);
        return;
    }
    const Kanal& kanal = channel();
    const int32_t count = readCount();
    int32_t position = 0;
    bool found = false;
    std::string key = nr;
    DB_SearchKey(key, count, kind_.dateiArt, kanal, position, found, true);
    if (!found) {
        bool ok = false;
        DB_NewKey(projektBasis().AktPrjPfad + kind_.extension, key, kind_.dateiArt,
                  kanal, file().Anz, position, ok);
        if (ok) {
            // Read by its number under the lock: another user may have
            // shifted it already.
            readAfterChange([&] {
                if (!standOnKey(nr, position)) {
                    noRecord(kNoRecord, kind_.moveSource);
                    return;
                }
                loadLines();
            });
            return;
        }
        // Another user inserted the number meanwhile.
    }
    fail(kKeyExists, kind_.insertSource);
    // The cursor stands on the existing record, with its heads, so that a
    // following DBPut keeps its texts and lines.
    if (!standOnKey(nr, position)) {
        noRecord(kNoRecord, kind_.moveSource);
        return;
    }
    if (kind_.reloadLinesAfterInsert) loadLines();
}

}  // namespace bau
