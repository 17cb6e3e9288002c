/*
 * Keeps the resource lists of each apartment and finds entries by number through a hash index. An
 * entry's values lie in parallel vectors under one index, so they grow and are set together. A
 * lookup appends only after a search gave 0; a take-over shifts the stored record numbers in
 * between.
 */
#include "calc/resource_quantity_list.h"

#include "core/apartment.h"

#include <algorithm>
#include <cstring>

namespace bau {

namespace {

PerApartment<BMRechenZustand> gZustand;

constexpr int32_t kSchritt = 100;

// Eight bytes of the number at a time: a number is 14 characters.
std::size_t streuwert(const std::string& nr) {
    uint64_t h = nr.size();
    for (std::size_t i = 0; i < nr.size(); i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, nr.data() + i, std::min<std::size_t>(8, nr.size() - i));
        h = (h ^ w) * 0x9E3779B97F4A7C15ull;
        // The mask in `platz` keeps only low bits, so the well-mixed high half is folded into
        // them.
        h ^= h >> 32;
    }
    return std::size_t(h);
}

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

// The place of `nr` in the index: the one holding its entry, or the free
// place where it would go.
int32_t BMMengenListe::platz(const std::string& nr) const {
    const std::size_t maske = index_.size() - 1;
    // Ends only because the index always has free places; it must not be empty here, as the mask
    // needs a power of two.
    for (std::size_t i = streuwert(nr) & maske;; i = (i + 1) & maske) {
        const int32_t k = index_[i];
        if (k == 0 || nummern[std::size_t(k)] == nr) return int32_t(i);
    }
}

int32_t BMMengenListe::suchen(const std::string& nr) const {
    return index_.empty() ? 0 : index_[std::size_t(platz(nr))];
}

int32_t BMMengenListe::anfuegen(const std::string& nr, int32_t satz) {
    if (anzahl == 0 && kapazitaet == 0) kapazitaet = kSchritt;
    ++anzahl;
    if (anzahl > kapazitaet) kapazitaet += kSchritt;
    // One more for the unused element 0: capacity 100 needs 101 elements.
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
    if (std::size_t(anzahl) * 2 > index_.size()) {
        // The first entry makes 256 places; entry 129 (258 > 256) doubles them to 512. Places
        // depend on the mask, so old entries are placed anew.
        std::vector<int32_t> alt(std::max<std::size_t>(256, index_.size() * 2), 0);
        alt.swap(index_);
        for (const int32_t k : alt)
            if (k > 0) index_[std::size_t(platz(nummern[std::size_t(k)]))] = k;
    }
    int32_t& eintrag = index_[std::size_t(platz(nr))];
    if (eintrag == 0) eintrag = anzahl;
    return anzahl;
}

void BMMengenListe::verschieben(int32_t position) {
    // An insert at 5 turns 5 into 6 and leaves 4. It must run before the new record's own position
    // is stored, or that would move too.
    for (int32_t i = 1; i <= anzahl; ++i)
        if (satzNr[std::size_t(i)] >= position) ++satzNr[std::size_t(i)];
    if (projektAbbild)
        for (auto& [nr, satz] : projektAbbild->saetze)
            if (satz.first >= position) ++satz.first;
}

void BMMengenListe::leeren() { *this = BMMengenListe{}; }

}  // namespace bau
