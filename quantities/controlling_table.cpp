// The loaded table of a controlling cursor and its moves.

#include "quantities/controlling_table.h"

#include "base/error_object.h"
#include "base/startup.h"
#include "base/strings.h"
#include "core/automation_error.h"
#include "core/record.h"
#include "layouts/controlling_layout.h"
#include "project/project_state.h"
#include "records/chain_notices.h"
#include "records/channel_table.h"

namespace bau {

namespace {
constexpr Long kKeinEintrag = 99003;
}  // namespace

COTabelle::COTabelle(const char* klasse) : klasse_(klasse) { ServerStart(); }

COTabelle::~COTabelle() { freigeben(); }

// Clearing alone would keep the capacity for 10,001 strings, hence the request to shrink.
void COTabelle::freigeben() {
    rec_ = 0;
    anz_ = 0;
    eof_ = false;
    bof_ = false;
    eintraege_.clear();
    eintraege_.shrink_to_fit();
    geladenUnter_ = Kanal{};
}

void COTabelle::laden(controlling::KettenArt art) {
    (void)G_Init(10);
    // The table starts empty: a load that fails leaves none to write from.
    eintraege_.assign(std::size_t(kPlaetze) + 1, std::string());
    // Count and handle are reset before the read, so if it throws, field reads find no entry and
    // `unterDiesemProjekt` answers false.
    anz_ = 0;
    geladenUnter_ = Kanal{};
    ProjektZustand& p = projektZustand();
    controlling::Kette kette;
    if (Status s = controlling::ketteLesen(p.PLVKan, p.PK7Kan, p.PK7Ind, art, kette); !s.ok())
        throw AutomationError(s.code, std::string(klasse_) + ":DBOpen", s.detail.empty() ? errorText(s.code) : s.detail);
    int16_t n = kette.n;
    if (n > kPlaetze) {
        // Shown as the chain reader shows a chain too long for its table.
        showReadCheck("F003 - " + chainText(chaintext::kZuLangeKette));
        n = kPlaetze;
    }
    for (int i = 1; i <= n; ++i) eintraege_[std::size_t(i)] = std::move(kette.daten[std::size_t(i)]);
    anz_ = n;
    geladenUnter_ = p.PLVKan;
}

// An unset handle is refused first, so two empty handles never count as a match. After that the
// handle must equal the current one and both channels must still be live.
bool COTabelle::unterDiesemProjekt() const {
    const ProjektZustand& p = projektZustand();
    return geladenUnter_.nr != 0 && geladenUnter_ == p.PLVKan && liveEntry(p.PLVKan) != nullptr &&
           liveEntry(p.PK7Kan) != nullptr;
}

// On an empty table 1 already exceeds `Anz` 0, so `pruefen` sets `Rec` back to 0 and reports.
void COTabelle::MoveFirst() {
    rec_ = 1;
    pruefen();
}
void COTabelle::MoveLast() {
    rec_ = anz_;
    pruefen();
}
void COTabelle::MoveNext() {
    rec_ = int16_t(rec_ < INT16_MAX ? rec_ + 1 : rec_);
    pruefen();
}
void COTabelle::MovePrevious() {
    rec_ = int16_t(rec_ > INT16_MIN ? rec_ - 1 : rec_);
    pruefen();
}

// Out-of-range values are clamped rather than refused: with 5 entries, 9 becomes 5 and -2 becomes
// 1. An empty table ends at 1 as well, which `pruefen` then turns into 0 with a report.
void COTabelle::setRec(int16_t wert) {
    rec_ = wert;
    if (rec_ > anz_) rec_ = anz_;
    if (rec_ <= 0) rec_ = 1;
    pruefen();
}

void COTabelle::pruefen() {
    eof_ = false;
    bof_ = false;
    bool fehler = false;
    // Stepping past the end also meets the second test, because `Rec` has just become 0: from
    // entry 3 of 3, `MoveNext` sets both Eof and Bof. Stepping before the first entry of a filled
    // table sets Bof alone.
    if (rec_ > anz_) {
        rec_ = 0;
        eof_ = true;
        fehler = true;
    }
    if (rec_ <= 0) {
        rec_ = 0;
        bof_ = true;
        fehler = true;
    }
    if (fehler) FehlerMelden(kKeinEintrag, std::string(klasse_) + ":Move");
}

// The range is tested on every access because `laden` does not reset `Rec`; after a reload with
// fewer entries it may point beyond the table.
const std::string* COTabelle::aktuell() const {
    if (rec_ < 1 || rec_ > anz_ || std::size_t(rec_) >= eintraege_.size()) return nullptr;
    return &eintraege_[std::size_t(rec_)];
}

std::string* COTabelle::aktuell() {
    // Casting const away is sound because this overload runs only on a non-const object; it keeps
    // the range test in one place.
    return const_cast<std::string*>(static_cast<const COTabelle*>(this)->aktuell());
}

int16_t COTabelle::zahl16(Field f) const {
    const std::string* e = aktuell();
    return e ? Record(*e).int16(f.pos) : 0;
}

double COTabelle::zahl(Field f) const {
    const std::string* e = aktuell();
    return e ? Record(*e).dbl(f.pos) : 0;
}

std::string COTabelle::text(Field f) const {
    const std::string* e = aktuell();
    return e ? Trim(Record(*e).text(f)) : std::string();
}

}  // namespace bau
