#include "base/event_log.h"

#include "core/apartment.h"
#include "core/automation_error.h"
#include "base/date_value.h"
#include "base/error_object.h"
#include "layouts/event_log_layout.h"
#include "base/project_basics.h"
#include "base/registry_layer.h"
#include "base/settings.h"
#include "base/settings_reader.h"
#include "base/strings.h"
#include "platform/dialog/dialog_host.h"
#include "platform/fs/file_system.h"
#include "platform/helperservice/hilfsdienst.h"
#include "platform/registry/home.h"
#include "platform/registry/keys.h"
#include "platform/system/system_info.h"
#include "platform/utility/dates.h"
#include "platform/utility/scramble.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <span>

namespace bau {

namespace {

namespace satz = layout::EreignisSatz;
namespace kopf = layout::EventLogHeader;

// The product code of the server-wide log's name while start-up has not set
// `glProduktCode` yet.
constexpr char kProduktCode[] = "QV4_4";
constexpr std::size_t kKeyLength = 511;
// User and computer name come through buffers of this many characters.
constexpr std::size_t kNameBuffer = 260;
// How long a writer waits for another one's header update.
constexpr std::chrono::milliseconds kLockWait{2000};

struct EventLogSettings {
    static constexpr char kDefaultSeed[] = "Ereignisprotokoll/Orbitex-Bauserver#1997";
    std::string keySeed = kDefaultSeed;
};

PerApartment<EventLogSettings> g_eventLog;

uint32_t crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string versionText() {
    ServerVersion v = systemInfo().serverVersion();
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "V %d.%02d.%03d", v.major, v.minor, v.revision);
    return buffer;
}

// A name as the system hands it through a fixed buffer, trimmed.
std::string bufferedName(const std::string& name) { return Trim(Left(name, kNameBuffer - 1)); }

// A fresh event record, its texts enciphered.
Record eventRecord(Long nr, const std::string& origin, const std::string& detail) {
    SystemInfo& system = systemInfo();
    Record r(satz::kLength, '\0');
    r.setInt32(satz::eventNumber.pos, nr);
    const DateParts now = splitDate(Now());
    r.setInt32(satz::date.pos, util::dayNumberFromYmd(now.year, now.month, now.day));
    r.setInt32(satz::time.pos, now.hour * 3600 + now.minute * 60 + now.second);
    r.setInt32(satz::tickCount.pos, static_cast<int32_t>(system.tickCount()));
    const int32_t instances = system.processInstances(system.serverFileName() + ".exe");
    const int16_t stored = static_cast<int16_t>(std::clamp<int32_t>(instances, 0, std::numeric_limits<int16_t>::max()));
    r.setInt16(satz::instances.pos, stored);
    int32_t flags = 0;
    if (stored > 0) flags |= satz::kInstancesCounted;
    if (system.isUserAdministrator()) flags |= satz::kAdministrator;
    r.setInt32(satz::flags.pos, flags);
    const WindowsVersion windows = system.windowsVersion();
    r.setInt32(satz::platform.pos, windows.platform);
    r.setInt32(satz::major.pos, windows.major);
    r.setInt32(satz::minor.pos, windows.minor);
    r.setInt32(satz::build.pos, windows.build);
    r.setText(satz::origin, origin);
    r.setText(satz::detail, detail);
    r.setText(satz::installation, einstellungen().glInstallationsKennung);
    r.setText(satz::version, versionText());
    r.setText(satz::user, bufferedName(system.userName()));
    r.setText(satz::computer, bufferedName(system.computerName()));
    r.setInt32(satz::checkValue.pos, eventCheckValue(r));
    const std::string key = eventLogKey();
    for (Field f : satz::kEnciphered) {
        std::string text = r.text(f);
        util::Encrypt(text, key);
        r.setText(f, text);
    }
    return r;
}

// Puts the event into the ring of `path` that ends with record `last`.
Status writeEvent(const std::string& path, const Record& event, Long last) {
    std::unique_ptr<File> file;
    // The ring lies in a folder other users write to: a link planted in its
    // place is refused, not written through.
    Status s = fileSystem().open(path, OpenMode{Access::readWrite, true, Share::denyNone, false, true}, file);
    if (!s.ok()) return s;
    s = file->lock(0, kopf::kLength, LockKind::exclusive, kLockWait);
    if (!s.ok()) return s;
    // A new or short file reads as zeros beyond its end.
    Record header(kopf::kLength, '\0');
    std::size_t got = 0;
    s = file->readAt(0, std::span<char>(header.bytes()), got);
    if (!s.ok()) return s;
    const int64_t written = header.int32(kopf::lastRecord.pos);
    int64_t next = std::max<int64_t>(written + 1, satz::kFirstRecord);
    if (next > last) next = satz::kFirstRecord;
    s = file->writeAt((next - 1) * satz::kLength, event.bytes());
    if (!s.ok()) return s;
    header.setInt32(kopf::lastRecord.pos, static_cast<int32_t>(next));
    s = file->writeAt(0, header.bytes());
    Status closed = file->close();
    return s.ok() ? closed : s;
}

}  // namespace

