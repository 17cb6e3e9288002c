#pragma once
// The Windows registry as the server uses it.
//
// Two hives, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, each a tree of keys
// named by paths with "\" separators; every key holds named, typed values.
// Key and value names compare without regard to case (Windows-1252 letters)
// and keep the case they were created with. Results are the Windows error
// codes, so callers show and test them as they would on Windows.
//
// The implementation is chosen per apartment: `registry()` gives the current
// one (the file-backed store under BAUSERVER_HOME unless a test installed a
// twin with `setRegistry`). Key handles belong to the implementation that
// issued them. Texts (names and text data) are Windows-1252; a text value's
// data always ends with one terminating NUL, which the store appends when the
// writer left it out, so "the text without its terminator" is never cut short.
//
// The files, their locking and their text form: file_hive_store.h and
// hive_text.h; the test twin: registry_twin.h; the key paths: keys.h.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bau {

namespace reg {

using HKEY = uint32_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;

inline constexpr int32_t ERROR_SUCCESS = 0;
inline constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr int32_t ERROR_ACCESS_DENIED = 5;
inline constexpr int32_t ERROR_INVALID_HANDLE = 6;
inline constexpr int32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr int32_t ERROR_DISK_FULL = 112;
inline constexpr int32_t ERROR_MORE_DATA = 234;
inline constexpr int32_t ERROR_NO_MORE_ITEMS = 259;
inline constexpr int32_t ERROR_BADDB = 1009;            // hive file unreadable
inline constexpr int32_t ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr int32_t ERROR_KEY_DELETED = 1018;      // key vanished under an open handle

// True for the three text types whose data ends with a NUL.
bool isTextType(uint32_t type);
// The data of a REG_SZ/REG_EXPAND_SZ value: the text and its terminating NUL.
std::string textData(std::string_view text);
// The text of text data: the bytes before the last terminating NUL.
std::string textOf(std::string_view data);
// The four little-endian bytes of a REG_DWORD value.
std::string dwordData(uint32_t value);
// The number of REG_DWORD data; 0 unless the data has four bytes.
uint32_t dwordOf(std::string_view data);

// A value with its name, as a copy carries it.
struct NamedValue {
    std::string name;
    uint32_t type = REG_NONE;
    std::string data;
};

}  // namespace reg

class Registry {
public:
    virtual ~Registry() = default;

    // Opens an existing key below `parent` (a hive or an open key) for reading;
    // ERROR_FILE_NOT_FOUND when it does not exist. An empty `subKey` opens
    // `parent` itself.
    virtual int32_t openKey(reg::HKEY parent, std::string_view subKey, reg::HKEY& result) = 0;
    // Creates the key (and any missing key above it) or opens it, for writing.
    // This writes to the store, so its result is a true test of write access.
    virtual int32_t createKey(reg::HKEY parent, std::string_view subKey, reg::HKEY& result) = 0;
    virtual int32_t closeKey(reg::HKEY key) = 0;

    virtual int32_t queryValue(reg::HKEY key, std::string_view name, uint32_t& type,
                               std::string& data) = 0;
    // ERROR_ACCESS_DENIED on a key opened for reading.
    virtual int32_t setValue(reg::HKEY key, std::string_view name, uint32_t type,
                             std::string_view data) = 0;
    virtual int32_t deleteValue(reg::HKEY key, std::string_view name) = 0;
    // Sets `values` in `key` unless its value `marker` holds a text: the
    // copy of a key's defaults, which another process may have made (and
    // then changed) since the caller found the marker empty. The look and
    // the writes are one change of the hive where the store allows it; here
    // they are several calls. An empty `marker` sets the values always.
    virtual int32_t setValuesUnlessMarked(reg::HKEY key, std::string_view marker,
                                          const std::vector<reg::NamedValue>& values) {
        uint32_t type = 0;
        std::string data;
        if (!marker.empty() && queryValue(key, marker, type, data) == reg::ERROR_SUCCESS && !reg::textOf(data).empty())
            return reg::ERROR_SUCCESS;
        for (const reg::NamedValue& v : values)
            if (int32_t rc = setValue(key, v.name, v.type, v.data)) return rc;
        return reg::ERROR_SUCCESS;
    }

    // The value at `index` (from 0, in the order of creation). `nameRoom` is
    // counted in characters with the terminator, as Windows does: the name
    // fits when it is shorter than `nameRoom`; the data fits when it has at
    // most `dataRoom` bytes. ERROR_MORE_DATA when either does not fit (name
    // and data are then empty), ERROR_NO_MORE_ITEMS past the last value.
    virtual int32_t enumValue(reg::HKEY key, uint32_t index, std::size_t nameRoom,
                              std::size_t dataRoom, std::string& name, uint32_t& type,
                              std::string& data) = 0;
    // The sub-key at `index`, with the same rules for the name.
    virtual int32_t enumKey(reg::HKEY key, uint32_t index, std::size_t nameRoom,
                            std::string& name) = 0;
    // Removes a key that has no sub-keys (ERROR_ACCESS_DENIED when it has).
    virtual int32_t deleteKey(reg::HKEY parent, std::string_view subKey) = 0;
};

// The registry of this apartment.
Registry& registry();
// Installs `impl` as this apartment's registry; nullptr restores the default.
void setRegistry(std::shared_ptr<Registry> impl);

}  // namespace bau
