#include "calc/resource_quantity_list.h"

#include "core/apartment.h"

namespace bau {

namespace {

PerApartment<BMRechenZustand> gZustand;

constexpr int32_t kSchritt = 100;

}  // namespace

BMRechenZustand& bmRechenZustand() { return gZustand.get(); }

BMMengenListe& BMMengenListeVon(char kind) {
    auto& l = bmRechenZustand().listen;
    switch (kind) {
    case 'M': return l[1];
    case 'G': return l[2];
    case 'A': return l[3];
    default: return l[0];
    }
}

int32_t BMMengenListe::suchen(const std::string& nr) const {
    const auto it = index_.find(nr);
    return it == index_.end() ? 0 : it->second;
}

int32_t BMMengenListe::anfuegen(const std::string& nr, int32_t satz) {
    if (anzahl == 0 && kapazitaet == 0) kapazitaet = kSchritt;
    ++anzahl;
    if (anzahl > kapazitaet) kapazitaet += kSchritt;
    const std::size_t n = std::size_t(kapazitaet) + 1;
    if (nummern.size() < n) {
        nummern.resize(n);
        satzNr.resize(n, 0);
        summe.resize(n, 0);
        summeWp.resize(n, 0);
        gelesen.resize(n);
    }
    const std::size_t i = std::size_t(anzahl);
    nummern[i] = nr;
    satzNr[i] = satz;
    summe[i] = 0;
    summeWp[i] = 0;
    gelesen[i].clear();
    // The first entry of a number is the one a lookup finds.
    index_.emplace(nr, anzahl);
    return anzahl;
}

void BMMengenListe::verschieben(int32_t position) {
    for (int32_t i = 1; i <= anzahl; ++i)
        if (satzNr[std::size_t(i)] >= position) ++satzNr[std::size_t(i)];
    if (projektAbbild)
        for (auto& [nr, satz] : projektAbbild->saetze)
            if (satz.first >= position) ++satz.first;
}

void BMMengenListe::leeren() { *this = BMMengenListe{}; }

}  // namespace bau
