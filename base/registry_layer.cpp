#include "base/registry_layer.h"

#include "base/error_log.h"
#include "base/settings.h"
#include "base/trace.h"
#include "core/apartment.h"
#include "core/status.h"
#include "platform/dialog/dialog_host.h"
#include "platform/registry/expand.h"
#include "platform/registry/keys.h"

#include <set>
#include <string>

namespace bau {

namespace {

// What the enumeration of the copy offers first; larger names and data are
// read with more room (the machine key may hold long paths and lists).
constexpr std::size_t kStartRoom = 256;
// Windows caps value names at 16383 characters; data at 1 MB is far beyond
// any setting and stops a runaway doubling.
constexpr std::size_t kMaxNameRoom = 16384;
constexpr std::size_t kMaxDataRoom = std::size_t{1} << 20;

// Expansion room of REG_EXPAND_SZ: 255 characters with the terminator.
constexpr std::size_t kExpandRoom = 254;

std::string textForm(const Variant& value) {
    if (value.isEmpty() || value.isNull()) return {};
    if (value.type() == VarType::Boolean) return value.toBool() ? "-1" : "0";
    return value.toString();
}

// The missing-keys box: the user has to repair the installation.
void fehlendeParameterMelden() {
    const std::string crlf = "\r\n";
    std::string text = "Das Programm kann aufgrund von fehlenden Registrierungseinträgen nicht gestartet werden." +
                       crlf + crlf + "Um das Problem zu beheben gehen Sie wie folgt vor:" + crlf +
                       "  - Öffnen Sie in der Systemsteuerung den Eintrag 'Software'" + crlf +
                       "  - Markieren Sie in der Produktliste '" + einstellungen().glAppTitel + " 2005'" + crlf +
                       "  - Klicken Sie auf die Schaltfläche 'Ändern/Entfernen'" + crlf +
                       "  - Führen Sie im darauf folgenden Dialog den Menüpunkt 'Reparieren' aus" + crlf + crlf +
                       "(Hinweis: Wenn Sie als Betriebssystem Windows 2000, XP oder höher verwenden, müssen "
                       "Sie für diese Aktionen über Administrator-Rechte verfügen)";
    dialogHost().messageBox(text, vbCritical, "Fehlende Parameter");
}

// The enumeration with room enough for the value at `index`.
int32_t enumWhole(Registry& r, reg::HKEY key, uint32_t index, std::string& name, uint32_t& type,
                  std::string& data) {
    std::size_t nameRoom = kStartRoom, dataRoom = kStartRoom;
    for (;;) {
        int32_t rc = r.enumValue(key, index, nameRoom, dataRoom, name, type, data);
        if (rc != reg::ERROR_MORE_DATA) return rc;
        if (nameRoom >= kMaxNameRoom && dataRoom >= kMaxDataRoom) return rc;
        nameRoom = std::min(nameRoom * 16, kMaxNameRoom);
        dataRoom = std::min(dataRoom * 16, kMaxDataRoom);
    }
}

// The values whose expansion this apartment already told the error log it
// refused: every start-up reads them again.
struct Unlesbar {
    std::set<std::string> gemeldet;
};
PerApartment<Unlesbar> gUnlesbar;

// A value whose variable names a path Windows-1252 cannot spell reads as
// missing, so its setting takes its default; the error log is told once.
void unlesbarMelden(std::string_view name, const std::string& refusal) {
    const std::string text = refusal + "; der Wert wird nicht verwendet";
    if (gUnlesbar->gemeldet.insert(std::string(name) + "|" + text).second)
        appendToErrorLog(err::kBadFileName, std::string(name), text);
}

}  // namespace

Long Reg_QueryValue(reg::HKEY key, std::string_view name, Variant& value) {
    value = Variant();
    uint32_t type = 0;
    std::string data;
    if (int32_t rc = registry().queryValue(key, name, type, data)) return rc;
    switch (type) {
    case reg::REG_SZ:
    case reg::REG_MULTI_SZ:
        value = Variant(reg::textOf(data));
        return 0;
    case reg::REG_EXPAND_SZ: {
        Expansion expansion = expandEnvironment(reg::textOf(data));
        if (!expansion.refusal.empty()) {
            unlesbarMelden(name, expansion.refusal);
            return reg::ERROR_INVALID_PARAMETER;
        }
        std::string& expanded = expansion.text;
        if (expanded.size() > kExpandRoom) expanded.resize(kExpandRoom);
        if (!expanded.empty()) value = Variant(std::move(expanded));
        return 0;
    }
    case reg::REG_DWORD:
        value = Variant(static_cast<Long>(reg::dwordOf(data)));
        return 0;
    default:
        return -1;
    }
}

Variant Reg_GetValue(reg::HKEY hive, std::string_view key, std::string_view name, const Variant& standard) {
    Registry& r = registry();
    Variant value;
    reg::HKEY handle = 0;
    if (r.openKey(hive, key, handle) == reg::ERROR_SUCCESS) {
        (void)Reg_QueryValue(handle, name, value);
        (void)r.closeKey(handle);
    }
    if (!textForm(value).empty()) return value;
    if (!standard.isMissing()) return standard;
    return Variant();
}

void Reg_SetValue(reg::HKEY hive, std::string_view key, std::string_view name, const Variant& value) {
    Registry& r = registry();
    reg::HKEY handle = 0;
    if (r.createKey(hive, key, handle) != reg::ERROR_SUCCESS) return;
    std::string text = textForm(value);
    if (text.empty())
        (void)r.deleteValue(handle, name);
    else
        (void)r.setValue(handle, name, reg::REG_SZ, reg::textData(text));
    (void)r.closeKey(handle);
}

Long Reg_SetValueEx(reg::HKEY key, std::string_view name, Long type, const Variant& value) {
    switch (type) {
    case reg::REG_SZ:
        return registry().setValue(key, name, reg::REG_SZ, reg::textData(textForm(value)));
    case reg::REG_DWORD:
        return registry().setValue(key, name, reg::REG_DWORD,
                                   reg::dwordData(static_cast<uint32_t>(value.toLong())));
    default:
        return 0;
    }
}

void Reg_Copy_Key(std::string_view key) {
    if (TraceOn()) TraceLog(kTraceModulBasis, "Reg_Copy_Key");
    Registry& r = registry();
    reg::HKEY quelle = 0, ziel = 0;
    int32_t rcQuelle = r.openKey(reg::HKEY_LOCAL_MACHINE, key, quelle);
    int32_t rcZiel = r.createKey(reg::HKEY_CURRENT_USER, key, ziel);
    auto schliessen = [&] {
        if (rcQuelle == reg::ERROR_SUCCESS) (void)r.closeKey(quelle);
        if (rcZiel == reg::ERROR_SUCCESS) (void)r.closeKey(ziel);
    };
    if (rcQuelle != reg::ERROR_SUCCESS) {
        schliessen();
        fehlendeParameterMelden();
        return;
    }

    const char* marker = nullptr;
    if (key == regkeys::kRegCommon) marker = regval::glAdrPf;
    else if (key == regkeys::kRegProgramm) marker = regval::glPrjPf;
    if (marker) {
        Variant wert;
        (void)Reg_QueryValue(quelle, marker, wert);
        if (textForm(wert).empty()) {
            schliessen();
            fehlendeParameterMelden();
            return;
        }
    }

    if (rcZiel == reg::ERROR_SUCCESS) {
        std::string name, data;
        uint32_t type = 0;
        std::vector<reg::NamedValue> werte;
        for (uint32_t index = 0; enumWhole(r, quelle, index, name, type, data) == reg::ERROR_SUCCESS; ++index) {
            if (type == reg::REG_SZ || type == reg::REG_DWORD) werte.push_back({name, type, data});
        }
        // Another process of the same user may have copied the key (and
        // changed a setting) since the marker was found empty: the marker is
        // looked at again in the same change that writes the copy.
        (void)r.setValuesUnlessMarked(ziel, marker ? marker : "", werte);
    }
    schliessen();
}

}  // namespace bau
