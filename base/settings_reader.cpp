#include "base/settings_reader.h"

#include "core/automation_error.h"
#include "base/host_form.h"
#include "base/numbers.h"
#include "base/registry_layer.h"
#include "base/settings.h"
#include "base/startup_steps.h"
#include "base/strings.h"
#include "base/trace.h"
#include "platform/fs/file_system.h"
#include "platform/fs/scratch_files.h"
#include "platform/locale/locale.h"
#include "platform/registry/keys.h"
#include "platform/utility/text_ops.h"

#include <cmath>
#include <vector>
#include <string>

namespace bau {

namespace {

using reg::HKEY_CURRENT_USER;
using reg::HKEY_LOCAL_MACHINE;

constexpr const char* kCommon = regkeys::kRegCommon;
constexpr const char* kProgramm = regkeys::kRegProgramm;

// The system colours of window background and window text.
constexpr int32_t kFensterHintergrund = static_cast<int32_t>(0x80000005u);
constexpr int32_t kFensterText = static_cast<int32_t>(0x80000008u);

// The colours and the flags of the common key, in reading order.
struct Farbe {
    const char* name;
    int32_t Einstellungen::*feld;
    int32_t standard;
};
constexpr Farbe kFarben[] = {
    {"glHfE", &Einstellungen::glHfE, kFensterHintergrund}, {"glHfgE", &Einstellungen::glHfgE, kFensterHintergrund},
    {"glHfK", &Einstellungen::glHfK, kFensterHintergrund}, {"glVfE", &Einstellungen::glVfE, kFensterText},
    {"glVfgE", &Einstellungen::glVfgE, kFensterText},      {"glVfK", &Einstellungen::glVfK, kFensterText},
};
struct Schalter {
    const char* name;
    bool Einstellungen::*feld;
};
constexpr Schalter kSchalter[] = {
    {"glBeep", &Einstellungen::glBeep},     {"glInsert", &Einstellungen::glInsert},
    {"glSelect", &Einstellungen::glSelect}, {"glFillChars", &Einstellungen::glFillChars},
};
// The print flags, read right after the switches.
struct Druckschalter {
    const char* name;
    int16_t Einstellungen::*feld;
};
constexpr Druckschalter kDruckschalter[] = {
    {"glDrPrj", &Einstellungen::glDrPrj},   {"glDrDat", &Einstellungen::glDrDat},
    {"glDrZeit", &Einstellungen::glDrZeit}, {"glDrUID", &Einstellungen::glDrUID},
    {"glPPBund", &Einstellungen::glPPBund},
};

// The value's text; empty when the value is missing or empty.
std::string rohText(const char* key, const char* name, reg::HKEY hive = HKEY_CURRENT_USER) {
    return Reg_GetValue(hive, key, name).toString();
}

std::string text(const char* key, const char* name, std::string standard = {}) {
    std::string t = rohText(key, name);
    return t.empty() ? standard : t;
}

double zahl(const char* key, const char* name, double standard) {
    std::string t = rohText(key, name);
    return t.empty() ? standard : settingNumber(t);
}

// In the user's notation, as the regional settings write numbers.
double landesZahl(const char* key, const char* name, reg::HKEY hive = HKEY_CURRENT_USER) {
    std::string t = rohText(key, name, hive);
    if (t.empty() || !IsNumeric(t)) return 0;
    return CDbl(t);
}

// A whole number by the number rule, rounded as CInt/CLng round.
template <class T>
T ganzeZahl(const char* key, const char* name, T standard) {
    std::string t = rohText(key, name);
    if (t.empty()) return standard;
    try {
        if constexpr (sizeof(T) == 2)
            return CInt(Val(t));
        else
            return CLng(Val(t));
    } catch (const AutomationError&) {
        return 0;
    }
}

// A folder setting that is not absolute is taken from the server's home
// folder `home` (BAUSERVER_HOME), where the first start-up makes its
// folders; left relative it would land wherever the process happens to run.
std::string ordner(const std::string& home, std::string t) {
    if (t.empty() || t[0] == '/' || t[0] == '\\' || (t.size() > 1 && t[1] == ':')) return t;
    return home + "/" + t;
}

std::string ordner(const std::string& home, const char* key, const char* name, std::string standard = {}) {
    return ordner(home, text(key, name, std::move(standard)));
}

bool schalter(const char* key, const char* name) { return zahl(key, name, 0) != 0; }

// A flag that keeps its number: a whole 16-bit number as stored, any other
// value that is on as -1.
int16_t druckschalter(const char* key, const char* name) {
    double v = zahl(key, name, 0);
    if (v == 0) return 0;
    if (v == std::trunc(v) && v >= -32768 && v <= 32767) return static_cast<int16_t>(v);
    return -1;
}

char trenner(char zeichen, char standard) {
    std::string t = util::QPTrim(std::string(1, zeichen));
    return t.empty() ? standard : t[0];
}

// The temp folder is made when it is missing (one level; a failure is left
// for the first writer to report; a file of its name makes the creation
// fail as well, so it is passed over). Only whether it is there counts: a
// listing of a temp folder full of files would cost every start-up a call
// per file. It is a server path, made through the file layer like every
// other. A relative folder (left so only by a drive form) is not made: it
// would land wherever the process runs. It is the server's scratch, made
// anew where a power cut took it: its name goes unsynced.
void tempOrdnerAnlegen(const std::string& ordner) {
    if (ordner.empty() || (ordner[0] != '/' && ordner[0] != '\\')) return;
    FileSystem& fs = fileSystem();
    const scratch::FolderMaking eigenerOrdner;
    if (!fs.exists(ordner)) (void)fs.createFolder(ordner);
}

}  // namespace

double settingNumber(std::string_view text) {
    try {
        return Val(text);
    } catch (const AutomationError&) {
        return 0;
    }
}

void readCountrySettings() {
    Einstellungen& e = einstellungen();
    loadLocaleFromRegistry();
    const LocaleProfile& l = currentLocale();
    e.glTausenderTrenner = std::string(1, trenner(l.thousandsSep, '.'));
    e.glDezimalTrenner = std::string(1, trenner(l.decimalSep, ','));
    e.glDatumTrenner = std::string(1, trenner(l.dateSep, '.'));
    e.glTab = "\t";
}

void readSettings(float groesse, const std::string& home) {
    Einstellungen& e = einstellungen();

    e.glAnpassen = landesZahl(kCommon, "glAnpassen");
    L_Skalierung(groesse);

    e.glUsr = Trim(rohText(kCommon, "glUsr"));
    if (TraceLevel3()) TraceLog(kTraceModulBasis, "Reading settings ...");

    // A user's own home folder is only honoured on a terminal server.
    double userHomeFlag = landesZahl(kCommon, "UserHomeFlag", HKEY_LOCAL_MACHINE);
    reg::HKEY homeHive = (userHomeFlag != 0 && e.glTerminalServer) ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    e.glUsrHom = ordner(home, rohText(kCommon, "glUsrHom", homeHive));

    e.glExePf = ordner(home, kProgramm, "glExePf");
    e.glPrjPf = ordner(home, kProgramm, "glPrjPf");
    e.glStmPf = ordner(home, kProgramm, "glStmPf");
    e.glArchPf = ordner(home, kProgramm, "glArchPf");
    e.glTmpPf = ordner(home, kCommon, "glTmpPf", e.glUsrHom + "Temp/");
    tempOrdnerAnlegen(e.glTmpPf);
    e.glExpPf = ordner(home, kProgramm, "glExpPf");
    e.glDruDokPf = ordner(home, kProgramm, "glDruDokPf");
    e.glQV2Dat = text(kProgramm, "glQV2Dat");
    e.glAdrPf = ordner(home, kCommon, "glAdrPf");
    e.glUsrPrjAnz = ganzeZahl<int16_t>(kProgramm, "glUsrPrjAnz", 4);
    for (int i = 1; i <= 9; ++i)
        e.glUsrPrj[i] = text(kProgramm, ("glUsrPrj(" + std::to_string(i) + ")").c_str());
    e.glTextbausteinePf = e.glAdrPf + "Textbausteine";
    e.glDocVorlPf = ordner(home, kProgramm, "glDocVorlPf");
    e.glABBDat = ordner(home, kProgramm, "glABBDat");
    e.glHBVDat = text(kProgramm, "glHBVDat");
    e.glADDInsPf = ordner(home, kProgramm, "glADDInsPf", e.glExePf + "Add-Ins/");

    for (const auto& [name, feld, standard] : kFarben) e.*feld = ganzeZahl<int32_t>(kCommon, name, standard);
    for (const auto& [name, feld] : kSchalter) e.*feld = schalter(kCommon, name);
    for (const auto& [name, feld] : kDruckschalter) e.*feld = druckschalter(kCommon, name);
    e.glFillCharsZahl = ganzeZahl<int16_t>(kCommon, "glFillChars", 0);

    e.glPPDruckKopfFile = text(kCommon, "glPPDruckKopfFile");
    e.glPPZusAdr = text(kCommon, "glPPZusAdr");
    e.glPPLogoFile = text(kCommon, "glPPLogoFile");
    e.glPPWaZeFile = text(kCommon, "glPPWaZeFile");
    e.glScreenFont = text(kCommon, "glScreenFont", "MS Sans Serif");
    e.glPPFont = text(kCommon, "glPPFont", "Arial");
    e.glPPLTxtFont = text(kCommon, "glPPLTxtFont", "Arial");
    // The host form is made here at the latest; its status bar shows the
    // screen font.
    MDIMain().StatusBarUI.FontName = e.glScreenFont;

    e.Laenderkennung = text(kProgramm, regval::Laenderkennung, "AT");
    e.InputOverwritePasteMode = ganzeZahl<int16_t>(kCommon, "InputOverwritePasteMode", 0);
    e.MdiChildEscUnload = schalter(kCommon, "MdiChildEscUnload");

    // Settings of this build: the company name of new file headers and the
    // installation id, a fixed field of 10 characters.
    e.AnwenderFirma = Left(Trim(rohText(kCommon, "AnwenderFirma")), 40);
    std::string kennung = Left(Trim(rohText(kCommon, "glInstallationsKennung")), 10);
    e.glInstallationsKennung = kennung + std::string(10 - kennung.size(), ' ');

    if (TraceLevel3()) {
        TraceLog1(kTraceModulBasis, "MdiChildEscUnload={1}", e.MdiChildEscUnload ? "True" : "False");
        TraceLog(kTraceModulBasis, "Reading settings ... ok");
    }
}

}  // namespace bau
