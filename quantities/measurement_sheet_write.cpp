// The write, the delete and the insert of the measurement-sheet cursor: each
// reaches its sheet by number, under the whole-file lock of ".PAV".

#include "quantities/measurement_sheets.h"
#include "quantities/measurement_sheet_state.h"

#include "base/error_object.h"
#include "base/strings.h"
#include "platform/textservice/textdienst.h"
#include "project/project_state.h"
#include "quantities/measurement_rows.h"
#include "records/chain_notices.h"
#include "records/chain_packers.h"
#include "records/keyed_file.h"

#include <algorithm>

namespace bau {

namespace S = layout::ABVSatz;

namespace {

constexpr int32_t kKeinDatensatz = 99003;
constexpr int32_t kLetzterGeloescht = 99013;
constexpr int32_t kSchluesselLeer = 990073;
constexpr int16_t kSheetKind = 10;

bool leererSchluessel(std::string_view key) {
    return std::all_of(key.begin(), key.end(), [](char c) { return c == ' ' || c == '\0'; });
}

void zuLang(const std::string& nr) {
    std::string text = textdienst().GetText(chaintext::kZuLang);
    const std::string::size_type at = text.find("{1}");
    if (at != std::string::npos) text.replace(at, 3, Trim(nr));
    FehlerMelden(chaintext::kZuLang, "ABV:DBPut", text);
}

// The sheet's rows as the "F" chain through the blocks they were read from;
// false when the chain could not be written (the stored head stays).
bool zeilenSchreiben(const std::string& nr, int32_t& kopf) {
    ABFZeilenSpeicher& s = ABFZeilen();
    if (s.Zeilen.empty()) return false;
    ProjektZustand& p = projektZustand();
    int16_t n = s.Anz;
    int16_t k = 0;
    std::string bits;
    if (DB_FolgeABF(folgemodus::kSchreiben, "F", nr, p.PAFKan, p.PAFInd, s.Zeilen, s.Blockliste, n, bits, k) !=
        ChainResult::Complete)
        return false;
    kopf = s.Anz > 0 ? s.Blockliste[1] : 0;
    return true;
}

}  // namespace

void ABV::DBPut() {
    abv::Zustand& z = abv::zustand();
    const int32_t n = abv::anzahl("ABV:DBPut");
    if (z.R > n || z.R < S::kFirstDataRecord || z.key.empty()) {
        abv::keinBlatt(kKeinDatensatz, "ABV:DBPut");
        return;
    }
    // Only the sheet the cursor stands on, under its own number: a cleared
    // buffer would put a blank key into the sorted directory.
    const std::string nr = z.buffer.text(S::Nr);
    if (leererSchluessel(nr) || nr != z.key) {
        abv::leeren();
        FehlerMelden(kSchluesselLeer, "ABV:DBPut");
        return;
    }
    // A sheet read under an earlier open of the project: its rows and
    // blocks may no longer be the file's.
    if (!(z.projekt == projektZustand().PLVKan)) {
        abv::keinBlatt(kKeinDatensatz, "ABV:DBPut");
        return;
    }
    // Another user may have deleted the sheet: then nothing is written.
    std::string gelesen;
    const ByKeyResult da = readByKey(abv::kanal("ABV:DBPut"), abv::platz(), z.key, z.R, gelesen);
    if (da.outcome == ByKey::Gone) {
        abv::keinBlatt(kKeinDatensatz, "ABV:DBPut");
        return;
    }
    z.R = da.position;

    int32_t anmKopf = 0;
    bool anmGeschrieben = false;
    switch (remark_.write(abv::anmerkungsSchluessel(z.key), z.key, anmKopf)) {
        case HeldText::Written::Stored:
            anmGeschrieben = true;
            break;
        case HeldText::Written::TooLong:
            zuLang(z.key);
            break;
        case HeldText::Written::Kept:
            break;
    }

    ABFZeilenRechnen();
    int32_t zeilenKopf = 0;
    const bool zeilenGeschrieben = zeilenSchreiben(z.key, zeilenKopf);

    const ByKeyResult r = updateByKey(abv::kanal("ABV:DBPut"), abv::platz(), z.key, z.R, [&](std::string& stored) {
        // A head this cursor did not write is the stored one: a remark
        // another object or user wrote meanwhile stays reachable.
        if (anmGeschrieben) z.buffer.setInt32(S::AKopf.pos, anmKopf);
        else z.buffer.bytes().replace(std::size_t(S::AKopf.pos - 1), 4, stored, std::size_t(S::AKopf.pos - 1), 4);
        if (zeilenGeschrieben) z.buffer.setInt32(S::FKopf.pos, zeilenKopf);
        else z.buffer.bytes().replace(std::size_t(S::FKopf.pos - 1), 4, stored, std::size_t(S::FKopf.pos - 1), 4);
        stored = z.buffer.bytes();
    });
    if (r.outcome == ByKey::Gone) {
        abv::keinBlatt(kKeinDatensatz, "ABV:DBPut");
        return;
    }
    z.R = r.position;
}

void ABV::DBDelete() {
    abv::Zustand& z = abv::zustand();
    const int32_t n = abv::anzahl("ABV:DBDelete");
    if (z.R > n || z.R < S::kFirstDataRecord || z.key.empty()) {
        abv::keinBlatt(kKeinDatensatz, "ABV:DBDelete");
        return;
    }
    // By the number the cursor read: another user may have shifted the
    // record, or deleted it. The sheet's chains stay in ".PAF".
    const ByKeyResult r = deleteByKey(abv::kanal("ABV:DBDelete"), abv::platz(), z.key, z.R);
    if (r.outcome == ByKey::Gone) {
        abv::keinBlatt(kKeinDatensatz, "ABV:DBDelete");
        return;
    }
    const int32_t rest = abv::anzahl("ABV:DBDelete");
    if (rest < S::kFirstDataRecord) {
        abv::keinBlatt(kLetzterGeloescht, "ABV:DBDelete");
        return;
    }
    z.R = std::min(r.position, rest);
    abv::bewegen();
}

void ABV::DBInsertKey(std::string& NewABVNr) {
    abv::Zustand& z = abv::zustand();
    std::string nr = UCase(NewABVNr.substr(0, std::size_t(S::Nr.width)));
    nr.resize(std::size_t(S::Nr.width), ' ');
    NewABVNr = nr;
    if (leererSchluessel(nr)) {
        abv::leeren();
        FehlerMelden(kSchluesselLeer, "ABV:DBInsertKey");
        return;
    }
    ProjektZustand& p = projektZustand();
    const Kanal& k = abv::kanal("ABV:DBInsertKey");
    int32_t position = 0;
    bool ok = false;
    std::string key = nr;
    // The insert shows its own message when the number exists and leaves
    // the position on that sheet.
    DB_NewKey(AktPrjPfad() + ".PAV", key, kSheetKind, k, p.PAVInd, position, ok);
    // Read by its number under the lock: another user may have shifted it.
    if (abv::aufBlatt(nr, position)) return;
    z.R = position;
    abv::bewegen();
}

}  // namespace bau
