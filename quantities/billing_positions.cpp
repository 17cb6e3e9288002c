// The positions of the billing run: read by number at its start, and their
// quantities and chain heads written at its end.

#include "quantities/billing_internal.h"

#include "base/host_form.h"
#include "layouts/position_layout.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/number_images.h"
#include "records/by_key.h"
#include "records/record_shift.h"

#include <algorithm>

namespace bau::abrechnung {

namespace P = layout::LVSatz;

namespace {

// The ".PAF" block of the position's first billed row.
constexpr Field kAbrKopf = P::Res278;
constexpr int32_t kStueck = 4096;  // records read at once

void feldSchreiben(std::string_view satz, Field f, std::string bild, std::vector<FieldWrite>& writes) {
    if (satz.substr(std::size_t(f.pos - 1), std::size_t(f.width)) != bild) writes.push_back({f.pos, std::move(bild)});
}

}  // namespace

Fortschritt::Fortschritt(int32_t von, int32_t bis, int32_t beschriftung) {
    MDIMain().StatusBar_Handler(1, von, bis, textdienst().GetText(beschriftung));
}

Fortschritt::~Fortschritt() {
    try {
        MDIMain().StatusBar_Handler(3, 0, 0, "");
    } catch (...) {
        // The host's display is no reason to fail the run.
    }
}

void Fortschritt::schritt(int32_t wert, int32_t zaehler) {
    if (zaehler % 10 == 0) MDIMain().StatusBar_Handler(2, wert, 0, "");
}

Positionen positionenLesen(const Kanal& plv, int32_t anz) {
    Positionen positionen;
    positionen.reserve(std::size_t(std::max(anz - P::kFirstDataRecord + 1, 0)));
    std::string daten;
    for (int32_t von = P::kFirstDataRecord; von <= anz; von += kStueck) {
        const int32_t bis = std::min(anz, von + kStueck - 1);
        raiseIfFailed(readBytes(plv, int64_t(von - 1) * P::kLength + 1,
                                std::size_t(bis - von + 1) * std::size_t(P::kLength), daten),
                      "AufmassAbrechnen");
        for (int32_t r = von; r <= bis; ++r) {
            const std::string_view satz = std::string_view(daten).substr(std::size_t(r - von) * P::kLength, P::kLength);
            Posten p;
            p.Mark = satz[std::size_t(P::Mark.pos - 1)];
            p.ZA = util::CVI(satz.substr(std::size_t(P::ZA.pos - 1), 2));
            positionen.try_emplace(std::string(satz.substr(std::size_t(P::PNr.pos - 1), 14)), p);
        }
    }
    return positionen;
}

void positionenSchreiben(const Kanal& plv, const Positionen& positionen, bool addieren) {
    int32_t anz = 0;
    DB_GetAnz(anz, plv);
    Fortschritt fortschritt(P::kFirstDataRecord, anz, 14215);
    const KeyPlace platz{P::PNr, P::kFirstDataRecord, false, P::kLength};
    // Positions met already: where a number stands twice, the first record
    // takes the sums and the others none.
    std::unordered_map<std::string, bool> gesehen;
    gesehen.reserve(positionen.size());
    int32_t zaehler = 0;
    writeFieldsOfEachRecord(plv, platz, [&](int32_t r, std::string_view satz, std::vector<FieldWrite>& writes) {
        fortschritt.schritt(r, ++zaehler);
        const std::string nr(satz.substr(std::size_t(P::PNr.pos - 1), 14));
        Posten summe;
        if (gesehen.try_emplace(nr, true).second) {
            auto p = positionen.find(nr);
            if (p != positionen.end()) summe = p->second;
        }
        double arm = summe.A, karm = summe.B - summe.A;
        if (addieren) {
            arm += util::CVD(satz.substr(std::size_t(P::ArM.pos - 1), 8));
            karm += util::CVD(satz.substr(std::size_t(P::KArM.pos - 1), 8));
        }
        feldSchreiben(satz, P::ArM, util::MKD(arm), writes);
        feldSchreiben(satz, P::KArM, util::MKD(karm), writes);
        feldSchreiben(satz, kAbrKopf, util::MKL(summe.kopf), writes);
    });
}

}  // namespace bau::abrechnung
