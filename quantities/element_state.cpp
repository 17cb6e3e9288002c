// The files of an open element list: the template's directory, the element
// store and the list's own text chain.

#include "quantities/element_state.h"

#include "base/host_form.h"
#include "base/strings.h"
#include "core/apartment.h"
#include "layouts/position_layout.h"
#include "platform/dialog/dialog_host.h"
#include "platform/fs/file_system.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/number_images.h"
#include "records/chain_packers.h"
#include "records/field_access.h"
#include "records/file_header.h"
#include "records/record_shift.h"

#include <algorithm>

namespace bau {

namespace {

PerApartment<ElementZustand> gZustand;

namespace LV = layout::LVSatz;

constexpr int16_t kTextChunk = 117;
constexpr int16_t kKettenChunk = 103;
// Block lists hold one entry more than this: index 0 is left unused and the head of the chain
// stands at index 1.
constexpr int32_t kTextBlockListe = 1001;
constexpr int32_t kLetzterKopfsatz = 40;  // the template's header area

// A file that exists with its whole header area: only such a file is
// opened by a reader that must not create one.
bool vollstaendigVorhanden(const std::string& pfad) {
    // The type found for the path gives the size of the header area; a path without a known type
    // counts as absent.
    const std::optional<DateiTyp> typ = dateiTypVon(pfad);
    int64_t laenge = 0;
    return typ && fileSystem().fileSize(pfad, laenge).ok() && laenge >= typ->kopfbereich();
}

// Reads the template's positions in pieces of 1 MiB, each read in one call
// under its own short lock, no further than the records the file holds,
// and enters each number with its record.
void verzeichnisLesen(ElementListe& liste, MDIMainForm& host) {
    PositionsVerzeichnis& v = *liste.verzeichnis;
    int64_t bytes = 0;
    raiseIfFailed(fileLength(liste.vorlage, bytes), "PositionsVerzeichnisAufbauen");
    // The count from the header and the length of the file can disagree; the smaller wins, so no
    // read goes past the end. A count of 500 over bytes for 480 records reads up to 480.
    const int32_t letzter = int32_t(std::min<int64_t>(liste.vorlageAnz, bytes / LV::kLength));
    if (letzter < LV::kFirstDataRecord) return;
    v.reserve(std::size_t(letzter - kLetzterKopfsatz));
    constexpr int32_t kProStueck = int32_t((int64_t{1} << 20) / LV::kLength);
    const std::string leer;
    std::string stueck;
    for (int32_t r = LV::kFirstDataRecord; r <= letzter;) {
        const int32_t anzahl = std::min(kProStueck, letzter - r + 1);
        // Byte positions count from 1, so record r begins at (r - 1) * kLength + 1.
        raiseIfFailed(readBytes(liste.vorlage, int64_t(r - 1) * LV::kLength + 1, std::size_t(anzahl) * LV::kLength,
                                stueck),
                      "PositionsVerzeichnisAufbauen");
        // The views into this piece last only until the next read refills it; the directory copies
        // each key it takes.
        const std::string_view alle = stueck;
        for (int32_t k = 0; k < anzahl; ++k, ++r) {
            if (r % 10 == 0) host.StatusBar_Handler(2, r, 0, leer);
            std::string_view nr =
                alle.substr(std::size_t(k) * LV::kLength + std::size_t(LV::PNr.pos - 1), std::size_t(LV::PNr.width));
            while (!nr.empty() && nr.back() == ' ') nr.remove_suffix(1);
            // A number met twice keeps its first record.
            (void)v.add(nr, r);
        }
    }
}

}  // namespace

ElementZustand& elementZustand() { return gZustand.get(); }

void setMengenUebernahme(bool an, double faktor) {
    ElementZustand& z = elementZustand();
    z.MengenUebernahme = an;
    z.MengenFaktor = faktor;
}

// Switching on again while collecting starts an empty collection, and switching off drops what was
// collected.
void setPositionsMengenSammeln(bool an) {
    ElementZustand& z = elementZustand();
    if (an)
        z.PositionsMengen.emplace();
    else
        z.PositionsMengen.reset();
}

// Unlike the amounts above, numbers already collected survive a change from one non-empty mode to
// another; only the empty mode drops them.
void setElementNummernModus(const std::string& modus) {
    ElementZustand& z = elementZustand();
    z.ElementNummernModus = modus;
    if (modus.empty())
        z.ElementNummern.reset();
    else if (!z.ElementNummern)
        z.ElementNummern.emplace();
}

// Runs when the last cursor sharing the list lets go, since the apartment's table of lists holds
// only weak references. Each channel is closed with its own flag telling whether it was open
// before.
ElementListe::~ElementListe() {
    try {
        PositionsVerzeichnisFreigeben(*this);
        ElementFormelDateiSchliessen(*this);
        DB_Close(pel, pelWarOffen);
    } catch (...) {
        // The end of an object never fails; a channel left goes with the
        // next close-all.
    }
}

// Reads the count afresh on each call, because other users insert and delete; without an open
// channel the last known count is returned.
int32_t ElementListe::anzahlLesen() {
    if (pel.nr > 0) DB_GetAnz(pelAnz, pel);
    return pelAnz;
}

// Drops the old directory first, so a template that is missing or too short leaves the list with
// none and returns false. PEL::DBOpen then reports 99103 and does not take the list over.
bool PositionsVerzeichnisAufbauen(ElementListe& liste, const std::string& pfad) {
    std::string name = pfad + ".PLV";
    liste.verzeichnis.reset();
    liste.vorlageAnz = 0;
    // Read-only, and only a template that is there: the path comes from the
    // element store, which other programs write.
    if (!Trim(pfad).empty() && vollstaendigVorhanden(name))
        DB_Open(name, access::kRecordsReadOnly, liste.vorlage, liste.vorlageAnz, liste.vorlageWarOffen);
    MDIMainForm& host = MDIMain();
    host.StatusBar_Handler(1, 1, liste.vorlageAnz, textdienst().GetText(34255));
    bool gebaut = false;
    if (liste.vorlage.nr > 0 && liste.vorlageAnz > kLetzterKopfsatz + 1) {
        liste.verzeichnis.emplace();
        verzeichnisLesen(liste, host);
        gebaut = true;
    }
    // Reached with or without a directory, so the progress display begun above is ended in both
    // cases.
    host.StatusBar_Handler(3, 0, 0, "");
    return gebaut;
}

void PositionsVerzeichnisFreigeben(ElementListe& liste) {
    liste.verzeichnis.reset();
    DB_Close(liste.vorlage, liste.vorlageWarOffen);
    liste.vorlage = {};
}

// Goes through the chain routine in its open mode, which needs no key, data or blocks here. Its
// result is ignored: the channel number alone decides success.
bool ElementFormelDateiOeffnen(ElementListe& liste, const std::string& pfad) {
    std::string name = pfad + ".PEF";
    std::vector<std::string> keineDaten;
    std::vector<int32_t> keineBloecke;
    int16_t n = 0;
    (void)DB_Folgedaten(folgemodus::kOeffnen, name, 0, "", "", liste.pef, liste.pefAnz, keineDaten, keineBloecke, n,
                        &liste.pefWarOffen);
    return liste.pef.nr > 0;
}

void ElementFormelDateiSchliessen(ElementListe& liste) {
    DB_Close(liste.pef, liste.pefWarOffen);
    liste.pef = {};
}

ChainResult ElementTextLesenSchreiben(int16_t modus, std::string& text, std::vector<int32_t>& bloecke, Kanal& pef,
                                      int32_t& pefAnz) {
    if (modus == folgemodus::kLesen) {
        // Only the head survives the reset of the block list: {0, 57} becomes 1002 entries, all 0
        // except the 57 at index 1. The head is saved first because assign overwrites it.
        const int32_t kopf = bloecke.size() > 1 ? bloecke[1] : 0;
        text.clear();
        bloecke.assign(std::size_t(kTextBlockListe) + 1, 0);
        bloecke[1] = kopf;
    }
    return DB_FolgeText(modus, kTextChunk, " ", "", pef, pefAnz, bloecke, text, 32);
}

// Handles the chains that belong to one element, told apart by the kind in `art` and by the
// element number, whereas the list's own text above uses a blank kind and no key.
ChainResult ElementKetteLesenSchreiben(int16_t modus, const std::string& art, const std::string& nr,
                                       std::vector<int32_t>& bloecke, std::string& text, Kanal& pef,
                                       int32_t& pefAnz) {
    // The key is brought to exactly 14 characters: "12.3" gets ten blanks behind it, and a longer
    // number is cut.
    std::string schluessel = nr.substr(0, 14);
    schluessel.resize(14, ' ');
    if (modus == folgemodus::kLesen) {
        const int32_t kopf = bloecke.size() > 1 ? bloecke[1] : 0;
        text.clear();
        bloecke.assign(std::size_t(kTextBlockListe) + 1, 0);
        bloecke[1] = kopf;
    } else if (bloecke.size() < std::size_t(kTextBlockListe) + 1) {
        // A write keeps the blocks it was given, so the chain is rewritten in place; the zeros
        // added behind them stand for blocks not yet allotted.
        bloecke.resize(std::size_t(kTextBlockListe) + 1, 0);
    }
    return DB_FolgeText(modus, kKettenChunk, art, schluessel, pef, pefAnz, bloecke, text, 32);
}

// Returns the text of the list itself, which PEL::DBOpen uses as the path of the template.
// `anzahl` comes back with the record count of the list.
std::string ElementTextLesen(const std::string& pfad, int32_t& anzahl, int16_t zeigen) {
    std::string name = pfad + ".PEL";
    Kanal kanal;
    bool warOffen = false;
    DB_Open(name, access::kRecordsReadOnly, kanal, anzahl, warOffen);
    int32_t kopf = 0;
    if (kanal.nr > 0) {
        // The head of the text chain is a 4-byte integer at the start of record 2, inside the
        // header area and before the first element in record 11.
        const Variant feld = DB_GetFeldBinaer(kanal, 2, layout::PELSatz::kLength, 1, 4);
        if (feld.isString()) kopf = util::CVL(feld.toString());
        // PEL::DBOpen calls this with the same list already open; `warOffen` carries that to the
        // close, so its channel is not taken away.
        DB_Close(kanal, warOffen);
    }
    if (kopf >= 1) {
        // A temporary list serves only as owner of the store's channel, so its destructor closes
        // the store on every way out, an exception included.
        ElementListe eigene;
        std::string text;
        if (ElementFormelDateiOeffnen(eigene, pfad)) {
            std::vector<int32_t> bloecke{0, kopf};
            (void)ElementTextLesenSchreiben(folgemodus::kLesen, text, bloecke, eigene.pef, eigene.pefAnz);
        }
        return text;  // `eigene` closes the store it opened
    }
    // The message is tied to a missing head, which includes a list that could not be opened. A
    // store that fails to open gives an empty text without a message.
    if (zeigen == -1)
        (void)dialogHost().messageBox(textdienst().GetText(34260), vbCritical, UCase(textdienst().GetText(780)));
    return {};
}

}  // namespace bau
