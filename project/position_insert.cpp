// LVPositionEinfuegen: a new position record at its place, the whole change
// under the whole-file lock of the caller's channel.

#include "base/host_form.h"
#include "base/strings.h"
#include "base/text_helpers.h"
#include "platform/dialog/dialog_host.h"
#include "platform/fs/file_system.h"
#include "platform/textservice/textdienst.h"
#include "layouts/position_layout.h"
#include "layouts/project_header_layout.h"
#include "project/position_numbers.h"
#include "records/record_clearing.h"
#include "records/finished_shift.h"
#include "records/record_shift.h"
#include "records/shift_journal.h"

#include <algorithm>
#include <array>
#include <span>

namespace bau {

namespace {

namespace P = layout::LVSatz;

constexpr int32_t kErster = P::kFirstDataRecord;
constexpr int32_t kTitel = 780;
constexpr int32_t kLeer = 13605;
constexpr int32_t kVorhanden1 = 13610;
constexpr int32_t kVorhanden2 = 13615;
constexpr int32_t kKritisch = 16;
// Records read at once while the place is looked for.
constexpr int32_t kStueckSaetze = int32_t((int64_t{1} << 16) / P::kLength);
const std::string kRoutine = "LVPositionEinfuegen";

void meldung(const std::string& text) {
    (void)dialogHost().messageBox(text, kKritisch, textdienst().GetText(kTitel));
}

// Whether a stored number is the key as the lookup of positions compares
// them: left-trimmed and upper-cased, padded to the width.
bool istSchluessel(std::string_view feld, const std::string& schluessel) {
    return S_LinksBuendig(Variant(UCase(LTrim(feld))), int16_t(P::PNr.width)) == schluessel;
}

// The bill's sort flag (-1: sorted) in its project record, read by the
// holder of the whole-file lock: in the page of the header, which the kept
// mapping holds after the first shift, so it costs no call.
int16_t sortierFlag(File& datei) {
    namespace H = layout::LVKopfProjekt;
    std::string feld(std::size_t(H::sortedFlag.width), '\0');
    std::size_t got = 0;
    raiseIfFailed(datei.readAt(int64_t(layout::LVKopf::kProjektSatz - 1) * layout::LVKopf::kLength +
                                   (H::sortedFlag.pos - 1),
                               std::span<char>(feld), got),
                  kRoutine);
    return Record(std::move(feld)).int16(1);
}

// The bill's records as the holder of its whole-file lock reads them, in
// pieces from the end towards record 41.
class GesperrtesLV {
public:
    // A damaged header (another record length, a count beyond the file or
    // inside the header area while positions follow) is refused before
    // anything is read, moved or written, as every keyed change does.
    explicit GesperrtesLV(File& datei) : datei_(datei) {
        letzter_ = checkShiftable(datei, P::kLength, kRoutine, kErster).last;
        imFile_ = letzter_;
    }
    int32_t letzter() const { return letzter_; }

    // Calls f(record number, number field) from the last record down to 41
    // until f returns true; the record where it stopped, or 0.
    template <class F>
    int32_t rueckwaerts(F f) const {
        std::string stueck;
        for (int32_t oben = imFile_; oben >= kErster;) {
            const int32_t unten = std::max(kErster, oben - kStueckSaetze + 1);
            stueck.assign(std::size_t(oben - unten + 1) * P::kLength, '\0');
            std::size_t got = 0;
            raiseIfFailed(datei_.readAt(int64_t(unten - 1) * P::kLength, std::span<char>(stueck), got), kRoutine);
            for (int32_t r = oben; r >= unten; --r) {
                const std::size_t at = std::size_t(r - unten) * P::kLength + std::size_t(P::PNr.pos - 1);
                if (f(r, std::string_view(stueck).substr(at, std::size_t(P::PNr.width)))) return r;
            }
            oben = unten - 1;
        }
        return 0;
    }

