// KostenUeb: every property reads its field of header record 10 afresh.

#include "project/cost_overview.h"

#include "platform/utility/dates.h"
#include "layouts/cost_overview_layout.h"
#include "project/header_fields.h"
#include "project/project_state.h"

#include <limits>

namespace bau {

namespace {

namespace L = layout::KostenUebSatz;

// Fetched anew at each call, so a property works on the channel the project holds at that moment
// and no stale copy can stay behind.
const Kanal& plv() { return projektZustand().PLVKan; }

int32_t tagNummer() { return feldLong(plv(), L::kRecord, L::kLength, L::Datum); }

}  // namespace

// The channel test must come first: with number 0 there is no open project, and the date read
// would have no file to work on. A negative date Long still counts as present, so texts and
// figures are then read although `Datum` stays empty.
bool KostenUeb::KostenUebVorhanden() const {
    if (plv().nr == 0) return false;
    return tagNummer() != 0;
}

std::string KostenUeb::Datum() const {
    if (!KostenUebVorhanden()) return {};
    // This is a second read of the Long, and another client may have written in between. The range
    // test below therefore covers 0 again.
    const int32_t tag = tagNummer();
    // Stored dates are 16-bit day numbers; a Long beyond them is no date.
    if (tag <= 0 || tag > std::numeric_limits<int16_t>::max()) return {};
    std::string text = util::ENum2Date(tag);
    for (char& c : text)
        if (c == '-') c = '.';
    return text;
}

namespace {

// The caller passes the presence test in because `KostenUebVorhanden` is private to the class. A
// property thus reads the date Long first and its own field only when the overview exists.
std::string lauf(bool vorhanden, Field f) {
    if (!vorhanden) return {};
    return feldText(plv(), L::kRecord, L::kLength, f);
}

// The figures' counterpart of `lauf`. A returned 0.0 can mean a stored zero or no overview; the
// two cannot be told apart here.
double zahl(bool vorhanden, Field f) { return vorhanden ? feldDouble(plv(), L::kRecord, L::kLength, f) : 0.0; }

}  // namespace

std::string KostenUeb::Kalk_RechenlaufVon() const { return lauf(KostenUebVorhanden(), L::Kalk_RechenlaufVon); }
std::string KostenUeb::Kalk_RechenlaufBis() const { return lauf(KostenUebVorhanden(), L::Kalk_RechenlaufBis); }
double KostenUeb::ZU_ZuschlagInProz() const { return zahl(KostenUebVorhanden(), L::ZU_ZuschlagInProz); }
double KostenUeb::ZU_KostenBasis() const { return zahl(KostenUebVorhanden(), L::ZU_KostenBasis); }
double KostenUeb::ZU_Zuschlag() const { return zahl(KostenUebVorhanden(), L::ZU_Zuschlag); }
double KostenUeb::GK_AV() const { return zahl(KostenUebVorhanden(), L::GK_AV); }
double KostenUeb::GK_RepLohn() const { return zahl(KostenUebVorhanden(), L::GK_RepLohn); }
double KostenUeb::GK_RepMaterial() const { return zahl(KostenUebVorhanden(), L::GK_RepMaterial); }
double KostenUeb::HR_Menge() const { return zahl(KostenUebVorhanden(), L::HR_Menge); }
double KostenUeb::HR_Kosten() const { return zahl(KostenUebVorhanden(), L::HR_Kosten); }
double KostenUeb::HR_Preis() const { return zahl(KostenUebVorhanden(), L::HR_Preis); }
double KostenUeb::LG_Kosten() const { return zahl(KostenUebVorhanden(), L::LG_Kosten); }
double KostenUeb::LG_PreisExklZuAbschlag() const { return zahl(KostenUebVorhanden(), L::LG_PreisExklZuAbschlag); }
double KostenUeb::LG_PreisInklZuAbschlag() const { return zahl(KostenUebVorhanden(), L::LG_PreisInklZuAbschlag); }

}  // namespace bau
