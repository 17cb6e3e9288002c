#pragma once
// The temporary print list: lines collected in a record file of the temp
// folder while a long routine runs, then sorted by key, printed as a simple
// list through the print preview, and deleted.
//
// Invariants
// - One list per apartment, in a file of its own: `glTmpPf` +
//   `PrjDateiName` + ".~" + an unguessable tag + ".TMP", so that two
//   programs printing on one project at the same moment never meet in one
//   file. Records of 128 bytes: record 1 the header, each line one record
//   from 2 on (key 1-6, text 7-128, blank-padded).
// - The file is made exclusively and held open until the list is deleted;
//   a list that nobody holds is a dead program's and goes, with the note
//   its sort may have left, when any list is started in the folder.
// - The list is the server's own scratch (platform/fs/scratch_files.h),
//   noted so by its maker: nobody opens it after a power cut, so its
//   header, its sort and its removal sync nothing.
// - A key of at most 4 characters (trailing blanks removed) is a heading,
//   5 or 6 characters an ordinary line; the blank sorts before the digits,
//   so "K702" sorts before its lines "K70201".
// - Adding a line without an open list raises 52 and writes nothing.
// - A failure of the print preview passes to the caller; the file then
//   stays until the apartment starts its next list.

#include "base/variant.h"
#include "platform/printer/paginor.h"

#include <cstdint>
#include <memory>
#include <string>

namespace bau {

inline constexpr int16_t kTmpListeSatz = 128;

// Operations: 1 start, 2 add a line (key, value = text), 3 sort, print as a
// document of its own and delete (value = title, description, preview
// flag), 4 sort and delete, 31 / 32 sort, print into the caller's document
// on a new / the current page and delete, 5 the file's length in bytes into
// value. Sorting (3, 4, 31, 32) when the sort flag is True, by the key and
// the first `SortLaenge` characters of the text. Any other operation does
// nothing. `Schluessel` holds the last printed line's key afterwards.
void TmpListe(int16_t Aktion, std::string& Schluessel, Variant& Wert, const Variant& Beschreibung,
              const Variant& Frei, const Variant& Sortieren, const Variant& SortLaenge,
              std::shared_ptr<Paginor_4>& Druck, int16_t Vorschau);

}  // namespace bau
