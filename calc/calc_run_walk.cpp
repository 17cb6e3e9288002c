// One calculation run: its start, the walk over the positions, its end and
// the clean-up that gives back everything the start set up.

#include "base/error_object.h"
#include "base/host_form.h"
#include "base/strings.h"
#include "base/text_helpers.h"
#include "calc/calc_run.h"
#include "calc/calc_run_steps.h"
#include "calc/k7_evaluator.h"
#include "calc/k7_state.h"
#include "calc/position_references.h"
#include "calc/resource_lines.h"
#include "calc/resource_quantity_list.h"
#include "calc/run_state.h"
#include "platform/dialog/desktop.h"
#include "platform/textservice/textdienst.h"
#include "project/close_guard.h"
#include "layouts/position_layout.h"
#include "project/project_state.h"
#include "records/field_access.h"
#include "records/follow_chain.h"
#include "records/print_list.h"
#include "records/record_shift.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace bau::rechenlauf {

namespace {

namespace P = layout::LVSatz;

// Walks the positions of a project once and evaluates the calculation sheet of those inside a
// number range. starten opens the run's channels and points shared project state at them, then
// bereichSetzen must fix the range before positionenRechnen filters by it. For each accepted
// position a quantity factor is put into shared state, and positionRechnen follows the sheet's
// block chain, handing its lines to K7ZeileAuswerten, whose bookings gather in shared tables.
// beenden stores these results, unless the run was aborted or is an export, and has to do so
// before aufraeumen shrinks the tables and restores the shared state.
constexpr const char* kRoutine = "K7Rechenlauf";
// passFuerAlle hands these codes to BMZeileRechnen: 3 before the first position, 6 after the last
// one and before the totals are written.
constexpr int16_t kLeeren = 3;
constexpr int16_t kSetzen = 6;
constexpr const char* kArten = "LMGA";
// Record kinds of headings and groups: a kind found anywhere in this text is
// not calculated (also one that straddles two of them).
constexpr const char* kGruppenArten = "HGOGLGUGU1U2GP--";

// Block positions of a stored sheet line (the chunk starts at 27).
constexpr int kNaechsterBlock = 5;
// Positions count from 1, so the walk subtracts 1 before cutting text out: BNr is bytes 27 to 41,
// BAS 83 to 86, and Erg follows directly at 87.
constexpr Field kBlockBNr{27, 15};
constexpr Field kBlockBAS{83, 4};
constexpr int kBlockErg = 87;
constexpr int kBlockLaenge = 128;
constexpr int32_t kFensterBloecke = 512;  // 64 KiB
constexpr int32_t kFensterPositionen = 256;  // 96 KiB

// Lower records of ".PLV" are not walked as positions. With 40 records or fewer the loop ends at
// once and the walk still counts as completed.
constexpr int32_t kAuswertenVon = 41;

// Emptying the channel makes a second call do nothing, so beenden can close early and aufraeumen
// can go over the same channels again.
void schliessen(Kanal& kanal, bool warOffen) {
    if (kanal.nr != 0) DB_Close(kanal, warOffen);
    kanal = {};
}

// A step of the clean-up: a failure of one never keeps the others from
// running.
template <class F>
void sicher(F&& schritt) {
    // The clean-up also runs from the destructor, where an exception getting out would terminate
    // the program.
    try {
        schritt();
    } catch (...) {
    }
}

void passFuerAlle(int16_t code, K7Zeile& zeile) {
    for (const char* a = kArten; *a != '\0'; ++a) {
        // Each kind gets its own copy of the code and an empty text, so nothing a call leaves in
        // them reaches the next kind.
        int16_t aktion = code;
        std::string leer;
        BMZeileRechnen(*a, aktion, zeile, 0, leer);
    }
}

void tmpListe(int16_t aktion, std::string schluessel, Variant wert, const Variant& sortieren = Variant::missing()) {
    std::shared_ptr<Paginor_4> druck;
    TmpListe(aktion, schluessel, wert, Variant::missing(), Variant::missing(), sortieren, Variant::missing(), druck,
             0);
}

}  // namespace

