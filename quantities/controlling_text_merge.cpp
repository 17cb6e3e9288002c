// Reading the lines of a cost-type text file and merging them into a
// controlling chain.

#include "quantities/controlling_text.h"

#include "base/numbers.h"
#include "base/strings.h"
#include "core/automation_error.h"
#include "core/record.h"
#include "layouts/controlling_layout.h"

#include <algorithm>
#include <optional>

namespace bau::kostentext {

namespace {

namespace E = layout::COEintrag;

constexpr int kBezeichnungVon = 13;
constexpr int kZuordnungVon = 53;
constexpr int kBetragVon = 59;
constexpr int kBetragBreite = 12;
constexpr int kKontoVon = 83;

// Mid(ziel, pos, breite) := Mid(zeile, von, breite): only as far as the line
// reaches, so a field beyond the line's end stays as it was.
void feldUebernehmen(std::string& ziel, Field feld, const std::string& zeile, int von) {
    if (int(zeile.size()) < von) return;
    const std::size_t n = std::min<std::size_t>(std::size_t(feld.width), zeile.size() - std::size_t(von - 1));
    ziel.replace(std::size_t(feld.pos - 1), n, zeile, std::size_t(von - 1), n);
}

std::string spalten(const std::string& zeile, int von, int bis) { return Mid(zeile, von, bis - von + 1); }

// The number columns as a whole number of the Integer range; nothing when
// they hold anything else (blanks only, a fraction, letters, NUL bytes).
std::optional<int16_t> ganzeZahl(const std::string& text) {
    const std::string t = Trim(text);
    std::size_t i = 0;
    bool negativ = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negativ = t[i++] == '-';
    if (i == t.size()) return std::nullopt;
    int32_t wert = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
        wert = wert * 10 + (t[i] - '0');
        if (wert > 32768) return std::nullopt;
    }
    if (negativ) wert = -wert;
    if (wert > INT16_MAX) return std::nullopt;
    return int16_t(wert);
}

// The Integer at position 1, read in place: the merge compares it often.
int16_t nummerVon(const std::string& e) {
    return int16_t(uint16_t(uint8_t(e[0])) | uint16_t(uint16_t(uint8_t(e[1])) << 8));
}

// What one line asks of its entry, checked before anything changes.
struct Zeilenwerte {
    int16_t nummer = 0;
    std::optional<double> betrag;
};

std::string zeilenName(std::size_t i) { return "Zeile " + std::to_string(i); }

bool zeilePruefen(const std::string& zeile, std::size_t i, const Importart& art, Zeilenwerte& w,
                  std::vector<Zeilenfehler>& fehler) {
    const std::optional<int16_t> nr = ganzeZahl(spalten(zeile, art.nummerVon, art.nummerBis));
    if (!nr) {
        fehler.push_back({err::kTypeMismatch, zeilenName(i) + ": keine ganze Zahl in den Spalten " +
                                                  std::to_string(art.nummerVon) + " bis " +
                                                  std::to_string(art.nummerBis) + "."});
        return false;
    }
    w.nummer = *nr;
    const std::string betrag = Trim(spalten(zeile, kBetragVon, kBetragVon + kBetragBreite - 1));
    if (art.ist && !betrag.empty()) {
        try {
            w.betrag = CDbl(betrag);
        } catch (const AutomationError& e) {
            fehler.push_back({e.number(), zeilenName(i) + ": der Betrag \"" + betrag + "\" ist keine Zahl."});
            return false;
        }
    }
    return true;
}

std::string neuerEintrag(const std::string& zeile, int16_t nummer) {
    std::string e(std::size_t(E::kLength), ' ');
    feldUebernehmen(e, E::bezeichnung, zeile, kBezeichnungVon);
    Record r(std::move(e));
    r.setInt16(E::nummer.pos, nummer);
    return std::move(r.bytes());
}

void felderUebernehmen(std::string& e, const std::string& zeile, const Importart& art, const Zeilenwerte& w) {
    if (art.bezeichnung) feldUebernehmen(e, E::bezeichnung, zeile, kBezeichnungVon);
    if (art.zuordnung) feldUebernehmen(e, E::gruppenzuordnung, zeile, kZuordnungVon);
    if (art.konto) feldUebernehmen(e, E::kontonummer, zeile, kKontoVon);
    Record r(std::move(e));
    r.setInt16(E::nummer.pos, w.nummer);
    if (w.betrag) r.setDbl(E::ist.pos, *w.betrag);
    e = std::move(r.bytes());
}

// A full table is reported once, at the first line it refuses.
void voll(std::size_t i, std::vector<Zeilenfehler>& fehler, bool& gemeldet) {
    if (gemeldet) return;
    gemeldet = true;
    fehler.push_back({err::kSubscript, zeilenName(i) + ": die Tabelle ist voll (" + std::to_string(kMaxEintraege) +
                                           " Einträge); neue Nummern ab hier werden nicht übernommen."});
}

// The search and insertion as written: the first entry of the number, else
// a new entry before the first entry with a greater number.
bool woertlichMischen(const std::vector<std::string>& zeilen, const Importart& art, controlling::Kette& k,
                      std::vector<Zeilenfehler>& fehler) {
    std::vector<std::string> t(k.daten.begin() + 1, k.daten.begin() + 1 + k.n);
    bool geaendert = false, vollGemeldet = false;
    for (std::size_t i = 2; i < zeilen.size(); ++i) {
        const std::string& zeile = zeilen[i];
        if (zeile.empty() || zeile[0] != art.buchstabe) continue;
        Zeilenwerte w;
        if (!zeilePruefen(zeile, i, art, w, fehler)) continue;
        std::size_t gefunden = t.size(), groesser = t.size();
        for (std::size_t j = 0; j < t.size(); ++j) {
            const int16_t nr = nummerVon(t[j]);
            if (nr == w.nummer) {
                gefunden = j;
                break;
            }
            if (nr > w.nummer && groesser == t.size()) groesser = j;
        }
        if (gefunden == t.size()) {
            if (w.nummer > art.maximum) continue;
            if (t.size() >= std::size_t(kMaxEintraege)) {
                voll(i, fehler, vollGemeldet);
                continue;
            }
            gefunden = groesser;
            t.insert(t.begin() + std::ptrdiff_t(gefunden), neuerEintrag(zeile, w.nummer));
        }
        felderUebernehmen(t[gefunden], zeile, art, w);
        geaendert = true;
    }
    for (std::size_t j = 0; j < t.size(); ++j) {
        if (j + 1 > std::size_t(k.n)) (void)k.anfuegen(std::move(t[j]));
        else k.daten[j + 1] = std::move(t[j]);
    }
    return geaendert;
}

// The same result for a chain in number order: every number is found at
// its first entry through an index, a new one is kept aside and merged in
// before the first greater number at the end (no stored entry has its
// number, and later insertions keep the order).
bool geordnetMischen(const std::vector<std::string>& zeilen, const Importart& art, controlling::Kette& k,
                     std::vector<Zeilenfehler>& fehler) {
    constexpr int32_t kVersatz = 32768;
    std::vector<int32_t> erster(65536, 0);  // 1 .. n stored, n + 1 .. new entries; 0 none
    for (int j = k.n; j >= 1; --j) erster[std::size_t(nummerVon(k.daten[std::size_t(j)]) + kVersatz)] = j;
    std::vector<std::string> neu;
    bool geaendert = false, vollGemeldet = false;
    for (std::size_t i = 2; i < zeilen.size(); ++i) {
        const std::string& zeile = zeilen[i];
        if (zeile.empty() || zeile[0] != art.buchstabe) continue;
        Zeilenwerte w;
        if (!zeilePruefen(zeile, i, art, w, fehler)) continue;
        int32_t& platz = erster[std::size_t(w.nummer + kVersatz)];
        if (platz == 0) {
            if (w.nummer > art.maximum) continue;
            if (std::size_t(k.n) + neu.size() >= std::size_t(kMaxEintraege)) {
                voll(i, fehler, vollGemeldet);
                continue;
            }
            neu.push_back(neuerEintrag(zeile, w.nummer));
            platz = k.n + int32_t(neu.size());
        }
        std::string& e = platz <= k.n ? k.daten[std::size_t(platz)] : neu[std::size_t(platz - k.n - 1)];
        felderUebernehmen(e, zeile, art, w);
        geaendert = true;
    }
    if (neu.empty()) return geaendert;
    // New numbers are all different: sorted by number alone.
    std::vector<std::pair<int16_t, uint32_t>> ordnung;
    ordnung.reserve(neu.size());
    for (std::size_t j = 0; j < neu.size(); ++j) ordnung.emplace_back(nummerVon(neu[j]), uint32_t(j));
    std::sort(ordnung.begin(), ordnung.end());
    std::vector<std::string> alle;
    alle.reserve(std::size_t(k.n) + neu.size());
    std::size_t a = 1, b = 0;
    while (a <= std::size_t(k.n) || b < ordnung.size()) {
        const bool neuZuerst = b < ordnung.size() && (a > std::size_t(k.n) || ordnung[b].first < nummerVon(k.daten[a]));
        alle.push_back(std::move(neuZuerst ? neu[ordnung[b++].second] : k.daten[a++]));
    }
    const int16_t alt = k.n;
    for (std::size_t j = 0; j < alle.size(); ++j) {
        if (j + 1 > std::size_t(alt)) (void)k.anfuegen(std::move(alle[j]));
        else k.daten[j + 1] = std::move(alle[j]);
    }
    return true;
}

}  // namespace

