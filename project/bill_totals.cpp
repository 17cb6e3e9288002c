// LVSummenErmitteln: the running amounts of the open groups of each level,
// closed with their surcharges when the next group of the level (or the end
// of the bill) comes.

#include "project/bill_totals.h"

#include "base/numbers.h"
#include "base/rounding.h"
#include "base/strings.h"
#include "base/text_helpers.h"
#include "platform/utility/number_images.h"
#include "layouts/position_layout.h"
#include "layouts/project_header_layout.h"
#include "records/field_access.h"
#include "records/record_window.h"

#include <array>
#include <cmath>
#include <string_view>

namespace bau {

namespace {

namespace P = layout::LVSatz;

// The surcharges of the whole bill in header record 16: per share 1 to 4,
// then one percentage or lump sum with its mode letter ("P": percentage).
constexpr int16_t kAnteilProzent[] = {1, 9, 17, 25};
constexpr int16_t kGesamtWert = 33;
constexpr int16_t kModus = 41;

constexpr int kEbenen = 4;  // 0 the bill, 1 "HG", 2 "OG", 3 "LG"
constexpr int kBetraege = 5;
using Betraege = std::array<double, kBetraege>;

double zahl(std::string_view satz, Field f) { return util::CVD(satz.substr(std::size_t(f.pos - 1), 8)); }
std::string_view feld(std::string_view satz, Field f) {
    return satz.substr(std::size_t(f.pos - 1), std::size_t(f.width));
}

class Summen {
public:
    Betraege X[kEbenen]{};
    Betraege Z[kEbenen]{};
    Betraege T{};
    double zuschlaege = 0;
    double kosten = 0;
    double stunden = 0;

    void oeffnen(int L, std::string_view gruppe) {
        Z[L] = {zahl(gruppe, P::LvM), zahl(gruppe, P::EP1), zahl(gruppe, P::EP2), zahl(gruppe, P::EP3),
                zahl(gruppe, P::EP4)};
    }

    void schliessen(int L) {
        Betraege s{};
        if (std::abs(Z[L][0]) < 0.0001) {
            // Percentages per share.
            for (int k = 1; k < kBetraege; ++k) {
                s[k] = std::abs(Z[L][k]) > 0.0005 ? G_Runden(X[L][k] / 100 * Z[L][k], "") : 0;
                s[0] += s[k];
                zuschlaege += s[k];
            }
        } else {
            // One percentage for the whole group; the shares balanced
            // against the rounded total.
            for (int k = 0; k < kBetraege; ++k) s[k] = G_Runden(X[L][k] / 100 * Z[L][0], "");
            double roh = 0;
            G_RundungsAusgleich(1, s[1], s[2], s[3], s[4], roh, s[1], s[2], s[3], s[4], s[0]);
            zuschlaege += s[0];
        }
        for (int c = 0; c <= L; ++c)
            for (int k = 0; k < kBetraege; ++k) X[c][k] += s[k];
        if (L > 0) X[L] = {};
    }

    void position(std::string_view satz, double menge) {
        Betraege a{};
        double roh = 0;
        G_RundungsAusgleich(menge, zahl(satz, P::EP1), zahl(satz, P::EP2), zahl(satz, P::EP3), zahl(satz, P::EP4),
                            roh, a[1], a[2], a[3], a[4], a[0]);
        for (int k = 0; k < kBetraege; ++k) {
            for (auto& x : X) x[k] += a[k];
            T[k] += a[k];
        }
        stunden += G_Runden(zahl(satz, P::StS) * menge, "4");
        kosten += G_Runden(zahl(satz, P::Kos) * menge, "");
    }
};

// The variant number: the text's value rounded to an Integer (halves to
// even); -1 when not given or outside 0 to 9, which select nothing.
int variante(const Variant& v) {
    if (v.isMissing()) return -1;
    const double wert = std::nearbyint(Val(v.toString()));
    return wert >= 0 && wert <= 9 ? int(wert) : -1;
}

// Whether a position counts towards the totals (variant, assignment codes,
// the print-out flag) and which of its quantities it counts with.
struct Auswahl {
    int v = -1;
    std::string zuord;
    double aktion = 0;

