// The example job: starts the server in the home folder given (a fresh,
// empty one on a new machine), creates a master resource set and a project,
// enters a bill of quantities with calculation sheets, runs the calculation
// over the whole bill and shows what a person checks the server by: the
// totals per group, the hours per BAS number, the resource quantities and
// the list of missing resources (printed; as SVG pages when
// BAUSERVER_PRINT_DIR names a folder).
// Texts inside the server are Windows-1252; this program speaks UTF-8 to
// the terminal, as every client does.

#include "base/error_object.h"
#include "base/format.h"
#include "base/host_form.h"
#include "base/print_setup.h"
#include "base/qv4.h"
#include "base/strings.h"
#include "calc/calc_run.h"
#include "calc/kalk.h"
#include "calc/run_results.h"
#include "core/automation_error.h"
#include "core/apartment.h"
#include "examples/demo_data.h"
#include "platform/codepage/codepage.h"
#include "platform/dialog/dialog_host.h"
#include "platform/fs/file_system.h"
#include "platform/printer/print_output.h"
#include "platform/system/data_files.h"
#include "platform/system/version.h"
#include "project/lv.h"
#include "project/prj.h"
#include "project/project_state.h"
#include "records/follow_chain.h"
#include "resources/bmg.h"
#include "resources/bml.h"
#include "resources/bmm.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace bau;

std::string utf8(const std::string& s) { return cp1252ToUtf8(s); }

// Left-aligned or right-aligned to a width; padded before the conversion,
// where one byte is one character.
std::string links(std::string s, std::size_t breite) {
    if (s.size() > breite) s.resize(breite);
    return s + std::string(breite - s.size(), ' ');
}
std::string rechts(const std::string& s, std::size_t breite) {
    return s.size() >= breite ? s : std::string(breite - s.size(), ' ') + s;
}
std::string betrag(double x) { return Format(x, "#,##0.00"); }

// A line whose value is the operating system's text, shown as it stands:
// a path the user typed.
void zeileWieGetippt(const std::string& bezeichnung, const char* wert) {
    std::printf("  %s %s\n", utf8(links(bezeichnung, 26)).c_str(), wert);
}
void zeile(const std::string& bezeichnung, const std::string& wert) {
    zeileWieGetippt(bezeichnung, utf8(wert).c_str());
}

// The progress of the server's long runs, one line per run: its caption,
// the share done while it runs (on a terminal), and "fertig" at its end.
struct Fortschritt {
    bool offen = false;
    bool unterbrochen = false;
    int anteil = -1;
    std::string titel;
    bool terminal = ::isatty(1) != 0;

    void melden(int16_t aktion, int32_t w1, int32_t w2, const std::string& text) {
        static int32_t von = 0, bis = 0;
        if (aktion == 1) {
            von = w1;
            bis = w2;
            titel = utf8(text);
            anteil = -1;
            offen = true;
            std::printf("  %s ...", titel.c_str());
        } else if (aktion == 2 && terminal && offen && !unterbrochen && bis > von) {
            const int jetzt = int(100.0 * (w1 - von) / (bis - von)) / 10 * 10;
            if (jetzt != anteil) std::printf("\r  %s ... %3d %%", titel.c_str(), jetzt);
            anteil = jetzt;
        } else if (aktion == 3 && offen) {
            if (unterbrochen)
                std::printf("  %s ... fertig\n", titel.c_str());
            else if (terminal)
                std::printf("\r  %s ... fertig\n", titel.c_str());
            else
                std::printf(" fertig\n");
            offen = false;
            unterbrochen = false;
        }
        std::fflush(stdout);
    }
    // A message shown while a run reports: on a line of its own.
    void unterbrechen() {
        if (!offen || unterbrochen) return;
        std::printf("\n");
        unterbrochen = true;
    }
};

Fortschritt& fortschritt() {
    static Fortschritt f;
    return f;
}

// Nobody sits at this job's screen: each box is shown as a line and
// answered with its accepting button (the question whether to print the
// list of missing resources is answered yes). While `leise` is set the
// boxes are only counted.
class Bildschirm : public DialogHost {
public:
    int16_t messageBox(const std::string& text, int32_t style, const std::string& titel) override {
        ++anzahl;
        if (!leise) {
            fortschritt().unterbrechen();
            std::printf("    [%s] %s\n", utf8(titel).c_str(), utf8(text).c_str());
        }
        return acceptingAnswer(style);
    }
    void showModal(FormModel& form) override { endShowing(form); }
    bool leise = true;
    int anzahl = 0;
};

// Calls `f` on every record of a cursor, first to last, without a move past
// the last one (which the cursor reports as an error).
template <class C, class F>
void jederSatz(C& cursor, F f) {
    const int32_t anzahl = cursor.Anz();
    if (anzahl < 1) return;
    cursor.MoveFirst();
    for (int32_t i = 1;; ++i) {
        f();
        if (i >= anzahl) break;
        cursor.MoveNext();
    }
}

struct Gruppe {
    std::string nr, text;
    std::array<double, 5> preis{};  // 0 the sum, 1 to 4 the columns
};

