// The smallest real client of the server, built against the installed
// library as the README describes it: it makes a master resource set and a
// new project in a home folder, marks the new bill sorted, inserts three
// positions by key, prices one of them through its calculation sheet, runs
// the calculation, walks the bill twice (by its count, and until Eof) and
// reads what the error object received. Given a workbook, it lists its
// sheets and reads the first into a grid, as the rating import does (each
// of several in turn, the later ones read even when one is not). It
// prints the server's texts in UTF-8 and fails when a figure is wrong or a
// report it did not expect came.
//
//   client <home folder> [<workbook.xls> ...]
//                            (a fresh folder, relative or absolute;
//                             BAUSERVER_HOME is set to it)
//
// Texts at the server's classes are Windows-1252. This file holds only
// ASCII texts for the server, so it needs no charset flag; what it prints
// passes through cp1252ToUtf8.

#include "addresses/adr_engine.h"
#include "base/error_object.h"
#include "base/qv4.h"
#include "base/strings.h"
#include "calc/calc_run.h"
#include "calc/kalk.h"
#include "core/automation_error.h"
#include "layouts/project_header_layout.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/unspellable.h"
#include "platform/dialog/grid_model.h"
#include "platform/fs/file_system.h"
#include "platform/textservice/textdienst.h"
#include "project/header_fields.h"
#include "project/lv.h"
#include "project/prj.h"
#include "records/channels.h"
#include "resources/bml.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace bau;

struct Meldung {
    Long nr;
    std::string modul;
    std::string text;  // Windows-1252, as reported
};

// Writes the header fields of a new project's bill before its first open,
// through the record layer's field write on the ".PLV" file: the bill is
// kept sorted (record 2, position 288: -1), so that LV.DBInsertKey may
// insert by key (990071 otherwise), and its master data are `stamm` (record
// 4), so that the open finds the master resource files (53 otherwise).
void neuesLV(const std::string& pfad, const std::string& stamm) {
    namespace K = layout::LVKopf;
    std::string name = pfad + ".PLV";
    Kanal plv;
    int32_t anzahl = 0;
    bool warOffen = false;
    DB_Open(name, access::kRecordsShared, plv, anzahl, warOffen);
    (void)feldSchreiben(plv, K::kProjektSatz, K::kLength, layout::LVKopfProjekt::sortedFlag, Variant(int16_t(-1)));
    (void)feldSchreiben(plv, K::kKalkulationSatz, K::kLength, layout::LVKopfKalkulation::Preisliste2,
                        Variant(stamm));
    // Labour (cost shares 0 to 3) is priced in cost column 1.
    for (int k = 0; k < 4; ++k)
        (void)feldSchreiben(plv, K::kKalkulationSatz, K::kLength, layout::LVKopfKalkulation::KostenartSpalte(k),
                            Variant(int16_t(1)));
    DB_Close(plv, warOffen);
}

bool pruefen(bool ok, const char* was) {
    if (!ok) std::fprintf(stderr, "client: %s\n", was);
    return ok;
}

// The master data: a project in the master folder whose master data are its
// own files, holding one labour resource.
bool stammdatenAnlegen(const std::string& stammPf) {
    std::string stamm = stammPf + "STAMM";
    neuesLV(stamm, "STAMM");
    PRJ prj;
    if (!pruefen(prj.DBOpen(stamm) == Variant(int16_t(-1)), "Stammdaten nicht geoeffnet")) return false;
    BML bml;
    std::string nr = "FA";
    bml.DBInsertKey(nr);
    bml.setBez("Facharbeiter");
    bml.setEH("h");
    bml.setKoA1(50);
    bml.setProd(1);
    bml.DBPut();
    prj.DBClose();
    return true;
}

void positionenAnlegen() {
    struct Position {
        const char* nr;
        const char* text;
        double menge;
    };
    const Position positionen[] = {
        {"01.0020", "Schalung", 40}, {"01.0010", "Mauerwerk", 120}, {"01.0030", "Bewehrung", 2}};
    LV lv;
    KALK kalk;
    for (const Position& p : positionen) {
        std::string nr = p.nr;
        lv.DBInsertKey(nr);  // at its sorted place
        lv.setKTx(p.text);
        lv.setEH("m2");
        lv.setLvM(p.menge);
        if (std::string(p.nr) == "01.0010") {
            // The sheet: 0.8 hours of the labour resource per unit; the
            // resource is taken over from the master data.
            kalk.DBInsert();
            kalk.setBNr("LFA");
            kalk.setAns("0.8");
            kalk.setBAS("10");
        }
        lv.DBPut();  // recomputes and stores the sheet with the position
    }
}

void zeigen(const LV& lv) {
    // Fields come blank-padded, as stored.
    std::printf("  %s %-10s %8.2f\n", cp1252ToUtf8(RTrim(lv.Key())).c_str(), cp1252ToUtf8(RTrim(lv.KTx())).c_str(),
                lv.LvM());
}

