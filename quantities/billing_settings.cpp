// The billing settings `AbrEinstellungen` in record 5 of ".PLV": written by
// `ABV.Rechnen` from its eighteen bounds, read by the run.

#include "quantities/billing_internal.h"
#include "quantities/billing_run.h"
#include "quantities/measurement_sheets.h"

#include "base/numbers.h"
#include "base/page_legend.h"
#include "base/strings.h"
#include "base/text_helpers.h"
#include "core/record.h"
#include "layouts/billing_settings_layout.h"
#include "layouts/project_header_layout.h"
#include "project/header_fields.h"
#include "project/project_state.h"
#include "records/record_shift.h"

#include <array>

namespace bau {

namespace E = layout::AbrEinstellungen;

namespace {

constexpr int32_t kSatz = layout::LVKopf::kAufmassSatz;
constexpr int kLaenge = layout::LVKopf::kLength;

// A numeric bound: empty is 0, anything else a 16-bit whole number or the
// conversion error.
int16_t zahl(const std::string& s) { return s.empty() ? int16_t(0) : CInt(s); }

void schreiben(const Kanal& plv, Field f, std::string_view bytes) {
    raiseIfFailed(writeInRecord(plv, kSatz, f.pos, bytes.substr(0, std::size_t(f.width)), kLaenge), "ABV:Rechnen");
}

std::string feld(const Record& r, Field f) { return r.text(f); }

// The settings' record as it stands; the run's own fields are set from the
// bounds, every other byte written as read.
void einstellungenSchreiben(const Kanal& plv, const std::array<int16_t, 12>& zahlen,
                            const std::array<std::string, 6>& texte) {
    Record r(std::size_t(kLaenge), '\0');
    const std::array<Field, 4> lzAz{E::VonLZ, E::BisLZ, E::vonAZ, E::bisAZ};
    for (std::size_t i = 0; i < 4; ++i) r.setInt16(lzAz[i].pos, zahlen[i]);
    r.setText(E::vonBTC, texte[0]);
    r.setText(E::bisBTC, texte[1]);
    r.setText(E::VonPos, texte[2]);
    r.setText(E::BisPos, texte[3]);
    r.setText(E::vonAMBL, texte[4]);
    r.setText(E::bisAMBL, texte[5]);
    const std::array<Field, 8> weitere{E::vonFirma, E::bisFirma, E::vonPartie, E::bisPartie,
                                       E::vonVorgang, E::bisVorgang, E::vonTakt, E::bisTakt};
    for (std::size_t i = 0; i < 8; ++i) r.setInt16(weitere[i].pos, zahlen[4 + i]);
    // 186 to 203: the add mode and the fields cleared with it, 0.
    schreiben(plv, E::kBoundsRun, std::string_view(r.bytes()).substr(std::size_t(E::kBoundsRun.pos - 1)));
    const std::string null2(2, '\0');
    for (Field f : E::kCleared) schreiben(plv, f, null2);
    for (Field f : {E::FormelNachrechnen, E::PosFilterArt}) schreiben(plv, f, null2);
    schreiben(plv, E::kBlanked, std::string(std::size_t(E::kBlanked.width), ' '));
}

int16_t ganz(const Record& r, Field f) { return r.int16(f.pos); }

void ordnen(int16_t& von, int16_t& bis) {
    Variant v(von), b(bis);
    G_VonBisBereich(v, b);
    von = v.toInteger();
    bis = b.toInteger();
}

void ordnen(std::string& von, std::string& bis) {
    Variant v(von), b(bis);
    G_VonBisBereich(v, b);
    von = v.toString();
    bis = b.toString();
}

}  // namespace

void ABV::Rechnen(std::string& VonLZ, std::string& BisLZ, std::string& vonAZ, std::string& bisAZ,
                  std::string& vonBTC, std::string& bisBTC, std::string& VonPos, std::string& BisPos,
                  std::string& vonAMBL, std::string& bisAMBL, std::string& vonFirma, std::string& bisFirma,
                  std::string& vonPartie, std::string& bisPartie, std::string& vonVorgang,
                  std::string& bisVorgang, std::string& vonTakt, std::string& bisTakt) {
    // Every bound is converted before any is written: a bound that is no
    // number leaves the stored settings as they were.
    const std::array<int16_t, 12> zahlen{zahl(VonLZ),     zahl(BisLZ),      zahl(vonAZ),      zahl(bisAZ),
                                         zahl(vonFirma),  zahl(bisFirma),   zahl(vonPartie),  zahl(bisPartie),
                                         zahl(vonVorgang), zahl(bisVorgang), zahl(vonTakt),    zahl(bisTakt)};
    const std::array<std::string, 6> texte{vonBTC, bisBTC, VonPos, BisPos, vonAMBL, bisAMBL};
    ProjektZustand& p = projektZustand();
    einstellungenSchreiben(p.PLVKan, zahlen, texte);

    int16_t art = 0;
    AufmassLaufen(art);
}

void AufmassLaufen(int16_t& Abrechnungsart) {
    // The run holds ".PAV" exclusively: the project's own channels make
    // way, and are opened again however the run ends.
    struct Wiederoeffnen {
        ~Wiederoeffnen() {
            try {
                ProjektZustand& z = projektZustand();
                std::string pav = AktPrjPfad() + ".PAV";
                DB_Open(pav, access::kRecordsShared2, z.PAVKan, z.PAVInd, z.PAVKanWasOpen);
                seitendateiOeffnen(AktPrjPfad() + ".PAF", z.PAFKan, z.PAFInd, z.PAFKanWasOpen);
            } catch (...) {
                // The channels stay closed; their next use reports them dead.
            }
        }
    };
    ProjektZustand& p = projektZustand();
    for (Kanal* k : {&p.PAVKan, &p.PAFKan}) {
        if (k->nr > 0) DB_Close(*k, false);
        *k = {};
    }
    Wiederoeffnen wiederoeffnen;
    AufmassAbrechnen(Abrechnungsart);
}

namespace abrechnung {

Grenzen einstellungenLesen(const Kanal& plv) {
    std::string daten;
    raiseIfFailed(readRecord(plv, kSatz, daten, kLaenge), "AufmassAbrechnen");
    daten.resize(std::size_t(kLaenge), '\0');
    const Record r(std::move(daten));
    Grenzen g;
    g.vonLz = ganz(r, E::VonLZ);
    g.bisLz = ganz(r, E::BisLZ);
    g.vonAz = ganz(r, E::vonAZ);
    g.bisAz = ganz(r, E::bisAZ);
    g.vonBTC = feld(r, E::vonBTC);
    g.bisBTC = feld(r, E::bisBTC);
    g.filterArt = ganz(r, E::PosFilterArt);
    g.vonPos = std::string(std::size_t(E::VonPos.width), ' ');
    g.bisPos = g.vonPos;
    if (g.filterArt == 0) {
        g.vonPos = feld(r, E::VonPos);
        g.bisPos = feld(r, E::BisPos);
    } else if (g.filterArt == 1) {
        g.buchstaben = RTrim(feld(r, E::VonPos));
    } else if (g.filterArt == 3) {
        Variant nummer(Trim(feld(r, E::VonPos)));
        g.zaNummer = G_ZahlKonvert(nummer, "I").toInteger();
    }
    g.vonAMBL = feld(r, E::vonAMBL);
    g.bisAMBL = feld(r, E::bisAMBL);
    g.vonFi = ganz(r, E::vonFirma);
    g.bisFi = ganz(r, E::bisFirma);
    g.vonPa = ganz(r, E::vonPartie);
    g.bisPa = ganz(r, E::bisPartie);
    g.vonTask = ganz(r, E::vonVorgang);
    g.bisTask = ganz(r, E::bisVorgang);
    g.vonTakt = ganz(r, E::vonTakt);
    g.bisTakt = ganz(r, E::bisTakt);
    g.addierModus = ganz(r, E::AddierModus);
    g.lzVonNull = ganz(r, E::LzVonNull);
    g.nachrechnen = ganz(r, E::FormelNachrechnen);

    // The legends of the whole-bill lists bill every position.
    const std::string& legende = legendenZustand().LegendeAktuell;
    if (legende == "Leg_Ambl03" || legende == "Leg_Ambl03Q") {
        g.filterArt = 0;
        g.vonPos = std::string(14, ' ');
        g.bisPos = std::string(14, char(255));
        g.buchstaben.clear();
        g.zaNummer = 0;
    }

    ordnen(g.vonLz, g.bisLz);
    ordnen(g.vonAz, g.bisAz);
    ordnen(g.vonBTC, g.bisBTC);
    ordnen(g.vonPos, g.bisPos);
    ordnen(g.vonAMBL, g.bisAMBL);
    ordnen(g.vonFi, g.bisFi);
    ordnen(g.vonPa, g.bisPa);
    ordnen(g.vonTask, g.bisTask);
    ordnen(g.vonTakt, g.bisTakt);
    return g;
}

}  // namespace abrechnung

}  // namespace bau
