/*
 * Loads the goods groups from their chunk chain into a table held per apartment, lets cursors read
 * and change entries there, and writes the named groups back as a new chain. All `WGR` objects of
 * an apartment share that table, while each has its own position and end flags. Changes made
 * through a cursor stay in memory until `DBPut`; loading again before that discards them. Saving
 * uses the project's channels, so the project must be open.
 */
#include "project/goods_groups.h"

#include "base/error_object.h"
#include "base/startup.h"
#include "base/strings.h"
#include "base/text_helpers.h"
#include "base/variant.h"
#include "core/apartment.h"
#include "project/header_fields.h"
#include "layouts/project_header_layout.h"
#include "project/project_state.h"

#include <algorithm>

#include <tuple>

namespace bau {

namespace {

PerApartment<WGrTabelleTyp> gTabelle;

constexpr const char* kDiverse = "Diverse bzw. nicht zugeordnet";
constexpr int32_t kUngueltigerSatz = 99003;
constexpr int32_t kGruppe0Benannt = 990033;

// One chunk of chain "W".
namespace W {
inline constexpr Field gruppe{1, 2};
inline constexpr Field Bez{7, 40};
inline constexpr Field DrFl{47, 1};
inline constexpr Field Kosten{48, 8};
}  // namespace W

constexpr Field kKopf = layout::LVKopfKalkulation::goodsGroupHead;
constexpr int32_t kKalkulation = layout::LVKopf::kKalkulationSatz;
constexpr int16_t kLaenge = layout::LVKopf::kLength;

std::string linksBuendig(const std::string& text) { return S_LinksBuendig(Variant(Trim(text)), 40); }

}  // namespace

WGrTabelleTyp& WGrTabelle() { return gTabelle.get(); }

void WGrTabelleLaden() {
    ProjektZustand& z = projektZustand();
    // The opens go into handles of their own and replace the project's only
    // when they succeeded: an open that failed (another user holding the
    // file) would otherwise leave the open project without its bill.
    Kanal plv, pk7;
    int32_t plvAnz = 0, pk7Anz = 0;
    bool plvWarOffen = false, pk7WarOffen = false;
    std::string name = AktPrjPfad() + ".PLV";
    DB_Open(name, access::kRecordsShared2, plv, plvAnz, plvWarOffen);
    if (plv.nr > 0) std::tie(z.PLVKan, z.PLVInd, z.PLVKanWasOpen) = std::tie(plv, plvAnz, plvWarOffen);
    // Read through the project's channel, which is the new one or, after a failed open, the one it
    // had before. The head must be known before the chain can be followed.
    const int32_t kopf = feldLong(z.PLVKan, kKalkulation, kLaenge, kKopf);
    seitendateiOeffnen(AktPrjPfad() + ".PK7", pk7, pk7Anz, pk7WarOffen);
    if (pk7.nr > 0) std::tie(z.PK7Kan, z.PK7Ind, z.PK7KanWasOpen) = std::tie(pk7, pk7Anz, pk7WarOffen);
    std::vector<int32_t> bloecke;
    const std::vector<std::string> chunks = pk7KetteLesen(z.PK7Kan, z.PK7Ind, "W", kopf, kWGrAnzahl, bloecke);

    WGrTabelleTyp& t = WGrTabelle();
    // Groups without a chunk must not keep values from a project loaded earlier.
    t.fill(WGrEintrag{});
    // Element 0 of the chunk list is a placeholder, here as in the saving function.
    for (std::size_t i = 1; i < chunks.size(); ++i) {
        const Record c(chunks[i]);
        const int16_t k = c.int16(W::gruppe.pos);
        // A group number outside the table has no entry to go into.
        if (k < 0 || k >= kWGrAnzahl) continue;
        WGrEintrag& e = t[std::size_t(k)];
        // Group 0 gets its fixed name from the program, since its chunk is saved without one.
        e.Bez = linksBuendig(k < 1 ? kDiverse : c.text(W::Bez));
        const std::string fl = c.text(W::DrFl);
        // "J" is shown as "X" and "N" as a blank; other characters pass unchanged. A flag set
        // through `setDrFl` therefore reads "J" until the next load and "X" after it.
        e.DrFl = (fl == "j" || fl == "J") ? "X" : (fl == "n" || fl == "N") ? " " : fl;
        e.Kosten = c.dbl(W::Kosten.pos);
    }
}

void WGrTabelleSpeichern() {
    WGrTabelleTyp& t = WGrTabelle();
    std::vector<std::string> chunks(1);
    for (int16_t i = 0; i < kWGrAnzahl; ++i) {
        WGrEintrag& e = t[std::size_t(i)];
        e.Bez = linksBuendig(e.Bez);
        // A blank name marks an unused group. It gets no chunk, so its flag and cost are not
        // stored either.
        if (Trim(e.Bez).empty()) continue;
        Record c(std::size_t(kPK7ChunkLength), ' ');
        c.setInt16(W::gruppe.pos, i);
        if (i > 0) c.setText(W::Bez, e.Bez);
        c.setText(W::DrFl, e.DrFl);
        c.setDbl(W::Kosten.pos, e.Kosten);
        chunks.push_back(c.bytes());
    }
    ProjektZustand& z = projektZustand();
    std::vector<int32_t> neueBloecke;
    // The head is written after the chain has been accepted; until then the old head still leads
    // to the complete old chain. With no named group at all the head becomes 0.
    if (!kopfGilt(pk7KetteSchreiben(z.PK7Kan, z.PK7Ind, "W", chunks, neueBloecke))) return;
    (void)feldSchreiben(z.PLVKan, kKalkulation, kLaenge, kKopf, Variant(neueBloecke.size() > 1 ? neueBloecke[1] : 0));
}

WGR::WGR() { ServerStart(); }

WGrEintrag& WGR::eintrag() const { return WGrTabelle()[std::size_t(Rec())]; }

// Both flags are cleared first, so they describe the latest move alone. `MoveNext` at 999 gives
// 1000, which becomes 0 with EOF -1; `MovePrevious` at 0 gives -1, which becomes 0 with BOF -1.
// Position and flag are set before the error is reported.
void WGR::move() {
    eof_ = 0;
    bof_ = 0;
    if (rec_ >= kWGrAnzahl) {
        rec_ = 0;
        eof_ = -1;
    } else if (rec_ < 0) {
        rec_ = 0;
        bof_ = -1;
    } else {
        return;
    }
    // The current entry is group 0 of the table itself: it is kept, only the
    // cursor is reset.
    FehlerMelden(kUngueltigerSatz, "WGR:Move", "");
}

void WGR::DBPut() { WGrTabelleSpeichern(); }
void WGR::MoveFirst() {
    rec_ = 0;
    move();
}
void WGR::MoveLast() {
    rec_ = kWGrAnzahl - 1;
    move();
}
void WGR::MoveNext() {
    ++rec_;
    move();
}
void WGR::MovePrevious() {
    --rec_;
    move();
}

void WGR::setRec(int32_t v) {
    // Limited beforehand, so a direct jump never reports an end: 5000 lands on 999 and -3 on 0,
    // and `move` merely clears the flags.
    rec_ = std::clamp<int32_t>(v, 0, kWGrAnzahl - 1);
    move();
}

std::string WGR::Bez() const { return eintrag().Bez; }

void WGR::setBez(const std::string& v) {
    // The name of group 0 is fixed, and the attempt is reported with the entry unchanged. Its flag
    // and cost can be set like those of other groups.
    if (Rec() == 0) {
        FehlerMelden(kGruppe0Benannt, "WGR:Bez", "");
        return;
    }
    eintrag().Bez = S_LinksBuendig(Variant(v), 40);
}

std::string WGR::DrFl() const { return eintrag().DrFl; }

void WGR::setDrFl(const std::string& v) {
    const std::string u = UCase(v);
    // Stores exactly one character: "j", "J", "x" and "X" give J, everything else, an empty text
    // included, gives N.
    eintrag().DrFl.assign(1, (u == "J" || u == "X") ? 'J' : 'N');
}

double WGR::Kosten() const { return eintrag().Kosten; }
void WGR::setKosten(double v) { eintrag().Kosten = v; }

}  // namespace bau
