// Fuzz target of the element side's stored input: the input is an element
// store ".PEF" as another program may have left it (any bytes, any length).
// An element's lines and text are read from it by the heads its first
// Longs name, and its first bytes are read as line and object entries. The
// reads must end, load at most their table and never crash.

#include "core/apartment.h"
#include "core/automation_error.h"
#include "fuzz/fuzz_file.h"
#include "quantities/element_lines.h"
#include "quantities/object_lines.h"
#include "platform/utility/number_images.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace bau;

// A folder of its own for the run, removed when the run ends, and the
// server's home while it runs.
const std::filesystem::path& ordner() { return fuzz::homeRunFolder(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path datei = ordner() / "E.PEF";
    fuzz::writeFile(datei, bytes);
    Elementzeile z;
    elementZeileAusEintrag(bytes, z);
    (void)objektZeileAusEintrag(bytes);
    // Heads: the first block of the data area, and the Longs at bytes 5 and 9.
    const int32_t koepfe[] = {11, bytes.size() >= 8 ? util::CVL(bytes.substr(4, 4)) : 0,
                              bytes.size() >= 12 ? util::CVL(bytes.substr(8, 4)) : 0};
    try {
        ElementListe liste;
        if (ElementFormelDateiOeffnen(liste, (ordner() / "E").string())) {
            auto blatt = std::make_unique<ElementBlatt>();
            for (int32_t kopf : koepfe) {
                std::vector<int32_t> bloecke{0, kopf};
                std::vector<std::string> pfad{"X"};
                int16_t n = 0;
                (void)ElementZeilenLesen(&liste, "X", bloecke, *blatt, n, pfad);
                if (n < 0 || n > kElementZeilenMax) std::abort();
                std::string text;
                std::vector<int32_t> textBloecke{0, kopf};
                (void)ElementKetteLesenSchreiben(1, "A", "X", textBloecke, text, liste.pef, liste.pefAnz);
            }
        }
    } catch (const AutomationError&) {
        // A file the platform refuses is reported, not a crash.
    }
    Apartment::reset();
    return 0;
}
