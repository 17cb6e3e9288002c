#pragma once
// Chain packers: turn an owner's long text, byte array, calculation-sheet
// lines or measurement rows into the chunks of a follow-up chain and back,
// and copy a chain to another owner. Each hands its chain arguments (kind
// letter, owner key, side-file channel and count, the owner's block list)
// on to DB_Folgedaten; element 1 of the block list is the chain head.
//
// Invariants
// - A packer's capacity is fixed by the caller's arrays: the block list's
//   upper bound minus 1 for texts and byte arrays, the table's upper bound
//   for lines and rows. A read never returns more than that; a text or byte
//   array that needs more chunks is not written: message 18995 names the
//   owner, the result is TooLong, and the block list is left as it came,
//   so the owner keeps its old head and its old text.
// - Modes: 1 reads, 2 writes, any other value does nothing.

#include "layouts/k7_line.h"
#include "layouts/measurement_layout.h"
#include "records/follow_chain.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bau {

// A long text in chunks of C characters. Writing cuts control characters
// from the end when `Fuellcode` is 32 or more (a form feed stays) and pads
// the last chunk with the fill character, changing `Text` in place; an
// empty text sets the head to 0. Reading removes trailing blanks and gives
// a text that ends in a form feed one blank after it.
ChainResult DB_FolgeText(int16_t Modus, int16_t Laenge, const std::string& Folgeart, const std::string& Schluessel,
                         const Kanal& kanal, int32_t& Anz, std::vector<int32_t>& Bloecke, std::string& Text,
                         int16_t Fuellcode);

// A byte array, stored as its element count (Long) and its bytes, padded
// with blanks to whole chunks. Reading re-dimensions `Bytes`.
ChainResult DB_FolgeBytes(int16_t Modus, int16_t Laenge, const std::string& Folgeart, const std::string& Schluessel,
                          const Kanal& kanal, int32_t& Anz, std::vector<int32_t>& Bloecke,
                          std::vector<uint8_t>& Bytes);

// Lines 1..n of a calculation sheet in their stored form (chunk length
// 102). Reading sets n; writing takes n lines and sets n to True (-1) when
// the type letter of any line is "R" (a position-reference line), else False.
ChainResult DB_FolgeK7Zeilen(int16_t Modus, const std::string& Folgeart, const std::string& Schluessel,
                             const Kanal& kanal, int32_t& Anz, std::span<K7Zeile> Zeilen,
                             std::vector<int32_t>& Bloecke, int16_t& n);

// Rows 1..n of a measurement sheet in their stored form (chunk length 109).
// Reading sets n and k, the number of rows with status letter "K". Writing
// clears rows still empty, blanks a missing position number and marker (in
// the caller's table) and sets bits 3 to 6 of the owner's bit string for a
// building-part code, company, service period and billing period in use.
// The stored form of one measurement row: one chunk of a chain "F" of ".PAF"
// (`Res109` stays NUL).
std::string abfChunk(const ABFZeile& row);

ChainResult DB_FolgeABF(int16_t Modus, const std::string& Folgeart, const std::string& Schluessel,
                        const Kanal& kanal, int32_t& Anz, std::span<ABFZeile> Zeilen, std::vector<int32_t>& Bloecke,
                        int16_t& n, std::string& Bits, int16_t& k);

// Copies the chain at `Kopf` (up to `Kapazitaet` chunks) into new blocks
// for the new owner, in the same or another side file, optionally under a
// new kind letter (which then replaces `Folgeart`). `Kopf` receives the
// copy's head, 0 when there was nothing to copy. The source is untouched.
ChainResult DB_FolgeKopieren(int32_t& Kopf, int16_t Laenge, std::string& Folgeart, int16_t Kapazitaet,
                             const std::string& Schluessel, const Kanal& kanal, int32_t& Anz,
                             const std::string& NeuerSchluessel, const Kanal& neuerKanal, int32_t& NeueAnz,
                             const std::string* NeueFolgeart = nullptr);

}  // namespace bau
