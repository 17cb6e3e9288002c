/*
 * Turns the head and piece table of a note into bytes and back, and decides whether a target still
 * looks like what an interrupted writer left. A finder parses the head first, since its layout and
 * lengths fix where the old content and the table lie; readTable then checks the table against the
 * head's print, and isLeftover walks the target against both. Writing and checking share pieceEnd,
 * so the prints line up with the pieces only while both sides cut alike. No state is kept between
 * calls except the prints a PieceTable collects.
 */
#include "platform/fs/in_place_note_format.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>

namespace bau::in_place {

namespace {

constexpr std::string_view kMagic = "BSN4", kSectorsMagic = "BSN3", kPagesMagic = "BSN2", kFirstMagic = "BSI1";
// The first build's head: no state, no table.
constexpr std::size_t kFirstHeadBytes = 64;

// Lowest byte first by shifting, so the bytes are the same whatever the machine's own byte order.
void putWord(std::string& out, uint64_t v) {
    for (int b = 0; b < 8; ++b) out.push_back(char((v >> (8 * b)) & 0xFF));
}

// Unchecked: the caller makes sure that 8 bytes lie at `at`. The cast to unsigned keeps a byte of
// 0x80 or more from spreading its sign over the higher bytes.
uint64_t wordAt(std::string_view in, std::size_t at) {
    uint64_t v = 0;
    for (int b = 7; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(in[at + std::size_t(b)]);
    return v;
}

// The end of the piece of a content that begins at `at`: the next piece's
// start, the old or the new content's end, or `end`, whichever comes first.
int64_t pieceEnd(int64_t at, int64_t oldLength, int64_t newLength, int64_t end, int64_t unit) {
    // With unit 512, old length 700 and new length 1500 the cuts fall at 512, 700, 1024 and 1500.
    // The result is past `at` whenever `end` is, so loops that step by it come to an end.
    int64_t cut = (at / unit + 1) * unit;
    if (oldLength > at) cut = std::min(cut, oldLength);
    if (newLength > at) cut = std::min(cut, newLength);
    return std::min(cut, end);
}

Status readExactly(File& file, int64_t at, std::span<char> into) {
    std::size_t got = 0;
    Status s = file.readAt(at, into, got);
    // A short read counts as an error, so no caller compares or prints bytes that were not read.
    if (s.ok() && got != into.size()) s = Status::Error(err::kDeviceIo, file.path() + ": shorter than it was");
    return s;
}

// The last word of a head is the fingerprint of all before it; the size is tested first because
// wordAt does not check.
bool sealedAt(std::string_view bytes, std::size_t headBytes) {
    return bytes.size() >= headBytes &&
           wordAt(bytes, headBytes - 8) == fingerprint(bytes.substr(0, headBytes - 8));
}

// A stored word with its top bit set turns negative in the cast, and is refused here before
// offsets are computed from it.
bool lengthsKnown(const Head& h) {
    return h.oldLength >= 0 && h.newLength >= 0 && h.oldLength < kWholeFile && h.newLength < kWholeFile;
}

bool parseFirst(std::string_view bytes, Head& h) {
    if (bytes.substr(0, kFirstMagic.size()) != kFirstMagic || !sealedAt(bytes, kFirstHeadBytes)) return false;
    // Clears what this layout does not store: the state stays under way and the table's print 0.
    h = Head{};
    h.layout = Layout::first;
    h.oldLength = int64_t(wordAt(bytes, 8));
    h.newLength = int64_t(wordAt(bytes, 16));
    h.device = wordAt(bytes, 24);
    h.inode = wordAt(bytes, 32);
    h.oldPrint = wordAt(bytes, 40);
    h.newPrint = wordAt(bytes, 48);
    return lengthsKnown(h);
}

}  // namespace

std::string headBytes(const Head& h) {
    // A note voided keeps its layout.
    std::string out(h.layout == Layout::sectors ? kSectorsMagic : h.layout == Layout::pages ? kPagesMagic : kMagic);
    // Pads the magic to 8 bytes: the state then lies at 8, the lengths at 16 and 24, and the seal
    // at 72, which makes 80 bytes. parseHead reads at these same offsets.
    out.append(4, '\0');
    for (uint64_t v : {uint64_t(h.state), uint64_t(h.oldLength), uint64_t(h.newLength), h.device, h.inode,
                       h.oldPrint, h.newPrint, h.tablePrint})
        putWord(out, v);
    putWord(out, fingerprint(out));
    return out;
}

// `h` may be filled even where the answer is false, so it counts only after true.
bool parseHead(std::string_view bytes, Head& h) {
    const std::string_view magic = bytes.substr(0, kMagic.size());
    if (magic == kFirstMagic) return parseFirst(bytes, h);
    if ((magic != kMagic && magic != kSectorsMagic && magic != kPagesMagic) || !sealedAt(bytes, kHeadBytes))
        return false;
    const uint64_t state = wordAt(bytes, 8);
    h.layout = magic == kMagic ? Layout::current : magic == kSectorsMagic ? Layout::sectors : Layout::pages;
    h.state = HeadState(state);
    h.oldLength = int64_t(wordAt(bytes, 16));
    h.newLength = int64_t(wordAt(bytes, 24));
    h.device = wordAt(bytes, 32);
    h.inode = wordAt(bytes, 40);
    h.oldPrint = wordAt(bytes, 48);
    h.newPrint = wordAt(bytes, 56);
    h.tablePrint = wordAt(bytes, 64);
    return state <= uint64_t(HeadState::voided) && lengthsKnown(h);
}

// The size test keeps substr from being asked for a start past the end, and the layout test
// refuses a head found at the distance that belongs to the other kind.
bool parseEitherHead(std::string_view both, Head& h) {
    if (parseHead(both, h)) return true;
    // The copy lies behind a head of its own layout's length.
    for (const std::size_t copyAt : {kHeadBytes, kFirstHeadBytes})
        if (both.size() > copyAt && parseHead(both.substr(copyAt), h) &&
            (h.layout == Layout::first) == (copyAt == kFirstHeadBytes))
            return true;
    return false;
}

int64_t oldAt(const Head& h) { return h.layout == Layout::first ? kFirstOldAt : kOldAt; }

int64_t tableBytes(const Head& h) {
    if (h.layout == Layout::first || h.newLength <= 0) return 0;
    const int64_t unit = pieceBytesOf(h.layout);
    const int64_t pieces = (h.newLength + unit - 1) / unit;
    // The old content's end adds a cut only where it falls inside the new content and off a unit's
    // edge: old 700 and new 1500 give 3 sectors and one more piece, so 32 bytes.
    const bool oldCut = h.oldLength > 0 && h.oldLength < h.newLength && h.oldLength % unit != 0;
    return 8 * (pieces + (oldCut ? 1 : 0));
}

void PieceTable::add(int64_t at, std::string_view bytes) {
    const int64_t end = at + int64_t(bytes.size());
    for (int64_t from = at; from < end;) {
        // `end` cuts too, so a call that stops between two cuts would add a print that readers do
        // not expect.
        const int64_t to = pieceEnd(from, oldLength_, newLength_, end, kSectorBytes);
        prints_.push_back(fingerprint(bytes.substr(std::size_t(from - at), std::size_t(to - from))));
        from = to;
    }
}

std::string PieceTable::bytes() const {
    std::string out;
    out.reserve(prints_.size() * 8);
    for (uint64_t p : prints_) putWord(out, p);
    return out;
}

bool readTable(File& note, const Head& h, std::vector<uint64_t>& table) {
    table.clear();
    const int64_t length = tableBytes(h);
    int64_t size = 0;
    // Its length is checked against the note's before anything is kept.
    if (!note.size(size).ok() || size < tableAt(h) || size - tableAt(h) < length) return false;
    std::string bytes(std::size_t(length), '\0');
    if (!readExactly(note, tableAt(h), std::span<char>(bytes)).ok() || fingerprint(bytes) != h.tablePrint)
        return false;
    table.resize(bytes.size() / 8);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = wordAt(bytes, 8 * i);
    return true;
}

// An error means only that something could not be read; a target that was changed gives Ok with
// `leftover` false.
Status isLeftover(File& target, File& note, const Head& h, const std::vector<uint64_t>& table, char* buffer,
                  bool& leftover) {
    leftover = false;
    const int64_t oldLength = h.oldLength, newLength = h.newLength, longer = std::max(oldLength, newLength);
    const int64_t unit = pieceBytesOf(h.layout);
    // This build's writer leaves the old length or the new one; an earlier
    // build's, anything between.
    const bool lengthFirst = h.layout == Layout::current;
    int64_t length = 0;
    Status s = target.size(length);
    if (!s.ok()) return s;
    // With old 700 and new 1500, a target of 1024 bytes is ruled out for the current layout but
    // looked at further for the earlier ones.
    if (lengthFirst ? length != oldLength && length != newLength
                    : length < std::min(oldLength, newLength) || length > longer)
        return Status::Ok();
    const std::unique_ptr<char[]> old = std::make_unique_for_overwrite<char[]>(kPiece);
    std::size_t entry = 0;
    for (int64_t at = 0; at < length; at += int64_t(kPiece)) {
        const int64_t end = std::min(length, at + int64_t(kPiece));
        // Past the old content's end this equals `at`, and nothing is read from the note.
        const int64_t oldEnd = std::min(end, std::max(oldLength, at));
        if (!(s = readExactly(target, at, std::span<char>(buffer, std::size_t(end - at)))).ok()) return s;
        if (oldEnd > at &&
            !(s = readExactly(note, oldAt(h) + at, std::span<char>(old.get(), std::size_t(oldEnd - at)))).ok())
            return s;
        for (int64_t from = at; from < end;) {
            // The piece as the table cuts it, and as much of it as the target holds.
            const int64_t whole = pieceEnd(from, oldLength, newLength, longer, unit), to = std::min(whole, end);
            const std::string_view piece(buffer + (from - at), std::size_t(to - from));
            bool known = std::all_of(piece.begin(), piece.end(), [](char c) { return c == '\0'; });
            // pieceEnd cuts at the old length, so no piece straddles it; the test keeps the
            // comparison within the bytes read into `old`.
            if (!known && to <= oldLength) known = std::memcmp(piece.data(), old.get() + (from - at), piece.size()) == 0;
            if (from < newLength) {
                // The table prints whole pieces, so one cut short by the target's length cannot be
                // matched by its print.
                if (!known && to == whole && entry < table.size()) known = fingerprint(piece) == table[entry];
                // An earlier build's write cut by the target's length, past
                // the old end: its bytes are new as far as they go.
                if (!known && !lengthFirst && to < whole && from >= oldLength) known = true;
                // Counted also where the piece was already known as zeros or old, or every later
                // piece would be compared with the wrong print.
                ++entry;
            }
            // One piece that is neither old, new nor zeros is enough: the note does not apply.
            if (!known) return Status::Ok();
            from = to;
        }
    }
    leftover = true;
    return Status::Ok();
}

}  // namespace bau::in_place
