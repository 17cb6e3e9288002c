// `Zq4LegendeDrucken`: the column headings of the Zq4 module's article
// price lists, article statistics, invoice and offer lists, and the list of
// open invoices by customer. Fixed captions only: no print text, no legend
// value, no rule.

#include "legends/office_legends.h"

#include "base/legend_procedures.h"
#include "legends/layout_rows.h"

#include <unordered_map>

namespace bau {

namespace {

using namespace legenden;

// The one literal with a non-ASCII letter, as Windows-1252 bytes.
constexpr const char* kStrasse = "Stra\xDF" "e";  // "Straße"

// Builds Leg_Zq4PR_01 and _02, which share the first row and the start of the second. With
// mitVerkauf the extra captions are appended after Listenpreis, so they continue that second row,
// and a further lineFeed() opens a third row that holds only EK-Preis.
Layout preisliste12(bool mitVerkauf) {
    Layout l = {caption(0, L, "Art. Nr."), caption(300, L, "Artikelbezeichnung"), caption(1550, L, "EH"),
                caption(W, R, "Datum"),    lineFeed(),
                caption(500, R, "Lohn"),   caption(800, R, "Sonstiges"),        caption(1100, R, "Listenpreis")};
    if (mitVerkauf)
        l.insert(l.end(), {caption(1300, R, "RGr"), caption(1500, R, "Rabatt in %"), caption(W, R, "VK-Preis"),
                           lineFeed(), caption(W, R, "EK-Preis")});
    return l;
}

// Builds Leg_Zq4PR_03 and _04, which differ only in the heading at 1570: Listenpreis or
// Nettopreis. Both callers pass string literals, so the pointer stays valid for the whole run.
Layout preisliste34(const char* preis) {
    return {caption(0, L, "Art. Nr."), caption(300, L, "Artikelbezeichnung"), caption(1240, L, "EH"),
            caption(1570, R, preis), caption(W, R, "Bruttopreis", brk)};
}

Layout preisliste56(bool mitRabatt) {
    Layout l = {caption(0, L, "Art. Nr."), caption(300, L, "Artikelbezeichnung"), caption(1000, L, "EH")};
    if (mitRabatt) l.insert(l.end(), {caption(1300, R, "Listenpreis"), caption(1550, R, "Rabatt in %")});
    // Verkaufspreis is added last because it carries brk, which belongs on the last caption of a
    // row; the optional columns at 1300 and 1550 therefore have to be in the list before it.
    l.push_back(caption(W, R, "Verkaufspreis", brk));
    return l;
}

// Table from legend name to finished layout. The lambda fills the static local on the first call,
// exactly once even with several threads. It is const afterwards, so the returned reference and
// iterators into it stay valid while the program runs.
const std::unordered_map<std::string, Layout>& layouts() {
    static const std::unordered_map<std::string, Layout> t = [] {
        std::unordered_map<std::string, Layout> m;
        // Rows end here with brk on their last caption instead of a separate lineFeed() entry: the
        // customer stands in the first row, the invoice columns below it, indented to 250.
        m["Leg_OPListe"] = {caption(0, L, "Kunden-Nummer"), caption(250, L, "Name", brk),
                            caption(250, L, "RE-Nummer"),   caption(450, L, "RE-Titel"),
                            caption(1050, L, "RE-Datum"),   caption(1300, L, "Planzahldatum"),
                            caption(W, R, "Betrag", brk)};
        // Entries are set by assignment, so a name used twice would silently keep only the later
        // layout.
        m["Leg_Zq4PR_01"] = preisliste12(false);
        m["Leg_Zq4PR_02"] = preisliste12(true);
        m["Leg_Zq4PR_03"] = preisliste34("Listenpreis");
        m["Leg_Zq4PR_04"] = preisliste34("Nettopreis");
        m["Leg_Zq4PR_05"] = preisliste56(false);
        m["Leg_Zq4PR_06"] = preisliste56(true);
        m["Leg_Zq4_Stat1"] = {caption(0, L, "Art. Nr."), caption(300, L, "Artikelbezeichnung"),
                              caption(W, R, "EH", brk),  caption(0, L, "Rech. Nr"),
                              caption(300, L, "Kunde"),  caption(1500, R, "Menge"),
                              caption(W, R, "Betrag", brk)};
        m["Leg_Zq4ReLi01"] = {caption(0, L, "Rechn. Nr."),      caption(250, L, "Rechn. Titel"),
                              caption(1300, L, "Datum"),        caption(1480, L, "Planzahldat."),
                              caption(1660, L, "Istzahldat."),  caption(2090, R, "Betrag"),
                              caption(2320, R, "Zahlungsbetrag"), caption(W, R, "Offener Betrag"),
                              lineFeed(),                       caption(250, L, "Kundennummer"),
                              caption(500, L, "Kundenname"),    caption(1000, L, "Plz + Ort"),
                              caption(1800, L, "Bauvorhaben"),  caption(W, R, "M")};
        m["Leg_Zq4ReLi02"] = {caption(0, L, "Rechn. Nr."),    caption(250, L, "Rechn. Titel"),
                              caption(650, L, "Kundennummer"), caption(900, L, "Kundenname"),
                              caption(1400, L, "Plz + Ort"),  caption(1900, L, "Datum"),
                              caption(2320, R, "Nettobetrag"), caption(W, R, "Bruttobetrag")};
        m["Leg_Zq4AnLi01"] = {caption(0, L, "Anbotnummer"),   caption(250, L, "Anbottitel"),
                              caption(1250, L, "Bauvorhaben"), caption(1850, L, "Zeichen"),
                              caption(2050, L, "Datum"),       caption(W, R, "Betrag"),
                              lineFeed(),                      caption(250, L, "Kundennummer"),
                              caption(500, L, "Kundenname"),   caption(1250, L, "Plz / Ort"),
                              caption(2050, L, "E-Datum"),     caption(W, R, "Status")};
        // Six lineFeed() entries give seven rows; only the first starts at 0, the others at 200.
        // kStrasse opens the fourth. Its literal is cut before the e because a hex escape takes in
        // every hex digit that follows, and e is one.
        m["Leg_Zq4AnLi02"] = {caption(0, L, "Anbotnummer"),   caption(200, L, "Name 1"),
                              caption(1200, L, "Bauvorhaben"), caption(W, R, "Status"),
                              lineFeed(),                      caption(200, L, "Name 2"),
                              caption(1200, L, "Datum"),       caption(W, R, "Betrag"),
                              lineFeed(),                      caption(200, L, "Ansprechperson"),
                              caption(1200, L, "E-Datum"),     caption(W, R, "Zeichen"),
                              lineFeed(),                      caption(200, L, kStrasse),
                              caption(1200, L, "Kundennummer"), lineFeed(),
                              caption(200, L, "Plz"),          caption(350, L, "Ort"),
                              lineFeed(),                      caption(200, L, "Telefon, Fax, Email"),
                              lineFeed(),                      caption(200, L, "Kontakte und Notizen")};
        return m;
    }();
    return t;
}

// Enters the drawing procedure as a side effect of initialising this constant, so no other code
// has to call for it. The bool only gives the lambda something to initialise; its value is not
// read.
[[maybe_unused]] const bool gEingetragen = [] {
    legendenProzedurEintragen(LegendenProzedur::Zq4LegendeDrucken, Zq4LegendeDrucken);
    return true;
}();

}  // namespace

// Draws the layout whose key equals LegendeAktuell exactly, case included. A name that is not in
// the table draws nothing and reports nothing, so a new legend of this module needs its entry in
// layouts().
void Zq4LegendeDrucken(PPLegendenCls& legende) {
    const std::string name = legende.zustand().LegendeAktuell;
    const auto it = layouts().find(name);
    if (it != layouts().end()) drawLayout(legende.PP(), it->second, Face::Caption);
}

}  // namespace bau
