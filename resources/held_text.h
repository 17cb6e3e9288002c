#pragma once
// The text ("T") or the remark ("A") of a resource record as one cursor
// object holds it: the text it read or was given, the blocks of the chain it
// read, and the record the text belongs to.
//
// Invariants
// - A held text belongs to the record whose key it was read or assigned
//   for; a move forgets that, so the text of one record never reaches the
//   chain of another, and a text never read or assigned is never written
//   (the record keeps its stored head).
// - The block list holds the chain read for this record only; a write
//   rewrites those blocks in place and appends further ones. Without a read
//   (a text only assigned) the write appends a whole new chain.
// - A text longer than the chain's 100 blocks is not written: the record
//   keeps its head (and its old text) and the refusal is reported.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bau {

class HeldText {
public:
    explicit HeldText(char chainKind) : kind_(chainKind), blocks_(kBlockListSize, 0) {}

    // Reads the chain at `head` (none when 0 or less) from the project's
    // ".BMF" and holds it for the record `key`; returns it.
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
    // Elements 0 to 101: at most 100 chunks of 102 characters.
    static constexpr std::size_t kBlockListSize = 102;

    char kind_;
    std::string text_;
    std::vector<int32_t> blocks_;
    bool held_ = false;
    std::string key_;
};

}  // namespace bau
