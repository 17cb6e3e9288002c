// The table of the nested levels: what a level's own pass over the
// constants and the function names finds, from positions of the outermost
// text.

#include "calc/formula_rewrite_nesting.h"

#include "calc/formula_tables.h"

#include <algorithm>
#include <numeric>

namespace bau::formel {

namespace {

// "**" is the last constant; its replacement is no digit.
constexpr std::size_t kPotenzZeichen = FormelKonstanten.size() - 1;

}  // namespace

void Vorkommen::fertig() {
    naechster_.resize(pos_.size() + 1);
    std::iota(naechster_.begin(), naechster_.end(), 0u);
}

std::size_t Vorkommen::wurzel(std::size_t i) {
    std::size_t r = i;
    while (naechster_[r] != r) r = naechster_[r];
    while (naechster_[i] != r) {
        const std::size_t n = naechster_[i];
        naechster_[i] = static_cast<uint32_t>(r);
        i = n;
    }
    return r;
}

uint32_t Vorkommen::ab(uint32_t pos) {
    const auto i = static_cast<std::size_t>(std::lower_bound(pos_.begin(), pos_.end(), pos) - pos_.begin());
    const std::size_t r = wurzel(i);
    return r < pos_.size() ? pos_[r] : kKeine;
}

void Vorkommen::entfernen(uint32_t pos) {
    const auto i = static_cast<std::size_t>(std::lower_bound(pos_.begin(), pos_.end(), pos) - pos_.begin());
    if (i < pos_.size() && pos_[i] == pos) naechster_[i] = static_cast<uint32_t>(i + 1);
}

VerschachtelungsTabelle::VerschachtelungsTabelle(std::string_view text) : t_(text) {
    const auto n = static_cast<uint32_t>(t_.size());
    // Function names, each found as the rewriting finds it (also inside
    // another name, as SIN in ARCSIN); no two start at one position.
    funktionAn_.assign(n, 0);
    for (std::size_t f = 0; f < FormelFunktionen.size(); ++f) {
        const std::string_view name = FormelFunktionen[f];
        for (std::size_t p = t_.find(name); p != std::string_view::npos; p = t_.find(name, p + 1)) {
            funktionAn_[p] = static_cast<int8_t>(f + 1);
            jeFunktion_[f].hinzu(static_cast<uint32_t>(p));
        }
        jeFunktion_[f].fertig();
    }
    for (uint32_t p = 0; p < n; ++p) {
        if (funktionAn_[p] == 0) continue;
        const std::size_t hinter = p + FormelFunktionen[static_cast<std::size_t>(funktionAn_[p] - 1)].size();
        if (hinter >= n || t_[hinter] != '(') ohneKlammer_.hinzu(p);
    }
    ohneKlammer_.fertig();

    paritaet_.resize(n + 1);
    uint8_t par = 0;
    for (uint32_t p = 0; p < n; ++p) {
        paritaet_[p] = par;
        par ^= t_[p] == '"';
    }
    paritaet_[n] = par;
    arcAn_.assign(n, 0);
    bool frei = false;
    for (std::size_t k = 0; k < FormelKonstanten.size(); ++k) {
        const std::string_view name = FormelKonstanten[k].name;
        Konstante& c = konstanten_[k];
        for (std::size_t p = t_.find(name); p != std::string_view::npos;) {
            const bool arc = formelArcFolgt(t_, p);
            (arc ? c.arc : c.frei)[paritaet_[p]].hinzu(static_cast<uint32_t>(p));
            if (arc) arcAn_[p] = static_cast<int8_t>(k + 1);
            frei = frei || !arc;
            // A run of "*" is read in pairs from its start.
            p = t_.find(name, p + (arc ? 1 : name.size()));
        }
        for (int par2 = 0; par2 < 2; ++par2) {
            c.frei[par2].fertig();
            c.arc[par2].fertig();
        }
    }
    // Without a constant a level could replace, no ARC name is ever ended
    // either, and nothing changes below the outermost level.
    konstantenMoeglich_ = frei;
    if (konstantenMoeglich_) ersetzt_.assign(n, 0);
}

bool VerschachtelungsTabelle::konstantenErsetzen(uint32_t s, uint32_t e) {
    if (!konstantenMoeglich_) return false;
    bool vorKlammer = false;
    const uint8_t gerade = paritaet_[s];
    const uint8_t ungerade = gerade ^ 1;
    for (std::size_t k = 0; k < FormelKonstanten.size(); ++k) {
        Konstante& c = konstanten_[k];
        // The first constant behind an odd count of the level's quotes ends
        // its replacing, an ARC one too.
        auto befreitAb = [&](uint8_t par, uint32_t pos) {
            const auto it = c.befreit[par].lower_bound(pos);
            return it == c.befreit[par].end() ? Vorkommen::kKeine : *it;
        };
        const uint32_t bruch = std::min({c.frei[ungerade].ab(s), c.arc[ungerade].ab(s), befreitAb(ungerade, s), e});
        for (uint32_t x = s;;) {
            const uint32_t a = c.frei[gerade].ab(x);
            const uint32_t b = befreitAb(gerade, x);
            const uint32_t p = std::min(a, b);
            if (p >= bruch) break;
            if (p == a) {
                c.frei[gerade].entfernen(p);
            } else {
                c.befreit[gerade].erase(p);
                c.arc[gerade].entfernen(p);
            }
            ersetzen(p, k);
            if (k != kPotenzZeichen && t_[p + 2] == '(') vorKlammer = true;
            x = p + 1;
        }
    }
    return vorKlammer;
}

void VerschachtelungsTabelle::ersetzen(uint32_t p, std::size_t k) {
    ersetzt_[p] = static_cast<int8_t>(k + 1);
    if (k == kPotenzZeichen) return;
    // NG or NR on the N of CSIN or CTAN: the constant in front of it is no
    // longer the start of an ARC name for the levels inside this one.
    if (p >= 5 && t_[p] == 'N' && arcAn_[p - 5] != 0) {
        const uint32_t q = p - 5;
        konstanten_[static_cast<std::size_t>(arcAn_[q] - 1)].befreit[paritaet_[q]].insert(q);
        arcAn_[q] = 0;
    }
    // The digits end every function name that held a letter of the constant.
    for (uint32_t q = p >= 5 ? p - 5 : 0; q < p + 2; ++q) {
        if (funktionAn_[q] == 0) continue;
        const auto f = static_cast<std::size_t>(funktionAn_[q] - 1);
        if (q + FormelFunktionen[f].size() <= p) continue;
        jeFunktion_[f].entfernen(q);
        ohneKlammer_.entfernen(q);
        funktionAn_[q] = 0;
    }
}

bool VerschachtelungsTabelle::funktionOhneKlammer(uint32_t s, uint32_t e, bool statusNull) {
    if (statusNull) {
        const uint32_t p = ohneKlammer_.ab(s);
        return p < e;
    }
    for (std::size_t f = 0; f < FormelFunktionen.size(); ++f) {
        const uint32_t p = jeFunktion_[f].ab(s);
        if (p >= e) continue;
        const std::size_t hinter = p + FormelFunktionen[f].size();
        if (hinter >= t_.size() || t_[hinter] != '(') return true;
    }
    return false;
}

std::string_view VerschachtelungsTabelle::ersatzAn(uint32_t p, std::size_t& laenge) const {
    if (ersetzt_.empty() || ersetzt_[p] == 0) return {};
    const FormelKonstante& k = FormelKonstanten[static_cast<std::size_t>(ersetzt_[p] - 1)];
    laenge = k.name.size();
    return k.ersatz;
}

}  // namespace bau::formel
