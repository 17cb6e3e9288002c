#include "project/second_currency.h"

#include "base/currency_table.h"
#include "base/rounding.h"
#include "platform/utility/number_images.h"
#include "project/project_header_layout.h"
#include "project/project_state.h"
#include "records/field_access.h"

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
    auto feld = [&](Field f) { return DB_GetFeld(kanal, satz, laenge, int16_t(f.pos), int16_t(f.width)).toString(); };
    formel = feld(K::zweitWaehrungFormel);
    zweitWaehrung = feld(K::zweitWaehrungCode);
    const Field f = K::zweitWaehrungFaktor;
    faktor = util::CVD(DB_GetFeldBinaer(kanal, satz, laenge, int16_t(f.pos), int16_t(f.width)).toString());

    if (zweitWaehrung == std::string(std::size_t(K::zweitWaehrungCode.width), '\0')) {
        zweitWaehrung = "EUR";
        Variant tabelle;
        G_WaehrungsTabelle(tabelle);
        double kurs = 0;
        std::string nachkomma;
        G_WaehrungSuchen(tabelle, projektZustand().werte.Waeh, kurs, nachkomma);
        faktor = G_Quotient(Variant(1.0), Variant(kurs)).toDouble();
    }
    if (std::fabs(faktor) < 1e-7) faktor = 1;
    DB_Close(kanal, warOffen);
}

}  // namespace bau
