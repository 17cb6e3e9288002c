// Fuzz target of the table fields: any bytes, cut into entries of 117
// characters (the last one may be short), built into a model document. The
// table must have one row per content entry before the first empty block,
// and the field keeps its value when there is none.

#include "core/apartment.h"
#include "documents/tx_table_build.h"
#include "platform/textserver/skriptor.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bau;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> eintraege;
    for (std::size_t at = 0; at < bytes.size() && eintraege.size() < 2000; at += 117)
        eintraege.push_back(bytes.substr(at, 117));

    SkriptorDokument doc;
    doc.setField(5, 10, 20);
    std::string value = "alt";
    txTabelleBauen(doc, eintraege, 32767, 5, value);

    int32_t inhalt = 0;
    for (std::string e : eintraege) {
        e.resize(40, ' ');
        const std::size_t a = e.find_first_not_of(' '), b = e.find_last_not_of(' ');
        const std::string zelle = a == std::string::npos ? "" : e.substr(a, b - a + 1);
        if (!zelle.empty() && zelle.find_first_not_of(std::string(" \0", 2)) == std::string::npos) break;
        if (zelle != "-") ++inhalt;
    }
    const auto t = doc.tables().find(32767);
    if (inhalt == 0 && (t != doc.tables().end() || value != "alt")) std::abort();
    if (inhalt > 0 && (t == doc.tables().end() || t->second.rows != inhalt || !value.empty())) std::abort();
    Apartment::reset();
    return 0;
}
