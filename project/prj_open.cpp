// Opening and closing the project: PRJ.DBOpen, PRJ.DBClose, PRJ.DBCreate,
// and the start and end of a PRJ object.
//
// - The name is upper-cased and trimmed; only the file-name part loses its
//   extension, so a dot in a folder name (".config", "BAU.2005") stays. The
//   file layer finds existing files in any letter case; new files take the
//   upper-case name. Each folder of a kept case variant on the path is
//   looked at once for the whole open (`OneFolderLookPerCall`), so the
//   twenty-odd files come from the folders as they were at its start.
// - The password is checked first, on a ".PLV" channel of its own (mode
//   100), before the project opens the file (101). A password that cannot
//   be read (the user gave that open up) refuses the open as a wrong one
//   (99001): it is never taken for none.
// - A ".PLV" that gets no channel, and Abbrechen at the dialog for another
//   user's hold (70) in any step of the open (a file of the project or of
//   the master data, a read of the values, goods groups or global
//   variables), end the call there: the file given up is reported (75) and
//   the call returns Empty with every file closed. Never a half-open
//   project, and never a second wait and a second question after the user
//   gave up (`GiveUpEndsCall`, records/io_error_dialog.h). A file that
//   cannot be opened for another reason (a folder in its place) is left
//   out and the project opens without it, as it always did.
// - The project's values and status are read under a shared hold of the
//   bill, taken once another user's insert or delete is over, so the many
//   header reads see one state of it; the hold ends with those reads, so
//   another user's insert waits for no open of another file. ".PK7" is opened as a side file before
//   `G_ProjektDaten`, whose chain reads then use that channel, and each
//   header record of the bill is read once (header_fields.h,
//   `KopfsaetzeEinmalLesen`).
// - `PRJ.DBCreate` reports 91 and touches nothing: a project is created by
//   opening a new name.
// - Each file of an open costs about nine system calls (open, fstat, the
//   share claim's lock and test, the name check's stat, the header's lock,
//   read and unlock, the close); bench/project_open_bench.cpp measures the
//   open against reading every file of the project whole.

#include "project/prj.h"

#include "base/error_object.h"
#include "base/startup.h"
#include "base/strings.h"
#include "core/status.h"
#include "platform/codepage/codepage.h"
#include "platform/fs/case_variants.h"
#include "platform/fs/file_system.h"
#include "platform/fs/share_modes.h"
#include "project/close_guard.h"
#include "project/global_variables_hook.h"
#include "project/goods_groups.h"
#include "project/header_fields.h"
#include "project/password.h"
#include "project/prj_hooks.h"
#include "layouts/project_header_layout.h"
#include "project/project_state.h"
#include "project/project_values.h"
#include "records/file_numbers.h"
#include "records/follow_chain.h"
#include "records/io_error_dialog.h"
#include "records/record_window.h"
#include "resources/resource_files.h"

#include <functional>

