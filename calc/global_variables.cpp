// The in-memory table of the open project's global calculation variables.

#include "calc/global_variables.h"

#include "base/strings.h"
#include "core/apartment.h"

namespace bau {

namespace {
PerApartment<GlobVarTabelleState> g_tabelle;
}

GlobVarTabelleState& globVarTabelle() { return g_tabelle.get(); }

void GlobVarTabelleLaden(const std::vector<GlobVarZeile>& zeilen, int16_t /*nachkomma*/) {
    GlobVarTabelleState& t = globVarTabelle();
    t.namen.assign(zeilen.size(), {});
    t.texte.assign(zeilen.size(), {});
    t.werte.assign(zeilen.size(), 0.0);
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        const std::string_view text = zeilen[i].text.view();
        const std::size_t p = text.find('=');
        // A row without "=" keeps an empty name and text and the value 0, but counts.
        if (p == std::string_view::npos) continue;
        t.namen[i] = Trim(text.substr(0, p));
        t.texte[i] = std::string(text);
        t.werte[i] = zeilen[i].wert;
    }
    t.geladen = true;
}

void GlobVarTabelleHolen(std::vector<std::string>& texte, std::vector<double>& werte) {
    const GlobVarTabelleState& t = globVarTabelle();
    if (!t.geladen) return;
    texte = t.texte;
    werte = t.werte;
}

int16_t GlobVarAnzahl() {
    const GlobVarTabelleState& t = globVarTabelle();
    return t.geladen ? static_cast<int16_t>(t.namen.size()) : int16_t{-1};
}

void GlobVarTabelleLeeren() {
    GlobVarTabelleState& t = globVarTabelle();
    t.namen.clear();
    t.texte.clear();
    t.werte.clear();
    t.geladen = false;
}

void GlobVarGeladenSetzen(bool geladen) { globVarTabelle().geladen = geladen; }

void GlobVarZuweisungErlauben(bool erlaubt) { globVarTabelle().zuweisungErlaubt = erlaubt; }

bool globVarWert(std::string_view name, double& wert) {
    const GlobVarTabelleState& t = globVarTabelle();
    if (!t.geladen) return false;
    for (std::size_t i = 0; i < t.namen.size(); ++i) {
        if (!t.namen[i].empty() && UCase(t.namen[i]) == name) {
            wert = t.werte[i];
            return true;
        }
    }
    return false;
}

}  // namespace bau