    // The place of `ohneBlanks` in a sorted bill: the first record whose
    // number (its trailing blanks left out) is not smaller, found by halves;
    // past the last record when every number is smaller. A position without
    // its number (records/keyless_records.h) is looked past to the next one
    // up that has one, and `ohneNummer` is the first such met. `vorhanden`
    // tells whether the first record with a number from the place on holds
    // the key, judged from the number the search read there. An append
    // reads one number.
    int32_t platzNachHaelften(std::string_view ohneBlanks, const std::string& schluessel, bool& vorhanden,
                              int32_t& ohneNummer) const {
        vorhanden = false;
        ohneNummer = 0;
        int32_t lo = kErster, hi = imFile_;  // the place lies in lo .. hi + 1
        if (hi < lo) return kErster;
        std::array<char, P::PNr.width> feld{};
        // The number of record hi + 1 once it is known not to be smaller.
        std::array<char, P::PNr.width> grenze{};
        const std::string_view letzte = nummerBei(hi, grenze);
        // A last position without its number (what a power cut leaves of
        // an append) would have the new one placed after it: refused, as
        // every keyed change refuses it.
        if (keylessField(letzte)) raiseKeylessTail(datei_, hi, kRoutine);
        if (kleiner(letzte, ohneBlanks)) return hi + 1;
        hi -= 1;  // record hi + 1 is not smaller: the place lies in lo .. hi + 1
        std::string stueck;
        while (lo <= hi) {
            if (int64_t(hi - lo + 1) <= kStueckSaetze) {
                // The last levels from one read.
                stueck.assign(std::size_t(hi - lo + 1) * P::kLength, '\0');
                std::size_t got = 0;
                raiseIfFailed(datei_.readAt(int64_t(lo - 1) * P::kLength, std::span<char>(stueck), got), kRoutine);
                for (int32_t r = lo; r <= hi; ++r) {
                    const std::size_t at = std::size_t(r - lo) * P::kLength + std::size_t(P::PNr.pos - 1);
                    const std::string_view nummer = std::string_view(stueck).substr(at, std::size_t(P::PNr.width));
                    if (keylessField(nummer)) {
                        if (ohneNummer == 0) ohneNummer = r;
                        continue;
                    }
                    if (kleiner(nummer, ohneBlanks)) continue;
                    vorhanden = istSchluessel(nummer, schluessel);
                    return r;
                }
                lo = hi + 1;
                break;
            }
            const int32_t m = lo + (hi - lo) / 2;
            int32_t r = m;
            std::string_view nummer = nummerBei(r, feld);
            while (keylessField(nummer)) {
                if (ohneNummer == 0) ohneNummer = r;
                if (++r > hi) break;
                nummer = nummerBei(r, feld);
            }
            if (r <= hi && kleiner(nummer, ohneBlanks)) {
                lo = r + 1;
            } else {
                // From m on, no record with a number is smaller.
                if (r <= hi) grenze = feld;
                hi = m - 1;
            }
        }
        vorhanden = istSchluessel(std::string_view(grenze.data(), grenze.size()), schluessel);
        return lo;
    }

private:
    // Whether a stored number, its trailing blanks left out, sorts before
    // the key (as texts compare: byte by byte, unsigned).
    static bool kleiner(std::string_view feld, std::string_view ohneBlanks) {
        const std::size_t ende = feld.find_last_not_of(' ');
        feld = ende == std::string_view::npos ? std::string_view() : feld.substr(0, ende + 1);
        return feld.compare(ohneBlanks) < 0;
    }
    std::string_view nummerBei(int32_t r, std::array<char, P::PNr.width>& feld) const {
        raiseIfFailed(readPadded(datei_, int64_t(r - 1) * P::kLength + (P::PNr.pos - 1), std::span<char>(feld)),
                      kRoutine);
        return std::string_view(feld.data(), feld.size());
    }

