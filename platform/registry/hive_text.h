#pragma once
// The text form of a hive file (HKEY_CURRENT_USER.reg, HKEY_LOCAL_MACHINE.reg).
//
// The file is UTF-8; inside the server the same texts are Windows-1252. One
// item per line:
//
//   ; a comment                      ignored, as are empty lines
//   [Software\Firma\Common]          a key; its values follow. Every key of
//                                    the tree has its line, in tree order;
//                                    "[]" is the hive's own key
//   glAdrPf=sz:/home/anna/Adressen/  a value: name "=" type ":" data
//
// Types and their data:
//   sz:TEXT  expand:TEXT  multi:TEXT   text data without its last terminating
//                                      NUL (inner NULs of multi appear as \0)
//   dword:NUMBER                       decimal, 0 to 4294967295
//   hex(TYPE):01,ff,...                any other type or malformed data, bytes
//                                      in hexadecimal (TYPE decimal)
// Escapes in value names and texts: \\ backslash, \0 NUL, \n LF, \r CR,
// \xHH another control byte; in names also \= for "=" and a leading \[ or \;
// for a name that starts with "[" or ";". Key names hold no control bytes
// and no escapes. A line ending in CR LF is read as if it ended in LF.
//
// Anything else (an unknown type, a broken escape or one not listed here,
// such as "\q" or a text's "\=", a bad number, text that is not UTF-8 or
// has no Windows-1252 form, a key deeper than kMaxKeyDepth) makes the whole
// file unreadable: the reader reports the line and the stores refuse to
// write over such a file.

#include "platform/registry/hive_tree.h"
#include "core/status.h"

#include <string>
#include <string_view>

namespace bau::reg {

// Parses `text` into `tree` (replacing its contents). On failure the status
// detail names the line.
Status parseHive(std::string_view text, HiveTree& tree);

// The file text of `tree`, headed by a comment naming the hive.
std::string formatHive(const HiveTree& tree, std::string_view hiveName);

// True when a key name can be stored: not empty, no control bytes.
bool isStorableKeyName(std::string_view name);

}  // namespace bau::reg
