// The example job: starts the server in the home folder given (a fresh,
// empty one on a new machine) and walks through what it does so far.
// Texts inside the server are Windows-1252; this program speaks UTF-8 to
// the terminal, as every client does.
#include "base/apartment.h"
#include "base/date_text.h"
#include "base/format.h"
#include "base/qv4.h"
#include "base/rounding.h"
#include "base/settings.h"
#include "base/startup.h"
#include "platform/codepage/codepage.h"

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

    std::printf("Start und Einstellungen\n");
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
    return 0;
}
