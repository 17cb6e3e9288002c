#include "resources/resource_files.h"

#include "base/settings.h"
#include "core/apartment.h"

#include <array>

namespace bau {

namespace {

PerApartment<BMDateienZustand> gDateien;

constexpr std::array<const char*, 4> kSatzEndungen{".BML", ".BMM", ".BMG", ".BMA"};
constexpr const char* kSpeicherEndung = ".BMF";

std::array<BMDatei*, 4> projektSaetze(BMDateienZustand& z) { return {&z.BML, &z.BMM, &z.BMG, &z.BMA}; }
std::array<BMDatei*, 4> stammSaetze(BMDateienZustand& z) {
    return {&z.StammBML, &z.StammBMM, &z.StammBMG, &z.StammBMA};
}

void oeffnen(const std::string& pfad, int16_t modus, BMDatei& datei) {
    std::string name = pfad;
    DB_Open(name, modus, datei.kanal, datei.Anz, datei.KanWasOpen);
}

void schliessen(BMDatei& datei) {
    if (datei.KanWasOpen) return;  // not ours: it stays open on its channel
    DB_Close(datei.kanal, false);
    datei.kanal = {};
}

}  // namespace

BMDateienZustand& bmDateien() { return gDateien.get(); }

void BMDateienOeffnen(const std::string& basePath, int16_t accessMode, bool& failed) {
    BMDateienZustand& z = bmDateien();
    const std::array<BMDatei*, 4> projekt = projektSaetze(z);
    for (std::size_t i = 0; i < projekt.size(); ++i) {
        oeffnen(basePath + kSatzEndungen[i], accessMode, *projekt[i]);
        if (projekt[i]->kanal.nr < 1) {
            failed = true;
            return;
        }
    }
    oeffnen(basePath + kSpeicherEndung, access::kBytesShared, z.BMF);

    const std::string stammBasis = einstellungen().glStmPf + z.StammDatenName;
    const std::array<BMDatei*, 4> stamm = stammSaetze(z);
    for (std::size_t i = 0; i < stamm.size(); ++i)
        oeffnen(stammBasis + kSatzEndungen[i], access::kRecordsReadOnly, *stamm[i]);
    oeffnen(stammBasis + kSpeicherEndung, access::kBytesShared, z.StammBMF);
}

void BMDateienSchliessen() {
    BMDateienZustand& z = bmDateien();
    for (BMDatei* d : projektSaetze(z)) schliessen(*d);
    schliessen(z.BMF);
    for (BMDatei* d : stammSaetze(z)) schliessen(*d);
    schliessen(z.StammBMF);
}

}  // namespace bau
