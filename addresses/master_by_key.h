#pragma once
// Writing and deleting an address of "STAMM___.ADR" by its match code.
//
// A record number is only where the address stood when it was read: another
// user's insert or delete moves every later record. These routines hand the
// change to the record layer's by-key routines (records/by_key.h), which
// hold the master's whole-file lock from finding the key to the last byte
// written, and wait up to 2 s while another user holds that lock. A key
// that no record holds any longer is reported to the caller, and nothing
// is written.

#include "records/channels.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bau {

enum class ByKeyOutcome { Done, KeyGone };

// Reads the record holding `key` (10 characters) into `bytes`; `record`
// gives the remembered number (a search result will do) and receives the
// one read. A search and a later read by number could meet another address
// in between.
ByKeyOutcome readAddressByKey(const Kanal& kanal, std::string_view key, int32_t& record, std::string& bytes);

// Reads the record holding `key`, lets `edit` change it (its length and key
// kept) and writes it back, under one whole-file lock.
ByKeyOutcome updateAddressByKey(const Kanal& kanal, std::string_view key, int32_t& record,
                                const std::function<void(std::string& bytes)>& edit);

// Writes `bytes` (a whole record) over the record holding `key` (10
// characters); `record` gives the remembered number and receives the one
// written. File failures raise an AutomationError.
ByKeyOutcome writeAddressByKey(const Kanal& kanal, std::string_view key, int32_t& record, std::string_view bytes);

// Removes the record holding `key`: the later records move down one, the
// count falls by one and the file is cut after the new last record. `record`
// gives the remembered number and receives the one removed; `count`
// receives the new record count (also when the key is gone).
ByKeyOutcome deleteAddressByKey(const Kanal& kanal, std::string_view key, int32_t& record, int32_t& count);

}  // namespace bau