// The totals per group: each position's unit price per column (the totals
// line of its sheet) times its quantity.
std::vector<Gruppe> gruppenSummen() {
    std::vector<Gruppe> gruppen;
    LV lv;
    KALK kalk;
    jederSatz(lv, [&] {
        if (lv.SaA() == "LG") {
            gruppen.push_back({RTrim(lv.PNr()), RTrim(lv.KTx()), {}});
            return;
        }
        if (gruppen.empty()) return;
        const double menge = lv.LvM();
        const std::array<double, 5> ep{kalk.Pr0(), kalk.Pr1(), kalk.Pr2(), kalk.Pr3(), kalk.Pr4()};
        for (std::size_t k = 0; k < ep.size(); ++k) gruppen.back().preis[k] += ep[k] * menge;
    });
    return gruppen;
}

void gruppenZeigen(const PRJ& prj) {
    const std::vector<Gruppe> gruppen = gruppenSummen();
    std::string kopf = "  " + links("Nr.", 4) + links("Gruppe", 32);
    for (int k = 1; k <= 3; ++k) kopf += rechts(RTrim(prj.EPText(int16_t(k))), 14);
    kopf += rechts("Summe", 15);
    std::printf("%s\n", utf8(kopf).c_str());
    Gruppe gesamt;
    for (const Gruppe& g : gruppen) {
        std::string z = "  " + links(g.nr, 4) + links(g.text, 32);
        for (int k = 1; k <= 3; ++k) z += rechts(betrag(g.preis[std::size_t(k)]), 14);
        z += rechts(betrag(g.preis[0]), 15);
        std::printf("%s\n", utf8(z).c_str());
        for (std::size_t k = 0; k < 5; ++k) gesamt.preis[k] += g.preis[k];
    }
    std::string z = "  " + links("", 4) + links("Gesamt netto (" + RTrim(prj.Waeh()) + ")", 32);
    for (int k = 1; k <= 3; ++k) z += rechts(betrag(gesamt.preis[std::size_t(k)]), 14);
    z += rechts(betrag(gesamt.preis[0]), 15);
    std::printf("  %s\n%s\n", std::string(4 + 32 + 3 * 14 + 15, '-').c_str(), utf8(z).c_str());
}

// The target hours the run wrote into the controlling chain "B".
void stundenZeigen() {
    namespace E = layout::COEintrag;
    ProjektZustand& p = projektZustand();
    std::vector<std::string> daten(10000);
    std::vector<int32_t> bloecke(daten.size() + 1, 0);
    std::string kopf;
    (void)readRecord(p.PLVKan, 4, kopf, 384);
    bloecke[1] = Record(kopf).int32(149);
    int16_t n = 0;
    std::string pfad = AktPrjPfad() + ".PK7";
    (void)DB_Folgedaten(folgemodus::kLesen, pfad, E::kLength, "B", "", p.PK7Kan, p.PK7Ind, daten, bloecke, n);
    std::printf("  %s%s\n", utf8(links("BAS", 8)).c_str(), utf8(rechts("Sollstunden", 14)).c_str());
    double summe = 0;
    for (int i = 1; i <= n; ++i) {
        const Record e(daten[std::size_t(i)]);
        summe += e.dbl(E::soll.pos);
        std::printf("  %s%s\n", links(Format(double(e.int16(E::nummer.pos)), "0000"), 8).c_str(),
                    utf8(rechts(betrag(e.dbl(E::soll.pos)), 14)).c_str());
    }
    std::printf("  %s%s\n", links("Summe", 8).c_str(), utf8(rechts(betrag(summe), 14)).c_str());
}

// `einheit` in place of the resource's unit when given.
template <class C>
void mengenZeigen(C& cursor, const char* art, const char* einheit = nullptr) {
    jederSatz(cursor, [&] {
        std::string z = "  " + links(art, 9) + links(RTrim(cursor.Nr()), 11) + links(RTrim(cursor.Bez()), 30) +
                        rechts(Format(cursor.Mg(), "#,##0.000"), 13) + " " + (einheit ? einheit : RTrim(cursor.EH()));
        std::printf("%s\n", utf8(z).c_str());
    });
}