// The shared state is saved before anything changes it, because aufraeumen writes these values
// back even when starten fails or is not called.
Lauf::Lauf(int16_t modus) : modus_(modus), exportModus_(modus == 2 || modus == 3) {
    rechenlaufZustand().laeuft = true;
    bmVorher_ = bmDateien();
    const ProjektZustand& p = projektZustand();
    rueckPLVVorher_ = p.RueckgriffPLVKan;
    rueckPK7Vorher_ = p.RueckgriffPK7Kan;
    rueckPK7IndVorher_ = p.RueckgriffPK7Ind;
    aktivVorher_ = k7Rechenzustand().K7RechenlaufAktiv;
}

// Covers every exit that skips beenden. After beenden it is a repeat: the channels are empty and
// gestartet_ is false by then.
Lauf::~Lauf() { aufraeumen(); }

bool Lauf::starten(const Variant& exportdatei) {
    ProjektZustand& p = projektZustand();
    // Without an open project there are no files to open the run on.
    if (channelFile(p.PLVKan) == nullptr) return false;
    bool fehlgeschlagen = false;
    BMDateienOeffnen(AktPrjPfad(), access::kRecordsShared, fehlgeschlagen);
    // Set before the failure is looked at, so that resource files opened only in part are closed
    // too and the previous set is restored.
    gestartet_ = true;
    if (fehlgeschlagen) return false;

    std::string plv = AktPrjPfad() + ".PLV";
    DB_Open(plv, access::kRecordsReadOnly, plv_, plvAnz_, plvOffen_);
    if (plv_.nr < 1) return false;
    // From here on shared state refers to a channel this run owns; aufraeumen must put the old one
    // back once the channel is closed.
    p.RueckgriffPLVKan = plv_;
    std::string pk7 = AktPrjPfad() + ".PK7";
    std::vector<std::string> keine;
    std::vector<int32_t> keineBloecke;
    int16_t n = 0;
    (void)DB_Folgedaten(folgemodus::kOeffnen, pk7, kBlockLaenge, "", "", pk7Ketten_, pk7Anz_, keine, keineBloecke,
                        n, &pk7KettenOffen_);
    p.RueckgriffPK7Kan = pk7Ketten_;
    p.RueckgriffPK7Ind = pk7Anz_;

    bericht().clear();
    tmpListe(1, "", Variant());
    listeOffen_ = true;
    MDIMain().StatusBar_Handler(1, kAuswertenVon, plvAnz_, textdienst().GetText(20195));
    passFuerAlle(kLeeren, zeilen_[1]);

    RechenlaufZustand& rz = rechenlaufZustand();
    rz.RechenlaufAbbruch = false;
    // While this is set, the cost rules book hours and costs besides costing the line; without it
    // lohn, for example, returns before its bookings.
    rz.CORechenlauf = true;
    rz.COStunden.assign(std::size_t(kCOTabellenGroesse), 0.0);
    rz.COKosten.assign(std::size_t(kCOTabellenGroesse), 0.0);
    rz.uebergangen.clear();
    if (exportModus_) (void)export_.oeffnen(exportdatei.isMissing() ? std::string() : exportdatei.toString());

    // A second channel on ".PK7": this one reads raw blocks for the walk, while pk7Ketten_ serves
    // the chain routines and the writing of results.
    DB_Open(pk7, access::kRecordsReadOnly, pk7Bloecke_, pk7BloeckeAnz_, pk7BloeckeOffen_);
    if (modus_ == 105) {
        int32_t anz = 0;
        DB_Open(pk7, access::kRecordsShared2, uml_, anz, umlOffen_);
    }
    // Comes last, so none of the early returns above leaves the run marked active.
    K7RechenlaufAktivSetzen(true);
    return true;
}

void Lauf::bereichSetzen(std::string& von, std::string& bis) {
    Variant v(S_LinksBuendig(Variant(von), 14));
    Variant b(S_LinksBuendig(Variant(bis), 14));
    G_VonBisBereich(v, b);
    // The adjusted limits go back to the caller as well as into the members, so both hold exactly
    // the texts the walk compares with.
    von = von_ = v.toString();
    bis = bis_ = b.toString();
}

