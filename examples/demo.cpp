// The example job: starts the server in the home folder given (a fresh,
// empty one on a new machine) and walks through what it does so far.
// Texts inside the server are Windows-1252; this program speaks UTF-8 to
// the terminal, as every client does.
#include "core/apartment.h"
#include "base/date_text.h"
#include "base/error_log.h"
#include "base/error_object.h"
#include "base/format.h"
#include "base/qv4.h"
#include "base/rounding.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/startup.h"
#include "platform/codepage/codepage.h"
#include "project/prj.h"
#include "records/channels.h"
#include "records/field_access.h"

#include <cstdio>
#include <string>

namespace {

void line(const std::string& label, const std::string& value) {
    // Padded before the conversion: one byte is one character here.
    std::string padded = label;
    if (padded.size() < 28) padded.append(28 - padded.size(), ' ');
    std::printf("  %s %s\n", bau::cp1252ToUtf8(padded).c_str(), bau::cp1252ToUtf8(value).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace bau;
    const char* home = argc > 1 ? argv[1] : ".";
    std::printf("Bauserver-Beispiel im Ordner %s\n\n", home);
    Apartment::reset();

    std::printf("Fehlerobjekt\n");
    // The client creates its error object first and handles its event.
    auto fehler = Fehler::create();
    fehler->subscribe([](Long& nr, std::string& modul, std::string& text) {
        std::printf("  ErrNr-Ereignis: %d, %s, %s\n", static_cast<int>(nr), cp1252ToUtf8(modul).c_str(),
                    cp1252ToUtf8(text).c_str());
    });

    std::printf("\nStart und Einstellungen\n");
    QV4 qv4;  // runs the start-up: machine defaults, user keys, settings
    line("Serverversion", qv4.ServerVersion());
    line("Projektordner", qv4.PrjPf());
    line("Stammdatenordner", qv4.StmPf());
    line("Temporärer Ordner", qv4.TmpPf());
    line("Benutzer", einstellungen().glUsr);

    std::printf("\nZahlen und Datum (de-AT)\n");
    line("Format 1234,5 \"#,##0.00\"", Format(1234.5, "#,##0.00"));
    line("Format 0 mit Leerteil", "'" + Format(0, "#,##0.00;-#,##0.00;\\ \\") + "'");
    line("G_Runden(-2,345; \"2\")", Format(G_Runden(-2.345, "2"), "0.00"));
    line("G_Runden(1234,5; \"D\")", Format(G_Runden(1234.5, "D"), "0"));
    line("Tag 0", "'" + Dat_NumZuText(0) + "'");
    line("Tag 20000", Dat_NumZuText(20000));
    line("Tag 32767", Dat_NumZuText(32767));
    line("01.01.1900 als Tag", std::to_string(Dat_TextZuNum(Variant(std::string("01.01.1900")))));

    std::printf("\nFehlermeldung\n");
    qv4.UsrPrj(0);  // no recent project 0: reported, not raised
    line("Fehlerprotokoll", errorLogPath());

    std::printf("\nDatendatei\n");
    std::string name = qv4.PrjPf() + "BEISPIEL.PLV";
    Kanal kanal;
    int32_t anz = 0;
    bool warOffen = false;
    DB_Open(name, 100, kanal, anz, warOffen);
    line("Kanal", std::to_string(kanal.nr));
    line("Letzter Satz (Kopfbereich)", std::to_string(anz));
    DB_WriteByte(kanal, 2, 384, 10, 30, Variant(std::string("Neubau Wohnanlage Süd")));
    line("Feld Satz 2, Stelle 10", DB_GetFeld(kanal, 2, 384, 10, 30).toString());
    DB_Close(kanal, warOffen);
    DB_CloseAll();

    std::printf("\nProjekt\n");
    {
        // A new name makes a new, empty project; its files take the
        // upper-case name.
        PRJ prj;
        std::string projekt = qv4.PrjPf() + "neubau_sued.plv";
        const Variant ergebnis = prj.DBOpen(projekt);
        line("Projektpfad", projekt);
        line("Geöffnet", ergebnis == Variant(int16_t(-1)) ? "ja" : "nein");
        prj.setNr("2025-014");
        prj.setBez1("Wohnanlage Süd");
        prj.setBez2("Bauteil A, Rohbau");
        prj.setGew("Baumeister");
        std::string lohn = "Lohn", material = "Material", geraet = "Gerät", sonstiges = "Sonstiges";
        prj.SetEPText(lohn, material, geraet, sonstiges);
        prj.setWaeh("EUR");
        prj.setWaehRu(2);
        prj.setMwst(20);
        prj.setLVKenn(Variant(int16_t(1)));
        prj.setStatus(Variant("Angebot"));
        prj.setTxtBauherr("Gemeinnützige Wohnbau GmbH");
        int16_t index = 0;
        std::string wagnis = "Wagnis und Gewinn";
        double satz = 8.5;
        prj.SetZS(index, wagnis, satz);
        prj.DBPut();
        prj.DBClose();
    }
    {
        // A second object opens the project again and reads the header back.
        PRJ prj;
        std::string projekt = qv4.PrjPf() + "NEUBAU_SUED";
        prj.DBOpen(projekt);
        line("Projektnummer", prj.Nr());
        line("Bezeichnung", prj.Bez1() + " / " + prj.Bez2());
        line("Gewerk", prj.Gew());
        line("Preisanteile", prj.EPText(1) + ", " + prj.EPText(2) + ", " + prj.EPText(3) + ", " + prj.EPText(4) +
                                 " (" + std::to_string(prj.PaCounter()) + ")");
        line("Währung", prj.Waeh() + ", " + std::to_string(prj.WaehRu()) + " Nachkommastellen");
        line("Mehrwertsteuer", Format(prj.Mwst(), "0.0") + " %");
        line("LV-Art", prj.LVKenn());
        line("Status", prj.Status());
        line("Bauherr", prj.TxtBauherr());
        line("Zuschlag 0", RTrim(prj.ZS_Bez(0)) + " " + Format(prj.ZS_Wert(0), "0.00") + " %");
        line("Zweitwährung", prj.ZWaehrungUmr_Weahr() + ", Faktor " + Format(prj.ZWaehrungUmr_Faktor(), "0.0000"));
    }
    return 0;
}