// `home` as the user typed it (UTF-8). A home folder the server cannot
// name ends the job at the start-up of its first object, with the
// run-time error that says so.
int auftrag(const char* home) {
    Apartment::reset();
    auto fehler = Fehler::create();
    std::vector<std::string> fehlerMeldungen;
    fehler->subscribe([&](Long& nr, std::string& modul, std::string& text) {
        fehlerMeldungen.push_back(std::to_string(nr) + " " + modul + ": " + text);
    });
    auto bildschirm = std::make_shared<Bildschirm>();
    setDialogHost(bildschirm);

    std::printf("Bauserver: Kalkulation eines Leistungsverzeichnisses\n\n");
    std::printf("Start\n");
    QV4 qv4;  // the start-up: machine defaults, user keys, settings
    // One version: the start shows it in full, printed lists as major and
    // two-digit minor (0.1.0 prints as 0.01).
    zeile("Serverversion", qv4.ServerVersion() + " (gedruckt " +
                               printVersionText(version::kMajor, version::kMinor) + ")");
    zeileWieGetippt("Ordner", home);
    for (const std::string& ordner : {qv4.PrjPf(), qv4.StmPf()}) (void)fileSystem().createFolder(ordner);

    std::printf("\nStammdaten BAUSTAMM\n");
    const demo::Anzahlen stamm = demo::stammdatenAnlegen(qv4.StmPf(), "BAUSTAMM");
    zeile("Lohn", std::to_string(stamm.lohn) + " Betriebsmittel");
    zeile("Material", std::to_string(stamm.material) + " Betriebsmittel");
    zeile("Geräte", std::to_string(stamm.geraete) + " Betriebsmittel");

    std::printf("\nProjekt\n");
    PRJ prj;
    std::string pfad = qv4.PrjPf() + "NEUBAU_SUED";
    demo::projektAnlegen(prj, pfad, "BAUSTAMM");
    zeile("Projekt", prj.Nr() + " " + prj.Bez1() + ", " + prj.Bez2());
    zeile("Preisanteile", RTrim(prj.EPText(1)) + ", " + RTrim(prj.EPText(2)) + ", " + RTrim(prj.EPText(3)));
    zeile("Zuschlag", RTrim(prj.ZS_Bez(0)) + " " + Format(prj.ZS_Wert(0), "0.0") + " %");
    zeile("Ladelohn", RTrim(prj.Ladelohn()));

    std::printf("\nLeistungsverzeichnis\n");
    const int zeilen = demo::leistungsverzeichnisAnlegen();
    int gruppen = 0, positionen = 0;
    for (const demo::Position& p : demo::leistungsverzeichnis()) (p.gruppe ? gruppen : positionen)++;
    zeile("Gruppen", std::to_string(gruppen));
    zeile("Positionen", std::to_string(positionen));
    zeile("Kalkulationszeilen", std::to_string(zeilen));

    std::printf("\nKalkulationslauf (Mengenbasis LV-Menge)\n");
    MDIMain().setProgressHook([](int16_t a, int32_t w1, int32_t w2, const std::string& t) {
        fortschritt().melden(a, w1, w2, t);
    });
    bildschirm->leise = false;
    Variant ergebnis;
    std::string von, bis;
    K7Rechenlauf(100, Variant::missing(), Variant::missing(), ergebnis, von, bis);
    bildschirm->leise = true;
    MDIMain().setProgressHook({});

    std::printf("\nSummen je Gruppe (Preise mit Zuschlag)\n");
    gruppenZeigen(prj);

    std::printf("\nSollstunden je BAS-Nummer\n");
    stundenZeigen();

    std::printf("\nBetriebsmittelmengen im Projekt\n");
    BML bml;
    mengenZeigen(bml, "Lohn");
    BMM bmm;
    mengenZeigen(bmm, "Material");
    BMG bmg;
    // Equipment counts in provision periods of its device kind.
    mengenZeigen(bmg, "Gerät", "VZ");
    std::printf("%s\n", utf8("  (VZ: Vorhaltezeitraum zu 170 Stunden)").c_str());

    std::printf("\nFehlende Betriebsmittel\n");
    for (const std::string& z : rechenlaufBericht()) {
        const std::string text = z.substr(z.find('|') + 1);
        if (z.size() > 4 && z[4] == '|')
            std::printf("  %s\n", utf8(text).c_str());
        else
            std::printf("    %s\n", utf8(text).c_str());
    }
    if (const char* druck = std::getenv("BAUSERVER_PRINT_DIR"); druck != nullptr && *druck != '\0') {
        std::printf("\nGedruckte Liste\n");
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(druck, ec))
            if (e.path().extension() == ".svg") zeileWieGetippt("Seite", e.path().c_str());
    }
    prj.DBClose();

    // A clean job leaves the error object (and so the error log) without a
    // report, every printed page in the print folder and found the data the
    // server ships: pages the folder did not take fail the job, though the
    // print itself went on, and so do texts shown as "[Text …]".
    const std::vector<std::string> druckFehler = printOutputProblems();
    const std::vector<std::string> datenFehler = shippedDataMissing();
    std::printf("\nFehlermeldungen\n");
    const bool sauber = fehlerMeldungen.empty() && druckFehler.empty() && datenFehler.empty();
    if (sauber) std::printf("  keine\n");
    for (const std::string& m : fehlerMeldungen) std::printf("  Fehler %s\n", utf8(m).c_str());
    for (const std::string& m : druckFehler) std::printf("  Druck: %s\n", utf8(m).c_str());
    for (const std::string& m : datenFehler) std::printf("  Daten: %s\n", utf8(m).c_str());
    return sauber ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return auftrag(argc > 1 ? argv[1] : ".");
    } catch (const AutomationError& e) {
        // A run-time error of the server ends the job with its number, where
        // it came from and what it says, below what the job printed so far.
        std::printf("\n");
        std::fflush(stdout);
        std::fprintf(stderr, "Laufzeitfehler %d (%s): %s\n", int(e.number()), utf8(e.source()).c_str(),
                     utf8(e.description()).c_str());
        return 1;
    }
}