namespace bau {

namespace {

constexpr int32_t kFalschesPasswort = 99001;
constexpr int32_t kKeinObjekt = 91;

// Every file the apartment holds: the channels and the numbers opened
// without a channel entry.
void alleDateienSchliessen() {
    DB_CloseAll();
    for (int16_t nr = 1; nr <= kMaxFileNumber; ++nr)
        if (fileOfNumber(nr)) (void)closeFileNumber(nr);
}

// Upper case, trimmed, and without the extension of the file name. Only the
// file-name part loses its extension: a dot in a folder name (".config",
// "BAU.2005") belongs to the folder.
std::string normalisieren(const std::string& name) {
    std::string pfad = Trim(upperCp1252(name));
    const std::size_t trenner = pfad.find_last_of("/\\");
    const std::size_t start = trenner == std::string::npos ? 0 : trenner + 1;
    const std::size_t punkt = pfad.find('.', start);
    if (punkt != std::string::npos) pfad.erase(punkt);
    return pfad;
}

void satzdateiOeffnen(const std::string& endung, Kanal& kanal, int32_t& anz, bool& warOffen) {
    std::string name = AktPrjPfad() + endung;
    DB_Open(name, access::kRecordsShared2, kanal, anz, warOffen);
}

// The project's values and the status, read in one state of the bill:
// under a shared hold of ".PLV", taken once another user's insert or delete
// is over, and its many header reads in few calls. The hold ends with the
// reads: another user's insert waits for it, so it spans no open of
// another file (each of those costs round trips on a network drive).
void projektWerteLesen(const Kanal& plv, std::string& status) {
    RangeHold kopfLesen;
    (void)kopfLesen.takeWaiting(plv, 0, kWholeFile, kChangeWait);
    G_ProjektDaten(plv);
    status = feldText(plv, layout::LVKopf::kProjektSatz, layout::LVKopf::kLength, layout::LVKopfProjekt::Status);
}

// The user gave the open of `datei` up at the error dialog: no project,
// rather than one without that file.
Variant aufgegeben(const std::string& datei) {
    alleDateienSchliessen();
    FehlerMelden(err::kPathFileAccess, "PRJ:DBOpen", "Die Datei " + datei + " konnte nicht geöffnet werden.");
    return Variant();
}

void schliessen(Kanal& kanal) {
    if (kanal.nr == 0) return;
    DB_Close(kanal, false);
    kanal = {};
}

}  // namespace

PRJ::PRJ() {
    ServerStart();
    (void)G_Init(10);
    PRJErzeugt();
}

PRJ::~PRJ() {
    try {
        DBClose();
    } catch (...) {
        // An object's end never fails; the files are closed as far as possible.
        try {
            alleDateienSchliessen();
        } catch (...) {
        }
    }
}

Variant PRJ::DBOpen(std::string& PRJdatei) {
    if (projektSchliessenVerweigert("PRJ:DBOpen")) return Variant();
    alleDateienSchliessen();
    // Every file of the project through the folders as they are now: each
    // folder of a kept case variant is looked at once, not at every file.
    const OneFolderLookPerCall einBlick;
    // Another user's hold met at several of the files is waited out once.
    const share::OneWaitPerCall eineWartezeit;
    // Abbrechen at another user's hold, at any file and in any step, ends
    // the open after that one question.
    const GiveUpEndsCall aufgabe;
    PRJdatei = normalisieren(PRJdatei);
    setAktPrjPfad(PRJdatei);

    std::string keinNeues;
    if (!DateiPasswortPruefen(1, AktPrjPfad(), keinNeues, 1)) {
        alleDateienSchliessen();
        FehlerMelden(kFalschesPasswort, "PRJ:DBOpen", "");
        return Variant();
    }

    ProjektZustand& z = projektZustand();
    ProjektWerte werte = std::move(z.werte);
    z = ProjektZustand{};
    z.werte = std::move(werte);
    const std::string basis = AktPrjPfad();
    satzdateiOeffnen(".PLV", z.PLVKan, z.PLVInd, z.PLVKanWasOpen);
    if (z.PLVKan.nr < 1) return aufgegeben(basis + ".PLV");
    z.RueckgriffPLVKan = z.PLVKan;

    const std::function<void()> schritte[] = {
        // The side file ".PK7" first: the values' load then reads its chains
        // on this channel instead of opening and closing the file once more.
        [&] {
            seitendateiOeffnen(basis + ".PK7", z.PK7Kan, z.PK7Ind, z.PK7KanWasOpen);
            z.RueckgriffPK7Kan = z.PK7Kan;
        },
        [&] { projektWerteLesen(z.PLVKan, status_); },
        [&] { seitendateiOeffnen(basis + ".PLT", z.PLTKan, z.PLTInd, z.PLTKanWasOpen); },
        [&] { satzdateiOeffnen(".PK7", z.PK7SatzKan, z.PK7SatzInd, z.PK7SatzKanWasOpen); },
        [&] { satzdateiOeffnen(".PAV", z.PAVKan, z.PAVInd, z.PAVKanWasOpen); },
        [&] { seitendateiOeffnen(basis + ".PAF", z.PAFKan, z.PAFInd, z.PAFKanWasOpen); },
        [&] {
            bool bmFehlgeschlagen = false;  // a resource file that cannot be opened is left out
            BMDateienOeffnen(basis, access::kRecordsShared, bmFehlgeschlagen);
        },
        [] { WGrTabelleLaden(); },
        [&] {
            GlobVarTabelleLeeren();
            GlobVarTabelleLesenUndLaden(z.PLVKan, z.PK7Kan, z.PK7Ind, z.werte.AnsatzNachkomma);
        },
    };
    for (const std::function<void()>& schritt : schritte) {
        schritt();
        if (aufgabe.aufgegeben()) return aufgegeben(aufgabe.datei());
    }
    return Variant(int16_t(-1));
}

void PRJ::DBClose() {
    if (projektSchliessenVerweigert("PRJ:DBClose")) return;
    ProjektZustand& z = projektZustand();
    for (Kanal* k : {&z.PLVKan, &z.PLTKan, &z.PK7Kan, &z.PK7SatzKan, &z.PAVKan, &z.PAFKan}) schliessen(*k);
    BMDateienZustand& bm = bmDateien();
    for (BMDatei* d : {&bm.BML, &bm.BMM, &bm.BMG, &bm.BMA, &bm.BMF, &bm.StammBML, &bm.StammBMM, &bm.StammBMG,
                       &bm.StammBMA, &bm.StammBMF})
        schliessen(d->kanal);
    GlobVarTabelleLeeren();
    alleDateienSchliessen();
}

void PRJ::DBCreate(std::string& /*Dateiname*/, std::string& /*Pfad*/) {
    FehlerMelden(kKeinObjekt, "PRJ:DBCreate",
                 "Das Anlegen eines Projekts wird nicht unterstützt; ein neues Projekt entsteht beim Öffnen "
                 "eines neuen Namens.");
}

}  // namespace bau
