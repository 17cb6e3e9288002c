#pragma once
// The cost-type text file (`KostenartenTextdatei`) of the controlling
// tables: lines of 126 characters and CR LF, so every line is a 128-byte
// record. The export writes the header line and "H", "G", "K" or "S" lines
// and sorts them on columns 1 to 13; the import merges "H", "G" and "K"
// lines into the chains "H", "g", "k".
//
// Invariants
// - An exported file is built whole in memory and put in place of the
//   target in one step; an amount or number that does not fit its columns
//   writes no file.
// - An imported line changes its entry only when the whole line can be
//   taken (a whole number in the number columns, a readable amount, room
//   in the table); otherwise it is reported and changes nothing.
// - The merge keeps the result of the linear search and insertion: an
//   entry found is the first of its number, a new one goes before the first
//   entry with a greater number. A chain in number order (the usual case)
//   is merged through an index in linear time, any other one literally.
//
// Reports: at most 100 line reports per chain, then one summary, all made
// after the controlling lock is given back; a file of more than 10,000 lines
// is reported (9) and its first 10,000 read. Lines end at CR LF, CR or LF.
// An amount wider than 12 columns with separators is written without them.

#include "calc/controlling_chains.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bau::kostentext {

inline constexpr int kZeilenBreite = 126;
inline constexpr int kSatzLaenge = 128;
// Lines the import reads; entries a merged table may hold.
inline constexpr int kMaxZeilen = 10000;
inline constexpr int kMaxEintraege = 10000;

// TextdateiZeilenLesen over the bytes of a text file: line i into element
// i (lines end at CR LF, CR or LF), every line after the first without its
// leading blanks, then the table resized to 0..n. `zeilen` comes sized by
// the caller; a line beyond its upper bound ends the read with 9 (the lines
// read so far kept), else the status is Ok.
Status TextdateiZeilenLesen(std::string_view inhalt, std::vector<std::string>& zeilen);

// The choices of the import for one type of line.
struct Importart {
    char buchstabe;    // 'H', 'G', 'K'
    int nummerVon;     // first number column
    int nummerBis;     // last number column
    int16_t maximum;   // numbers above are passed over when not found
    bool bezeichnung;  // take the description of an existing entry
    bool zuordnung;    // take the group assignment
    bool ist;          // take the actual amount
    bool konto;        // take the account
};

// A line the import could not take.
struct Zeilenfehler {
    int32_t nummer;    // the platform's error number
    std::string text;  // names the line
};

// Merges lines 2 to n of `zeilen` (1-based, element 0 unused) that carry
// the type letter into the chain's entries. True when an entry changed.
// `woertlich` forces the literal search and shift (for comparisons).
bool zeilenMischen(const std::vector<std::string>& zeilen, const Importart& art, controlling::Kette& kette,
                   std::vector<Zeilenfehler>& fehler, bool woertlich = false);

// What the export writes from one table.
enum class Zeilenart { H, G, K, S };

// One data line of the export (126 characters, no line end); false with
// error 6 in `fehler` when the number or amount does not fit its columns.
bool exportZeile(Zeilenart art, const std::string& eintrag, std::string& zeile, Zeilenfehler& fehler);
// The target amount as the export writes it: "#,0.00;;\ \" (a zero amount
// blank), or "0.00" when that is wider than the 12 columns.
std::string betragText(double wert);
// The header line: tag, the project's designation, the server's version.
std::string kopfZeile(const std::string& bez1);
// Lines 1 to n sorted as 128-byte records on columns 1 to 13 in the order
// of the server's Shell sort, each followed by CR LF: the file's bytes.
std::string sortierteDatei(std::vector<std::string> zeilen);

}  // namespace bau::kostentext
