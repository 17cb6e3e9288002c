// Opening an element list and moving over its elements.

#include "quantities/element_list.h"

#include "base/error_object.h"
#include "base/startup.h"
#include "base/strings.h"
#include "platform/fs/file_system.h"
#include "quantities/element_lines.h"
#include "records/by_key.h"
#include "records/keyed_file.h"
#include "records/keyless_records.h"
#include "records/record_clearing.h"
#include "records/record_shift.h"

#include <algorithm>

namespace bau {

namespace {

namespace P = layout::PELSatz;

constexpr int16_t kDateiArt = 70;
constexpr int64_t kKopfbereich = int64_t{P::kLength} * (P::kFirstDataRecord - 1);

// The accent that frames a path in the messages (code 180).
std::string gerahmt(const std::string& text) { return std::string(1, char(180)) + text + std::string(1, char(180)); }

}  // namespace

PEL::PEL() : satz_(std::size_t(P::kLength), ' ') {
    PELSatzLeeren(satz_);
    (void)G_Init(10);
}

void PEL::DBOpen(const std::string& strAktPrj) {
    pfad_ = strAktPrj;
    const std::string quelle = "PEL:DBOpen";
    int64_t groesse = 0;
    if (!fileSystem().fileSize(pfad_ + ".PEL", groesse).ok()) groesse = 0;
    if (groesse <= kKopfbereich) {
        FehlerMelden(99100, quelle);
        return;
    }
    // From here on the object gives up the list it held; a failure leaves
    // it with none, and closes only what this open opened. An element read
    // from another list is no element of the new one: nothing of it may be
    // written there.
    const std::shared_ptr<ElementListe> vorher = std::move(liste_);
    key_.clear();
    LVVorlProj_.clear();
    auto liste = std::make_shared<ElementListe>();
    liste->pfad = pfad_;
    std::string name = pfad_ + ".PEL";
    DB_Open(name, access::kRecordsShared, liste->pel, liste->pelAnz, liste->pelWarOffen);
    if (liste->pel.nr < 1) {
        FehlerMelden(99101, quelle, "Die Elementeliste " + gerahmt(pfad_) + " konnte nicht ge\xF6" "ffnet werden!");
        return;
    }
    ElementZustand& z = elementZustand();
    if (liste->pelWarOffen) {
        // The list is open in the apartment already: this object joins it.
        if (auto it = z.listen.find(liste->pel.nr); it != z.listen.end())
            if (std::shared_ptr<ElementListe> offen = it->second.lock(); offen && offen->pel == liste->pel) {
                liste_ = std::move(offen);
                LVVorlProj_ = liste_->LVVorlProj;
                // The same list again: the element the cursor stands on stays.
                if (liste_ == vorher && rec_ != 0) key_ = satz_.text(P::Nr);
                return;
            }
    }
    int32_t unbenutzt = 0;
    liste->LVVorlProj = ElementTextLesen(pfad_, unbenutzt, -1);
    LVVorlProj_ = liste->LVVorlProj;
    if (!ElementFormelDateiOeffnen(*liste, pfad_)) {
        FehlerMelden(99102, quelle, "Die Elementberechnung " + gerahmt(pfad_) + " konnte nicht ge\xF6" "ffnet werden!");
        return;
    }
    if (!PositionsVerzeichnisAufbauen(*liste, liste->LVVorlProj)) {
        FehlerMelden(99103, quelle, "Das Vorlage LV " + gerahmt(liste->LVVorlProj) + " nicht vorhanden!");
        return;
    }
    z.listen[liste->pel.nr] = liste;
    liste_ = std::move(liste);
}

int32_t PEL::anzahl() { return offen() ? liste_->anzahlLesen() : 0; }

int32_t PEL::Anz() {
    const int32_t n = anzahl();
    return n >= P::kFirstDataRecord ? n - 10 : 0;
}

void PEL::keinElement(int32_t nr, const char* quelle) {
    rec_ = 0;
    key_.clear();
    PELSatzLeeren(satz_);
    FehlerMelden(nr, quelle);
}

void PEL::lesen() {
    std::string daten;
    raiseIfFailed(readRecord(liste_->pel, rec_, daten, P::kLength), "PEL:DBMove");
    daten.resize(std::size_t(P::kLength), '\0');
    // An element without its number is told, once for each open.
    if (keylessRecord(daten, P::Nr)) tellKeyless(liste_->pel, rec_, rec_ == liste_->pelAnz, "PEL:DBMove");
    satz_ = Record(std::move(daten));
    key_ = satz_.text(P::Nr);
    ElementListe& l = *liste_;
    anmBloecke_ = {0, satz_.int32(P::anmHead.pos)};
    (void)ElementKetteLesenSchreiben(folgemodus::kLesen, "A", key_, anmBloecke_, Anm_, l.pef, l.pefAnz);
    bauBeBloecke_ = {0, satz_.int32(P::bauBeHead.pos)};
    (void)ElementKetteLesenSchreiben(folgemodus::kLesen, "B", key_, bauBeBloecke_, BauBe_, l.pef, l.pefAnz);

    ElementZustand& z = elementZustand();
    z.ElementZeilenRec = 0;
    z.zeilenBloecke = {0, satz_.int32(P::linesHead.pos)};
    std::vector<std::string> pfad{key_};
    const ChainResult r = ElementZeilenLesen(&l, key_, z.zeilenBloecke, z.ElementZeilen, z.ElementZeilenAnz, pfad);
    z.zeilenListe = l.pel.serial;
    z.zeilenNr = key_;
    z.zeilenUnvollstaendig = r != ChainResult::Complete;
}

void PEL::DBMove() {
    eof_ = 0;
    bof_ = 0;
    if (rec_ > anzahl()) {
        rec_ = 0;
        eof_ = -1;
    }
    if (rec_ < P::kFirstDataRecord) {
        rec_ = 0;
        bof_ = -1;
    }
    if (rec_ == 0) {
        keinElement(99003, "PEL:DBMove");
        return;
    }
    lesen();
}

void PEL::MoveFirst() {
    rec_ = P::kFirstDataRecord;
    DBMove();
}

void PEL::MoveLast() {
    rec_ = anzahl();
    DBMove();
}

void PEL::MoveNext() {
    rec_ = rec_ + 1;
    DBMove();
}

void PEL::MovePrevious() {
    rec_ = rec_ - 1;
    DBMove();
}

void PEL::setRec(int32_t value) {
    int64_t r = std::min<int64_t>(int64_t(value) + 10, anzahl());
    rec_ = int32_t(std::max<int64_t>(r, P::kFirstDataRecord));
    DBMove();
}

void PEL::setKey(const std::string& value) {
    satz_.setText(P::Nr, Trim(UCase(value)));
    std::string nr = satz_.text(P::Nr);
    if (!offen()) {
        rec_ = 0;
        DBMove();
        return;
    }
    const int32_t count = anzahl();
    // The element of the number is found and read under one lock, so another
    // user's insert between a search and the read cannot hand us a neighbour.
    std::string daten;
    const ByKeyResult r = waitingForFile(
        [&] { return readByKey(liste_->pel, *keyPlaceOf(kDateiArt), nr, std::max(rec_, P::kFirstDataRecord), daten); });
    if (r.outcome != ByKey::Gone) {
        rec_ = r.position;
    } else {
        int32_t position = 0;
        bool gefunden = false;
        DB_SearchKey(nr, count, kDateiArt, liste_->pel, position, gefunden, true);
        rec_ = position;
    }
    DBMove();
}

}  // namespace bau
