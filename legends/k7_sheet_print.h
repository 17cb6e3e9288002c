#pragma once
// The calculation-sheet print: one printed row per evaluated line of a K7
// sheet, the column rules of a row, the number format of a printed
// quantity, the long text of a line and the column headings of the sheet
// legends "Leg_K7" and "Leg_K7_Buch". Inside the analysis program the row
// routine writes export records instead (k7_export.h).
//
// Invariants
// - The print state is one per apartment (`k7DruckZustand()`); a routine
//   that prints a sheet sets it before it asks the line evaluator for its
//   print action 2 (calc/k7_print_hook.h, filled from here at load time).
// - A row routine without print object or without column table raises 91
//   at the call, before anything is drawn.
// - Flags are Integers: -1 on, 0 off (any value other than 0 counts as on).

#include "layouts/k7_line.h"
#include "platform/printer/paginor.h"
#include "records/channels.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bau {

struct K7DruckZustand {
    // The preview of rows and heads; the same object the legend drawer holds.
    std::shared_ptr<Paginor_4> K7DruckObjekt;
    // x positions 0 to 14 in layout units (1 description, 2 right edge of
    // BAS, 3 quantity, 4 unit price, 5 to 8 components, 9 total, 10 formula
    // and text, 11 formula heading of the book sheet, 13 and 14 quantity and
    // PZZA headings); empty until the caller sets it.
    std::vector<int32_t> K7Spalten;
    int16_t K7DruckIZeilen = 0;
    int16_t K7DruckEZeilen = 0;
    int16_t K7DruckNullzeilen = 0;
    int16_t K7DruckBMNummer = 0;
    int16_t K7DruckBMText = 0;
    int16_t K7DruckAnsatz = 0;
    int16_t K7DruckBAS = 0;
    int16_t K7DruckPreise = 0;
    int16_t K7DruckLangtext = 0;
    int16_t K7DruckPlatzPruefen = 0;
    std::string K7Blattart;     // "0" ruled sheet, any other value book sheet
    std::string K7Blattformat;     // "Q" adds a thick rule at column 2
    std::string K7WaehrungText;
    // File number of the open export text file; 0 = records are dropped.
    int16_t K7ExportKanal = 0;
    // The project's ".PK7" with the lines' long texts (chain "S").
    Kanal K7TextKanal;
    int32_t K7TextAnzahl = 0;
    // Depth of the line in the expansion of position references (0 for the
    // sheet's own lines); set by the evaluator's print action.
    int16_t K7Ebene = 0;
    // True inside the analysis program: rows become export records. The
    // default is whether the upper-cased name of the running executable
    // contains "QV4PRISMA".
    bool K7Analyseprogramm = false;
    // Where the next export record goes in the file on `K7ExportKanal`
    // (kept for the open of that number only).
    uint64_t exportSerial = 0;
    int64_t exportPosition = 0;
};

K7DruckZustand& k7DruckZustand();

// Whether an executable of that name is the analysis program.
bool istAnalyseprogramm(const std::string& exeName);

void K7ZeileDrucken(K7Zeile& Zeile, double& Faktor);
void K7ZeileLinien(int32_t y, int32_t Hoehe);
std::string K7Zahlenformat(double x);
void K7ZeilentextDrucken(int32_t ErsterBlock);
void K7LegendeDrucken();

}  // namespace bau
