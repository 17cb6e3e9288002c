/*
 * Prepares a print preview from the current settings and project values. PP_Einrichten sets the
 * job's identity and footer directly on the preview, while PP_EinstellungenAnwenden passes the
 * remaining options as a property bag. The two share no state and neither calls the other, so a
 * caller needs both for a complete set-up.
 */
#include "base/print_setup.h"

#include "base/date_value.h"
#include "base/format.h"
#include "base/path_helpers.h"
#include "base/project_basics.h"
#include "base/project_basics.h"
#include "base/settings.h"
#include "platform/system/version.h"

namespace bau {

std::string printVersionText(int major, int minor) {
    // The minor number is padded, so 4 and 5 give "4.05".
    return std::to_string(major) + "." + Format(static_cast<double>(minor), "00");
}

void PP_Einrichten(Paginor_4& druck, int32_t auftrag) {
    const Einstellungen& e = einstellungen();
    druck.SetJobValue(auftrag);
    // Only -1 prints the project; the footer flags count any other value too.
    druck.SetProjectText(e.glDrPrj == -1 ? projektBasis().AktPrjPfad : std::string());
    druck.SetFooterStamp(PP_FussStempel());
    druck.SetProgramName(e.glAppTitel);
    druck.SetVersion(printVersionText(version::kMajor, version::kMinor));
    druck.SetInstallationId(e.glInstallationsKennung);
}

std::string PP_FussStempel() {
    const Einstellungen& e = einstellungen();
    // One reading of the clock, so date and time belong together at midnight.
    const double jetzt = Now();
    std::string stempel;
    if (e.glDrUID != 0) {
        stempel = e.glUsr;
        // The separator depends on what follows: user and time without a date give "user / time",
        // and the user alone has no trailing separator.
        if (e.glDrZeit != 0 || e.glDrDat != 0) stempel += " / ";
    }
    if (e.glDrDat != 0) {
        stempel += FormatDate(jetzt, "dd.mm.yyyy");
        if (e.glDrZeit != 0) stempel += " - ";
    }
    if (e.glDrZeit != 0) stempel += Format(jetzt, "Short Time");
    return stempel;
}

std::shared_ptr<PropertyBag> PP_DruckEinstellungen(int16_t wasserzeichen) {
    const Einstellungen& e = einstellungen();
    auto bag = std::make_shared<PropertyBag>();
    bag->WriteProperty("StdDruckFont", e.glPPFont);
    bag->WriteProperty("CenterPrinting", e.glPPBund);
    bag->WriteProperty("WaterMarkPicture", e.glPPWaZeFile);
    // Any value other than 0 turns the watermark on.
    bag->WriteProperty("PrintWaterMark", wasserzeichen != 0);
    bag->WriteProperty("ExportPath", e.glDruDokPf);
    bag->WriteProperty("EnableHelp", true);
    // Without a project file name the general archive folder applies, otherwise the project's
    // documents folder. value_or covers a file name set while the project path is empty, which
    // gives empty text.
    bag->WriteProperty("ArchivPath", projektBasis().PrjDateiName.empty() ? e.glArchPf
                                                               : D_ProjektDokumentOrdner().value_or(std::string()));
    return bag;
}

void PP_EinstellungenAnwenden(Paginor_4& druck, int16_t wasserzeichen) {
    std::shared_ptr<PropertyBag> bag = PP_DruckEinstellungen(wasserzeichen);
    druck.ApplySettings(*bag);
}

}  // namespace bau