    bool zaehlt(std::string_view satz) const {
        bool dabei = !G_BitGesetzt(feld(satz, P::flags), P::kBitEP_Auswerfen) || aktion > 0;
        if (v >= 0) {
            const std::string_view akz = feld(satz, P::AKz);
            if (akz == " ") {
                if (InStr(zuord, feld(satz, P::Zkz)) > 0) dabei = false;
            } else if (int(Val(akz)) == v) {
                dabei = true;
            }
        }
        return dabei && !G_BitGesetzt(feld(satz, P::flags), P::kBitNotInTotals);
    }

    double menge(std::string_view satz) const {
        if (aktion == 0) return zahl(satz, P::LvM);
        if (aktion == 1) return zahl(satz, P::ArM);
        if (aktion == 2) return zahl(satz, P::ArM) + zahl(satz, P::KArM);
        return 0;
    }
};

// The surcharges of the whole bill, after every group was closed.
void rechnungZuschlaege(const Kanal& kanal, Summen& s) {
    auto wert = [&](int16_t pos) {
        return util::CVD(DB_GetFeldBinaer(kanal, layout::LVKopf::kZuschlagSatz, layout::LVKopf::kLength, pos, 8)
                             .toString());
    };
    s.Z[0][0] = 0;
    for (int k = 1; k < kBetraege; ++k) s.Z[0][k] = wert(kAnteilProzent[k - 1]);
    s.schliessen(0);
    s.Z[0][0] = wert(kGesamtWert);
    const std::string modus =
        Trim(DB_GetFeld(kanal, layout::LVKopf::kZuschlagSatz, layout::LVKopf::kLength, kModus, 1).toString());
    if (modus == "P") {
        for (int k = 1; k < kBetraege; ++k) s.Z[0][k] = 0;
        s.schliessen(0);
    } else if (std::abs(s.Z[0][0]) > 0.0001 && std::abs(s.X[0][0]) > 0.0001) {
        // A lump sum: the total only, unrounded; the shares stay.
        s.X[0][0] += s.Z[0][0];
        s.zuschlaege += s.Z[0][0];
    }
}

}  // namespace

void LVSummenErmitteln(const Kanal& kanal, int32_t Anz, std::vector<double>& LVSumMitZuNa,
                       std::vector<double>& LVSumOhneZuNa, double& LVEnthZuNa, double& LVKostenGesamt,
                       double& LVStundenGesamt, const Variant& Varinate, const Variant& Zuord, Variant* Aktion) {
    Auswahl auswahl;
    auswahl.v = variante(Varinate);
    // Codes not given are no codes: a variant number alone selects by it.
    if (!Zuord.isMissing() && !Zuord.isNull() && !Zuord.isEmpty()) auswahl.zuord = Zuord.toString();
    if (Aktion != nullptr && Aktion->isMissing()) *Aktion = Variant(Integer(0));
    auswahl.aktion = Aktion != nullptr ? Aktion->toDouble() : 0;

    Summen s;
    (void)scanRecords(kanal, P::kLength, P::kFirstDataRecord, Anz, "LVSummenErmitteln",
                      [&](int32_t, std::string_view satz) {
                          const std::string_view art = feld(satz, P::SaA);
                          if (art == "HG" || art == "OG" || art == "LG") {
                              const int L = art == "HG" ? 1 : art == "OG" ? 2 : 3;
                              for (int e = 3; e >= L; --e) s.schliessen(e);
                              s.oeffnen(L, satz);
                          } else if (art != "UG" && art != "U1" && art != "U2" && art != "GP" && art != "--") {
                              if (auswahl.zaehlt(satz)) s.position(satz, auswahl.menge(satz));
                          }
                          return true;
                      });
    for (int e = 3; e >= 1; --e) s.schliessen(e);
    rechnungZuschlaege(kanal, s);

    LVSumMitZuNa.assign(s.X[0].begin(), s.X[0].end());
    LVSumOhneZuNa.assign(s.T.begin(), s.T.end());
    LVEnthZuNa = s.zuschlaege;
    LVKostenGesamt = s.kosten;
    LVStundenGesamt = s.stunden;
}

}  // namespace bau
