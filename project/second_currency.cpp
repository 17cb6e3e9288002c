/*
 * Reads formula, code and factor from the calculation record of the header and, where no code was
 * ever written, derives the factor from the currency table. `Waeh` must be loaded before.
 */
#include "project/second_currency.h"

#include "base/currency_table.h"
#include "base/rounding.h"
#include "base/variant.h"
#include "project/header_fields.h"
#include "layouts/project_header_layout.h"
#include "project/project_state.h"

#include <cmath>

namespace bau {

namespace K = layout::LVKopfKalkulation;

void G_ZweitWaehrungFaktor(std::string& formel, double& faktor, std::string& zweitWaehrung) {
    std::string name = AktPrjPfad() + ".PLV";
    Kanal kanal;
    int32_t anz = 0;
    bool warOffen = false;
    DB_Open(name, access::kRecordsReadOnly, kanal, anz, warOffen);
    const int32_t satz = layout::LVKopf::kKalkulationSatz;
    const int16_t laenge = layout::LVKopf::kLength;
    formel = feldText(kanal, satz, laenge, K::zweitWaehrungFormel);
    zweitWaehrung = feldText(kanal, satz, laenge, K::zweitWaehrungCode);
    faktor = feldDouble(kanal, satz, laenge, K::zweitWaehrungFaktor);

    // Only a field full of NUL bytes counts as never written; a code of blanks is kept together
    // with its stored factor.
    if (zweitWaehrung == std::string(std::size_t(K::zweitWaehrungCode.width), '\0')) {
        zweitWaehrung = "EUR";
        Variant tabelle;
        G_WaehrungsTabelle(tabelle);
        double kurs = 0;
        std::string nachkomma;
        G_WaehrungSuchen(tabelle, projektZustand().werte.Waeh, kurs, nachkomma);
        // A rate of 2 gives the factor 0.5.
        faktor = G_Quotient(Variant(1.0), Variant(kurs)).toDouble();
    }
    // Covers stored and derived factors alike, so callers never receive a factor of practically
    // zero.
    if (std::fabs(faktor) < 1e-7) faktor = 1;
    DB_Close(kanal, warOffen);
}

}  // namespace bau
