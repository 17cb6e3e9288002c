#include "calc/run_results.h"

#include "base/format.h"
#include "base/strings.h"
#include "base/host_form.h"
#include "base/text_helpers.h"
#include "calc/controlling_chains.h"
#include "calc/run_state.h"
#include "platform/fs/file_system.h"
#include "platform/fs/written_beside.h"
#include "platform/textservice/textdienst.h"
#include "layouts/position_layout.h"
#include "project/project_state.h"
#include "records/field_access.h"
#include "records/follow_chain.h"
#include "records/record_shift.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bau::rechenlauf {

namespace {

namespace E = layout::COEintrag;
namespace X = layout::StundenExportSatz;

constexpr int32_t kMaxEintraege = 9999;
constexpr double kGebucht = 1E-7;
constexpr double kExportSchwelle = 0.00001;
constexpr const char* kPlatzhalter = "???";

using controlling::Kette;

// Changes the chain under the controlling lock, from the chain as stored
// now; a failed lock, read or write ends the run's result step.
void aendern(const Kanal& plv, controlling::KettenArt art, Kanal& pk7, int32_t& pk7Anz,
             const std::function<void(Kette&)>& schritt) {
    Status status;
    const controlling::Aenderung a = controlling::ketteAendern(plv, pk7, pk7Anz, art,
                                                               [&](Kette& k) {
                                                                   schritt(k);
                                                                   return true;
                                                               },
                                                               status);
    if (a == controlling::Aenderung::Fehlgeschlagen) raiseIfFailed(status, "K7Rechenlauf");
}

int16_t nummer(const std::string& e) { return Record(e).int16(E::nummer.pos); }
bool istPlatzhalter(const std::string& e) { return RTrim(Record(e).text(E::bezeichnung)) == kPlatzhalter; }
void sollSetzen(std::string& e, double wert) {
    Record r(std::move(e));
    r.setDbl(E::soll.pos, wert);
    e = std::move(r.bytes());
}
std::string neuerEintrag(int nulls, int blanks, int32_t code) {
    Record r(std::string(std::size_t(nulls), '\0') + std::string(std::size_t(blanks), ' ') +
             std::string(std::size_t(E::kLength - nulls - blanks), '\0'));
    r.setInt16(E::nummer.pos, int16_t(code));
    r.setText(7, 3, kPlatzhalter);
    return r.bytes();
}

// The first entry with the number, 0 when none.
int suchen(const Kette& k, int32_t code) {
    for (int i = 1; i <= k.n; ++i)
        if (nummer(k.daten[std::size_t(i)]) == code) return i;
    return 0;
}

int anfuegen(Kette& k, std::string eintrag) {
    // The work table is full: the amount stays unbooked.
    if (k.n >= kMaxEintraege || !k.anfuegen(std::move(eintrag))) return 0;
    return k.n;
}

void fortschritt(int32_t code) {
    if (code % 10 == 0) MDIMain().StatusBar_Handler(2, code, 0, "");
}

}  // namespace

namespace {

// The targets of the cost types: zeroed, then booked; placeholders of an
// earlier run are used again, or become blank entries when not booked.
void kostenBuchen(Kette& k) {
    for (int i = 1; i <= k.n; ++i) sollSetzen(k.daten[std::size_t(i)], 0);
    std::vector<bool> genutzt(std::size_t(std::max<int>(k.n, kMaxEintraege)) + 1, false);
    const std::vector<double>& kosten = rechenlaufZustand().COKosten;
    for (int32_t code = 0; code < int32_t(kosten.size()); ++code) {
        fortschritt(code);
        if (std::fabs(kosten[std::size_t(code)]) <= kGebucht) continue;
        int i = suchen(k, code);
        if (i == 0 || istPlatzhalter(k.daten[std::size_t(i)]))
            textdienst().MeldungZeigen(16560, 16565, 16, {Format(double(code), "000")});
        if (i == 0) i = anfuegen(k, neuerEintrag(2, 50, code));
        if (i == 0) continue;
        sollSetzen(k.daten[std::size_t(i)], kosten[std::size_t(code)]);
        genutzt[std::size_t(i)] = true;
    }
    // Placeholders of codes this run did not book become blank entries.
    for (int i = 1; i <= k.n; ++i) {
        std::string& e = k.daten[std::size_t(i)];
        if (genutzt[std::size_t(i)] || !istPlatzhalter(e)) continue;
        Record r(std::move(e));
        r.setInt16(E::nummer.pos, 0);
        r.setText(E::bezeichnung, "");
        e = std::move(r.bytes());
    }
}

// The targets of the BAS entries: zeroed, then booked; entries sorted when
// a placeholder was added.
void stundenBuchen(Kette& k) {
    for (int i = 1; i <= k.n; ++i) sollSetzen(k.daten[std::size_t(i)], 0);
    bool hinzu = false;
    const std::vector<double>& stunden = rechenlaufZustand().COStunden;
    for (int32_t code = 0; code < int32_t(stunden.size()); ++code) {
        fortschritt(code);
        if (std::fabs(stunden[std::size_t(code)]) <= kGebucht) continue;
        int i = suchen(k, code);
        if (i == 0) {
            i = anfuegen(k, neuerEintrag(6, 46, code));
            hinzu = hinzu || i > 0;
        }
        if (i > 0) sollSetzen(k.daten[std::size_t(i)], stunden[std::size_t(code)]);
    }
    if (hinzu) {
        // Stable on the number: equal numbers keep their order, and a number
        // outside 0 to 9999 keeps its entry whole. The blocks are the
        // chain's own and stay in chain order; only the entries move.
        std::stable_sort(k.daten.begin() + 1, k.daten.begin() + k.n + 1,
                         [](const std::string& a, const std::string& b) { return nummer(a) < nummer(b); });
    }
}

}  // namespace

