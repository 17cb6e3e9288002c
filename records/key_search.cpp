// The key search of the keyed files, the key parts of the composite rating
// key, and the position lookup in the bill of quantities.

#include "core/apartment.h"
#include "base/strings.h"
#include "base/text_helpers.h"
#include "layouts/position_layout.h"
#include "layouts/project_header_layout.h"
#include "platform/fs/share_modes.h"
#include "records/file_header.h"
#include "records/file_kinds.h"
#include "records/keyed_file.h"
#include "records/keyless_records.h"
#include "records/record_shift.h"
#include "records/record_window.h"
#include "records/resource_records.h"
#include "records/shift_journal.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <unordered_map>

namespace bau {

namespace {

PerApartment<std::array<Variant, 15>> g_keyParts;

// The last levels of a search read as one run of records: at most this
// many bytes, a handful of pages, cheaper than the reads they spare.
constexpr int64_t kSearchWindow = 16 * 1024;

// The rating key: match code (10), site (43) and trade (15). A part shorter
// than its place is padded, so a trimmed match code or site cannot shift
// the parts after it; nothing is cut here.
constexpr int kRatingPartWidths[] = {10, 43, 15};

std::string padTo(std::string text, int width) {
    if (int(text.size()) < width) text.resize(std::size_t(width), ' ');
    return text;
}

std::string ratingKey(const std::string& matchCode) {
    const std::array<Variant, 15>& parts = SchluesselTeile();
    std::string key;
    bool anyPart = false;
    for (int i = 0; i < 2; ++i) {
        const Variant& part = parts[std::size_t(i)];
        if (part.isNull() || part.isEmpty()) continue;
        if (!anyPart) key = padTo(matchCode, kRatingPartWidths[0]);
        anyPart = true;
        key += padTo(CStr(part), kRatingPartWidths[i + 1]);
    }
    return anyPart ? key : matchCode;
}

// The channel DB_FindPosNr opens for itself, closed when the scope ends.
class OwnChannel {
public:
    OwnChannel(const std::string& path, int16_t mode, int32_t& anz, const char* routine) {
        std::string name = path;
        DB_Open(name, mode, kanal_, anz, wasOpen_);
        // DB_Open has asked the user already; what is left is the failure of
        // a channel that is not there.
        if (kanal_.nr == 0) raiseIoError(Status::Error(err::kBadFileNumber), routine);
    }
    OwnChannel(const OwnChannel&) = delete;
    OwnChannel& operator=(const OwnChannel&) = delete;
    ~OwnChannel() {
        try {
            DB_Close(kanal_, wasOpen_);
        } catch (...) {
            // Nobody is left to take the error.
        }
    }
    const Kanal& kanal() const { return kanal_; }

private:
    Kanal kanal_;
    bool wasOpen_ = false;
};

// A lookup reads no slot of a shift that a killed process left half done:
// its note in the header has the shift put right first (unless a live
// shift or another user holds the file; then the slots are not read yet).
void repairBeforeLookup(const Kanal& kanal, const char* routine) {
    File* file = channelFile(kanal);
    if (file == nullptr) return;
    bool noted = false;
    (void)fileNotesShift(*file, noted);
    if (noted) raiseIfFailed(repairIfNoted(file->path()), routine);
}

// Holds records first..last for a lookup with the note of a killed shift
// put right first. The hold reaches down over the header where it can: its
// note is then read in one call under the hold, with no lock of its own (a
// lookup pays for this on every call). Where another user holds a lock in
// the header the note is read alone and the records are held without it.
// Whether the records are held. A note found damaged raises.
bool holdForLookup(RecordReader& reader, const Kanal& kanal, int recordLength, int32_t first, int32_t last,
                   const char* routine) {
    if (last < first) return false;  // no record is read
    if (recordLength >= layout::DateiKopf::kLength && reader.hold(1, last)) {
        File* file = channelFile(kanal);
        if (file == nullptr || !noteMayStand(reader.record(1, 1, 1, 0), *file)) return true;
        reader.release();
        raiseIfFailed(repairIfNoted(file->path()), routine);
        if (reader.hold(1, last)) return true;
    } else {
        repairBeforeLookup(kanal, routine);
    }
    return reader.hold(first, last);
}

// The keys of the records the lookups in a keyed file probe first, the same
// records for every lookup while the count stays: kept per apartment for
// one open of one file, its kind and its count. They only steer a search
// that holds its records to the last levels: those are read under the hold
// with the record on either side, and when these do not bracket the key
// (another user's insert and delete left the count as it was) the search
// is made again from the file.
struct SearchHints {
    int16_t nr = 0;
    uint64_t serial = 0;
    int32_t anz = -1;
    int16_t kind = 0;
    std::unordered_map<int32_t, std::string> keys;
};
PerApartment<SearchHints> g_searchHints;

struct SearchResult {
    bool found = false;
    int32_t position = 0;
    int32_t keylessMet = 0;  // a record without its key the search looked past
};

// Search by halves over records first..anz (records/keyless_records.h).
// Not found: the record before which the key belongs, at least `first`,
// and no further than `anz` unless `beyondLast`.
// The bounds are counted in 64 bits, so that a count at the top of the Long
// range (a damaged header) cannot wrap round and keep the search going;
// the slot after such a count is no record number: overflow, as the
// original's Long arithmetic reported it.
template <class ProbeAt>
SearchResult binarySearchBy(int32_t first, int32_t anz, bool beyondLast, ProbeAt probeAt, const char* routine) {
    if (anz < first) return {false, first};
    const HalvesResult h = searchByHalves(first, anz, probeAt);
    int64_t position = h.position;
    if (!h.found && position > anz && !beyondLast) position = anz;
    if (position > std::numeric_limits<int32_t>::max()) raiseIoError(Status::Error(err::kOverflow), routine);
    return {h.found, int32_t(position), h.keylessMet};
}

// `number` (padded to the field's width) against a stored number as the
// lookup reads it (left-trimmed, blank-padded, upper-cased), byte by byte
// as texts compare: below 0, 0 or above 0.
int compareAsPositionNumber(std::string_view number, std::string_view field) {
    std::size_t p = 0;
    while (p < field.size() && field[p] == ' ') ++p;
    const std::string_view trimmed = field.substr(p);
    for (std::size_t i = 0; i < number.size(); ++i) {
        const unsigned char a = static_cast<unsigned char>(number[i]);
        const unsigned char b =
            i < trimmed.size() ? static_cast<unsigned char>(upperByte(static_cast<unsigned char>(trimmed[i]))) : ' ';
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

// Whether a stored position number (the 14 bytes of its field) is `number`
// as the lookup compares them: left-trimmed, blank-padded, upper-cased.
bool positionNumberIs(std::string_view field, std::string_view number) {
    if (number.size() != field.size()) return false;
    std::size_t p = 0;
    while (p < field.size() && field[p] == ' ') ++p;
    const std::string_view trimmed = field.substr(p);
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = i < trimmed.size() ? char(upperByte(static_cast<unsigned char>(trimmed[i]))) : ' ';
        if (c != number[i]) return false;
    }
    return true;
}

// The numbers of the records a sorted bill's lookups probe first, the same
// records for every lookup while the count stays: kept per apartment for
// one open of the bill and its count. They are only hints, since another
// user's insert and delete can leave the count as it was: a position found
// through them is read again, and a lookup that used them and finds
// nothing, or a number that is not there, is made again from the file.
struct ProbeHints {
    int16_t nr = 0;
    uint64_t serial = 0;
    int32_t anz = -1;
    std::unordered_map<int32_t, std::array<char, 14>> numbers;
};
PerApartment<ProbeHints> g_probeHints;
constexpr std::size_t kMaxProbeHints = 4096;

// The record of `nummer` in a sorted bill, or 0; `keylessMet` a record
// without its number that the search looked past.
template <class NumberIn>
int32_t sortedLookup(const std::string& nummer, const Kanal& kanal, RecordReader& reader, int32_t first, int32_t anz,
                     NumberIn numberIn, const char* routine, int32_t& keylessMet) {
    ProbeHints& hints = *g_probeHints;
    if (hints.nr != kanal.nr || hints.serial != kanal.serial || hints.anz != anz) {
        hints.numbers.clear();
        hints.nr = kanal.nr;
        hints.serial = kanal.serial;
        hints.anz = anz;
    }
    const int64_t stride = layout::LVSatz::kLength;
    RecordsHeld held(kanal, routine);
    auto probeOfNumber = [&](int32_t r, std::string_view field) {
        return probeOf(compareAsPositionNumber(nummer, field), field, r, held);
    };
    for (bool useHints : {true, false}) {
        bool hinted = false;  // the last probe's number came from the hints
        bool anyHint = false;
        auto probeAt = [&](int32_t r, int64_t lo, int64_t hi) {
            hinted = false;
            if ((hi - lo + 1) * stride > kSearchWindow) {
                if (useHints) {
                    if (auto it = hints.numbers.find(r); it != hints.numbers.end()) {
                        hinted = anyHint = true;
                        return probeOfNumber(r, std::string_view(it->second.data(), 14));
                    }
                }
                const std::string_view field = numberIn(reader.record(r, lo, hi, kSearchWindow));
                if (hints.numbers.size() < kMaxProbeHints) {
                    std::array<char, 14> copy{};
                    std::copy(field.begin(), field.end(), copy.begin());
                    hints.numbers[r] = copy;
                }
                return probeOfNumber(r, field);
            }
            return probeOfNumber(r, numberIn(reader.record(r, lo, hi, kSearchWindow)));
        };
        SearchResult r = binarySearchBy(first, anz, true, probeAt, routine);
        keylessMet = r.keylessMet;
        if (r.found && (!hinted || compareAsPositionNumber(nummer, numberIn(reader.record(r.position, r.position,
                                                                                           r.position, 0))) == 0))
            return r.position;
        if (!anyHint) return 0;
        hints.numbers.clear();
    }
    return 0;
}

}  // namespace

std::array<Variant, 15>& SchluesselTeile() { return *g_keyParts; }

void DB_KeyTeileLeeren() {
    for (Variant& part : SchluesselTeile()) part = Variant::null();
}

void DB_SearchKey(std::string& Schluessel, int32_t Anz, int16_t DateiArt, const Kanal& kanal,
                  int32_t& Position, bool& Gefunden, bool BisAnzPlusEins) {
    Gefunden = false;
    // The read of a shift's note and those of the records wait out another
    // user's hold once between them.
    const share::OneWaitPerCall oneWait;
    const DateiArtInfo* kind = dateiArtInfo(DateiArt);
    if (kind == nullptr) {
        // An unknown kind reads nothing: the key belongs after every record.
        Position = BisAnzPlusEins ? Anz + 1 : Anz;
        return;
    }
    if (DateiArt == 52) Schluessel = ratingKey(Schluessel);
    Schluessel = S_LinksBuendig(Variant(Schluessel), int16_t(kind->key.width));

    Record* shared = sharedResourceRecord(DateiArt);
    // The searched records are held against writers for the whole search
    // (or, when another user holds a lock among them, read one by one).
    RecordReader reader(kanal, kind->recordLength, "DB_SearchKey");
    const bool held = holdForLookup(reader, kanal, kind->recordLength, kind->firstRecord, Anz, "DB_SearchKey");
    const int32_t first = kind->firstRecord;
    const int64_t length = kind->recordLength;
    auto keyIn = [&](std::string_view data) {
        return data.substr(std::size_t(kind->key.pos - 1), std::size_t(kind->key.width));
    };
    RecordsHeld recordsHeld(kanal, "DB_SearchKey");
    SearchHints& hints = *g_searchHints;
    if (hints.nr != kanal.nr || hints.serial != kanal.serial || hints.anz != Anz || hints.kind != DateiArt) {
        hints.keys.clear();
        hints.nr = kanal.nr;
        hints.serial = kanal.serial;
        hints.anz = Anz;
        hints.kind = DateiArt;
    }
    for (bool useHints : {held, false}) {
        bool anyHint = false, hinted = false, bracketed = true, checked = false;
        auto probeKey = [&](int32_t r, std::string_view key) {
            return probeOf(Schluessel.compare(key), key, r, recordsHeld);
        };
        auto probeAt = [&](int32_t m, int64_t lo, int64_t hi) {
            hinted = false;
            if ((hi - lo + 1) * length > kSearchWindow) {
                if (useHints) {
                    if (auto it = hints.keys.find(m); it != hints.keys.end()) {
                        hinted = anyHint = true;
                        return probeKey(m, it->second);
                    }
                }
                const std::string_view data = reader.record(m, lo, hi, kSearchWindow);
                if (shared != nullptr) shared->bytes().assign(data);
                if (useHints && hints.keys.size() < kMaxProbeHints) hints.keys.emplace(m, keyIn(data));
                return probeKey(m, keyIn(data));
            }
            // The last levels in one read, with the records on either side:
            // where hints steered the search here, these must bracket the key
            // (one without its key brackets nothing).
            const int64_t wlo = std::max<int64_t>(lo - 1, first), whi = std::min<int64_t>(hi + 1, Anz);
            const int64_t windowBytes = kSearchWindow + 2 * length;
            if (anyHint && !checked) {
                checked = true;
                if (lo > first) {
                    const std::string_view below = keyIn(reader.record(int32_t(lo - 1), wlo, whi, windowBytes));
                    if (Schluessel.compare(below) <= 0 || keylessField(below)) bracketed = false;
                }
                if (hi < Anz && Schluessel.compare(keyIn(reader.record(int32_t(hi + 1), wlo, whi, windowBytes))) >= 0)
                    bracketed = false;
            }
            const std::string_view data = reader.record(m, wlo, whi, windowBytes);
            if (shared != nullptr) shared->bytes().assign(data);
            return probeKey(m, keyIn(data));
        };
        const SearchResult r = binarySearchBy(first, Anz, BisAnzPlusEins, probeAt, "DB_SearchKey");
        if (hinted && bracketed) {
            // Found at a record known only from the hints: read it.
            const std::string_view data = reader.record(r.position, r.position, r.position, 0);
            bracketed = r.found && Schluessel.compare(keyIn(data)) == 0;
            if (bracketed && shared != nullptr) shared->bytes().assign(data);
        }
        if (!bracketed) {
            hints.keys.clear();
            continue;
        }
        Gefunden = r.found;
        Position = r.position;
        if (r.keylessMet != 0) {
            // Told once the records are no longer held (a caller that holds
            // the file tells when it lets go: records/keyless_records.h).
            reader.release();
            tellKeyless(kanal, r.keylessMet, r.keylessMet == Anz, "DB_SearchKey");
        }
        return;
    }
}

int32_t DB_FindPosNr(std::string& Positionsnummer, const Kanal& kanal, int32_t& Anz) {
    const char* routine = "DB_FindPosNr";
    const share::OneWaitPerCall oneWait;
    Positionsnummer = S_LinksBuendig(Variant(Positionsnummer), 14);
    namespace P = layout::LVSatz;

    RecordReader reader(kanal, P::kLength, routine);
    // One hold over the whole bill for the lookup, taken before the count is
    // known, and the header and project record in one read under it: the
    // count, the sort flag and the note of a killed shift (put right first).
    reader.hold(1, std::numeric_limits<int32_t>::max());
    std::string_view head = reader.record(1, 1, 2, 2 * P::kLength);
    if (File* file = channelFile(kanal); file != nullptr && noteMayStand(head, *file)) {
        reader.release();
        raiseIfFailed(repairIfNoted(file->path()), routine);
        reader.hold(1, std::numeric_limits<int32_t>::max());
        head = reader.record(1, 1, 2, 2 * P::kLength);
    }
    Anz = Record(std::string(head.substr(0, 4))).int32(layout::DateiKopf::LetzterSatz.pos);
    const Record header(std::string(reader.record(2, 1, 2, 2 * P::kLength)));
    const bool sorted = header.int16(layout::LVKopfProjekt::sortedFlag.pos) == -1;

    const Field number = P::PNr;
    auto numberIn = [&](std::string_view data) {
        return data.substr(std::size_t(number.pos - 1), std::size_t(number.width));
    };
    const int32_t first = P::kFirstDataRecord;
    if (sorted) {
        int32_t keylessMet = 0;
        const int32_t gefunden = sortedLookup(Positionsnummer, kanal, reader, first, Anz, numberIn, routine, keylessMet);
        if (keylessMet != 0) {
            reader.release();
            tellKeyless(kanal, keylessMet, keylessMet == Anz, routine);
        }
        return gefunden;
    }
    // The scan ends with the file even when a damaged count lies far beyond
    // it; it holds its own pieces.
    reader.release();
    int32_t gefunden = 0;
    (void)scanRecords(kanal, P::kLength, first, Anz, routine, [&](int32_t r, std::string_view data) {
        if (!positionNumberIs(numberIn(data), Positionsnummer)) return true;
        gefunden = r;
        return false;
    });
    return gefunden;
}

int32_t DB_FindPosNr(std::string& Positionsnummer, const std::string& Projektpfad, int16_t /*Modus*/,
                     int32_t& Anz) {
    // Every caller asks for the exact number (Modus -1); there is no other search.
    const share::OneWaitPerCall oneWait;  // the open's and the lookup's
    OwnChannel channel(Projektpfad + ".PLV", access::kRecordsReadOnly, Anz, "DB_FindPosNr");
    return DB_FindPosNr(Positionsnummer, channel.kanal(), Anz);
}

}  // namespace bau
