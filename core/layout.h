#pragma once
// Record layouts as data. A layout is its record length and the list of its
// fields in stored order, each with the kind of content it holds; every
// layout is in layouts/ (layouts/resource_layout.h, layouts/position_layout.h
// ...) under `bau::layout::<record name>`.
//
// Invariant, checked at compile time by every layout header: the fields tile
// the record, i.e. they follow each other without gap or overlap from
// position 1 to the record length. A misplaced field therefore stops the
// build instead of shifting every later field on disk.

#include "core/record.h"

#include <array>
#include <cstddef>
#include <span>

namespace bau {

// What a field holds, as far as the clearing routines and the generic
// readers care: text (blank-padded), a number or array of numbers (binary
// images), flag bits kept in bytes, or the filler that ends a record.
enum class FieldType : unsigned char { Text, Number, Bits, Filler };

struct LayoutField {
    Field field;
    FieldType type;
};

// The block shape of a side file of follow-up chains: each block is the
// 11-byte chain head, the owner key and one chunk.
struct ChainShape {
    int blockLength;
    int ownerKeyLength;
    int chunkLength;

    constexpr bool isSound() const { return blockLength == 11 + ownerKeyLength + chunkLength; }
};

namespace layout {

inline constexpr FieldType kText = FieldType::Text;
inline constexpr FieldType kNumber = FieldType::Number;
inline constexpr FieldType kBits = FieldType::Bits;
inline constexpr FieldType kFiller = FieldType::Filler;

// The field covering positions from to to, both included (1-based).
constexpr Field range(int from, int to) { return Field{from, to - from + 1}; }

// Element i (1-based) of an array of fields of the given width that starts
// where `all` starts.
constexpr Field element(Field all, int width, int i) { return Field{all.pos + width * (i - 1), width}; }

// The last position of a field.
constexpr int lastPos(Field f) { return f.pos + f.width - 1; }

// True when the fields follow each other from position 1 to length.
constexpr bool tilesRecord(std::span<const LayoutField> fields, int length) {
    int next = 1;
    for (const LayoutField& f : fields) {
        if (f.field.pos != next || f.field.width < 1) return false;
        next += f.field.width;
    }
    return next == length + 1;
}

// Two field lists one after the other (a common head and a kind's own tail).
template <std::size_t A, std::size_t B>
constexpr std::array<LayoutField, A + B> join(const LayoutField (&a)[A], const LayoutField (&b)[B]) {
    std::array<LayoutField, A + B> all{};
    for (std::size_t i = 0; i < A; ++i) all[i] = a[i];
    for (std::size_t i = 0; i < B; ++i) all[A + i] = b[i];
    return all;
}

}  // namespace layout
}  // namespace bau
