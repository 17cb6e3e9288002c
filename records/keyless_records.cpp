// Records without their key: the texts the user is told, and the report
// once for each open, made after the holds of the routine that met one.

#include "records/keyless_records.h"

#include "base/error_object.h"
#include "core/apartment.h"
#include "core/status.h"
#include "platform/fs/file_system.h"
#include "records/record_shift.h"

#include <map>
#include <vector>

namespace bau {

namespace {

struct Noted {
    Kanal kanal;
    int32_t record = 0;
    bool last = false;
    std::string path;
};

}  // namespace

struct KeylessState {
    // By channel number, the open (its serial) that told of such a record.
    std::map<int16_t, uint64_t> told;
    int depth = 0;
    const char* source = "";  // of the outermost scope
    std::vector<Noted> noted;
};

namespace {

PerApartment<KeylessState> g_keyless;

bool toldFor(const KeylessState& s, const Kanal& kanal) {
    const auto it = s.told.find(kanal.nr);
    return it != s.told.end() && it->second == kanal.serial;
}

void report(KeylessState& s, const Noted& n, const std::string& source) {
    if (toldFor(s, n.kanal)) return;
    s.told[n.kanal.nr] = n.kanal.serial;
    FehlerMelden(err::kInputPastEnd, source,
                 n.last ? keylessTailText(n.path, n.record) : keylessRecordText(n.path, n.record));
}

}  // namespace

std::string keylessTailText(const std::string& path, int32_t last) {
    return errorText(err::kInputPastEnd) + ": der letzte Satz " + std::to_string(last) + " von \"" + path +
           "\" ist leer, ohne Schlüssel (wohl nach einem Stromausfall nicht geschrieben). Bis die Datei aus einer "
           "Sicherung zurückgeholt ist, wird darin nichts nach Schlüssel eingefügt oder gelöscht.";
}

std::string keylessRecordText(const std::string& path, int32_t record) {
    return errorText(err::kInputPastEnd) + ": der Satz " + std::to_string(record) + " von \"" + path +
           "\" ist leer, ohne Schlüssel (wohl nach einem Stromausfall nicht geschrieben). Die Suche nach "
           "Schlüsseln übergeht ihn; die Datei sollte aus einer Sicherung zurückgeholt werden.";
}

bool keylessTold(const Kanal& kanal) { return toldFor(*g_keyless, kanal); }

void tellKeyless(const Kanal& kanal, int32_t record, bool last, const std::string& source) {
    KeylessState& s = *g_keyless;
    if (toldFor(s, kanal)) return;
    File* file = channelFile(kanal);
    if (file == nullptr) return;
    Noted n{kanal, record, last, file->path()};
    if (s.depth == 0) {
        report(s, n, source);
        return;
    }
    for (const Noted& o : s.noted)
        if (o.kanal.nr == kanal.nr && o.kanal.serial == kanal.serial) return;
    s.noted.push_back(std::move(n));
}

bool RecordsHeld::holds(int64_t r) {
    if (held_ < 0) {
        // Records are counted in the channel's units, as the search reads them.
        int16_t length = 0;
        DB_KanalInfo(kanal_.nr, nullptr, &length);
        int64_t bytes = 0;
        raiseIfFailed(fileLength(kanal_, bytes), routine_);
        held_ = length > 0 ? (bytes + length - 1) / length : 0;
    }
    return r <= held_;
}

KeylessTelling::KeylessTelling(const char* source) : state_(&g_keyless.get()) {
    if (state_->depth++ == 0) state_->source = source;
}

KeylessTelling::~KeylessTelling() {
    KeylessState& s = *state_;
    if (--s.depth > 0 || s.noted.empty()) return;
    const std::vector<Noted> noted = std::move(s.noted);
    s.noted.clear();
    const std::string source = s.source;
    try {
        // A handler may reset the apartment: its state is looked up anew.
        for (const Noted& n : noted) report(*g_keyless, n, source);
    } catch (...) {
        // A handler's failure does not end the routine that met the record.
    }
}

}  // namespace bau
