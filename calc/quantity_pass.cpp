// The resource-quantity pass: clearing and rebuilding the list of a kind,
// and the write-back of its sums into the project's resource records.

#include "base/settings.h"
#include "calc/resource_line_steps.h"
#include "calc/resource_quantity_list.h"
#include "base/strings.h"
#include "platform/codepage/codepage.h"
#include "project/project_state.h"
#include "records/by_key.h"
#include "records/record_shift.h"
#include "layouts/resource_layout.h"

#include "platform/utility/bits.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace bau::bmzeile {

namespace {

namespace S = layout::BMSatz;

constexpr int16_t kNeuAufbauen = -1;
constexpr int16_t kLeeren = 3;
constexpr int16_t kLoeschenSetzen = 4;
constexpr int16_t kLoeschenAddieren = 5;
constexpr int16_t kSetzen = 6;
constexpr int16_t kAddieren = 7;
constexpr int16_t kGesamt = 9;
constexpr int16_t kAussenListe = 10;

const char* const kRoutine = "BMZeileRechnen";

// The path of a file as the system resolves it, for comparing two names of
// one file: separators unified, "." and ".." and links resolved where the
// file exists, and letters compared without case as the file layer does.
std::string normalisiert(const std::string& pfad) {
    std::string p = pfad;
    for (char& c : p)
        if (c == '\\') c = '/';
    std::error_code fehler;
    std::filesystem::path f = std::filesystem::weakly_canonical(std::filesystem::path(cp1252ToUtf8(p)), fehler);
    if (fehler) f = std::filesystem::path(cp1252ToUtf8(p)).lexically_normal();
    return upperCp1252(utf8ToCp1252(f.string()));
}

std::string pfadVon(const BMDatei& datei, const std::string& ersatz) {
    if (datei.kanal.nr < 1) return ersatz;
    std::string pfad;
    DB_KanalInfo(datei.kanal.nr, &pfad);
    while (!pfad.empty() && (pfad.back() == ' ' || pfad.back() == '\0')) pfad.pop_back();
    return pfad.empty() ? ersatz : pfad;
}

// The master data never receive quantities: the project's file of the kind
// is the master's when both names lead to the same file.
bool sindStammdaten(const BMArt& art) {
    BMDateienZustand& z = bmDateien();
    const std::string projekt = pfadVon(z.*art.projekt, AktPrjPfad() + art.extension);
    const std::string stamm = pfadVon(z.*art.stamm, einstellungen().glStmPf + z.StammDatenName + art.extension);
    return normalisiert(projekt) == normalisiert(stamm);
}

void neuAufbauen(const BMArt& art) {
    BMMengenListe& liste = BMMengenListeVon(art.letter);
    liste.leeren();
    BMDatei& datei = bmDateien().*art.projekt;
    if (datei.kanal.nr < 1) return;
    DB_GetAnz(datei.Anz, datei.kanal);
    std::string satz;
    for (int32_t r = S::kFirstDataRecord; r <= datei.Anz; ++r) {
        raiseIfFailed(readRecord(datei.kanal, r, satz), kRoutine);
        liste.anfuegen(Record(satz).text(S::Nr), r);
    }
}

// The record after the write-back: the used mark set when the list holds
// its number, and its sums put into the quantities.
void satzAendern(const BMArt& art, int16_t aktion, bool gelistet, double m, double w, Record& satz) {
    std::string bits = satz.text(S::KzBits);
    util::SetBit(bits, S::kBitQuantityPass, gelistet ? 1 : 0);
    satz.setText(S::KzBits, bits);
    if (aktion == kGesamt) {
        const Field gesamt = art.letter == 'L'   ? layout::BMLSatz::MgGes
                             : art.letter == 'M' ? layout::BMMSatz::MgGes
                             : art.letter == 'G' ? layout::BMGSatz::MgGes
                                                 : layout::BMASatz::MgGes;
        satz.setDbl(gesamt.pos, m + w);
    } else {
        const bool addieren = aktion == kAddieren || aktion == kLoeschenAddieren;
        satz.setDbl(S::Mg.pos, (addieren ? satz.dbl(S::Mg.pos) : 0) + m);
        satz.setDbl(S::MgWp.pos, (addieren ? satz.dbl(S::MgWp.pos) : 0) + w);
    }
}

// The bytes from the first to the last that differ, as one write; none
// when the record stays as stored.
void unterschiedSchreiben(std::string_view gespeichert, const std::string& neu, std::vector<FieldWrite>& writes) {
    std::size_t von = 0, bis = neu.size();
    while (von < bis && gespeichert[von] == neu[von]) ++von;
    if (von == bis) return;
    while (gespeichert[bis - 1] == neu[bis - 1]) --bis;
    writes.push_back({int(von) + 1, neu.substr(von, bis - von)});
}

// The write-back that keeps every record (codes 6, 7, 9): each record is
// seen once under one whole-file lock and only bytes that change are
// written, so a run that books what the records hold writes nothing. The
// sums are consumed only once the pass got through: a pass run again
// after the file was held by another user books them as the first would.
void aufEinmalSchreiben(const BMArt& art, int16_t aktion, BMDatei& datei) {
    BMMengenListe& liste = BMMengenListeVon(art.letter);
    const KeyPlace ort = *keyPlaceOf(art.dateiArt);
    std::vector<bool> verbucht;
    (void)waitingForFile([&] {
        // The first record with a number takes its sums, a second one 0.
        verbucht.assign(std::size_t(liste.anzahl) + 1, false);
        writeFieldsOfEachRecord(datei.kanal, ort, [&](int32_t, std::string_view gespeichert,
                                                      std::vector<FieldWrite>& writes) {
            const int32_t k =
                liste.suchen(std::string(gespeichert.substr(std::size_t(S::Nr.pos - 1), std::size_t(S::Nr.width))));
            double m = 0, w = 0;
            if (k > 0 && !verbucht[std::size_t(k)]) {
                m = liste.summe[std::size_t(k)];
                w = liste.summeWp[std::size_t(k)];
                verbucht[std::size_t(k)] = true;
            }
            Record satz{std::string(gespeichert)};
            satzAendern(art, aktion, k > 0, m, w, satz);
            unterschiedSchreiben(gespeichert, satz.bytes(), writes);
        });
        return ByKeyResult{};
    });
    for (std::size_t k = 1; k < verbucht.size(); ++k)
        if (verbucht[k]) liste.summe[k] = liste.summeWp[k] = 0;
    DB_GetAnz(datei.Anz, datei.kanal);
}

// The write-back of the outside list (code 10) and of the deleting codes
// 4 and 5: record by record, since a delete moves the records after it.
void einzelnSchreiben(const BMArt& art, int16_t aktion, BMDatei& datei) {
    BMMengenListe& liste = BMMengenListeVon(art.letter);
    const KeyPlace ort = *keyPlaceOf(art.dateiArt);
    const bool loeschen = aktion == kLoeschenSetzen || aktion == kLoeschenAddieren;
    std::string gelesen;
    // The count is read afresh at every step: the deletions lower it, and a
    // file holding only its header has no record to walk.
    for (int32_t r = S::kFirstDataRecord;; ++r) {
        DB_GetAnz(datei.Anz, datei.kanal);
        if (r > datei.Anz) break;
        raiseIfFailed(readRecord(datei.kanal, r, gelesen), kRoutine);
        const std::string nr = Record(gelesen).text(S::Nr);
        const int32_t k = liste.suchen(nr);
        double m = 0, w = 0;
        if (k > 0) {
            m = liste.summe[std::size_t(k)];
            w = liste.summeWp[std::size_t(k)];
            liste.summe[std::size_t(k)] = 0;
            liste.summeWp[std::size_t(k)] = 0;
        }
        if (aktion == kAussenListe) {
            for (AussenMenge& e : bmRechenZustand().aussenListe)
                if (RTrim(e.nr) == RTrim(nr)) {
                    e.menge = m;
                    e.mengeWp = w;
                }
            continue;
        }
        if (loeschen && k == 0) {
            if (deleteByKey(datei.kanal, ort, nr, r).outcome != ByKey::Gone) --r;
            continue;
        }
        (void)updateByKey(datei.kanal, ort, nr, r, [&](std::string& bytes) {
            Record satz(std::move(bytes));
            satzAendern(art, aktion, k > 0, m, w, satz);
            bytes = std::move(satz.bytes());
        });
    }
}

// The write-back of the list's sums into the project's records, consumed.
void zurueckschreiben(const BMArt& art, int16_t aktion) {
    if (sindStammdaten(art)) return;
    BMDatei& datei = bmDateien().*art.projekt;
    if (datei.kanal.nr < 1) return;
    if (aktion == kSetzen || aktion == kAddieren || aktion == kGesamt)
        aufEinmalSchreiben(art, aktion, datei);
    else
        einzelnSchreiben(art, aktion, datei);
}

}  // namespace

bool istPass(char kind, int16_t aktion) {
    switch (aktion) {
    case kNeuAufbauen:
    case kLeeren:
    case kLoeschenSetzen:
    case kLoeschenAddieren:
    case kSetzen:
    case kAddieren:
    case kGesamt: return true;
    case kAussenListe: return kind == 'L';
    default: return false;
    }
}

void pass(const BMArt& art, int16_t aktion) {
    if (aktion == kLeeren)
        BMMengenListeVon(art.letter).leeren();
    else if (aktion == kNeuAufbauen)
        neuAufbauen(art);
    else
        zurueckschreiben(art, aktion);
}

}  // namespace bau::bmzeile
