// The quantity comparison headings "Leg_MgVgl", "Leg_MgAbw" and
// "Leg_MgArVgl": two lines each, no parameter read. Text 1245 is the
// drawer's copy fetched at the page end, not a fetch of its own; the price
// shares are the open project's names (empty before any project).

#include "legends/billing_legends.h"

#include "legends/billing_texts.h"
#include "project/project_state.h"

#include <array>

namespace bau::legenden {

namespace {

// The layout is static and holds text numbers and positions only; held(0) is filled from the array
// passed at each drawing. The second line is left open, as its last caption has no brk.
void mgVgl(const ArReAufruf& a) {
    static const Layout l = {
        caption(0, L, T(45)),     caption(230, L, T(50)),   caption(975, R, T(1120)), caption(985, L, T(65)),
        caption(1200, R, T(1125)), caption(1425, R, T(1130)), caption(W, R, T(1670), brk),
        caption(0, L, T(46)),     caption(230, L, held(0)), caption(750, R, T(80)),   caption(975, R, T(1675)),
        caption(1200, R, T(1680)), caption(1425, R, T(1685))};
    // The array owns its copy of the text and outlives the draw call, which receives only a span
    // on it.
    const std::array<std::string, 1> t{a.legende.Text1245};
    a.draw(l, t);
}

// Here the first line ends at 2300 and the second reaches the right edge W, the reverse of the
// usual widest caption on top. The second line stays open.
void mgAbw(const ArReAufruf& a) {
    static const Layout l = {
        caption(0, L, T(45)),      caption(300, L, T(50)),    caption(1075, R, T(1120)), caption(1100, L, T(65)),
        caption(1375, R, T(1125)), caption(1625, R, T(1130)), caption(1850, C, T(1670)), caption(2300, R, T(3600), brk),
        caption(0, L, T(46)),      caption(300, L, held(0)),  caption(750, R, T(80)),    caption(1075, R, T(1675)),
        caption(1375, R, T(1680)), caption(1625, R, T(1685)), caption(W, R, T(3605))};
    const std::array<std::string, 1> t{a.legende.Text1245};
    a.draw(l, t);
}

// Unlike the other two, this heading closes both lines. Captions with a list in braces are put
// together from their parts, such as the plus-minus sign before text 60.
void mgArVgl(const ArReAufruf& a) {
    static const Layout l = {
        caption(0, L, T(45)),       caption(300, L, T(50)),     caption(1000, L, held(0)), caption(1800, R, T(1120)),
        caption(1820, L, T(65)),    caption(2100, R, T(1125)),  caption(2350, R, {texte::kPlusMinus, T(60)}, brk),
        caption(0, L, T(46)),       caption(450, R, held(1)),   caption(700, R, held(2)),  caption(950, R, held(3)),
        caption(1200, R, held(4)),  caption(1500, R, T(80)),    caption(1800, R, T(1675)), caption(2100, R, T(1680)),
        caption(2350, R, {texte::kPlusMinus, T(480)}), caption(W, R, texte::kPlusMinusProzent, brk)};
    const auto& ep = projektZustand().werte.EPText;
    // Text1245 takes place 0, so held(1) to held(4) match the indices of EPText. All four share
    // columns are drawn whatever the project's share count; an empty name leaves its column
    // without a caption text.
    const std::array<std::string, 5> t{a.legende.Text1245, ep[1], ep[2], ep[3], ep[4]};
    a.draw(l, t);
}

}  // namespace

// The names share one table with the other families, so each must be unique across all of them.
void addQuantityComparisonCases(ArReFaelle& f) {
    fallEintragen(f, "Leg_MgVgl", mgVgl);
    fallEintragen(f, "Leg_MgAbw", mgAbw);
    fallEintragen(f, "Leg_MgArVgl", mgArVgl);
}

}  // namespace bau::legenden
