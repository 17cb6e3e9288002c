#include "resources/resource_files.h"

#include "base/error_object.h"
#include "base/settings.h"
#include "core/apartment.h"
#include "platform/fs/file_system.h"
#include "records/file_header.h"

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

// The master data are only read: a master file that is missing, or too
// short to hold its header area, is not created (an empty price list would
// stand in for the real one from then on); it stays unopened. False then.
bool stammOeffnen(const std::string& pfad, int16_t modus, BMDatei& datei) {
    const std::optional<DateiTyp> typ = dateiTypVon(pfad);
    int64_t laenge = 0;
    if (typ && fileSystem().fileSize(pfad, laenge).ok() && laenge >= typ->kopfbereich()) {
        oeffnen(pfad, modus, datei);
        return true;
    }
    datei = BMDatei{};
    return false;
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
    std::string fehlend;
    for (std::size_t i = 0; i < stamm.size(); ++i)
        if (!stammOeffnen(stammBasis + kSatzEndungen[i], access::kRecordsReadOnly, *stamm[i]))
            fehlend += " " + stammBasis + kSatzEndungen[i];
    if (!stammOeffnen(stammBasis + kSpeicherEndung, access::kBytesShared, z.StammBMF))
        fehlend += " " + stammBasis + kSpeicherEndung;
    // One report for the set: the calculation then finds no master resources.
    if (!fehlend.empty()) FehlerMelden(err::kFileNotFound, "BMDateienOeffnen", errorText(err::kFileNotFound) + ":" + fehlend);
}

void BMDateienSchliessen() {
    BMDateienZustand& z = bmDateien();
    for (BMDatei* d : projektSaetze(z)) schliessen(*d);
    schliessen(z.BMF);
    for (BMDatei* d : stammSaetze(z)) schliessen(*d);
    schliessen(z.StammBMF);
}

}  // namespace bau
