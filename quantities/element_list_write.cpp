// Inserting, writing and deleting elements: each reaches its record by the
// element number, under the whole-file lock of the list.

#include "quantities/element_list.h"

#include "base/error_object.h"
#include "base/strings.h"
#include "quantities/element_lines.h"
#include "records/by_key.h"
#include "records/keyed_file.h"
#include "records/record_clearing.h"

#include <algorithm>

namespace bau {

namespace {

namespace P = layout::PELSatz;

constexpr int16_t kDateiArt = 70;
constexpr int32_t kKeinElement = 99003;
constexpr int32_t kLetztesGeloescht = 99013;
constexpr int32_t kSchonDa = 990072;

KeyPlace ort() { return *keyPlaceOf(kDateiArt); }

}  // namespace

void PEL::DBInsertKey(std::string& NewPELNr) {
    BauBe_.clear();
    Anm_.clear();
    anmBloecke_.clear();
    bauBeBloecke_.clear();
    ElementZustand& z = elementZustand();
    for (Elementzeile& zeile : z.ElementZeilen) ElementZeileLeeren(zeile);
    // The emptied table is nobody's lines: no element may write it.
    z.zeilenListe = 0;
    z.zeilenNr.clear();
    NewPELNr.resize(std::size_t(P::Nr.width), ' ');
    if (!offen()) {
        keinElement(kKeinElement, "PEL:DBInsertKey");
        return;
    }
    int32_t count = anzahl();
    int32_t position = 0;
    bool gefunden = false;
    std::string suche = NewPELNr;
    DB_SearchKey(suche, count, kDateiArt, liste_->pel, position, gefunden, true);
    if (gefunden) {
        keinElement(kSchonDa, "PEL:DBInsertKey");
        return;
    }
    bool ok = false;
    DB_NewKey(pfad_ + ".PEL", NewPELNr, kDateiArt, liste_->pel, liste_->pelAnz, position, ok);
    rec_ = 0;
    if (ok) {
        // Read by its number under the lock: another user may have shifted
        // it already.
        std::string daten;
        const ByKeyResult r = waitingForFile([&] { return readByKey(liste_->pel, ort(), NewPELNr, position, daten); });
        if (r.outcome != ByKey::Gone) rec_ = r.position;
    }
    DBMove();
}

void PEL::DBPut() {
    const char* quelle = "PEL:DBPut";
    if (!offen() || rec_ < P::kFirstDataRecord || key_.empty()) {
        keinElement(kKeinElement, quelle);
        return;
    }
    ElementListe& l = *liste_;
    // The element must still be there: another user may have deleted it.
    std::string gespeichert;
    // Another user's insert or delete holds the list only while it shifts.
    ByKeyResult r = waitingForFile([&] { return readByKey(l.pel, ort(), key_, rec_, gespeichert); });
    if (r.outcome == ByKey::Gone) {
        keinElement(kKeinElement, quelle);
        return;
    }
    rec_ = r.position;

    bool anmGeschrieben = false, bauBeGeschrieben = false, zeilenGeschrieben = false;
    auto textSchreiben = [&](const char* art, const std::string& text, std::vector<int32_t>& bloecke, Field kopf) {
        std::string t = text;
        std::vector<int32_t> b = bloecke;
        if (ElementKetteLesenSchreiben(folgemodus::kSchreiben, art, key_, b, t, l.pef, l.pefAnz) !=
            ChainResult::Complete)
            return false;  // the stored head stays
        bloecke = b;
        satz_.setInt32(kopf.pos, t.empty() ? 0 : (b.size() > 1 ? b[1] : 0));
        return true;
    };
    anmGeschrieben = textSchreiben("A", Anm_, anmBloecke_, P::anmHead);
    bauBeGeschrieben = textSchreiben("B", BauBe_, bauBeBloecke_, P::bauBeHead);

    ElementZustand& z = elementZustand();
    if (z.zeilenListe == l.pel.serial && z.zeilenNr == key_) {
        ElementBlattRechnen(nullptr, Laenge(), Breite(), Hoehe(), Stk(), Flaeche(), Vol(), z.ElementZeilen, 0, &l,
                            key_);
        // A table loaded cut short would lose the lines it did not get.
        if (!z.zeilenUnvollstaendig) {
            ChainResult ergebnis = ChainResult::Complete;
            std::vector<int32_t> b = z.zeilenBloecke;
            const int32_t kopf = ElementZeilenSchreiben(l, key_, b, z.ElementZeilen, z.ElementZeilenAnz, ergebnis);
            if (ergebnis == ChainResult::Complete) {
                z.zeilenBloecke = b;
                satz_.setInt32(P::linesHead.pos, kopf);
                zeilenGeschrieben = true;
            }
        }
    }
    // A head this object did not write is the stored one, taken under the
    // write's lock.
    const auto einsetzen = [&](std::string& stored) {
        auto behalten = [&](Field f, bool geschrieben) {
            if (!geschrieben)
                satz_.bytes().replace(std::size_t(f.pos - 1), std::size_t(f.width), stored, std::size_t(f.pos - 1),
                                      std::size_t(f.width));
        };
        behalten(P::anmHead, anmGeschrieben);
        behalten(P::bauBeHead, bauBeGeschrieben);
        behalten(P::linesHead, zeilenGeschrieben);
        stored = satz_.bytes();
    };
    r = waitingForFile([&] { return updateByKey(l.pel, ort(), key_, rec_, einsetzen); });
    if (r.outcome == ByKey::Gone) {
        keinElement(kKeinElement, quelle);
        return;
    }
    rec_ = r.position;
}

void PEL::DBDelete() {
    const char* quelle = "PEL:DBDelete";
    if (!offen() || rec_ < P::kFirstDataRecord || key_.empty()) {
        keinElement(kKeinElement, quelle);
        return;
    }
    // By the number read at the move, never by the record number alone.
    const ByKeyResult r = waitingForFile([&] { return deleteByKey(liste_->pel, ort(), key_, rec_); });
    if (r.outcome == ByKey::Gone) {
        keinElement(kKeinElement, quelle);
        return;
    }
    const int32_t count = anzahl();
    rec_ = std::min(r.position, count);
    if (count < P::kFirstDataRecord) {
        eof_ = -1;
        bof_ = -1;
        keinElement(kLetztesGeloescht, quelle);
        return;
    }
    DBMove();
}

}  // namespace bau