    File& datei_;
    int32_t letzter_ = 0;
    int32_t imFile_ = 0;
};

// The insert of both routines above; `geschrieben` set for the cursor's.
int32_t einfuegen(Kanal& kanal, int32_t& Anz, int16_t sortiert, std::string& Schluessel, std::string& Art,
                  int32_t Stelle, int16_t& Ergebnis, Record* geschrieben) {
    // A blank number is no key: it could never be told from the next one.
    const bool leer = Trim(Schluessel).empty();
    if (leer && geschrieben == nullptr) {
        meldung(textdienst().GetText(kLeer));
        Ergebnis = 1;
        return 0;
    }
    File* datei = channelFile(kanal);
    if (datei == nullptr) raiseIoError(Status::Error(err::kBadFileNumber), kRoutine);

    // A position without its number that the search meets is told after
    // the lock.
    const KeylessTelling erzaehlen(kRoutine.c_str());
    // Nobody else reads or writes the bill from the count through the new
    // header: the place found is the place written.
    WholeFileLock sperre(*datei);
    raiseIfFailed(sperre.take(), kRoutine);
    repairInterruptedShift(*datei, kRoutine);
    if (geschrieben != nullptr) {
        if (sortierFlag(*datei) != -1) {
            Ergebnis = 3;
            return 0;
        }
        if (leer) {
            sperre.release();
            meldung(textdienst().GetText(kLeer));
            Ergebnis = 1;
            return 0;
        }
    }
    // The hourglass from the search for the place to the number table's
    // update, on every way out; a key that exists is told with the default.
    BusyPointer busy;
    const GesperrtesLV lv(*datei);
    Schluessel = S_LinksBuendig(Variant(RTrim(Schluessel)), int16_t(P::PNr.width));
    Anz = lv.letzter();
    const std::string ohneBlanks = RTrim(Schluessel);
    bool vorhanden = false;
    int32_t platz = 0;
    if (sortiert == -1) {
        // Every record from the place on is not smaller than the key: in a
        // sorted bill an equal number lies at the place.
        int32_t ohneNummer = 0;
        platz = lv.platzNachHaelften(ohneBlanks, Schluessel, vorhanden, ohneNummer);
        if (ohneNummer != 0) tellKeyless(kanal, ohneNummer, false, kRoutine);
    } else {
        vorhanden = lv.rueckwaerts([&](int32_t, std::string_view feld) { return istSchluessel(feld, Schluessel); }) != 0;
        platz = Anz < kErster ? kErster : Stelle;
    }
    if (vorhanden) {
        sperre.release();
        busy.end();
        meldung(textdienst().GetText(kVorhanden1) + Schluessel + textdienst().GetText(kVorhanden2));
        Schluessel.clear();
        Art.clear();
        Ergebnis = 2;
        return 0;
    }
    if (platz < kErster || platz > std::max(Anz, kErster - 1) + 1) return 0;

    const int32_t letzter = std::max(Anz, kErster - 1);
    Record satz(std::size_t(P::kLength), ' ');
    LVSatzLeeren(satz);
    satz.setText(P::PNr, Schluessel);
    satz.setText(P::SaA, Art);
    RecordShift shift(*datei, P::kLength);
    raiseIfFailed(shift.openSlot(platz, letzter, satz.bytes()), kRoutine);
    // A record past the end that is not counted leaves the file as long as
    // it was, so a failed insert leaves every byte as before.
    int64_t laengeVorher = -1;
    if (platz > letzter) raiseIfFailed(datei->size(laengeVorher), kRoutine);
    try {
        raiseIfFailed(datei->writeAt(int64_t(platz - 1) * P::kLength, satz.bytes()), kRoutine);
        // A shift has counted the new record already; one past the end is
        // written before the count that shows it.
        if (platz > letzter) writeLastRecord(*datei, letzter + 1, kRoutine);
    } catch (...) {
        (void)shift.undo();
        if (laengeVorher >= 0) cutBackTo(*datei, laengeVorher);
        throw;
    }
    // Done only once the note is cleared; else undone and reported.
    finishOrUndo(shift, kRoutine);
    Anz = letzter + 1;
    sperre.release();
    if (geschrieben != nullptr) *geschrieben = std::move(satz);
    int32_t satzNr = platz;
    (void)PositionsNummernTabelle(3, Anz, Schluessel, satzNr);
    return platz;
}

}  // namespace

int32_t LVPositionEinfuegen(const std::string& /*Dateiname*/, int16_t /*Zugriffsmodus*/, Kanal& kanal, int32_t& Anz,
                            bool& /*KanWasOpen*/, int16_t sortiert, std::string& Schluessel, std::string& Art,
                            int32_t Stelle, int16_t& Ergebnis) {
    return einfuegen(kanal, Anz, sortiert, Schluessel, Art, Stelle, Ergebnis, nullptr);
}

int32_t LVSortiertEinfuegen(Kanal& kanal, int32_t& Anz, std::string& Schluessel, std::string& Art,
                            int16_t& Ergebnis, Record& geschrieben) {
    return einfuegen(kanal, Anz, -1, Schluessel, Art, 0, Ergebnis, &geschrieben);
}

}  // namespace bau
