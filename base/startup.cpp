#include "base/startup.h"

#include "base/error_object.h"
#include "base/registry_layer.h"
#include "base/settings.h"
#include "base/settings_reader.h"
#include "base/startup_steps.h"
#include "base/strings.h"
#include "base/trace.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "platform/dialog/dialog_host.h"
#include "platform/helperservice/hilfsdienst.h"
#include "platform/registry/file_hive_store.h"
#include "platform/registry/home.h"
#include "platform/registry/keys.h"
#include "platform/registry/machine_defaults.h"
#include "platform/system/system_info.h"
#include "platform/textservice/textdienst.h"

#include <string>

namespace bau {

namespace {

constexpr Integer kTrue = -1;
constexpr Integer kFalse = 0;

const char* const kSprachStandard = "Austria";

void festeWerteSetzen() {
    Einstellungen& e = einstellungen();
    e.glAppTitel = regkeys::kAppTitel;
    e.glProduktCode = "QV4_4";
    e.glRegCommon = regkeys::kRegCommon;
    e.glRegProgramm = regkeys::kRegProgramm;
}

// "95 ", "NT " or three blanks, then major "." minor; warns of a version
// newer than the ones the server knows.
std::string betriebssystemPruefen() {
    WindowsVersion v = systemInfo().windowsVersion();
    std::string os = "   ";
    bool unbekannt = false;
    if (v.platform == 1) {
        os = "95 ";
        unbekannt = v.major >= 4 && v.minor > 90;
    } else if (v.platform == 2) {
        os = "NT ";
        unbekannt = v.major >= 5 && v.minor > 2;
    }
    if (unbekannt)
        dialogHost().messageBox("Unbekannte Betriebssystemversion.\r\n"
                                "Unter Umständen funktioniert die Anwendung nicht in allen Bereichen! ",
                                vbCritical, "Achtung");
    os += std::to_string(v.major) + "." + std::to_string(v.minor);
    if (TraceLevel3()) TraceLog1(kTraceModulBasis, "Verifying OS ... {1}", os);
    return os;
}

// Its folder settings would stay empty and every file land in the current
// directory, or a "?" in place of the character would name another folder:
// no setting is read, the error log and the error object are told, and the
// object being created is not made.
[[noreturn]] void heimVerweigern(int32_t number, const std::string& text) {
    FehlerMelden(number, "G_Init", text);
    throw AutomationError(number, "G_Init", text);
}

}  // namespace

void ServerStart() {
    // A relative home is fixed here for the process, before the client can
    // change its current directory.
    (void)bauserverHome();
    // The settings' files are looked at once for the whole start-up.
    const reg::OneLookPerCall look;
    (void)hilfsdienst().IstDebugModus();
    festeWerteSetzen();
    IsTerminalserver();
    (void)G_Init(10);
    (void)G_InitSprache();
}

Integer G_Init(float groesse) {
    const reg::OneLookPerCall look;
    if (TraceOn()) TraceLog(kTraceModulBasis, "G_Init()");
    festeWerteSetzen();
    const Einstellungen& e = einstellungen();

    if (TraceLevel3()) TraceLog(kTraceModulBasis, "Verifying OS ...");
    std::string os = betriebssystemPruefen();
    if (os.starts_with("  ")) {
        dialogHost().messageBox("Falsche Windowsversion!", vbCritical, "Fehler");
        return kFalse;
    }

    // The registry and every folder lie in the home folder: before either is
    // touched, a home the server cannot name ends the start-up.
    const HomeFolder home = homeFolder();
    if (!home.refusal.empty()) heimVerweigern(home.number, home.refusal);

    if (TraceLevel3()) TraceLog(kTraceModulBasis, "Verifying registry permissions");
    reg::HKEY key = 0;
    if (int32_t rc = registry().createKey(reg::HKEY_CURRENT_USER, e.glRegProgramm, key)) {
        dialogHost().messageBox("Schreibzugriff auf die Registrierungsdatei nicht möglich!", vbCritical,
                                "Fehler " + std::to_string(rc));
        return kFalse;
    }
    (void)registry().closeKey(key);

    if (TraceLevel3()) TraceLog(kTraceModulBasis, "Reading country settings");
    readCountrySettings();

    // A fresh machine gets its defaults before the first copy to a user; a
    // failure shows up as the missing-keys box of the copy.
    (void)reg::ensureMachineDefaults();

    if (TraceLevel3()) TraceLog(kTraceModulBasis, "Searching for common registry keys");
    if (Reg_GetValue(reg::HKEY_CURRENT_USER, e.glRegCommon, regval::glAdrPf).isEmpty())
        Reg_Copy_Key(e.glRegCommon);
    if (TraceLevel3()) TraceLog(kTraceModulBasis, "Searching for program registry keys");
    if (Reg_GetValue(reg::HKEY_CURRENT_USER, e.glRegProgramm, regval::glPrjPf).isEmpty())
        Reg_Copy_Key(e.glRegProgramm);

    TakeOverPrevVersionUserSettings();
    G_InitZeichen();
    readSettings(groesse, home.server);
    return kTrue;
}

Integer G_InitSprache() {
    const reg::OneLookPerCall look;
    festeWerteSetzen();
    Einstellungen& e = einstellungen();
    const std::string uiName = e.glProduktCode + "_Sprache";
    const std::string druckName = e.glProduktCode + "_PRNSprache";

    // A missing value reads as Empty, whose text is empty.
    std::string uiSprache = Reg_GetValue(reg::HKEY_CURRENT_USER, e.glRegProgramm, uiName).toString();
    if (uiSprache.empty()) {
        uiSprache = kSprachStandard;
        Reg_SetValue(reg::HKEY_CURRENT_USER, e.glRegProgramm, uiName, uiSprache);
    }
    e.glSprache = uiSprache;

    std::string druckSprache = Reg_GetValue(reg::HKEY_CURRENT_USER, e.glRegProgramm, druckName).toString();
    if (Trim(druckSprache).empty()) {
        druckSprache = kSprachStandard;
        Reg_SetValue(reg::HKEY_CURRENT_USER, e.glRegProgramm, druckName, druckSprache);
    }

    return textdienst().TextInit(e.glExePf, e.glProduktCode, uiSprache, druckSprache);
}

void IsTerminalserver() {
    if (TraceOn()) TraceLog(kTraceModulBasis, "IsTerminalserver()");
    Einstellungen& e = einstellungen();
    e.glTerminalServer = systemInfo().terminalServicesEnabled();
    if (TraceLevel3()) TraceLog1(kTraceModulBasis, "IsTerminalServer={1}", e.glTerminalServer ? "-1" : "0");
}

void TakeOverPrevVersionUserSettings() {
    if (TraceOn()) TraceLog(kTraceModulBasis, "TakeOverPrevVersionUserSettings()");
}

}  // namespace bau
