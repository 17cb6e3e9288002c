#pragma once
// The five savers that write a file whole beside its target and put it in
// its place (a document's save, a copy, a printed page, the calculation
// sheet's export, the hours export of a calculation run), for the tests of
// what a replaced file keeps.

#include "base/file_text.h"
#include "calc/run_results.h"
#include "calc/run_state.h"
#include "core/automation_error.h"
#include "legends/k7_export.h"
#include "platform/printer/surface.h"
#include "records/file_copy.h"
#include "tests/support/file_bytes.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bau::test {

// Each saver writes the content of a generation (0, 1: small and
// different; 2: large) over its file in the folder; false when it failed.
struct Saver {
    const char* name;
    const char* file;
    std::function<bool(const std::string& folder, int generation)> save;
};

// The sources of the copy, one per generation.
inline void putCopySources(const std::filesystem::path& folder) {
    for (int g = 0; g < 3; ++g)
        putBytes(folder / ("quelle" + std::to_string(g) + ".bin"),
                 std::string(g == 2 ? 60000 : 3000 + 500 * g, char('n' + g)));
}

inline const std::vector<Saver>& savers() {
    static const std::vector<Saver> all = {
        {"a document's save", "export.xml",
         [](const std::string& folder, int g) {
             return writeWholeFile(folder + "export.xml", std::string(g == 2 ? 60000 : 2000 + 700 * g, char('a' + g)))
                 .ok();
         }},
        {"a copy", "kopie.bin",
         [](const std::string& folder, int g) {
             return D_FileCopy(folder + "quelle" + std::to_string(g) + ".bin", folder + "kopie.bin");
         }},
        {"a printed page", "seite-001.svg",
         [](const std::string& folder, int g) {
             Surface page(210, 297, 10);
             for (int i = 0; i < (g == 2 ? 600 : 20 + 10 * g); ++i) page.line(10, 10 + i, 200, 10 + i, Pen{});
             return page.writeSvg(folder, "seite").ok();
         }},
        {"the calculation sheet's export", "k7.txt",
         [](const std::string& folder, int g) {
             try {
                 K7ExportDateiOeffnen(folder + "k7.txt");
                 K7Zeile z;
                 z.BNr.assign("LLOHN1");
                 z.Erg = 2 + g;
                 for (int i = 0; i < (g == 2 ? 200 : 10 + 5 * g); ++i) k7ExportSchreiben(z, 1.0);
                 K7ExportDateiSchliessen();
                 return true;
             } catch (const AutomationError&) {
                 try {
                     K7ExportDateiSchliessen();
                 } catch (const AutomationError&) {
                 }
                 return false;
             }
         }},
        {"the hours export of a calculation run", "stunden.dat",
         [](const std::string& folder, int g) {
             rechenlauf::StundenExport stunden;
             std::vector<double>& h = rechenlaufZustand().COStunden;
             h.assign(10000, 0.0);
             for (int b = 0; b < (g == 2 ? 2000 : 30 + 10 * g); ++b) h[std::size_t(b * 3)] = 1.5 + b + g;
             try {
                 if (!stunden.oeffnen(folder + "stunden.dat")) return false;
                 stunden.summen();
                 stunden.abschliessen();
                 return true;
             } catch (const AutomationError&) {
                 return false;
             }
         }},
    };
    return all;
}

// What the saver writes for the generation, as written into a folder of its
// own in `dir` (made, with the copy's sources); empty when it failed.
inline std::string contentOf(const Saver& saver, const std::filesystem::path& dir, int generation) {
    const std::filesystem::path folder = dir / ("muster" + std::to_string(generation));
    std::filesystem::create_directories(folder);
    putCopySources(folder);
    return saver.save(folder.string() + "/", generation) ? bytesOf(folder / saver.file) : std::string();
}

}  // namespace bau::test