bool Lauf::positionenRechnen() {
    RechenlaufZustand& rz = rechenlaufZustand();
    BMRechenZustand& bz = bmRechenZustand();
    for (int32_t r = kAuswertenVon; r <= plvAnz_; ++r) {
        // Positions are read in windows. The first covers records 41 to 296, and record 297 starts
        // the next; with 100 records in the file the first window ends at 100.
        if (r < positionenVon_ || r > positionenBis_) {
            positionenVon_ = r;
            positionenBis_ = std::min(r + kFensterPositionen - 1, plvAnz_);
            raiseIfFailed(readBytes(plv_, int64_t(r - 1) * P::kLength + 1,
                                    std::size_t(positionenBis_ - r + 1) * P::kLength, positionen_),
                          kRoutine);
            // A short read is filled up with zero bytes, since cutting out a record that starts
            // beyond the end of the text would throw.
            positionen_.resize(std::size_t(positionenBis_ - r + 1) * P::kLength, '\0');
        }
        const Record position(positionen_.substr(std::size_t(r - positionenVon_) * P::kLength, P::kLength));
        RueckgriffTiefeSetzen(0);
        if (r % 10 == 0) MDIMain().StatusBar_Handler(2, r, 0, "");
        ereignisseAbarbeiten();
        // The abort flag is looked at only here, once per record, so a position already begun is
        // evaluated to the end of its sheet.
        if (rz.RechenlaufAbbruch) return false;

        const std::string pnr = position.text(P::PNr);
        // Both limits belong to the range. A number outside it is skipped rather than ending the
        // loop, so the records need not be in number order.
        if (StrComp(pnr, von_) < 0 || StrComp(pnr, bis_) > 0) continue;
        if (InStr(kGruppenArten, position.text(P::SaA)) > 0) continue;
        if (modus_ >= 100 && modus_ <= 107)
            bz.PosMengenFaktor = MengenBasisWert(modus_, position, uml_);
        else if (modus_ == 2)
            bz.PosMengenFaktor = 1;
        else if (modus_ == 3)
            bz.PosMengenFaktor =
                G_BitGesetzt(position.text(P::flags), P::kBitEP_Auswerfen) ? 0 : position.dbl(P::LvM.pos);
        // Negative factors count, only those near zero are skipped: in mode 3 a position with the
        // flag bit set gets 0 and drops out here. A head of 0 or 1 means no sheet, as chains start
        // at block 2 or later.
        if (std::fabs(bz.PosMengenFaktor) <= 0.00001 || position.int32(P::sheetHead.pos) <= 1) continue;
        positionRechnen(position);
        if (modus_ == 2) export_.position(position);
    }
    return true;
}

