// The rating criteria of "ADRKriterien.INI": up to ten names with weights
// that must add up to exactly 100.

#include "exchange/supplier_rating.h"

#include "base/ini_file.h"
#include "base/numbers.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/text_helpers.h"
#include "core/automation_error.h"
#include "platform/dialog/dialog_host.h"
#include "platform/fs/file_system.h"
#include "platform/textservice/textdienst.h"

#include <cmath>
#include <cstdio>

namespace bau {

namespace {

constexpr const char* kQuelle = "ADRV3Cls:GetLiefBeuKritTab";
constexpr const char* kSektion = "KRITERIEN";
constexpr int32_t kTitel = 780;
constexpr int16_t kMaxKriterien = 10;
// Weights are summed as whole millionths: a sum of binary fractions (11.1
// eight times and 11.2) misses 100 by a rounding error.
constexpr double kEinheiten = 1e6;
// One hundred in the unit of kEinheiten: eight weights of 11.1 and one of 11.2 give 8 * 11,100,000
// + 11,200,000 = 100,000,000 exactly.
constexpr long long kHundert = 100'000'000;

// Gives two digits at least, so criterion 1 is looked up as "Z01" and criterion 10 as "Z10".
std::string schluessel(int16_t i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "Z%02d", int(i));
    return buf;
}

void meldung(const std::string& text, int32_t style) {
    dialogHost().messageBox(text, style, textdienst().GetText(kTitel));
}

}  // namespace

// Fills KritTab with one row per criterion, name in column 1 and weight in column 2. The table is
// replaced before the rows are parsed, so an error thrown by a bad row leaves it partly filled.
void SupplierRatings::GetLiefBeuKritTab(Variant& KritTab) {
    const std::string datei = einstellungen().glAdrPf + "ADRKriterien.INI";
    int64_t groesse = 0;
    // A missing or empty file gives one unfilled row and no message.
    if (!fileSystem().exists(datei) || !fileSystem().fileSize(datei, groesse) || groesse <= 0) {
        KritTab = Variant::array(1, 1, 1, 2);
        return;
    }
    Variant anzahl = INI_GetValue(kSektion, "Anzahlzeilen", "", datei);
    int16_t n = G_ZahlKonvert(anzahl, "I").toInteger();
    if (n < 1) {
        // After this message reading goes on with "Z01" alone, so the sum check below still
        // applies.
        meldung("Die Anzah der Zeilen ist falsch!", vbOKOnly);
        n = 1;
    } else if (n > kMaxKriterien) {
        meldung("Maximal 10 Kriterien möglich!", vbCritical);
        n = kMaxKriterien;
    }
    KritTab = Variant::array(1, n, 1, 2);
    long long summe = 0;
    bool ausserhalb = false;
    for (int16_t i = 1; i <= n; ++i) {
        const std::string key = schluessel(i);
        const std::string wert = Trim(INI_GetValue(kSektion, key, "", datei).toString());
        std::vector<std::string> teile;
        // Splits at each bar: "Preis|40" gives "Preis" and "40", an empty value gives one empty
        // part. teile[0] therefore exists in every case.
        for (std::size_t von = 0;;) {
            const std::size_t bis = wert.find('|', von);
            teile.push_back(wert.substr(von, bis == std::string::npos ? std::string::npos : bis - von));
            if (bis == std::string::npos) break;
            von = bis + 1;
        }
        if (teile.size() > 2)
            throw AutomationError(err::kSubscript, kQuelle,
                                  "Das Kriterium " + key + " hat mehr als einen Trennstrich \"|\".");
        KritTab.at(i, 1) = Variant(teile[0]);
        // A name without a bar adds nothing to the sum.
        if (teile.size() < 2) continue;
        KritTab.at(i, 2) = Variant(teile[1]);
        if (!IsNumeric(teile[1]))
            throw AutomationError(err::kTypeMismatch, kQuelle,
                                  "Die Gewichtung des Kriteriums " + key + " ist keine Zahl.");
        // The limit of 1e9 keeps the scaled weight within 1e15, so ten of them cannot overflow the
        // sum.
        const double gewicht = CDbl(teile[1]);
        // A weight far beyond 100 cannot be part of a sum of 100.
        if (std::fabs(gewicht) > 1e9) ausserhalb = true;
        else summe += std::llround(gewicht * kEinheiten);
    }
    if (ausserhalb || summe != kHundert) {
        meldung("Die Summe der Gewichtungen muss 100 betragen!", vbCritical);
        // Names stay; column 2 now holds Integer 0 where it otherwise holds the text from the
        // file.
        for (int16_t i = 1; i <= n; ++i) KritTab.at(i, 2) = Variant(Integer{0});
    }
}

}  // namespace bau
