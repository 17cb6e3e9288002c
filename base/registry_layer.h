#pragma once
// The small registry layer of the runtime base: reading and writing single
// values with Variant results, and copying a key's values from
// HKEY_LOCAL_MACHINE to HKEY_CURRENT_USER for a user who has no settings yet.
//
// Registry reads never report: a missing key or value, or a type that is not
// read, gives the default or Empty. Writes do not report either; their
// callers cannot act on a failure. Everything goes through the apartment's
// registry (platform/registry/registry.h).

#include "base/basic_types.h"
#include "base/variant.h"
#include "platform/registry/registry.h"

#include <string_view>

namespace bau {

// The stored value when its text form is not empty (so a REG_DWORD value,
// 0 included, is always returned); otherwise `standard` when it is not
// Missing; otherwise Empty.
Variant Reg_GetValue(reg::HKEY hive, std::string_view key, std::string_view name,
                     const Variant& standard = Variant::missing());

// Creates the key when it is missing; a value whose text is not empty is
// written as REG_SZ (a Boolean as "-1" or "0"); an empty value (Empty, Null
// or empty text) deletes the registry value.
void Reg_SetValue(reg::HKEY hive, std::string_view key, std::string_view name, const Variant& value);

// Reads a value of an open key. 0 when read, else the registry's error code,
// or -1 for a type that is not read; `value` stays Empty on any failure.
// REG_SZ and REG_MULTI_SZ give the stored text without the last terminating
// NUL, REG_EXPAND_SZ the expanded text (at most 254 characters), REG_DWORD
// a Long. An expansion refused for a value Windows-1252 cannot spell
// (platform/registry/expand.h) gives ERROR_INVALID_PARAMETER, and the error
// log is told once in the apartment (64, the value's name).
Long Reg_QueryValue(reg::HKEY key, std::string_view name, Variant& value);

// Writes REG_SZ (1) as its text and REG_DWORD (4) as a 32-bit number and
// returns the registry's result; any other type writes nothing and gives 0.
Long Reg_SetValueEx(reg::HKEY key, std::string_view name, Long type, const Variant& value);

// Copies the values (not the sub-keys) of `key` from HKEY_LOCAL_MACHINE to
// HKEY_CURRENT_USER, REG_SZ and REG_DWORD values only, overwriting values of
// the same names. Every value is copied whatever the length of its name or
// data. When the machine key is missing, or its marker value is empty (glAdrPf
// for the common key, glPrjPf for the program key), the "Fehlende Parameter"
// box is shown and nothing is copied.
void Reg_Copy_Key(std::string_view key);

}  // namespace bau
