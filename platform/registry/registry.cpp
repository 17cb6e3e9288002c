/*
 * Converts registry data between its stored bytes and plain texts or numbers, and holds the
 * current registry of each apartment. That registry is made on first use and stays until another
 * is installed.
 */
#include "platform/registry/registry.h"

#include "core/apartment.h"
#include "platform/registry/hive_store.h"
#include "platform/registry/store_registry.h"

namespace bau {

namespace reg {

bool isTextType(uint32_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

std::string textData(std::string_view text) {
    std::string data(text);
    data += '\0';
    return data;
}

std::string textOf(std::string_view data) {
    // Takes off one NUL at most, so the inner NULs of a multi text survive.
    if (!data.empty() && data.back() == '\0') data.remove_suffix(1);
    return std::string(data);
}

std::string dwordData(uint32_t value) {
    std::string data(4, '\0');
    // Lowest byte first: 258 (0x102) is stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return data;
}

uint32_t dwordOf(std::string_view data) {
    if (data.size() != 4) return 0;
    uint32_t value = 0;
    // Without the cast a byte from 0x80 up could turn negative and overwrite the higher bits
    // already gathered.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(data[i]);
    return value;
}

const char* hiveName(HKEY hive) {
    switch (hive) {
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    default: return nullptr;
    }
}

}  // namespace reg

namespace {

struct RegistryState {
    std::shared_ptr<Registry> current;
};

PerApartment<RegistryState> g_registry;

}  // namespace

Registry& registry() {
    RegistryState& state = g_registry.get();
    if (!state.current) state.current = reg::makeFileRegistry();
    return *state.current;
}

// The old registry is destroyed here if nobody else shares it, and references from registry() to
// it end with it.
void setRegistry(std::shared_ptr<Registry> impl) { g_registry->current = std::move(impl); }

}  // namespace bau