// The workbook's sheets, and the rows of its first, read by the server's
// workbook reader, a program found as the shipped data are (beside the
// installed library, or through BAUSERVER_DATA); where it is found
// nowhere, the error log says where it was looked for.
bool mappeLesen(const std::string& datei) {
    // A path goes to the server only where Windows-1252 spells it whole: a
    // "?" in place of a character would name another file.
    const std::optional<std::string> pfad = cp1252Form(datei);
    if (!pruefen(pfad.has_value(), "Pfad der Arbeitsmappe in Windows-1252 nicht darstellbar")) return false;
    GridModel tabelle("SS");
    std::vector<std::string> blaetter;
    int16_t anzahl = 0, mappe = 0;
    if (!pruefen(tabelle.listWorkbookSheets(*pfad, blaetter, anzahl, "", mappe, true),
                 "Arbeitsmappe nicht gelesen")) return false;
    if (!pruefen(tabelle.importWorkbookSheet(mappe, 0), "erstes Blatt nicht gelesen")) return false;
    std::string namen;
    for (const std::string& b : blaetter) namen += (namen.empty() ? "" : ", ") + cp1252ToUtf8(b);
    std::printf("Arbeitsmappe: %d Blaetter (%s), erstes mit %d Zeilen\n", int(anzahl), namen.c_str(),
                int(tabelle.MaxRows()));
    return true;
}

int kunde() {
    // Expected failures are reported to the error object and the call
    // returns normally: the client subscribes to the newest one.
    auto fehler = Fehler::create();
    std::vector<Meldung> meldungen;
    fehler->subscribe(
        [&](Long& nr, std::string& modul, std::string& text) { meldungen.push_back({nr, modul, text}); });

    QV4 qv4;  // starts the server: settings under BAUSERVER_HOME
    for (const std::string& ordner : {qv4.PrjPf(), qv4.StmPf()}) (void)fileSystem().createFolder(ordner);
    if (!stammdatenAnlegen(qv4.StmPf())) return 1;

    // A new project: the open of a new name makes its files.
    std::string pfad = qv4.PrjPf() + "KUNDE";
    neuesLV(pfad, "STAMM");
    PRJ prj;
    if (!pruefen(prj.DBOpen(pfad) == Variant(int16_t(-1)), "Projekt nicht geoeffnet")) return 1;
    positionenAnlegen();

    Variant ergebnis;
    std::string von, bis;
    K7Rechenlauf(100, Variant::missing(), Variant::missing(), ergebnis, von, bis);

    // The unit price of the priced position (totals line of its sheet) and
    // the quantity of the labour resource the run wrote into the project.
    LV lv;
    KALK kalk;
    lv.setKey("01.0010");
    const double preis = kalk.Pr0();
    BML bml;
    bml.setKey("FA");
    const double stunden = bml.Mg();
    const int32_t anzahl = lv.Anz();
    std::printf("Positionen %d, Einheitspreis 01.0010 %.2f, Stunden FA %.2f\n", int(anzahl), preis, stunden);

    // Walked by its count, the bill reports nothing; walked until Eof, the
    // move past the last position reports 99003 ("LV:Move").
    std::printf("Leistungsverzeichnis nach Anz()\n");
    for (int32_t i = 1; i <= anzahl; ++i) {
        lv.setRec(i);
        zeigen(lv);
    }
    const bool anzOhneMeldung = meldungen.empty();
    std::printf("Leistungsverzeichnis bis Eof()\n");
    for (lv.MoveFirst(); !lv.Eof(); lv.MoveNext()) zeigen(lv);
    prj.DBClose();

    std::printf("Fehlermeldungen\n");
    for (const Meldung& m : meldungen)
        std::printf("  %d %s: %s\n", int(m.nr), cp1252ToUtf8(m.modul).c_str(), cp1252ToUtf8(m.text).c_str());
    // The shipped texts and country table, found beside the installed
    // library, in Windows-1252 and shown in UTF-8.
    ADRV3Cls adressen;
    const std::string text = textdienst().GetText(3530);
    const std::string land = adressen.GetLänderCodeName(1, "AT");
    std::printf("Text 3530: %s, Land AT: %s\n", cp1252ToUtf8(text).c_str(), cp1252ToUtf8(land).c_str());

    bool ok = pruefen(anzahl == 3, "drei Positionen erwartet");
    ok &= pruefen(std::fabs(preis - 40.0) < 0.005, "Einheitspreis 0,8 h x 50,00 erwartet");
    ok &= pruefen(std::fabs(stunden - 96.0) < 0.005, "96 Stunden (0,8 h x 120) erwartet");
    ok &= pruefen(text != "[Text 3530]" && !land.empty(),
                  "Texte oder Laendertabelle nicht gefunden (share/bauserver, BAUSERVER_DATA)");
    ok &= pruefen(anzOhneMeldung, "keine Meldung beim Gang nach Anz() erwartet");
    ok &= pruefen(meldungen.size() == 1 && meldungen[0].nr == 99003 && meldungen[0].modul == "LV:Move",
                  "genau eine Meldung 99003 am Ende des Gangs bis Eof() erwartet");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: client <home folder> [<workbook.xls> ...]\n");
        return 2;
    }
    setenv("BAUSERVER_HOME", argv[1], 1);
    try {
        int rc = kunde();
        bool gelesen = true;
        for (int i = 2; rc == 0 && i < argc; ++i) gelesen = mappeLesen(argv[i]) && gelesen;
        if (!gelesen) rc = 1;
        return rc;
    } catch (const AutomationError& e) {
        // What the server lets escape as a run-time error arrives as an
        // AutomationError (number, source, description).
        std::fprintf(stderr, "client: Laufzeitfehler %d (%s): %s\n", int(e.number()),
                     cp1252ToUtf8(e.source()).c_str(), cp1252ToUtf8(e.description()).c_str());
        return 1;
    }
}