void Lauf::positionRechnen(const Record& position) {
    const int spalten = k7Spalten();
    // Slot 0 of the table takes the position's totals; slot 1 is filled anew for each sheet line.
    // The totals must therefore be cleared per position and the line's amounts per line.
    K7Zeile& summe = zeilen_[0];
    K7Zeile& zeile = zeilen_[1];
    summe.PrHr = 0;
    for (int k = 1; k <= spalten; ++k) summe.Ko[std::size_t(k)] = summe.Pr[std::size_t(k)] = 0;
    // Makes mengeAddieren add to `summe` instead of `summeWp`.
    bmRechenZustand().MengenZielWp = false;
    K7Rechenzustand& kz = k7Rechenzustand();
    kz.COBASNr = 0;

    // A sheet written in one go lies in consecutive blocks, and sheets
    // written one after the other follow each other: blocks are read in runs
    // of up to 512, one read each, and taken from there while the chain
    // stays inside the run, for this position and the next ones.
    int zeilenGelesen = 0;
    for (int32_t nr = position.int32(P::sheetHead.pos); nr != 0;) {
        if (nr < 2 || nr > pk7BloeckeAnz_) DB_GetAnz(pk7BloeckeAnz_, pk7Bloecke_);  // another user may have appended
        // The line count also stops a chain that loops back on itself. Lines evaluated before the
        // break stay booked, and the walk goes on with the next position.
        if (nr < 2 || nr > pk7BloeckeAnz_ || ++zeilenGelesen > kMaxBlattZeilen) {
            desktop().beep();
            melden("K70401", "K704", "BESCHÄDIGTE KALKULATIONEN",
                   "Kalkulation der Position " + position.text(P::PNr) + " endet vorzeitig (Block " +
                       std::to_string(nr) + ").");
            return;
        }
        // With 5000 blocks, a head at 1000 loads 1000 to 1511, and block 1001 then comes from
        // memory. A link back to 900 loads 900 to 1411.
        if (nr < bloeckeVon_ || nr > bloeckeBis_) {
            bloeckeVon_ = nr;
            bloeckeBis_ = std::min(nr + kFensterBloecke - 1, pk7BloeckeAnz_);
            raiseIfFailed(readBytes(pk7Bloecke_, int64_t(nr - 1) * kBlockLaenge + 1,
                                    std::size_t(bloeckeBis_ - nr + 1) * kBlockLaenge, bloecke_),
                          kRoutine);
            bloecke_.resize(std::size_t(bloeckeBis_ - nr + 1) * kBlockLaenge, '\0');
        }
        block_.bytes().assign(bloecke_, std::size_t(nr - bloeckeVon_) * kBlockLaenge, kBlockLaenge);
        const Record& b = block_;
        const std::string_view bytes(b.bytes());  // a whole block: every field lies inside
        zeile.BNr.assign(bytes.substr(kBlockBNr.pos - 1, kBlockBNr.width));
        zeile.Erg = b.dbl(kBlockErg);
        // The line keeps its own BAS text, blank included: a reference line
        // books under it once its referenced lines are done, and a blank one
        // must not take the BAS of a line before it.
        zeile.BAS.assign(bytes.substr(kBlockBAS.pos - 1, kBlockBAS.width));
        // A blank BAS sorts below "0   " and leaves the number alone: after a line with "12  ", a
        // blank line's hours are still booked under the number found for "12  ".
        if (StrComp(zeile.BAS.view(), "0   ") > 0) kz.COBASNr = basNummerVon(zeile);
        const char art = zeile.BNr.str()[0];
        // The zero test is needed because strchr also finds the terminating zero, so a line with
        // an empty BNr would otherwise count as a known kind.
        if (art != '\0' && std::strchr("LMGAR", art) != nullptr) {
            zeile.PrHr = 0;
            for (int k = 1; k <= spalten; ++k) zeile.Ko[std::size_t(k)] = zeile.Pr[std::size_t(k)] = 0;
            std::string meldung;
            K7ZeileAuswerten(1, true, zeilen_, 1, 1.0, meldung);
            if (!meldung.empty())
                melden("K70201", "K702", "FEHLENDE BETRIEBSMITTEL",
                       zeile.BNr.str() + " in Positon " + position.text(P::PNr) + " fehlt.");
        }
        nr = b.int32(kNaechsterBlock);
    }
}

int16_t Lauf::basNummerVon(const K7Zeile& zeile) {
    uint32_t text = 0;
    std::memcpy(&text, zeile.BAS.view().data(), sizeof text);
    // A small cache saves looking up the same BAS again. Its four bytes are the key, and the shift
    // keeps the top 6 bits of the 32-bit product, giving places 0 to 63.
    BasEintrag& e = basNummern_[(text * 2654435761u) >> 26];
    // Comparing the whole text keeps colliding keys apart: the later one replaces the earlier.
    // `belegt` is needed because four zero bytes would match an unused place.
    if (!e.belegt || e.text != text) {
        e.nummer = basNummer(zeile);
        e.text = text;
        e.belegt = true;
    }
    return e.nummer;
}

void Lauf::melden(const std::string& schluessel, const std::string& kopfSchluessel, const std::string& kopf,
                  const std::string& text) {
    ++gemeldet_;
    // A heading goes out once, before its first message: the first K70201 writes K702 and then
    // itself, later ones only themselves. gemeldet_ counts messages, not headings.
    if (std::find(gemeldeteKoepfe_.begin(), gemeldeteKoepfe_.end(), kopfSchluessel) == gemeldeteKoepfe_.end()) {
        gemeldeteKoepfe_.push_back(kopfSchluessel);
        tmpListe(2, kopfSchluessel, Variant(kopf));
        bericht().push_back(kopfSchluessel + "|" + kopf);
    }
    tmpListe(2, schluessel, Variant(text));
    bericht().push_back(schluessel + "|" + text);
}

