// The joint-venture and price-share invoice list headings: "KO_Liste",
// "KO_Liste_ARGE" (literal captions for the joint venture's columns),
// "KO_Rech01" (two price shares) and "KO_Rech02" (three). No caption ends
// a line; only `AdvanceLines` moves on.

#include "legends/billing_legends.h"

#include "legends/billing_texts.h"
#include "project/project_state.h"

#include <array>

namespace bau::legenden {

namespace {

void koListe(const ArReAufruf& a) {
    static const Layout l = {caption(0, L, T(1985)),    caption(300, L, T(1990)),  caption(900, L, T(7065)),
                             caption(1300, R, T(2395)), caption(1550, R, T(2397)), caption(W, R, T(2399)),
                             lineFeed(),                caption(900, L, T(180))};
    a.draw(l);
}

void koListeArge(const ArReAufruf& a) {
    static const Layout l = {caption(0, L, texte::kArgeRechNr),     caption(300, L, T(1990)),
                             caption(900, L, T(7065)),              caption(1300, R, T(2395)),
                             lineFeed(),                            caption(0, L, T(1985)),
                             caption(900, L, T(180)),               caption(1300, R, texte::kArgeNachlass),
                             caption(1550, R, texte::kArgeMwstProzent), lineFeed(),
                             caption(1300, R, texte::kArgeNetto),   caption(1550, R, texte::kArgeMwst),
                             caption(W, R, texte::kArgeBrutto)};
    a.draw(l);
}

// Both share the first line; the second holds a column pair per share.
// Only the second pair's caption of "KO_Rech02" is cut to its column.
void koRech(const ArReAufruf& a) {
    static const Layout zeile1 = {caption(0, L, T(45)), caption(300, L, T(50)), lineFeed()};
    static const Layout zwei = {caption(525, R, T(60)),  caption(550, L, T(65)),
                                caption(900, R, held(1)), caption(1200, R, {T(500), "-", held(1)}),
                                caption(1500, R, held(2)), caption(W, R, {T(500), "-", held(2)})};
    static const Layout drei = {caption(375, R, T(60)),   caption(400, L, T(65)),
                                caption(675, R, held(1)),  caption(900, R, {T(500), "-", held(1)}),
                                caption(1125, R, held(2)), fitted(1350, R, {T(500), "-", held(2)}, 200),
                                caption(1575, R, held(3)), caption(W, R, {T(500), "-", held(3)})};
    const auto& ep = projektZustand().werte.EPText;
    const std::array<std::string, 4> t{std::string(), ep[1], ep[2], ep[3]};
    a.draw(zeile1);
    a.draw(a.name == "KO_Rech01" ? zwei : drei, t);
}

}  // namespace

void addJointVentureCases(ArReFaelle& f) {
    fallEintragen(f, "KO_Liste", koListe);
    fallEintragen(f, "KO_Liste_ARGE", koListeArge);
    fallEintragen(f, "KO_Rech01", koRech);
    fallEintragen(f, "KO_Rech02", koRech);
}

}  // namespace bau::legenden
