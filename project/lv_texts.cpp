// LV: the position's texts in ".PLT" (long text, extended short text, note)
// and its second-language texts.

#include "project/lv.h"

#include "base/strings.h"
#include "core/automation_error.h"
#include "project/header_fields.h"
#include "project/lv_hooks.h"
#include "project/lv_state.h"
#include "layouts/position_layout.h"
#include "project/project_state.h"
#include "project/text_sets.h"
#include "records/chain_packers.h"

namespace bau {

namespace {

namespace P = layout::LVSatz;
// Reading and writing both pass this same value to DB_FolgeText, so change it for both directions
// or not at all.
constexpr int16_t kFuellcode = 32;

// The two second-language fields whose "|" would move text between the
// three fields of the chain.
void ohneTrenner(const std::string& v, const char* quelle, const char* feld) {
    if (v.find('|') == std::string::npos) return;
    throw AutomationError(err::kIllegalCall, quelle,
                          std::string(feld) + " der zweiten Sprache darf kein \"|\" enthalten.");
}

}  // namespace

// Fetches one text chain from the ".PLT" channel, starting at the head block number the position
// record holds. A head of 0 or less means the position has no such text and gives "" without a
// file access. The result never comes from k.text, so a text that was set but not yet written is
// not returned here.
std::string LV::ketteLesen(Kette& k, int32_t kopf) {
    if (kopf <= 0) return "";
    // The list is zeroed afresh and the head goes into slot 1. With a capacity of 10 it has 12
    // entries, indexes 0 to 11.
    k.bloecke.assign(k.kapazitaet + 2, 0);
    k.bloecke[1] = kopf;
    ProjektZustand& p = projektZustand();
    std::string text;
    (void)DB_FolgeText(1, kPLTTextChunk, std::string(1, k.art), LVSatz().text(P::PNr), p.PLTKan, p.PLTInd, k.bloecke,
                       text, kFuellcode);
    return text;
}

std::string LV::LTxt() {
    const Record& satz = LVSatz();
    const int32_t kopf = satz.int32(P::longTextHead.pos);
    if (kopf <= 0) return "";
    std::string text = ketteLesen(l_, kopf);
    const auto& aufbauen = lvHooks().langtextAufbauen;
    // The raw chain text goes out unless gap resolving is switched on (-1) and a hook is
    // installed; only then does the hook build the text from the gap table.
    if (lueckenAufl_ != -1 || !aufbauen) return text;
    return aufbauen(text, satz.int32(P::gapTableHead.pos), satz.text(P::PNr), satz.text(P::SaA), satz.text(P::KTx));
}

// Only the pending text and its flag change here; texteSchreiben carries it to the file during
// DBPut.
void LV::setLTxt(const std::string& v) {
    l_.text = v;
    l_.geaendert = true;
}

std::string LV::ErwKTxt() { return ketteLesen(k_, LVSatz().int32(P::shortTextHead.pos)); }

void LV::setErwKTxt(const std::string& v) {
    k_.text = v;
    k_.geaendert = true;
}

std::string LV::Notiz() { return ketteLesen(n_, LVSatz().int32(P::noteHead.pos)); }

void LV::setNotiz(const std::string& v) {
    n_.text = v;
    n_.geaendert = true;
}

void LV::setLueckenAufl(const std::string& v) {
    const std::string wert = UCase(Trim(v));
    // Blank, " 0 " and "false" give 0, because the value is trimmed and upper-cased first;
    // anything else, "1" or "-1" alike, gives -1.
    lueckenAufl_ = (wert.empty() || wert == "0" || wert == "FALSE") ? 0 : -1;
}

void LV::setKTxt_ZweitSprache(const std::string& v) {
    // The check throws before the assignment, so a refused value leaves the earlier one in place.
    ohneTrenner(v, "LV:KTxt_ZweitSprache", "Der Kurztext");
    zKurz_ = v;
}

void LV::setEH_ZweitSprache(const std::string& v) {
    ohneTrenner(v, "LV:EH_ZweitSprache", "Die Einheit");
    zEinheit_ = v;
}

// DBPut calls this before it writes the position record, because the new chain heads go into the
// shared record and must be in it by then.
void LV::texteSchreiben() {
    ProjektZustand& p = projektZustand();
    Record& satz = LVSatz();
    const std::string schluessel = satz.text(P::PNr);
    for (auto [k, kopf] : {std::pair{&l_, P::longTextHead}, {&k_, P::shortTextHead}, {&n_, P::noteHead}}) {
        if (!k->geaendert) continue;
        // The call gets a copy, so k->text stays as the client set it.
        std::string text = k->text;
        const ChainResult r = DB_FolgeText(2, kPLTTextChunk, std::string(1, k->art), schluessel, p.PLTKan, p.PLTInd,
                                           k->bloecke, text, kFuellcode);
        // Refused as too long or given up: the position keeps its old text.
        if (kopfGilt(r)) satz.setInt32(kopf.pos, k->bloecke[1]);
    }
}

void LV::zTexteSchreiben() {
    ProjektZustand& p = projektZustand();
    Record& satz = LVSatz();
    const int32_t alt = satz.int32(P::secondLanguageHead.pos);
    // Slot 1 carries the old head into the call and the resulting head out of it. There is no
    // change flag, so this runs on each DBPut that gets this far.
    zBloecke_[1] = alt;
    const ChainResult r =
        ZTextFelder(2, satz.text(P::PNr), p.PLTKan, p.PLTInd, zBloecke_, zKurz_, zEinheit_, zLang_);
    satz.setInt32(P::secondLanguageHead.pos,
                  kopfGilt(r) ? zBloecke_[1] : alt);
}

}  // namespace bau
