#pragma once
// Who the lines of a shared line store belong to.
//
// A line store (the calculation sheet of the current position, or of the
// current resource of one kind) exists once per apartment and is shared by
// every object of its owning class: a move of one object loads its record's
// lines over those another object loaded. Saving a store under a record it
// was not loaded for would give that record another record's lines and let
// two records share the blocks of one chain. So every load claims the store
// for the record it was loaded for, and the holder of a record saves the
// store only while it still owns it.
//
// Invariants
// - One owner record per store and apartment (`lineStoreOwner`): the store's
//   kind ("L", "M", "G", "A" for the resource sheets, "LV" for the sheet of
//   a position), the record number it was loaded from (a hint only: another
//   user's insert or delete shifts records), the record's key, and the load
//   generation.
// - Every load takes a new generation (`claim`); the loader keeps it. Anything
//   that changes the store without loading a record (re-dimensioning it,
//   filling it with lines of no record) calls `release`, which takes a new
//   generation with no owner.
// - `ownedBy` is true only for the generation of the last load and the key it
//   was loaded for. A holder that is not the owner keeps its record's stored
//   chain head and writes no lines.
// This file depends on nothing but the standard library, so the position
// sheets and the resource sheets use the same mechanism.

#include <cstdint>
#include <string>
#include <string_view>

namespace bau {

struct LineStoreOwner {
    std::string kind;         // the store: "L", "M", "G", "A" or "LV"
    int32_t record = 0;       // record number at the load (a hint)
    std::string key;          // key of the record the lines were loaded for
    uint64_t generation = 0;  // the load; 0 = no owner
};

class LineStoreOwnership {
public:
    explicit LineStoreOwnership(std::string kind) { owner_.kind = std::move(kind); }

    // A load of the record `key` (at `record`) into the store; returns the
    // generation the loader keeps to prove ownership later.
    uint64_t claim(int32_t record, std::string_view key);
    // The store was changed without loading a record: nobody owns it now.
    void release();
    // True while the lines in the store are those the load `generation` put
    // there for the record `key`.
    bool ownedBy(uint64_t generation, std::string_view key) const;

    const LineStoreOwner& owner() const { return owner_; }

private:
    LineStoreOwner owner_;
    uint64_t last_ = 0;  // the last generation handed out
};

// The owner record of the apartment's store of a kind ("L", "M", "G", "A",
// "LV"); any other kind raises error 5.
LineStoreOwnership& lineStoreOwner(std::string_view kind);

}  // namespace bau
