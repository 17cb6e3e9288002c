#pragma once
// Records without their key in a file kept in key order: a record whose key
// field is all NUL. The server never writes such a key (keys are
// blank-padded text); a power cut leaves one where the file's length, or a
// later record's page, reached the disk and the record's own page did not.
//
// Invariants
// - Such a record holds no key. Every search by halves looks past it to the
//   next record up that holds one (`searchByHalves`), so every key the file
//   holds is found wherever such records lie and however many, and a new key
//   is placed between the keys around it: the keyed records stay in order
//   and no key goes in twice. A clean file costs what it did: a probe's key
//   is asked for NUL bytes only where it sorts before the key searched.
// - The user is told of one (62, the file and the record named) once for
//   each open of the file, by the search, the change or the cursor's walk
//   that met it. Nothing reads a record to look for one.
// - The report is made once the file is let go, so the client's handler
//   of the error object never runs while other users wait for it: a search
//   lets its records go first, and a routine that holds the file over a
//   search (a new key, the sorted insert, the by-key routines) keeps the
//   report in a `KeylessTelling` until its scope ends.
// - A last record without its key still refuses every change placed by key
//   (records/record_shift.h), so that it stays last and every open of the
//   address or bill cursor tells of it.

#include "core/record.h"
#include "records/channels.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bau {

// Whether a key field as read is all NUL. A key's first byte answers for
// almost every record, so a search pays one compare for it.
inline bool keylessField(std::string_view key) {
    return !key.empty() && key[0] == '\0' && key.find_first_not_of('\0') == std::string_view::npos;
}

// Whether `record`, as read, has no key at `key`.
inline bool keylessRecord(std::string_view record, const Field& key) {
    return key.pos >= 1 && record.size() >= std::size_t(key.pos - 1 + key.width) &&
           keylessField(record.substr(std::size_t(key.pos - 1), std::size_t(key.width)));
}

// What the user is told of the file at `path` whose record `record` is
// without its key: as its last record (`last`), which refuses the changes
// placed by key, or among the others, which the searches look past.
std::string keylessTailText(const std::string& path, int32_t last);
std::string keylessRecordText(const std::string& path, int32_t record);

// Whether this open of the file on `kanal` told of such a record.
bool keylessTold(const Kanal& kanal);

// Tells the user of record `record` of the file open on `kanal`, without
// its key (`last`: the last counted record), unless this open told of one
// already. Inside a `KeylessTelling` the report waits for its end.
void tellKeyless(const Kanal& kanal, int32_t record, bool last, const std::string& source);

// The scope of a routine that may meet such a record while it holds the
// file, taken before its hold: what is noted inside is reported, with the
// source of the outermost scope, when that scope ends. `source` must
// outlive the scope.
struct KeylessState;
class KeylessTelling {
public:
    explicit KeylessTelling(const char* source);
    KeylessTelling(const KeylessTelling&) = delete;
    KeylessTelling& operator=(const KeylessTelling&) = delete;
    ~KeylessTelling();

private:
    KeylessState* state_;
};

// Whether record r lies in the file on `kanal` (a short last one
// included): a count beyond the records shows those past the end as NUL
// too, but they are no records at all and keep comparing as NUL keys. The
// file's length is asked once, and only where a search meets a NUL key.
class RecordsHeld {
public:
    RecordsHeld(const Kanal& kanal, const char* routine) : kanal_(kanal), routine_(routine) {}
    bool holds(int64_t r);

private:
    const Kanal& kanal_;
    const char* routine_;
    int64_t held_ = -1;
};

// A probe of one record by a search: its key against the key searched
// (below 0, 0, above 0), or no key at all.
struct KeyProbe {
    int order = 0;
    bool keyless = false;
};

struct HalvesResult {
    bool found = false;
    int64_t position = 0;    // the record found, else the one before which the key belongs
    int32_t keylessMet = 0;  // the first record without its key a probe met, or 0
};

// Search by halves over records first..last. `probeAt(r, lo, hi)` probes
// record r, lo..hi being the records still in question. Found: the record.
// Not found: the record before which the key belongs, first..last + 1:
// after every record whose key is smaller, before every one whose key is
// greater. A record without its key is looked past to the next one up
// within lo..hi that holds one; where none does, the key lies below it.
template <class ProbeAt>
HalvesResult searchByHalves(int64_t first, int64_t last, ProbeAt probeAt) {
    HalvesResult out;
    int64_t lo = first, hi = last;
    while (lo <= hi) {
        const int64_t m = lo + (hi - lo) / 2;
        int64_t r = m;
        KeyProbe p;
        for (;;) {
            p = probeAt(int32_t(r), lo, hi);
            if (!p.keyless) [[likely]]
                break;
            if (out.keylessMet == 0) out.keylessMet = int32_t(r);
            if (++r > hi) break;
        }
        if (r > hi || p.order < 0) {
            hi = m - 1;
        } else if (p.order > 0) {
            lo = r + 1;
        } else {
            out.found = true;
            out.position = r;
            return out;
        }
    }
    out.position = lo;
    return out;
}

// The probe of record r whose key `key` compared as `order` with the key
// searched: only a key that sorts before it can be all NUL.
inline KeyProbe probeOf(int order, std::string_view key, int64_t r, RecordsHeld& held) {
    return {order, order > 0 && keylessField(key) && held.holds(r)};
}
// The same for a search whose records all lie in the file.
inline KeyProbe probeOf(int order, std::string_view key) { return {order, order > 0 && keylessField(key)}; }

}  // namespace bau
