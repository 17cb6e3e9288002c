#include "records/print_list.h"

#include "base/page_legend.h"
#include "base/project_basics.h"
#include "base/settings.h"
#include "core/apartment.h"
#include "core/record.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/file_system.h"
#include "platform/fs/path_names.h"
#include "platform/fs/scratch_files.h"
#include "platform/fs/temporary_names.h"
#include "platform/textservice/textdienst.h"
#include "records/channels.h"
#include "records/file_sort.h"
#include "records/print_list_output.h"
#include "records/record_shift.h"

namespace bau {

namespace {

constexpr const char* kRoutine = "TmpListe";
constexpr int16_t kTitelText = 2355;

struct ListenZustand {
    Kanal kanal;
    int32_t anzahl = 0;  // number of the last record written; 1 = header only
    std::string datei;
    // The list's file held open from its making to its removal, also while
    // the channel is closed for the sort: whoever cleans the temp folder
    // meanwhile leaves a held list alone.
    std::unique_ptr<File> halter;
    // The file's identity, noted as the server's scratch until it goes.
    uint64_t geraet = 0, nummer = 0;
};

PerApartment<ListenZustand> g_liste;

// How often a new name is tried when its file cannot be made.
constexpr int kAnlegeVersuche = 3;

// The list lies in the temp folder, which other users write to: its file is
// made here, new and exclusively, under an unguessable name, so that DB_Open
// finds this very file; it stays held (read-only, so the sort may deny
// writing) until the list goes. A name that is taken is not ours: another
// is tried.
Status neueDatei(ListenZustand& z) {
    OpenMode neu{Access::read, true, Share::denyNone};
    neu.exclusive = true;
    neu.noFollow = true;
    Status s;
    for (int versuch = 0; versuch < kAnlegeVersuche; ++versuch) {
        // "<project file name>.~<tag>.TMP": the list of one apartment, in
        // the same folder and format as ever, under a name of its own.
        z.datei = listName(einstellungen().glTmpPf + projektBasis().PrjDateiName, unpredictableTag());
        s = fileSystem().open(z.datei, neu, z.halter);
        // Nobody opens the list after a power cut: its sort and its removal
        // sync nothing (platform/fs/scratch_files.h).
        if (s.ok() && z.halter->identity(z.geraet, z.nummer).ok()) scratch::note(z.geraet, z.nummer);
        if (s.ok()) return s;
        // Taken by a planted name, or by a clean-up at the very moment.
        if (s.code != err::kFileExists && s.code != err::kPermissionDenied) break;
    }
    z = ListenZustand{};  // no file of ours: nothing to delete later
    return s;
}

// Closes the list's channel and removes its file (the hold is let go
// first, else the removal would be refused).
void entfernen(ListenZustand& z, int16_t modus) {
    if (z.halter) (void)z.halter->close();
    z.halter.reset();
    if (!z.datei.empty()) DB_KillFile(modus, z.datei, z.kanal);
    if (z.nummer != 0) scratch::forget(z.geraet, z.nummer);
    z = ListenZustand{};
}

// DB_Open follows links, as it must for the files a user names: the list's
// channel is checked to hold the file made for it before anything is
// written. A channel that reached another file is closed without a write
// and the refusal raised.
void eigeneDateiPruefen(ListenZustand& z) {
    if (z.kanal.nr == 0) return;  // DB_Open gave up and has reported why
    File* datei = channelFile(z.kanal);
    const Status s = datei != nullptr ? datei->checkOwnName() : Status::Error(err::kBadFileNumber);
    if (s.ok()) return;
    entfernen(z, 2);
    raiseIoError(s, kRoutine);
}

void starten() {
    ListenZustand& z = g_liste.get();
    // A list still there (its print failed, or it was never finished) is the
    // apartment's own: closed and deleted, so its channel does not linger.
    entfernen(z, 1);
    raiseIfFailed(neueDatei(z), kRoutine);
    // Lists whose program died before it deleted them: nobody holds them.
    removeDeadTemporaries(folderOf(cp1252ToUtf8(z.halter->path())));
    std::string name = z.datei;
    int32_t anz = 0;
    bool warOffen = false;
    DB_Open(name, access::kRecordsShared, z.kanal, anz, warOffen);
    eigeneDateiPruefen(z);
    z.anzahl = 1;
}

void zeileAnhaengen(const std::string& schluessel, const Variant& wert) {
    ListenZustand& z = g_liste.get();
    // Without a list there is no file to write to: refused before anything
    // is built, so no channel that happens to be open can be reached.
    if (z.kanal.nr == 0) raiseIoError(Status::Error(err::kBadFileNumber), kRoutine);
    Record satz(kTmpListeSatz);
    satz.setText(1, 6, schluessel);
    satz.setText(7, kTmpListeSatz - 6, wert.toString());
    raiseIfFailed(writeRecord(z.kanal, z.anzahl + 1, satz.bytes()), kRoutine);
    ++z.anzahl;
}

bool sortierenGewuenscht(const Variant& v) { return !v.isMissing() && v.toBool(); }

int16_t sortLaenge(const Variant& v) { return v.isMissing() ? 0 : v.toInteger(); }

void abschliessen(int16_t aktion, std::string& schluessel, const Variant& wert, const Variant& beschreibung,
                  const Variant& sortieren, const Variant& laenge, std::shared_ptr<Paginor_4>& druck,
                  int16_t vorschau) {
    ListenZustand& z = g_liste.get();
    if (z.anzahl > 1) {
        DB_PutAnz(z.anzahl, z.kanal);
        DB_Close(z.kanal, false);
        if (sortierenGewuenscht(sortieren)) {
            int32_t erster = 2, letzter = z.anzahl;
            // The list's name is the server's own: a link planted there
            // since the close is refused, never sorted through.
            sortRecordFile(z.datei, kTmpListeSatz, erster, letzter, 1, static_cast<int16_t>(6 + sortLaenge(laenge)), 1,
                           "", true);
        }
        std::string name = z.datei;
        int32_t anz = 0;
        bool warOffen = false;
        DB_Open(name, access::kRecordsShared, z.kanal, anz, warOffen);
        eigeneDateiPruefen(z);
        if (aktion != 4) {
            if (aktion == 3) {
                const std::string titel =
                    wert.isMissing() ? textdienst().GetDruckText(kTitelText) : wert.toString();
                const std::string bez = beschreibung.isMissing() ? std::string() : beschreibung.toString();
                druck = listDocumentBegin(titel, bez, vorschau);
            } else if (!druck) {
                raiseIoError(Status::Error(err::kObjectNotSet), kRoutine);
            }
            if (aktion == 31) {
                druck->NewPage(0, 0);
                legendenZustand().LegendeAktuell.clear();
            }
            listLinesPrint(*druck, z.kanal, z.anzahl, schluessel);
            if (aktion == 3) {
                listDocumentEnd(*druck, vorschau);
                druck.reset();
            }
        }
    }
    entfernen(z, 1);
}

}  // namespace

void TmpListe(int16_t Aktion, std::string& Schluessel, Variant& Wert, const Variant& Beschreibung,
              const Variant& /*Frei*/, const Variant& Sortieren, const Variant& SortLaenge,
              std::shared_ptr<Paginor_4>& Druck, int16_t Vorschau) {
    switch (Aktion) {
        case 1: starten(); break;
        case 2: zeileAnhaengen(Schluessel, Wert); break;
        case 3:
        case 4:
        case 31:
        case 32: abschliessen(Aktion, Schluessel, Wert, Beschreibung, Sortieren, SortLaenge, Druck, Vorschau); break;
        case 5: {
            int64_t laenge = 0;
            raiseIfFailed(fileLength(g_liste.get().kanal, laenge), kRoutine);
            Wert = Variant(static_cast<int32_t>(laenge));
            break;
        }
        default: break;
    }
}

}  // namespace bau