Status TextdateiZeilenLesen(std::string_view inhalt, std::vector<std::string>& zeilen) {
    const std::size_t obergrenze = zeilen.empty() ? 0 : zeilen.size() - 1;
    std::size_t n = 0;
    std::size_t at = 0;
    Status status;
    while (at < inhalt.size()) {
        std::size_t ende = at;
        while (ende < inhalt.size() && inhalt[ende] != '\r' && inhalt[ende] != '\n') ++ende;
        std::string_view zeile = inhalt.substr(at, ende - at);
        at = ende;
        if (at < inhalt.size()) at += inhalt.compare(at, 2, "\r\n") == 0 ? 2 : 1;
        if (n + 1 > obergrenze) {
            status = Status::Error(err::kSubscript, errorText(err::kSubscript));
            break;
        }
        ++n;
        if (n > 1) zeile.remove_prefix(std::min(zeile.find_first_not_of(' '), zeile.size()));
        zeilen[n].assign(zeile);
    }
    zeilen.resize(n + 1);
    return status;
}

bool zeilenMischen(const std::vector<std::string>& zeilen, const Importart& art, controlling::Kette& kette,
                   std::vector<Zeilenfehler>& fehler, bool woertlich) {
    bool geordnet = !woertlich;
    for (int j = 2; geordnet && j <= kette.n; ++j)
        geordnet = nummerVon(kette.daten[std::size_t(j - 1)]) <= nummerVon(kette.daten[std::size_t(j)]);
    return geordnet ? geordnetMischen(zeilen, art, kette, fehler) : woertlichMischen(zeilen, art, kette, fehler);
}

}  // namespace bau::kostentext
