#include "records/field_access.h"

#include "core/automation_error.h"
#include "base/error_trap.h"
#include "base/strings.h"
#include "base/text_helpers.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/number_images.h"
#include "records/file_header.h"
#include "records/io_error_dialog.h"

#include <algorithm>
#include <array>
#include <limits>

namespace bau {

namespace {

constexpr std::array<int16_t, 8> kSatzlaengen{128, 200, 220, 256, 384, 512, 520, 768};

constexpr int32_t kTitelFolgedaten = 14270;
constexpr int32_t kMeldungVerweisEntfernt = 19015;
constexpr int32_t kExclamation = 48;

bool bekannteSatzlaenge(int16_t satzlaenge) {
    return std::find(kSatzlaengen.begin(), kSatzlaengen.end(), satzlaenge) != kSatzlaengen.end();
}

// The field's characters as the Mid function takes them from the record.
std::string feldLesen(const char* routine, const Kanal& kanal, int32_t satzNr, int16_t satzlaenge, int16_t start,
                      int16_t breite) {
    std::string satz;
    if (Status s = readRecord(kanal, satzNr, satz, satzlaenge); !s.ok())
        throw AutomationError(s.code, routine, errorText(s.code));
    return Mid(satz, start, breite);
}

// The value's image, or nothing for a type that has none.
bool abbild(const Variant& wert, int16_t breite, std::string& bild) {
    switch (wert.type()) {
    case VarType::Integer: bild = util::MKI(wert.toInteger()); return true;
    case VarType::Long: bild = util::MKL(wert.toLong()); return true;
    case VarType::Double: bild = util::MKD(wert.toDouble()); return true;
    case VarType::String: bild = S_LinksBuendig(wert, breite); return true;
    case VarType::Boolean: bild = util::MKI(wert.toBool() ? -1 : 0); return true;
    default: return false;
    }
}

// The count of the side file's header, or nothing when it cannot be read.
bool frischeAnzahl(const Kanal& seitenDatei, int32_t& anz) {
    if (seitenDatei.nr < 1) return false;
    std::string feld;
    namespace K = layout::DateiKopf;
    if (!readBytes(seitenDatei, K::LetzterSatz.pos, std::size_t(K::LetzterSatz.width), feld).ok()) return false;
    anz = util::CVL(feld);
    // A head into blocks the file holds past a damaged low count still leads
    // to its chain: only a head past both is removed.
    int16_t laenge = 0;
    DB_KanalInfo(seitenDatei.nr, nullptr, &laenge);
    int64_t bytes = 0;
    if (laenge > 0 && fileLength(seitenDatei, bytes).ok())
        anz = int32_t(std::min<int64_t>(std::max<int64_t>(anz, bytes / laenge), std::numeric_limits<int32_t>::max()));
    return true;
}

bool kopfUngueltig(int32_t v, int32_t anz) { return v == 1 || v > anz; }

}  // namespace

Variant DB_GetFeld(const Kanal& kanal, int32_t satzNr, int16_t satzlaenge, int16_t start, int16_t breite) {
    if (kanal.nr < 1 || !bekannteSatzlaenge(satzlaenge)) return Variant();
    return Variant(RTrim(feldLesen("DB_GetFeld", kanal, satzNr, satzlaenge, start, breite)));
}

Variant DB_GetFeldBinaer(const Kanal& kanal, int32_t satzNr, int16_t satzlaenge, int16_t start, int16_t breite) {
    if (kanal.nr < 1 || !bekannteSatzlaenge(satzlaenge)) return Variant();
    return Variant(feldLesen("DB_GetFeldBinaer", kanal, satzNr, satzlaenge, start, breite));
}

int32_t DB_GetFolgePtr(int32_t anz, const Kanal& kanal, int32_t satzNr, int16_t satzlaenge, int16_t start,
                       int16_t breite, int16_t /*blocklaenge*/, const Variant& text, const Kanal& seitenDatei) {
    auto kopfLesen = [&] {
        Variant feld = DB_GetFeldBinaer(kanal, satzNr, satzlaenge, start, breite);
        return feld.isString() ? util::CVL(feld.toString()) : 0;
    };
    int32_t v = kopfLesen();
    if (!kopfUngueltig(v, anz)) return v;
    // Judge again on the side file's present count, and on the head as it
    // stands now: either may have changed since the caller read them.
    if (frischeAnzahl(seitenDatei, anz)) {
        v = kopfLesen();
        if (!kopfUngueltig(v, anz)) return v;
    }
    (void)DB_WriteByte(kanal, satzNr, satzlaenge, start, breite, Variant(int32_t{0}));
    std::string platzhalter = text.isEmpty() || text.isMissing() ? std::string() : text.toString();
    (void)textdienst().MeldungZeigen(kTitelFolgedaten, kMeldungVerweisEntfernt, kExclamation, {platzhalter});
    return 0;
}

bool DB_WriteByte(const Kanal& kanal, int32_t satzNr, int16_t satzlaenge, int16_t start, int16_t breite,
                  const Variant& wert) {
    FehlerKontext() = "DB_WriteByte | Satznummer = " + std::to_string(satzNr) + " | Offset = " + std::to_string(start);
    setStepFile(kanal);
    std::string bild;
    if (!abbild(wert, breite, bild)) return false;
    if (!bekannteSatzlaenge(satzlaenge)) return false;
    // Only the field's bytes go out: at most the width, the image and what
    // the record holds from the start on.
    const int platz = std::max(0, satzlaenge - start + 1);
    bild.resize(std::min({bild.size(), std::size_t(std::max<int16_t>(breite, 0)), std::size_t(platz)}));
    bool schreibschutz = false;
    TrapOutcome r = runTrapped(
        [&]() -> Status {
            Status s = writeInRecord(kanal, satzNr, start, bild, satzlaenge);
            schreibschutz = s.code == err::kPathFileAccess;
            return s;
        },
        [&, ask = dialogAsker("1111")](const Status& s) { return schreibschutz ? TrapAnswer::Abort : ask(s); });
    return r.result == TrapResult::Done;
}

}  // namespace bau
