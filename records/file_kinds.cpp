#include "records/file_kinds.h"

#include "layouts/address_layout.h"
#include "base/date_text.h"
#include "base/settings.h"
#include "layouts/rating_layout.h"
#include "platform/utility/dates.h"
#include "layouts/offer_register_layout.h"
#include "layouts/measurement_layout.h"
#include "core/layout.h"
#include "records/record_clearing.h"
#include "layouts/resource_layout.h"

#include <algorithm>

namespace bau {

namespace {

using layout::range;

constexpr DateiArtInfo kKinds[] = {
    // The resource files; code 1 also searches the other three.
    {1, 220, 2, {2, 14}, true},
    {102, 220, 2, {2, 14}, true},
    {2, 220, 2, {2, 14}, true},
    {3, 220, 2, {2, 14}, true},
    {4, 220, 2, {2, 14}, true},
    // Lists of 64-character lines that are searched but never inserted into.
    {6, 64, 2, {1, 28}, false},
    {7, 64, 2, {1, 32}, false},
    {10, 128, 11, {2, 8}, true},     // ".PAV" measurement sheets
    {20, 512, 11, {1, 16}, true},    // "Angebotsbuch.ABB"
    {50, 520, 3, {1, 10}, true},     // "STAMM___.OFA", the older address store
    {51, 896, 3, {1, 10}, true},     // "STAMM___.ADR"
    {52, 256, 2, {1, 68}, true},     // "STAMM___.ADB": match code, site, trade
    {70, 128, 11, {1, 14}, true},    // ".PEL" elements
    {90, 128, 2, {1, 11}, true},     // ".PST": category and number
    // Kinds of the clients.
    {40, 512, 11, {1, 6}, true},
    {60, 768, 11, {1, 15}, true},
    {111, 128, 2, {1, 10}, true},
    {130, 512, 2, {1, 8}, true},
    {140, 256, 21, {1, 14}, true},
    {141, 640, 21, {1, 50}, true},
    {150, 256, 21, {1, 10}, true},
    {160, 512, 2, {1, 10}, true},
    {170, 128, 21, {1, 10}, true},
    {180, 1024, 21, {1, 4}, true},
    {190, 768, 11, {1, 6}, true},
    {200, 256, 11, {1, 16}, true},
};

// The marks of the client kinds sit in their first number field (creation
// day; kind 111 also its flags) and in their one-character text field
// (the length class of the key).
constexpr Field kDay40{7, 2};       // Integer
constexpr Field kDay60{233, 4};     // Long
constexpr Field kDay111{41, 4};     // Long, then ten Integers and a Long
constexpr Field kFlags111{45, 14};  // the first seven of the ten Integers
constexpr Field kDay150{11, 2};     // Integer
constexpr Field kClass150{124, 1};
constexpr Field kDay170{11, 2};     // Integer
constexpr Field kClass170{88, 1};

// ".PST": category and number, then a text, numbers and the filler.
constexpr Field kSearchTableText = range(12, 51);
// The resource head's day number is an Integer.
int16_t dayAsInteger(int32_t day) { return static_cast<int16_t>(std::clamp<int32_t>(day, -32768, 32767)); }

// The length class of a key: by the number of its characters without
// blanks at either end.
char lengthClass(std::string_view key, int classes) {
    const auto first = key.find_first_not_of(' ');
    const std::size_t n = first == std::string_view::npos ? 0 : key.find_last_not_of(' ') - first + 1;
    if (n <= 2) return '0';
    if (classes == 2 || n <= 4) return '1';
    return '2';
}

void setResourceHead(Record& r, int16_t code, int32_t today, const std::string& user) {
    using namespace layout::BMSatz;
    r.setInt16(Dat.pos, dayAsInteger(today));
    r.setText(UserID, user);
    // A new material record carries blanks, not the cleared NULs, in `RGTNr`.
    if (code == 2) r.fill(layout::BMMSatz::RGTNr, ' ');
}

}  // namespace

const DateiArtInfo* dateiArtInfo(int16_t code) {
    for (const DateiArtInfo& k : kKinds)
        if (k.code == code) return &k;
    return nullptr;
}

Record newRecordOfKind(const DateiArtInfo& kind, std::string_view key) {
    // An all-zero start: what a kind's clearing leaves alone stays NUL.
    Record r(static_cast<std::size_t>(kind.recordLength), '\0');
    clearRecordOfKind(kind.code, r);
    const int32_t today = todayDayNumber();
    const std::string& user = einstellungen().glUsr;

    if (kind.code == 50) {
        // A cleared address of the older store at the start of its slot;
        // the rest of the slot stays NUL.
        Record address(std::size_t(layout::ADRSatz::kLength), '\0');
        ADRSatzLeeren(address);
        address.setText(layout::ADRSatz::Nr, key.substr(0, 10));
        r.bytes().replace(0, address.bytes().size(), address.bytes());
        return r;
    }
    if (kind.code == 52) {
        // The match code, and site and trade when the key has them: the
        // record holds its whole key from the insert on, so the file stays
        // sorted and the caller finds it by key; the caller fills the rest.
        r.setText(layout::LiefBeurtSatz::AdrMatch, key.substr(0, 10));
        if (key.size() > 10 && key.find_first_not_of(' ', 10) != std::string_view::npos)
            r.setText(layout::LiefBeurtSatz::Key, key);
        return r;
    }
    r.setText(kind.key, key);
    switch (kind.code) {
    case 1: case 102: case 2: case 3: case 4:
        setResourceHead(r, kind.code, today, user);
        break;
    case 10:
        r.setText(layout::ABVSatz::SaA, "V");
        r.fill(layout::ABVSatz::Bez, ' ');
        r.setInt16(layout::ABVSatz::Dat.pos, dayAsInteger(today));
        r.setText(layout::ABVSatz::UserID, user);
        break;
    case 20:
        r.setInt32(layout::ABBSatz::Edat.pos, today);
        break;
    case 51:
        r.fill(layout::ADRV3Satz::Nam1, ' ');
        break;
    case 90:
        r.fill(kSearchTableText, ' ');
        break;
    case 40:
        r.setInt16(kDay40.pos, dayAsInteger(today));
        break;
    case 60:
        r.setInt32(kDay60.pos, today);
        break;
    case 111:
        r.setInt32(kDay111.pos, today);
        r.fill(kFlags111, '\xFF');  // seven Integers -1
        break;
    case 150:
        r.setInt16(kDay150.pos, dayAsInteger(today));
        r.fill(kClass150, lengthClass(key, 3));
        break;
    case 170:
        r.setInt16(kDay170.pos, dayAsInteger(today));
        r.fill(kClass170, lengthClass(key, 2));
        break;
    default:
        break;
    }
    return r;
}

}  // namespace bau
