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
#include "base/startup.h"
#include "platform/codepage/codepage.h"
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
    return 0;
}