std::string eventLogKey() {
    const std::string& seed = g_eventLog->keySeed;
    uint64_t state = 0xcbf29ce484222325ull;  // FNV-1a over the seed
    for (char c : seed) state = (state ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    std::string key(kKeyLength, ' ');
    for (char& c : key) {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);  // splitmix64 step
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        c = static_cast<char>('!' + (z >> 32) % 94);  // printable, no blank
    }
    return key;
}

void setEventLogKeySeed(std::string seed) {
    g_eventLog->keySeed = seed.empty() ? std::string(EventLogSettings::kDefaultSeed) : std::move(seed);
}

int32_t eventCheckValue(const Record& satzBytes) {
    std::string bytes = satzBytes.bytes();
    if (bytes.size() < static_cast<std::size_t>(satz::kLength)) return -1;
    bytes.replace(satz::checkValue.pos - 1, satz::checkValue.width, satz::checkValue.width, '\0');
    return static_cast<int32_t>(crc32(bytes));
}

Long eventLogSize() {
    // A number by the number rule: missing or empty gives the default, a
    // text that is no number 0 (and so the minimum).
    const std::string text = Reg_GetValue(reg::HKEY_LOCAL_MACHINE, regkeys::kRegCommon, regval::MaxLogEntries).toString();
    double n = text.empty() ? kMaxLogEntriesDefault : settingNumber(text);
    n = std::clamp<double>(n, kMaxLogEntriesMinimum, std::numeric_limits<Long>::max() - 1);
    return static_cast<Long>(n);
}

std::string eventLogPath(bool serverWide) {
    // Next to the project's files: its folder and file name as the project
    // open split them (the base path itself until the split was made).
    const ProjektBasis& p = projektBasis();
    if (!serverWide && !p.PrjDateiName.empty()) return p.PrjOrdner + p.PrjDateiName + ".INT";
    if (!serverWide && !p.AktPrjPfad.empty()) return p.AktPrjPfad + ".INT";
    const std::string& code = einstellungen().glProduktCode;
    const std::string name = (code.empty() ? std::string(kProduktCode) : code) + ".INT";
    if (const std::string folder = systemInfo().serverFolder(); !folder.empty()) return folder + name;
    // No server folder (one Windows-1252 cannot spell): the home, as the
    // error log; none where the home has no name either. The name alone
    // would be a file in the current folder.
    const std::string home = homeFolder().server;
    return home.empty() ? std::string() : home + "/" + name;
}

Integer LogEvent(Long nr, const std::string& origin, const std::string& detail, Integer serverWide) {
    Status s;
    try {
        const Record event = eventRecord(nr, origin, detail);
        const std::string path = eventLogPath(serverWide != 0);
        s = path.empty() ? Status::Error(err::kBadFileName, "Ereignisprotokoll")
                         : writeEvent(path, event, eventLogSize());
    } catch (const AutomationError& e) {
        s = Status::Error(e.number(), e.description());
    } catch (const std::bad_alloc&) {
        s = Status::Error(err::kOutOfMemory);
    }
    if (s.ok()) return -1;
    try {
        if (hilfsdienst().IstDebugModus())
            (void)dialogHost().messageBox(fehlerBoxText(s.code, errorText(s.code), "LogEvent"), vbCritical,
                                          "Debug-Only-Fehlermeldung");
    } catch (...) {
        // The event is lost either way; the caller goes on.
    }
    return 0;
}

}  // namespace bau
