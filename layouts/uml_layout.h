#pragma once
// The apportionment record `UMLSatz` of a position: 128 bytes in ".PK7",
// numbered in the same file as the chain blocks (a record of its own among
// them); its number stands in `LVSatz` at 286-289.

#include "core/layout.h"

namespace bau::layout::UMLSatz {

inline constexpr int kLength = 128;

inline constexpr Field Res1{1, 4};        // Long, 0 when created
inline constexpr Field Res5{5, 4};        // Long, 0 when created
inline constexpr Field Res9{9, 2};        // Integer, 1 when created
inline constexpr Field kind{11, 1};       // "U"
inline constexpr Field PNr{12, 14};       // the position number
inline constexpr Field marker{26, 1};     // blank when created
inline constexpr Field aMarker{27, 1};    // "X": the stored a-shares stay
inline constexpr Field uMarker{28, 1};    // "X": the stored u-shares stay
inline constexpr Field Mg{29, 8};         // Double: the apportionment quantity
inline constexpr Field u1{37, 8};         // Doubles: u-shares 1 to 4
inline constexpr Field u2{45, 8};
inline constexpr Field u3{53, 8};
inline constexpr Field u4{61, 8};
inline constexpr Field a1{69, 8};         // Doubles: a-shares 1 to 4
inline constexpr Field a2{77, 8};
inline constexpr Field a3{85, 8};
inline constexpr Field a4{93, 8};
inline constexpr Field Res101{101, 8};    // Double, 0 when created
inline constexpr Field kEp{109, 8};       // Double
inline constexpr Field Res117{117, 8};    // Double, 0 when created
inline constexpr Field filler{125, 4};    // zero bytes when created

inline constexpr char kKind = 'U';
inline constexpr char kKeep = 'X';

// Share k (1 to 4) of the u- and the a-set.
constexpr Field uShare(int k) { return Field{u1.pos + 8 * (k - 1), 8}; }
constexpr Field aShare(int k) { return Field{a1.pos + 8 * (k - 1), 8}; }

inline constexpr LayoutField kFields[] = {
    {Res1, kNumber},   {Res5, kNumber}, {Res9, kNumber},   {kind, kText},     {PNr, kText},
    {marker, kText},   {aMarker, kText}, {uMarker, kText}, {Mg, kNumber},     {u1, kNumber},
    {u2, kNumber},     {u3, kNumber},   {u4, kNumber},     {a1, kNumber},     {a2, kNumber},
    {a3, kNumber},     {a4, kNumber},   {Res101, kNumber}, {kEp, kNumber},    {Res117, kNumber},
    {filler, kFiller},
};
static_assert(tilesRecord(kFields, kLength));

}  // namespace bau::layout::UMLSatz
