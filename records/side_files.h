#pragma once
// Side files of follow-up chains: the block `Folgesatz` and the geometry of
// every side file of the system.
//
// A side file is a data file opened for byte access. Its blocks all have one
// length L = 11 + K + C (owner-key length K, chunk length C); block n lies
// at bytes (n - 1) * L + 1 .. n * L. Block 1 is the file header `DateiKopf`
// whose `LetzterSatz` is the highest block in use; blocks 2 .. G - 1 are the
// rest of the header area, so chains start at the first data record G.
// Blocks are never given back: the file only grows.

#include "layouts/address_layout.h"
#include "layouts/element_layout.h"
#include "layouts/measurement_layout.h"
#include "core/layout.h"
#include "layouts/resource_layout.h"

#include <array>
#include <string_view>

namespace bau::layout {

// One block of a chain; the owner key and the chunk follow the 11-byte head.
namespace Folgesatz {
inline constexpr int kHeadLength = 11;
// Long: in the first block the number of chunks of the chain, in every later
// block the number of the previous block.
inline constexpr Field vorher{1, 4};
inline constexpr Field naechster{5, 4};  // Long: next block, 0 in the last
inline constexpr Field lfdNr{9, 2};      // Integer: place of the block in its chain, from 1
inline constexpr Field Folgeart{11, 1};  // kind letter of the chain
// Where the owner key and the chunk start for a key of length K.
constexpr int keyPos() { return kHeadLength + 1; }
constexpr int chunkPos(int keyLength) { return kHeadLength + keyLength + 1; }
}  // namespace Folgesatz

// `LetzterSatz` of the header block: the highest block in use.
inline constexpr Field kLetzterSatz{1, 4};

// The project's text store ".PLT": texts of positions (and of the project
// under a key of 14 blanks) keyed by the position number; the project's text
// sets and info table without a key.
inline constexpr ChainShape kPLT{128, 14, 103};
inline constexpr ChainShape kPLTUnkeyed{128, 0, 117};
// The calculation store ".PK7": the "K" chains of positions keyed by a blank
// and the position number; the project chains (surcharges, goods groups,
// variables, controlling tables) without a key.
inline constexpr ChainShape kPK7{128, 15, 102};
inline constexpr ChainShape kPK7Unkeyed{128, 0, 117};
static_assert(kPLT.isSound() && kPLTUnkeyed.isSound() && kPK7.isSound() && kPK7Unkeyed.isSound());

struct SideFile {
    std::string_view extension;  // upper case, dot included
    ChainShape shape;
    int firstBlock;              // G: the first data record of the extension
};

// Every geometry in use; a side file used with two key lengths appears twice.
inline constexpr std::array<SideFile, 12> kSideFiles{{
    {".PLT", kPLT, 2},
    {".PLT", kPLTUnkeyed, 2},
    {".PK7", kPK7, 2},
    {".PK7", kPK7Unkeyed, 2},
    {".BMF", kBMF, 2},
    {".PAF", kPAF, 2},
    {".PEF", kPEF, 11},
    {".PEF", kPEFUnkeyed, 11},
    {".POF", kPOF, 11},
    {".ADF", kADF, 2},
    {".ADF", kADFUnkeyed, 2},
    {".OFF", kOFF, 2},
}};

}  // namespace bau::layout
