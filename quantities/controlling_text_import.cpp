// Merging a cost-type text file into the controlling tables.

#include "quantities/controlling_text.h"

#include "base/error_object.h"
#include "base/file_text.h"
#include "core/automation_error.h"
#include "project/project_state.h"
#include "quantities/controlling_koa.h"
#include "records/channel_table.h"

namespace bau {

namespace {

constexpr Long kKeinProjekt = 99003;
constexpr const char* kImport = "CO_KOA:ImportASCII";
// A foreign file may hold thousands of unreadable lines: the first are
// reported one by one, the rest in one report.
constexpr std::size_t kMeldungenJeArt = 100;

// Prefers the detail a status carries and falls back to the general text of its error code when
// there is none.
std::string beschreibung(const Status& s) { return s.detail.empty() ? errorText(s.code) : s.detail; }

}  // namespace

// Reads the file once and then runs one merge per chosen kind over the same lines. The kinds are
// independent: a chain that fails or is damaged is reported and the loop goes on with the next, so
// an import can be applied in part.
void CO_KOA::ImportASCII(std::string& strASCIIFile, bool& bHauptgruppen, bool& bGruppen, bool& bGruppen_Bezeichnung,
                         bool& bGruppen_Gruppenzuordnung, bool& bKostenarten, bool& bKostenarten_Bezeichnung, bool&,
                         bool& bKostenarten_Gruppenzuordnung, bool& bKostenarten_Ist_Kosten, bool&) {
    ProjektZustand& p = projektZustand();
    if (liveEntry(p.PLVKan) == nullptr) {
        FehlerMelden(kKeinProjekt, kImport);
        return;
    }
    std::string inhalt;
    if (Status s = readWholeFile(strASCIIFile, inhalt); !s.ok()) {
        FehlerMelden(s.code, kImport, strASCIIFile + ": " + beschreibung(s));
    } else {
        // The size passed in is the limit: TextdateiZeilenLesen fills slots 1 to size - 1, leaves
        // slot 0 unused and shrinks the vector to the lines read. An overflow is reported, but the
        // lines already read are still merged.
        std::vector<std::string> zeilen(std::size_t(kostentext::kMaxZeilen) + 1);
        if (Status s = kostentext::TextdateiZeilenLesen(inhalt, zeilen); !s.ok())
            FehlerMelden(s.code, kImport,
                         strASCIIFile + ": mehr als " + std::to_string(kostentext::kMaxZeilen) +
                             " Zeilen; nur die ersten werden gelesen.");
        struct Wahl {
            bool gewaehlt;
            controlling::KettenArt kette;
            kostentext::Importart art;
        };
        // The maximum bounds new entries only: an 'H' line with number 12 is skipped when the
        // chain has no entry 12, but updates an existing one. A new entry takes its text from the
        // line even when the switch for the Bezeichnung is off.
        const Wahl wahl[] = {
            {bHauptgruppen, controlling::kHauptgruppen, {'H', 10, 12, 9, true, false, true, false}},
            {bGruppen, controlling::kGruppen, {'G', 10, 12, 99, bGruppen_Bezeichnung, bGruppen_Gruppenzuordnung, true, false}},
            {bKostenarten, controlling::kKostenarten,
             {'K', 9, 12, 9999, bKostenarten_Bezeichnung, bKostenarten_Gruppenzuordnung, bKostenarten_Ist_Kosten, true}},
        };
        for (const Wahl& w : wahl) {
            if (!w.gewaehlt) continue;
            std::vector<kostentext::Zeilenfehler> fehler;
            Status status;
            const controlling::Aenderung a = controlling::ketteAendern(
                p.PLVKan, p.PK7Kan, p.PK7Ind, w.kette,
                [&](controlling::Kette& k) { return kostentext::zeilenMischen(zeilen, w.art, k, fehler); }, status);
            // Reported once the lock is given back: a client's handler may
            // take its time.
            if (a == controlling::Aenderung::Fehlgeschlagen)
                FehlerMelden(status.code, kImport, strASCIIFile + ": " + beschreibung(status));
            if (a == controlling::Aenderung::Beschaedigt)
                FehlerMelden(kKeinProjekt, kImport,
                             strASCIIFile + ": die Kette \"" + std::string(1, w.kette.art) +
                                 "\" ist beschädigt; nichts übernommen.");
            // With 250 rejected lines this loop reports 100, and the report after it counts the
            // other 150 under the error number of the first one left out.
            for (std::size_t i = 0; i < fehler.size() && i < kMeldungenJeArt; ++i)
                FehlerMelden(fehler[i].nummer, kImport, strASCIIFile + ": " + fehler[i].text);
            if (fehler.size() > kMeldungenJeArt)
                FehlerMelden(fehler[kMeldungenJeArt].nummer, kImport,
                             strASCIIFile + ": " + std::to_string(fehler.size() - kMeldungenJeArt) +
                                 " weitere Zeilen nicht übernommen.");
        }
    }
    // Runs after a failed read or merge too; the missing project above is the one early return. An
    // AutomationError becomes a report here instead of leaving the method.
    try {
        DBOpen();
    } catch (const AutomationError& e) {
        FehlerMelden(e.number(), kImport, e.description());
    }
}

}  // namespace bau