void Lauf::beenden(bool abgebrochen) {
    if (!abgebrochen) {
        K7RechenlaufAktivSetzen(aktivVorher_);
        schliessen(uml_, umlOffen_);
        schliessen(pk7Bloecke_, pk7BloeckeOffen_);
        MDIMain().StatusBar_Handler(3, 0, 0, "");
        // The sums have to be added before the export is closed on the next line.
        if (modus_ == 3) export_.summen();
        if (exportModus_) export_.abschliessen();
        if (!exportModus_) ergebnisseSchreiben();
    }
    for (const auto& [art, code] : rechenlaufZustand().uebergangen)
        melden("K70301", "K703", "NICHT GEBUCHTE BETRÄGE",
               std::string(art == 'S' ? "Stunden unter BAS-Nummer " : "Kosten unter Kostenart ") +
                   std::to_string(code) + " außerhalb 0 bis 9999 nicht gebucht.");
    // Gives up the run's read-only channel on ".PLV" before the file is opened again below for the
    // write.
    aufraeumen();

    std::string plv = AktPrjPfad() + ".PLV";
    Kanal kanal;
    int32_t anz = 0;
    bool warOffen = false;
    DB_Open(plv, access::kRecordsShared, kanal, anz, warOffen);
    if (kanal.nr > 0) {
        // Only the modes 100 to 107 are recorded as they are: 105 stores 105, an export in mode 2
        // stores 0.
        const int16_t basis = modus_ >= 100 && modus_ <= 107 ? modus_ : int16_t(0);
        (void)DB_WriteByte(kanal, 5, P::kLength, 302, 2, Variant(basis));
        DB_Close(kanal, warOffen);
    }
    berichtAnbieten();
}

void Lauf::ergebnisseSchreiben() {
    passFuerAlle(kSetzen, zeilen_[1]);
    // Writing goes through the project's own channel, as the run's channel on ".PLV" is read-only.
    Kanal& plv = projektZustand().PLVKan;
    kostenartenSchreiben(plv, pk7Ketten_, pk7Anz_);
    basStundenSchreiben(plv, pk7Ketten_, pk7Anz_);
}

void Lauf::berichtAnbieten() {
    if (modus_ >= 100 && modus_ <= 107 && gemeldet_ > 0 && listeOffen_) {
        const int16_t antwort = textdienst().MeldungZeigen(780, 14730, 36);
        // Cleared before the list call, so the block below does not close the list a second time.
        listeOffen_ = false;
        if (antwort == 6)
            tmpListe(3, "", Variant(textdienst().GetDruckText(2355)), Variant(true));
        else
            tmpListe(4, "", Variant());
    }
    if (listeOffen_) {
        listeOffen_ = false;
        tmpListe(4, "", Variant());
    }
}

void Lauf::aufraeumen() {
    RechenlaufZustand& rz = rechenlaufZustand();
    sicher([&] { K7RechenlaufAktivSetzen(aktivVorher_); });
    sicher([&] { schliessen(uml_, umlOffen_); });
    sicher([&] { schliessen(pk7Bloecke_, pk7BloeckeOffen_); });
    sicher([&] { export_.abschliessen(); });
    rz.CORechenlauf = false;
    rz.COStunden.assign(1, 0.0);
    rz.COKosten.assign(1, 0.0);
    sicher([&] { schliessen(plv_, plvOffen_); });
    sicher([&] { schliessen(pk7Ketten_, pk7KettenOffen_); });
    if (gestartet_) {
        gestartet_ = false;
        sicher([] { BMDateienSchliessen(); });
        // The saved state returns only after the closing, which still needs the run's own files in
        // place.
        bmDateien() = bmVorher_;
    }
    ProjektZustand& p = projektZustand();
    p.RueckgriffPLVKan = rueckPLVVorher_;
    p.RueckgriffPK7Kan = rueckPK7Vorher_;
    p.RueckgriffPK7Ind = rueckPK7IndVorher_;
    // The report of a run that failed is thrown away; a finished run offers
    // it first (berichtAnbieten), which leaves the list closed.
    if (std::uncaught_exceptions() > 0 && listeOffen_) {
        listeOffen_ = false;
        sicher([] { tmpListe(4, "", Variant()); });
    }
    rz.laeuft = false;
}

}  // namespace bau::rechenlauf
