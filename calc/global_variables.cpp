// The in-memory table of the open project's global calculation variables.

#include "calc/global_variables.h"

#include "base/strings.h"
#include "calc/formula_syntax.h"
#include "core/apartment.h"
#include "platform/utility/text_ops.h"

#include <algorithm>

namespace bau {

namespace {

// Keeps one table of global variables per apartment and answers lookups from it. The registered
// hooks fill it through GlobVarLesen and GlobVarTabelleLaden and empty it again, and the loaded
// flag decides whether globVarWert, GlobVarTabelleHolen and GlobVarAnzahl see the rows at all.
// GlobVarVerweiseListen works on a formula line alone and does not touch the table.
PerApartment<GlobVarTabelleState> g_tabelle;

// The block list stays as it is; the next GlobVarLesen resets it.
void tabelleLeeren() {
    GlobVarTabelleState& t = globVarTabelle();
    t.namen.clear();
    t.texte.clear();
    t.werte.clear();
    t.geladen = false;
}

void lesenUndLaden(const Kanal& plv, const Kanal& pk7, int32_t& pk7Anz, int16_t nachkomma) {
    std::vector<GlobVarZeile> zeilen;
    GlobVarLesen(plv, pk7, pk7Anz, zeilen);
    GlobVarTabelleLaden(zeilen, nachkomma);
}

// The project's open and close reach this table in every apartment.
[[maybe_unused]] const bool g_hooksGesetzt = [] {
    // Runs within the initialiser of the constant, so no caller has to register the hooks.
    setGlobVarHookDefaults({tabelleLeeren, lesenUndLaden});
    return true;
}();

}  // namespace

GlobVarTabelleState& globVarTabelle() { return g_tabelle.get(); }

void GlobVarTabelleLaden(const std::vector<GlobVarZeile>& zeilen, int16_t /*nachkomma*/) {
    GlobVarTabelleState& t = globVarTabelle();
    // All three lists get the full row count first, so one index means the same row in each, even
    // where a row is skipped below.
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


// Changes the flag only: the rows stay, so clearing it hides them and setting it again brings them
// back.
void GlobVarGeladenSetzen(bool geladen) { globVarTabelle().geladen = geladen; }

void GlobVarZuweisungErlauben(bool erlaubt) { globVarTabelle().zuweisungErlaubt = erlaubt; }

bool globVarWert(std::string_view name, double& wert) {
    const GlobVarTabelleState& t = globVarTabelle();
    if (!t.geladen) return false;
    for (std::size_t i = 0; i < t.namen.size(); ++i) {
        // Only the stored side is converted, so the caller must pass upper case. The empty test
        // keeps rows without "=" from matching, and of equal names the first row wins.
        if (!t.namen[i].empty() && UCase(t.namen[i]) == name) {
            wert = t.werte[i];
            return true;
        }
    }
    return false;
}

void GlobVarAnzeigen() {}

void GlobVarVerweiseListen(const std::string& zeile, std::vector<std::string>& namen) {
    std::string kopie = zeile;
    int16_t status = 0;
    // Used here for its normalising, which also puts the names in upper case; the status is
    // dropped.
    FormelSyntaxPruefen(kopie, status);
    const auto n = static_cast<std::size_t>(std::count(kopie.begin(), kopie.end(), '&'));
    namen.assign(n, {});
    std::size_t start = 0, naechster = 0;
    for (std::size_t runde = 0; runde < n; ++runde) {
        const std::size_t s = kopie.find('&', start);
        if (s == std::string::npos) break;  // names that touch took the rest in: the later entries stay empty
        const std::size_t e = std::min(kopie.find_first_of(" ;+-*/()", s), kopie.size());
        // For "&A+&B&C" the entries are "&A", "&B&C" and an empty one, since no delimiter parts
        // the last two names.
        namen[naechster++] = kopie.substr(s, e - s);
        start = e;
    }
}

}  // namespace bau
