/*
 * Thin objects over the settings, the system information and the clipboard functions. Creating a
 * QV4 or a TS runs ServerStart before a property can be read, and destroying any QV4 runs
 * closeAllFilesHook, even while others exist. The objects hold no values themselves, so each read
 * sees the settings as they are at that moment.
 */
#include "base/qv4.h"

#include "core/automation_error.h"
#include "base/error_object.h"
#include "base/file_hooks.h"
#include "base/settings.h"
#include "base/startup.h"
#include "platform/clipboard/clipboard.h"
#include "core/status.h"
#include "platform/system/system_info.h"

namespace bau {

QV4::QV4() { ServerStart(); }

QV4::~QV4() { closeAllFilesHook(); }

Integer QV4::UsrPrjAnz() const { return einstellungen().glUsrPrjAnz; }

std::string QV4::UsrPrj(Integer Index) const {
    const Einstellungen& e = einstellungen();
    // The table holds nine recent projects: a count set above nine names
    // entries that do not exist, reported like any other wrong index.
    if (Index < 1 || Index > e.glUsrPrjAnz || static_cast<std::size_t>(Index) >= e.glUsrPrj.size()) {
        FehlerMelden(err::kSubscript, "QV4:UsrPrj", "");
        return {};
    }
    return e.glUsrPrj[Index];
}

std::string QV4::UsrHom() const { return einstellungen().glUsrHom; }
std::string QV4::ExePf() const { return einstellungen().glExePf; }
std::string QV4::PrjPf() const { return einstellungen().glPrjPf; }
std::string QV4::StmPf() const { return einstellungen().glStmPf; }
std::string QV4::ArchPf() const { return einstellungen().glArchPf; }
std::string QV4::TmpPf() const { return einstellungen().glTmpPf; }
std::string QV4::ExpPf() const { return einstellungen().glExpPf; }
std::string QV4::AdrPf() const { return einstellungen().glAdrPf; }
std::string QV4::AbbPf() const { return einstellungen().glABBDat; }
std::string QV4::DokVorlPf() const { return einstellungen().glDocVorlPf; }

std::string QV4::ServerVersion() const {
    // The bau:: prefix is needed: inside this method the plain name means the method itself, not
    // the type.
    bau::ServerVersion v = systemInfo().serverVersion();
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.revision);
}

TS::TS() { ServerStart(); }

Variant TS::IsTerminalserver() const { return Variant(systemInfo().terminalServicesEnabled()); }

void Clipboard::Clear() { clipboardClear(); }

void Clipboard::SetText(const std::string& strText) { clipboardSetText(strText); }

}  // namespace bau