void kostenartenSchreiben(const Kanal& plv, Kanal& pk7, int32_t& pk7Anz) {
    MDIMain().StatusBar_Handler(1, 0, kMaxEintraege, textdienst().GetText(20200));
    aendern(plv, controlling::kKostenarten, pk7, pk7Anz, kostenBuchen);
    MDIMain().StatusBar_Handler(3, 0, 0, "");
}

void basStundenSchreiben(const Kanal& plv, Kanal& pk7, int32_t& pk7Anz) {
    MDIMain().StatusBar_Handler(1, 0, kMaxEintraege, textdienst().GetText(16570));
    aendern(plv, controlling::kBASEintraege, pk7, pk7Anz, stundenBuchen);
    MDIMain().StatusBar_Handler(3, 0, 0, "");
}

StundenExport::~StundenExport() {
    try {
        abschliessen();
    } catch (...) {
        // A destructor never throws; an export not put in place leaves the old file.
    }
}

bool StundenExport::oeffnen(const std::string& pfad) {
    // Whatever has the name is replaced when the export is finished, never
    // written through; the new file beside it is made exclusively.
    verdorben_ = false;
    letzter_ = 1;
    const Status s = datei_.open(pfad, true);
    // A refusal that says what to do (a file its user may not write, which
    // he may not replace either) is raised as a failed write is; any other
    // leaves the run without its export, as before.
    if (s.described) raiseIfFailed(s, "K7Rechenlauf");
    return s.ok();
}

void StundenExport::schreiben(const Record& satz) {
    ++letzter_;
    const Status s = datei_.file().writeAt(int64_t(letzter_ - 1) * X::kLength, satz.bytes());
    if (!s.ok()) verdorben_ = true;
    raiseIfFailed(s, "K7Rechenlauf");
}

namespace {
Record vorlage() { return Record(std::string(61, ' ') + std::string(18, '\0')); }
}  // namespace

void StundenExport::stundenAusgeben(const std::function<void(Record&, double)>& fuellen) {
    std::vector<double>& stunden = rechenlaufZustand().COStunden;
    for (int32_t b = 0; b < int32_t(stunden.size()); ++b) {
        const double h = stunden[std::size_t(b)];
        if (std::fabs(h) <= kExportSchwelle) continue;
        if (datei_.isOpen()) {
            Record r = vorlage();
            r.setText(X::BAS, Format(double(b), "0000"));
            fuellen(r, h);
            schreiben(r);
        }
        stunden[std::size_t(b)] = 0;
    }
}

void StundenExport::position(const Record& position) {
    namespace P = layout::LVSatz;
    stundenAusgeben([&](Record& r, double h) {
        r.setText(X::PNr, position.text(P::PNr));
        r.setText(X::KTx, position.text(P::KTx));
        r.setInt16(X::ausgeworfen.pos, G_BitGesetzt(position.text(P::flags), P::kBitEP_Auswerfen) ? -1 : 0);
        r.setDbl(X::stunden.pos, position.dbl(P::LvM.pos) * h);
        r.setDbl(X::abgerechnet.pos, position.dbl(P::ArM.pos) * h);
    });
}

void StundenExport::summen() {
    stundenAusgeben([](Record& r, double h) { r.setDbl(X::stunden.pos, h); });
}

void StundenExport::abschliessen() {
    if (!datei_.isOpen()) return;
    WrittenBeside datei = std::move(datei_);
    if (verdorben_) return;  // the record that failed has been raised already; the target stays
    Record kopf = vorlage();
    kopf.setInt32(X::letzterSatz.pos, letzter_);
    Status s = datei.file().writeAt(0, kopf.bytes());
    if (s.ok()) s = datei.putInPlace();
    raiseIfFailed(s, "K7Rechenlauf");
}

}  // namespace bau::rechenlauf
