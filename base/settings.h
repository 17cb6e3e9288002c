#pragma once
// The settings of the apartment (`glEinstellungen` and the start-up values):
// one field per registry value, named as the value. Start-up fills them on
// every run and nothing writes them back; the one setting changed in memory
// by another module is `glDrPrj`. Folder settings end with "/".

#include <array>
#include <cstdint>
#include <string>

namespace bau {

struct Einstellungen {
    // Fixed start-up values.
    std::string glAppTitel;
    std::string glProduktCode;
    std::string glRegCommon;
    std::string glRegProgramm;

    // Computed at start-up.
    bool glTerminalServer = false;
    std::string glTausenderTrenner;
    std::string glDezimalTrenner;
    std::string glDatumTrenner;
    std::string glTab;
    std::string glTextbausteinePf;
    std::string glSprache;

    // Read from the registry, in reading order.
    double glAnpassen = 0;
    std::string glUsr;
    std::string glUsrHom;
    std::string glExePf;
    std::string glPrjPf;
    std::string glStmPf;
    std::string glArchPf;
    std::string glTmpPf;
    std::string glExpPf;
    std::string glDruDokPf;
    std::string glQV2Dat;
    std::string glAdrPf;
    int16_t glUsrPrjAnz = 0;
    std::array<std::string, 10> glUsrPrj;  // 1 to 9; element 0 unused
    std::string glDocVorlPf;
    std::string glABBDat;
    std::string glHBVDat;
    std::string glADDInsPf;
    int32_t glHfE = 0, glHfgE = 0, glHfK = 0;
    int32_t glVfE = 0, glVfgE = 0, glVfK = 0;
    bool glBeep = false, glInsert = false, glSelect = false, glFillChars = false;
    // The print flags keep the stored number: the print set-up tells -1 from
    // other values that are on.
    int16_t glDrPrj = 0, glDrDat = 0, glDrZeit = 0, glDrUID = 0;
    int16_t glPPBund = 0;
    // The stored number of glFillChars: only -1 switches an input box's fill
    // character on, a stored 1 does not.
    int16_t glFillCharsZahl = 0;
    std::string glPPDruckKopfFile, glPPZusAdr, glPPLogoFile, glPPWaZeFile;
    std::string glScreenFont;
    std::string glPPFont;
    std::string glPPLTxtFont;
    std::string Laenderkennung;  // registry value "Länderkennung"
    int16_t InputOverwritePasteMode = 0;
    bool MdiChildEscUnload = false;

    // Settings of this build: the company name of new file headers (up to
    // 40 characters) and the installation id of event log and print setup
    // (10 characters, blank-padded).
    std::string AnwenderFirma;
    std::string glInstallationsKennung;
};

// The settings of the calling apartment.
Einstellungen& einstellungen();

}  // namespace bau
