#pragma once
// A long text of a record as one cursor object holds it: the text it read
// or was given, the blocks of the chain it read, and the record the text
// belongs to. Resource texts ("T") and remarks ("A") in ".BMF" and the
// remarks of measurement sheets in ".PAF" are held this way.
//
// Invariants
// - A held text belongs to the record whose key it was read or assigned
//   for; it is written only for that record, so the text of one record
//   never reaches the chain of another, and a text never read or assigned
//   is never written (the record keeps its stored head).
// - The block list holds the chain read for this record only; a write
//   rewrites those blocks in place and appends further ones. Without a read
//   (a text only assigned) the write appends a whole new chain.
// - A text longer than the block list allows is not written: the record
//   keeps its head (and its old text) and the refusal is reported.

#include "records/channels.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bau {

// The side file a held text lives in and the shape of its chain.
struct HeldTextPlace {
    char kind;                // chain kind letter
    int16_t chunk;            // characters per chunk
    std::size_t blockList;    // elements of the block list (0 unused, last the end mark)
    // The side file's channel and count as the open project holds them now.
    std::function<const Kanal&()> channel;
    std::function<int32_t&()> count;
    // A text read and not changed since is not written again.
    bool skipUnchanged = false;
};

// The text ("T") or remark ("A") of a resource record, in the project's ".BMF".
HeldTextPlace resourceTextPlace(char kind);

class HeldText {
public:
    explicit HeldText(char resourceChainKind) : HeldText(resourceTextPlace(resourceChainKind)) {}
    explicit HeldText(HeldTextPlace place) : place_(std::move(place)), blocks_(place_.blockList, 0) {}

    // Reads the chain at `head` (none when 0 or less) and holds it for the
    // record `key`; returns it.
    const std::string& load(int32_t head, const std::string& ownerKey, std::string_view key);
    // Holds `text` for the record `key`; nothing is written yet.
    void assign(const std::string& text, std::string_view key);
    // A move: what is held belongs to no record now, the block list is empty.
    void forget();

    bool belongsTo(std::string_view key) const { return held_ && key == key_; }

    enum class Written { Kept, Stored, TooLong };
    // Writes the held text as the chain of `ownerKey` when it belongs to
    // `key`; on `Stored`, `head` is the chain's head (0 for an empty text).
    Written write(std::string_view key, const std::string& ownerKey, int32_t& head);

    const std::string& text() const { return text_; }

private:
    HeldTextPlace place_;
    std::string text_;
    std::string loaded_;  // the text as read, for `skipUnchanged`
    bool fromChain_ = false;
    std::vector<int32_t> blocks_;
    bool held_ = false;
    std::string key_;
};

}  // namespace bau
