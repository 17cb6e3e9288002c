// Calculation-sheet lines and measurement rows in their stored chunk forms.

#include "core/automation_error.h"
#include "base/strings.h"
#include "platform/utility/bits.h"
#include "platform/utility/number_images.h"
#include "records/chain_packers.h"
#include "records/chain_packing.h"
#include "core/record.h"
#include "records/record_clearing.h"

namespace bau {

namespace {

using packing::ChainArgs;
using packing::fieldOf;

// The table's upper bound: element 0 is not a line of the chain.
std::size_t tableCapacity(std::size_t size) { return size > 0 ? size - 1 : 0; }

// Guards a write before it indexes the table or touches the chain. Element 0 doesn't count, so a
// table of 11 elements takes up to 10 rows and `n` = 11 raises the subscript error. Both callers
// have dealt with `n` below 1 by then, so the cast to an unsigned type keeps the value.
void requireRows(int16_t n, std::size_t tableSize, const char* source) {
    if (std::size_t(n) > tableCapacity(tableSize))
        throw AutomationError(err::kSubscript, source, errorText(err::kSubscript));
}

template <std::size_t N>
void takeText(FixedText<N>& to, std::string_view chunk, Field f) {
    to.assign(fieldOf(chunk, f.pos, f.width));
}

// --- calculation lines -------------------------------------------------------

namespace K7 = layout::K7Chunk;

// Overwrites the caller's line field by field. The places come from the layout that `encodeLine`
// writes with, so the two must change together.
void decodeLine(std::string_view chunk, K7Zeile& line) {
    takeText(line.BNr, chunk, K7::BNr);
    takeText(line.Ans, chunk, K7::Ans);
    takeText(line.BAS, chunk, K7::BAS);
    line.Erg = util::CVD(fieldOf(chunk, K7::Erg.pos, K7::Erg.width));
    line.PrHr = util::CVD(fieldOf(chunk, K7::PrHr.pos, K7::PrHr.width));
    line.Status = util::CVI(fieldOf(chunk, K7::Status.pos, K7::Status.width));
    line.SPtr = util::CVL(fieldOf(chunk, K7::SPtr.pos, K7::SPtr.width));
    // Text lines ("I") and sub-headings ("E") carry no amount.
    const unsigned char type = upperByte(static_cast<unsigned char>(line.BNr.view()[0]));
    // The letter is folded to upper case first, so "i" and "e" count too. Amounts are dropped only
    // on reading: `encodeLine` stores whatever the line holds. `SPtr` keeps its stored value.
    if (type == 'I' || type == 'E') {
        line.Erg = 0;
        line.PrHr = 0;
        line.Status = 0;
    }
}

// The starting image is 60 + 18 + 1 + 23 = 102 bytes, the chunk length of these lines. Bytes that
// no field below covers keep this filling.
std::string encodeLine(const K7Zeile& line) {
    // Blanks over the texts and the blank at 79, NUL characters elsewhere.
    Record chunk(std::string(60, ' ') + std::string(18, '\0') + ' ' + std::string(23, '\0'));
    chunk.setText(K7::BNr, line.BNr.view());
    chunk.setText(K7::Ans, line.Ans.view());
    chunk.setText(K7::BAS, line.BAS.view());
    chunk.setDbl(K7::Erg.pos, line.Erg);
    chunk.setDbl(K7::PrHr.pos, line.PrHr);
    chunk.setInt16(K7::Status.pos, line.Status);
    chunk.setInt32(K7::SPtr.pos, line.SPtr);
    return chunk.bytes();
}

// --- measurement rows --------------------------------------------------------

namespace ABF = layout::ABFChunk;

// Counterpart of `abfChunk`, with the same fields at the same places. Unlike `decodeLine` it
// changes no value by the kind of row.
void decodeRow(std::string_view chunk, ABFZeile& row) {
    takeText(row.PNr, chunk, ABF::PNr);
    takeText(row.VarKz, chunk, ABF::VarKz);
    row.Res16 = util::CVI(fieldOf(chunk, ABF::Res16.pos, 2));
    takeText(row.Ans, chunk, ABF::Ans);
    row.Erg = util::CVD(fieldOf(chunk, ABF::Erg.pos, 8));
    row.Res78 = util::CVL(fieldOf(chunk, ABF::Res78.pos, 4));
    row.Res82 = util::CVL(fieldOf(chunk, ABF::Res82.pos, 4));
    takeText(row.BCd, chunk, ABF::BCd);
    row.Fi = util::CVI(fieldOf(chunk, ABF::Fi.pos, 2));
    row.Lz = util::CVI(fieldOf(chunk, ABF::Lz.pos, 2));
    row.AZ = util::CVI(fieldOf(chunk, ABF::AZ.pos, 2));
    takeText(row.PrV, chunk, ABF::PrV);
    takeText(row.Res97, chunk, ABF::Res97);
    row.ABVRes108 = util::CVI(fieldOf(chunk, ABF::ABVRes108.pos, 2));
    row.AbrNaechste = util::CVL(fieldOf(chunk, ABF::AbrNaechste.pos, 4));
    row.Res105 = util::CVL(fieldOf(chunk, ABF::Res105.pos, 4));
}

// Makes a row fit to be stored, in the caller's table: a row that was never
// filled becomes an empty row, a missing position number and marker blank.
void settleRow(ABFZeile& row) {
    // The comparison goes by character codes: a text still full of NUL characters sorts before
    // blanks, while one already blank is equal and doesn't count as unfilled.
    const bool noFormula = row.Ans.view() < std::string(ABF::Ans.width, ' ');
    const std::string blankNumber(ABF::PNr.width, ' ');
    // Both texts must be unfilled. A row with a position number but no formula is kept and only
    // has its marker checked.
    if (noFormula && row.PNr.view() < blankNumber) ABFSatzLeeren(row);
    if (row.PNr.view() < blankNumber) row.PNr.fill(' ');
    if (row.VarKz.view() < " ") row.VarKz.fill(' ');
}


// The owner's flags of the fields a row uses; bits already set stay set.
void markRowFields(const ABFZeile& row, std::string& Bits) {
    // A code of blanks alone doesn't count as used. The numbers below must be above 0: with `Fi` =
    // 2 and `AZ` = 0, bit 4 is set and bit 6 stays as it came.
    if (!Trim(row.BCd.view()).empty()) util::SetBit(Bits, 3, 1);
    if (row.Fi > 0) util::SetBit(Bits, 4, 1);
    if (row.Lz > 0) util::SetBit(Bits, 5, 1);
    if (row.AZ > 0) util::SetBit(Bits, 6, 1);
}

}  // namespace

// Stores the row exactly as it is. Filling in blanks is left to `settleRow`, which `DB_FolgeABF`
// runs first; any other caller gets unfilled fields stored unchanged.
std::string abfChunk(const ABFZeile& row) {
    Record chunk(std::string(ABF::kLength, '\0'));
    chunk.setText(ABF::PNr, row.PNr.view());
    chunk.setText(ABF::VarKz, row.VarKz.view());
    chunk.setInt16(ABF::Res16.pos, row.Res16);
    chunk.setText(ABF::Ans, row.Ans.view());
    chunk.setDbl(ABF::Erg.pos, row.Erg);
    chunk.setInt32(ABF::Res78.pos, row.Res78);
    chunk.setInt32(ABF::Res82.pos, row.Res82);
    chunk.setText(ABF::BCd, row.BCd.view());
    chunk.setInt16(ABF::Fi.pos, row.Fi);
    chunk.setInt16(ABF::Lz.pos, row.Lz);
    chunk.setInt16(ABF::AZ.pos, row.AZ);
    chunk.setText(ABF::PrV, row.PrV.view());
    chunk.setText(ABF::Res97, row.Res97.view());
    chunk.setInt16(ABF::ABVRes108.pos, row.ABVRes108);
    chunk.setInt32(ABF::AbrNaechste.pos, row.AbrNaechste);
    chunk.setInt32(ABF::Res105.pos, row.Res105);
    return chunk.bytes();
}

// When writing, `n` goes in as a count and comes back as a flag. Set it anew before another write:
// -1 or 0 would be taken as no lines, and the owner's head would be set to 0.
ChainResult DB_FolgeK7Zeilen(int16_t Modus, const std::string& Folgeart, const std::string& Schluessel,
                             const Kanal& kanal, int32_t& Anz, std::span<K7Zeile> Zeilen,
                             std::vector<int32_t>& Bloecke, int16_t& n) {
    const ChainArgs a{K7::kLength, Folgeart, Schluessel, kanal, Anz, Bloecke};
    std::vector<std::string> Daten;
    if (Modus == folgemodus::kLesen) {
        const ChainResult r = packing::readChunks(a, tableCapacity(Zeilen.size()), Daten, n);
        // Runs whatever the result, so the lines read before a damaged block still reach the
        // caller. Table elements after `n` keep their old content.
        for (std::size_t i = 1; i <= std::size_t(n); ++i) decodeLine(Daten[i], Zeilen[i]);
        return r;
    }
    if (Modus != folgemodus::kSchreiben) return ChainResult::Complete;

    if (n < 1) {
        packing::clearHead(Bloecke);
        n = 0;
        return ChainResult::Complete;
    }
    requireRows(n, Zeilen.size(), "DB_FolgeK7Zeilen");
    bool referenceLine = false;
    // One element more than lines, as chunks are numbered from 1: three lines need four elements,
    // and element 0 stays empty.
    Daten.resize(std::size_t(n) + 1);
    for (std::size_t i = 1; i <= std::size_t(n); ++i) {
        Daten[i] = encodeLine(Zeilen[i]);
        // Only a capital "R" counts here, without the case folding that `decodeLine` does.
        if (Zeilen[i].BNr.view()[0] == 'R') referenceLine = true;
    }
    const ChainResult r = packing::writeChunks(a, Daten, n);
    // Set whatever the result of the write, so success must be judged by the return value and not
    // by `n`.
    n = referenceLine ? -1 : 0;
    return r;
}

ChainResult DB_FolgeABF(int16_t Modus, const std::string& Folgeart, const std::string& Schluessel,
                        const Kanal& kanal, int32_t& Anz, std::span<ABFZeile> Zeilen, std::vector<int32_t>& Bloecke,
                        int16_t& n, std::string& Bits, int16_t& k) {
    const ChainArgs a{ABF::kLength, Folgeart, Schluessel, kanal, Anz, Bloecke};
    std::vector<std::string> Daten;
    if (Modus == folgemodus::kLesen) {
        const ChainResult r = packing::readChunks(a, tableCapacity(Zeilen.size()), Daten, n);
        // Counted afresh on each read; a write leaves `k` alone.
        k = 0;
        for (std::size_t i = 1; i <= std::size_t(n); ++i) {
            decodeRow(Daten[i], Zeilen[i]);
            if (Zeilen[i].PrV.view() == "K") ++k;
        }
        return r;
    }
    if (Modus != folgemodus::kSchreiben) return ChainResult::Complete;

    // Here `n` and `Bits` stay as the caller passed them.
    if (n < 1) {
        packing::clearHead(Bloecke);
        return ChainResult::Complete;
    }
    requireRows(n, Zeilen.size(), "DB_FolgeABF");
    Daten.resize(std::size_t(n) + 1);
    for (std::size_t i = 1; i <= std::size_t(n); ++i) {
        // Must come first: the chunk and the owner's bits are both taken from the settled row.
        settleRow(Zeilen[i]);
        Daten[i] = abfChunk(Zeilen[i]);
        markRowFields(Zeilen[i], Bits);
    }
    // By now the caller's rows are settled and `Bits` is updated, and both stay so even if the
    // chain isn't written.
    return packing::writeChunks(a, Daten, n);
}

}  // namespace bau
