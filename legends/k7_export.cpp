// The export record of the calculation-sheet print and its file.

#include "legends/k7_export.h"

#include "base/page_legend.h"
#include "base/rounding.h"
#include "base/variant.h"
#include "core/apartment.h"
#include "core/automation_error.h"
#include "core/record.h"
#include "core/status.h"
#include "layouts/resource_layout.h"
#include "legends/k7_sheet_print.h"
#include "platform/fs/written_beside.h"
#include "project/project_state.h"
#include "records/channels.h"
#include "records/file_numbers.h"
#include "records/keyed_file.h"
#include "resources/resource_files.h"

#include <cmath>
#include <cstdlib>

namespace bau {

namespace {

constexpr int kBreite = 31;

// The export under way: its new content, held here until it takes the
// target's place when the export is closed, unless a record was lost. The
// file number writes through a view of it, so a close-all of the numbers
// leaves the content held.
struct ExportDatei {
    WrittenBeside neu;
    uint64_t serial = 0;
    bool verdorben = false;
};

PerApartment<ExportDatei> g_exportDatei;

[[noreturn]] void ueberlauf() { throw AutomationError(err::kOverflow, "ZahlFestformat", errorText(err::kOverflow)); }

void setzen(std::string& satz, std::size_t pos, std::size_t breite, const std::string& wert) {
    std::string feld = wert.substr(0, breite);
    feld.resize(breite, ' ');
    satz.replace(pos - 1, breite, feld);
}

// The cost type of the resource on the project's file of the line's kind,
// "0" when it is not there or the files are not open.
std::string kostenart(char art, const std::string& nummer) {
    const BMDateienZustand& d = bmDateien();
    const BMDatei& datei = art == 'L' ? d.BML : art == 'M' ? d.BMM : d.BMG;
    if (datei.kanal.nr <= 0) return "0";
    std::string schluessel = nummer;
    int32_t position = 0;
    bool gefunden = false;
    DB_SearchKey(schluessel, datei.Anz, 1, datei.kanal, position, gefunden, false);
    if (!gefunden) return "0";
    std::string satz;
    if (Status s = readRecord(datei.kanal, position, satz); !s.ok())
        throw AutomationError(s.code, "K7ZeileDrucken", errorText(s.code));
    return std::to_string(Record(satz).int16(layout::BMZuschlaege::KoA.pos));
}

}  // namespace

std::string ZahlFestformat(double v) {
    // The integer part is 64-bit: a 32-bit one would overflow from 2^31.
    if (!std::isfinite(v) || std::fabs(v) >= 9.0e18) ueberlauf();
    int64_t a = static_cast<int64_t>(std::trunc(v));
    double bruch = G_Runden(std::fabs(v) - std::fabs(double(a)), "8");
    if (bruch >= 1) {
        a += v < 0 ? -1 : 1;
        bruch = 0;
    }
    std::string ganz = std::to_string(a);
    // A cut integer part would be a wrong number in the export.
    if (ganz.size() > 15) ueberlauf();
    std::string t = std::string(15, ' ') + "." + std::string(15, '0');
    std::string ziffern = std::to_string(std::llround(bruch * 1e8));
    ziffern.insert(0, 8 - std::min<std::size_t>(8, ziffern.size()), '0');
    while (!ziffern.empty() && ziffern.back() == '0') ziffern.pop_back();
    t.replace(16, ziffern.size(), ziffern);
    t.replace(15 - ganz.size(), ganz.size(), ganz);
    if (v < 0 && a == 0) t[13] = '-';
    return t;
}

std::string k7ExportSatz(const K7Zeile& Zeile, double Faktor) {
    const char art = Zeile.BNr.view()[0];
    if (art != 'L' && art != 'M' && art != 'G') return std::string();
    const double menge = (k7DruckZustand().K7Ebene >= 1 ? Faktor : 1.0) * Zeile.Erg;
    if (std::fabs(menge) <= 1e-8) return std::string();
    std::string satz(kK7ExportSatzLaenge, ' ');
    setzen(satz, 1, 2, "11");
    setzen(satz, 3, 40, CStr(legendenZustand().LegendePar[1]));
    setzen(satz, 43, 40, Zeile.BNr.str());
    setzen(satz, 83, kBreite, ZahlFestformat(menge));
    setzen(satz, 114, kBreite, ZahlFestformat((Zeile.Ko[1] + Zeile.Ko[2] + Zeile.Ko[3] + Zeile.Ko[4]) / menge));
    setzen(satz, 176, kBreite, ZahlFestformat(1));
    setzen(satz, 207, 1, "F");
    setzen(satz, 208, 6, projektZustand().werte.Waeh);
    setzen(satz, 288, 20, kostenart(art, Zeile.BNr.str().substr(1, 14)));
    setzen(satz, 308, kBreite, ZahlFestformat(1));
    return satz;
}

void k7ExportSchreiben(const K7Zeile& Zeile, double Faktor) {
    const std::string satz = k7ExportSatz(Zeile, Faktor);
    K7DruckZustand& z = k7DruckZustand();
    if (satz.empty() || z.K7ExportKanal <= 0) return;
    File* datei = fileOfNumber(z.K7ExportKanal);
    if (datei == nullptr) throw AutomationError(err::kBadFileNumber, "K7ZeileDrucken", errorText(err::kBadFileNumber));
    // The place of the next line is kept for this open of the number, so a
    // record costs one write.
    const uint64_t serial = fileNumberSerial(z.K7ExportKanal);
    if (serial != z.exportSerial) {
        int64_t groesse = 0;
        if (Status s = datei->size(groesse); !s.ok()) throw AutomationError(s.code, "K7ZeileDrucken", errorText(s.code));
        z.exportSerial = serial;
        z.exportPosition = groesse;
    }
    const std::string zeile = satz + "\r\n";
    if (Status s = datei->writeAt(z.exportPosition, zeile); !s.ok()) {
        // A record lost: the export must not take the target's place.
        g_exportDatei.get().verdorben = true;
        throw AutomationError(s.code, "K7ZeileDrucken", errorText(s.code));
    }
    z.exportPosition += int64_t(zeile.size());
}

void K7ExportDateiOeffnen(const std::string& Pfad) {
    K7ExportDateiSchliessen();
    // The records go into a new file beside the target, which takes the
    // target's place when the export is closed: until then, and for ever
    // when the export dies or a write fails, the target stays as it was.
    // (A target that is a link is refused; the new file is made exclusively.)
    WrittenBeside neu;
    int16_t nr = 0;
    Status s = neu.open(Pfad);
    if (s.ok()) s = adoptFileNumber(neu.view(), nr);
    if (!s.ok()) throw AutomationError(s.code, "K7ExportDateiOeffnen", s.described ? s.detail : errorText(s.code));
    K7DruckZustand& z = k7DruckZustand();
    z.K7ExportKanal = nr;
    z.exportSerial = fileNumberSerial(nr);
    z.exportPosition = 0;
    ExportDatei& d = g_exportDatei.get();
    d.neu = std::move(neu);
    d.serial = z.exportSerial;
    d.verdorben = false;
}

void K7ExportDateiSchliessen() {
    K7DruckZustand& z = k7DruckZustand();
    ExportDatei d = std::move(g_exportDatei.get());
    g_exportDatei.get() = ExportDatei{};
    Status s;
    // Of an export of ours only its own open is closed: a number closed by
    // a close-all may hold another file by now.
    if (z.K7ExportKanal > 0 && (!d.neu.isOpen() || fileOfNumber(z.K7ExportKanal, d.serial) != nullptr))
        s = closeFileNumber(z.K7ExportKanal);
    z.K7ExportKanal = 0;
    z.exportSerial = 0;
    z.exportPosition = 0;
    if (!d.neu.isOpen()) return;
    if (d.verdorben && s.ok()) s = Status::Error(err::kDeviceIo);
    if (s.ok()) s = d.neu.putInPlace();
    else d.neu.discard();
    // An export that could not be finished leaves the target as it was, and
    // says so.
    if (!s.ok() && !d.verdorben) throw AutomationError(s.code, "K7ExportDateiSchliessen", errorText(s.code));
}

}  // namespace bau
