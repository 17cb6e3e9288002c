// The marker scans of the gap fill-ins.

#include "project/gap_scan.h"

#include "base/format.h"
#include "base/numbers.h"
#include "base/strings.h"
#include "core/apartment.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/text_ops.h"

#include <algorithm>

namespace bau {

namespace {

struct EmpfaengerZustand {
    std::shared_ptr<LueckenEmpfaengerObjekt> empfaenger;
};
// Each apartment has a receiver of its own; setting one does not affect the others. It stays null
// until set, and `Fueller::leer` then skips the hand-over.
PerApartment<EmpfaengerZustand> gEmpfaenger;

constexpr int32_t kTitel = 780;
constexpr int32_t kStil = 48;
constexpr int32_t kErsteLuecke = 19020;
constexpr int32_t kFolgeLuecke = 19025;
constexpr int32_t kLueckenArt = 19030;
// Gaps are looked up by number among the first entries only.
constexpr std::size_t kSuchEintraege = 100;
constexpr int kKurzBreite = 43;

// A plain range test takes bytes above 127 as well, which `isdigit` must not be given as negative
// chars.
bool ziffer(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void setLueckenEmpfaenger(std::shared_ptr<LueckenEmpfaengerObjekt> empfaenger) {
    gEmpfaenger->empfaenger = std::move(empfaenger);
}

namespace gaps {

// Looks at up to five characters behind the "&" and decides at the first non-digit. "&01025" gives
// 6; "&012 " and "&012" at the end of the text stop at i = 4 and give 4; "&01" and "&0102x" give
// 0.
int markerLaenge(std::string_view text, std::size_t p) {
    for (std::size_t i = 1; i <= 5; ++i) {
        const std::size_t q = p + i;
        if (q >= text.size() || !ziffer(text[q])) return i == 4 ? 4 : 0;
    }
    return 6;
}

bool Sammler::scan(const std::string& text, bool basis, bool pruefen) {
    for (std::size_t p = text.find('&'); p != std::string::npos; p = text.find('&', p + 1)) {
        const int laenge = markerLaenge(text, p);
        if (laenge == 0) continue;
        // A table full to its last row takes no further gap.
        if (std::size_t(n_) + 1 >= t_.size()) return true;
        ++n_;
        const std::string code = text.substr(p + 1, laenge == 4 ? 3 : 5);
        // In a base text, short marker "&011" becomes id "011GP"; elsewhere it stays "011". A long
        // marker keeps its five digits in both cases. Any earlier fill-in of the row is cleared.
        t_[std::size_t(n_)] = {laenge == 4 && basis ? code + "GP" : code, std::string()};
        if (pruefen && !nummerPruefen()) return false;
    }
    return true;
}

// Checks the newest entry against the one before it, so it has to run after every single addition.
// Base gaps are not checked themselves but count as predecessors.
bool Sammler::nummerPruefen() {
    auto nummer = [&](Integer i) { return int(Val(t_[std::size_t(i)][0].substr(0, 2))); };
    const std::string pos = RTrim(posNr_);
    int32_t meldung = 0;
    std::vector<std::string> werte;
    // The cases exclude each other, so the kind digit is examined once the number is right. After
    // 01 and 02, a gap 04 is reported with the values "02" (the last one) and "03" (the one
    // expected).
    if (n_ == 1 && nummer(1) != 1) {
        meldung = kErsteLuecke;
        werte = {pos, Format(1, "00")};
    } else if (n_ > 1 && nummer(n_) != nummer(Integer(n_ - 1)) + 1) {
        meldung = kFolgeLuecke;
        werte = {pos, t_[std::size_t(n_ - 1)][0].substr(0, 2), Format(nummer(Integer(n_ - 1)) + 1, "00")};
    } else if (const int art = int(Val(t_[std::size_t(n_)][0].substr(2, 1))); art < 0 || art > 2) {
        meldung = kLueckenArt;
        werte = {pos};
    }
    if (meldung == 0) return true;
    // A caller that passes a flag gets no message on screen. The result is false either way and
    // stops the scan.
    if (fehlerFlag_ != nullptr)
        *fehlerFlag_ = Variant(true);
    else
        (void)textdienst().MeldungZeigen(kTitel, meldung, kStil, werte);
    return false;
}

std::size_t Fueller::eintrag(std::string_view nummer) const {
    // The limit is the smaller of 100 and the last row. An empty table gives 0, which also stands
    // for "not found", since row 0 is no entry.
    const std::size_t bis = std::min(kSuchEintraege, t_.empty() ? 0 : t_.size() - 1);
    for (std::size_t i = 1; i <= bis; ++i)
        if (t_[i][0].size() >= 2 && std::string_view(t_[i][0]).substr(0, 2) == nummer) return i;
    return 0;
}

// Kind 1 is handed over every time, kind 0 when `schalter_` is -1, kind 2 never, though it sets
// the flag when `schalter_` is 0. The flag is never taken back, so one such gap marks the whole
// text.
void Fueller::leer(char art) {
    const bool uebergeben = art == '1' || (art == '0' && schalter_ == -1);
    if (uebergeben || (art == '2' && schalter_ == 0)) flag_ = -1;
    if (!uebergeben) return;
    // The local pointer keeps the receiver alive during the call even if the call sets another
    // one.
    if (auto empfaenger = gEmpfaenger->empfaenger) {
        // `SetTexte2SS` takes these two by non-const reference. The copies keep its changes away
        // from the position number and from the rest of the scan.
        std::string posNr = posNr_;
        std::string kind(1, art);
        empfaenger->SetTexte2SS(posNr, kind, saA_);
    }
}

void Fueller::scan(std::string& text) {
    std::size_t p = text.find('&');
    while (p != std::string::npos) {
        std::size_t weiter = p + 1;
        const int laenge = markerLaenge(text, p);
        if (laenge > 0) {
            const std::string code = text.substr(p + 1, std::size_t(laenge - 1));
            const char art = code[2];
            const std::size_t n = eintrag(std::string_view(code).substr(0, 2));
            // The id takes the form found in the text, which drops a "GP" ending or padding. The
            // lookup is not affected, as it compares the first two digits.
            if (n > 0) t_[n][0] = laenge == 4 ? code.substr(0, 3) : code;
            // A marker no entry has is an empty gap of its number.
            const int nummer = int(Val(code.substr(0, 2)));
            // Number 00 without an entry, or a kind digit above 2, leaves the marker in the text
            // as it is.
            if ((n > 0 || nummer >= 1) && (art == '0' || art == '1' || art == '2')) {
                const std::string fuellung = n > 0 ? t_[n][1] : std::string();
                // Both parts are copied before `text` is assigned, because the new text is built
                // from them.
                const std::string kopf = text.substr(0, p);
                const std::string rest = text.substr(p + std::size_t(laenge));
                if (!util::QPTrim(fuellung).empty()) {
                    text = kopf + fuellung + rest;
                    // Behind the fill-in: a fill-in is never filled again.
                    weiter = p + fuellung.size();
                } else {
                    // In a base position the marker itself stays for the positions that inherit
                    // it; `weiter` then stands just behind the "&". The gap is still passed to
                    // `leer`.
                    if (saA_ != "GP") {
                        // "&01025" becomes 25 dots; at p = 10 the search goes on at 35. A width of
                        // 00 removes the marker without a trace.
                        const int breite = laenge == 4 ? kKurzBreite : int(Val(code.substr(3, 2)));
                        text = kopf + std::string(std::size_t(breite), '.') + rest;
                        weiter = p + std::size_t(breite);
                    }
                    leer(art);
                }
            }
        }
        p = text.find('&', weiter);
    }
}

}  // namespace gaps
}  // namespace bau
