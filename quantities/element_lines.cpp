// Reading, deriving, computing, writing and showing the lines of an element.

#include "quantities/element_lines.h"

#include "base/grid_helpers.h"
#include "base/numbers.h"
#include "base/strings.h"
#include "calc/formula_command.h"
#include "layouts/position_layout.h"
#include "platform/textservice/textdienst.h"
#include "platform/utility/number_images.h"
#include "records/by_key.h"
#include "records/record_shift.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace bau {

namespace {

namespace LV = layout::LVSatz;
namespace P = layout::PELSatz;

constexpr int16_t kDateiArtElemente = 70;
constexpr int32_t kLetzterKopfsatz = 40;
constexpr int kSpalteNr = 1, kSpalteAns = 2, kSpalteBez = 3, kSpalteErg = 4, kSpalteEH = 5, kSpalteEP = 6,
              kSpalteBet = 7;

// Cuts or pads with blanks to exactly the given width, which the fixed columns of the stored
// entries depend on.
std::string feld(std::string_view text, std::size_t breite) {
    std::string s(text.substr(0, breite));
    s.resize(breite, ' ');
    return s;
}

char typ(const Elementzeile& z) { return z.Nr.empty() ? ' ' : z.Nr[0]; }
// Needs a non-empty Nr, because substr(1) on an empty text throws; the callers here check typ
// first, which guarantees it.
std::string nummer(const Elementzeile& z) { return RTrim(std::string_view(z.Nr).substr(1, 14)); }

struct Herkunft {
    std::string Bez, EH;
    double EP = 0;
};

// The message takes the place of the designation, and with a price of 0 the line adds nothing to
// the total.
Herkunft nichtGefunden(int32_t text) { return {textdienst().GetText(text), "", 0}; }

// The directory supplies a record number, and the record read there counts only if it carries the
// wanted number; otherwise it is searched by key. Record numbers up to kLetzterKopfsatz count as
// not found. The price is the sum of EP1 to EP4.
Herkunft position(ElementListe* liste, const std::string& nr) {
    if (liste == nullptr || !liste->verzeichnis) return nichtGefunden(34285);
    const int32_t satzNr = liste->verzeichnis->find(nr);
    if (satzNr <= kLetzterKopfsatz) return nichtGefunden(34285);
    std::string daten;
    raiseIfFailed(readRecord(liste->vorlage, satzNr, daten, LV::kLength), "ElementZeileRechnen");
    // Pads a short record with NUL bytes, so that the fixed field positions read below stay within
    // the text.
    daten.resize(std::size_t(LV::kLength), '\0');
    if (RTrim(std::string_view(daten).substr(std::size_t(LV::PNr.pos - 1), std::size_t(LV::PNr.width))) != nr) {
        // Another user shifted the template since the directory was built:
        // the number is the position's identity, its record only a hint.
        const KeyPlace ort{LV::PNr, LV::kFirstDataRecord, false, LV::kLength};
        const auto lesen = [&] { return readByKey(liste->vorlage, ort, nr, satzNr, daten); };
        if (waitingForFile(lesen).outcome == ByKey::Gone) return nichtGefunden(34285);
        daten.resize(std::size_t(LV::kLength), '\0');
    }
    const Record satz(std::move(daten));
    return {satz.text(LV::KTx), satz.text(LV::EH),
            satz.dbl(LV::EP1.pos) + satz.dbl(LV::EP2.pos) + satz.dbl(LV::EP3.pos) + satz.dbl(LV::EP4.pos)};
}

// The price of an element is the total of its own lines: its record gives the first block,
// ElementZeilenLesen fills a separate sheet, and slot 0 of that sheet holds the sum. That call
// computes each line and so comes back here for nested elements. Lines of 20 and 30 give an EP of
// 50; a calling line with Erg 2 then amounts to 100.
Herkunft element(ElementListe* liste, const std::string& nr, double erg, std::vector<std::string>& pfad) {
    if (liste == nullptr || liste->pel.nr <= 0) return nichtGefunden(33440);
    // Padded to 14 like the first path entry in ElementBlattRechnen; with another width the search
    // below would miss a repetition.
    std::string schluessel = feld(nr, 14);
    // An element already being read around this line would read itself
    // without end.
    if (std::find(pfad.begin(), pfad.end(), schluessel) != pfad.end()) return nichtGefunden(33440);
    std::string daten;
    // Another user's insert or delete holds the list only while it shifts.
    const ByKeyResult r = waitingForFile([&] {
        return readByKey(liste->pel, *keyPlaceOf(kDateiArtElemente), schluessel, P::kFirstDataRecord, daten);
    });
    if (r.outcome == ByKey::Gone) return nichtGefunden(33440);
    daten.resize(std::size_t(P::kLength), '\0');
    const Record satz(std::move(daten));
    ElementZustand& z = elementZustand();
    // Must happen before the lines below are read, because they collect with this factor: starting
    // from 1, an element taken 3 times that contains a position with 2 collects 6.
    if (z.MengenUebernahme) z.MengenFaktor *= erg;
    auto blatt = std::make_unique<ElementBlatt>();
    std::vector<int32_t> bloecke{0, satz.int32(P::linesHead.pos)};
    int16_t anzahl = 0;
    // The path holds just the elements being read at the moment. The same element may therefore
    // stand in two neighbouring lines; what is refused is nesting within itself.
    pfad.push_back(schluessel);
    (void)ElementZeilenLesen(liste, schluessel, bloecke, *blatt, anzahl, pfad);
    pfad.pop_back();
    return {satz.text(P::Bez), satz.text(P::EH), (*blatt)[0].Bet};
}

void sammeln(const std::string& nr, double erg) {
    ElementZustand& z = elementZustand();
    if (!z.MengenUebernahme || !z.PositionsMengen) return;
    if (std::fabs(z.MengenFaktor) < 1E-7) z.MengenFaktor = 1;
    (*z.PositionsMengen)[nr] += z.MengenFaktor * erg;
}

}  // namespace

// The fields take 15 + 52 + 8 + 2 = 77 bytes, and elementZeileAusEintrag reads them back at the
// same offsets. Bez, EH, EP and Bet are not stored, since ElementZeileRechnen derives them again.
std::string elementEintrag(const Elementzeile& z) {
    std::string e = feld(z.Nr, 15) + feld(z.Ans, 52) + util::MKD(z.Erg) + util::MKI(z.ErrFlag);
    e.resize(std::size_t(kElementEintragLaenge), '\0');
    return e;
}

void elementZeileAusEintrag(std::string_view eintrag, Elementzeile& z) {
    std::string e(eintrag.substr(0, std::size_t(kElementEintragLaenge)));
    // A short entry reads as blanks for its texts and zeros for its numbers.
    if (e.size() < 67) e.resize(67, ' ');
    e.resize(std::size_t(kElementEintragLaenge), '\0');
    z.Nr = e.substr(0, 15);
    z.Ans = e.substr(15, 52);
    z.Erg = util::CVD(std::string_view(e).substr(67, 8));
    z.ErrFlag = util::CVI(std::string_view(e).substr(75, 2));
}

void ElementZeileLeeren(Elementzeile& z) { z = Elementzeile{}; }

// Clears the whole sheet, then loads and computes the stored lines. Formulas are not evaluated
// here: Erg and ErrFlag come from the entry, while texts, price and amount are looked up afresh.
// Without a list, or with a first block of 1 or less, the sheet stays empty and the result is
// Complete.
ChainResult ElementZeilenLesen(ElementListe* liste, const std::string& nr, std::vector<int32_t>& bloecke,
                               ElementBlatt& blatt, int16_t& anzahl, std::vector<std::string>& pfad) {
    for (Elementzeile& z : blatt) ElementZeileLeeren(z);
    anzahl = 0;
    ChainResult ergebnis = ChainResult::Complete;
    std::vector<std::string> daten(std::size_t(kElementZeilenMax) + 1);
    if (liste != nullptr && liste->pef.nr > 0 && bloecke.size() > 1 && bloecke[1] > 1) {
        std::string keinName;
        ergebnis = DB_Folgedaten(folgemodus::kLesen, keinName, int16_t(kElementEintragLaenge), "E", feld(nr, 14),
                                 liste->pef, liste->pefAnz, daten, bloecke, anzahl);
    }
    anzahl = std::min<int16_t>(anzahl, kElementZeilenMax);
    ElementZustand& zustand = elementZustand();
    for (int i = 1; i <= anzahl; ++i) {
        Elementzeile& z = blatt[std::size_t(i)];
        elementZeileAusEintrag(daten[std::size_t(i)], z);
        if (typ(z) == 'I') {
            z.Erg = 0;
            z.ErrFlag = 0;
        }
        // Nested elements are read through this method as well, so the set also gathers the
        // numbers found at deeper levels.
        if (!zustand.ElementNummernModus.empty() && typ(z) == 'E') {
            if (!zustand.ElementNummern) zustand.ElementNummern.emplace();
            zustand.ElementNummern->insert(Trim(std::string_view(z.Nr).substr(1, 14)));
        }
        ElementZeileRechnen(liste, blatt, i, pfad);
    }
    return ergebnis;
}

// Returns the first block of the chain. With a blank number or no lines it returns 0 without
// calling DB_Folgedaten, and ergebnis stays Complete.
int32_t ElementZeilenSchreiben(ElementListe& liste, const std::string& nr, std::vector<int32_t>& bloecke,
                               const ElementBlatt& blatt, int16_t anzahl, ChainResult& ergebnis) {
    ergebnis = ChainResult::Complete;
    if (Trim(nr).empty()) return 0;
    // Slot 0 is a placeholder, because the entries are counted from 1, as they are when reading.
    std::vector<std::string> daten(1);
    for (int i = 1; i <= anzahl && i <= kElementZeilenMax; ++i) daten.push_back(elementEintrag(blatt[std::size_t(i)]));
    int16_t n = int16_t(daten.size() - 1);
    if (n == 0) return 0;
    std::string keinName;
    ergebnis = DB_Folgedaten(folgemodus::kSchreiben, keinName, int16_t(kElementEintragLaenge), "E", feld(nr, 14),
                             liste.pef, liste.pefAnz, daten, bloecke, n);
    return bloecke.size() > 1 ? bloecke[1] : 0;
}

// Swaps the line's old amount in the total for its new one: a total of 100 with a line going from
// 30 to 45 becomes 100 - 30 + 45 = 115. This requires that z.Bet is exactly what blatt[0] already
// contains for this line.
void ElementZeileRechnen(ElementListe* liste, ElementBlatt& blatt, int i, std::vector<std::string>& pfad) {
    Elementzeile& z = blatt[std::size_t(i)];
    blatt[0].Bet -= z.Bet;
    Herkunft h;
    switch (typ(z)) {
        case 'P': h = position(liste, nummer(z)); break;
        case 'E': h = element(liste, nummer(z), z.Erg, pfad); break;
        default: break;
    }
    if (typ(z) == 'P') sammeln(nummer(z), z.Erg);
    z.Bez = feld(h.Bez, 43);
    z.EH = feld(h.EH, 4);
    z.EP = h.EP;
    z.Bet = z.EP * z.Erg;
    blatt[0].Bet += z.Bet;
}

// Passes each measure on as an assignment, its name and "=" followed by the value. It has to run
// before the formulas of the lines; result and status are dropped.
void ElementMassformelRechnen(double L, double B, double H, double S, double F, double V) {
    const std::pair<const char*, double> werte[] = {{"L=", L}, {"B=", B}, {"H=", H}, {"S=", S}, {"F=", F}, {"V=", V}};
    for (const auto& [name, wert] : werte) {
        std::string zeile = name + CStr(wert);
        double ergebnis = 0;
        int16_t status = 0;
        FormelBefehl(formel::kZuweisen, zeile, ergebnis, 2, status);
    }
}

// Recomputes the sheet from top to bottom, for each line first the formula and then price and
// amount. The loop also covers the slots behind the last line, which resets their derived fields
// and, when showing, their grid rows.
void ElementBlattRechnen(GridModel* grid, double L, double B, double H, double S, double F, double V,
                         ElementBlatt& blatt, int16_t zeigen, ElementListe* liste, const std::string& nr) {
    ElementMassformelRechnen(L, B, H, S, F, V);
    const bool anzeigen = grid != nullptr && zeigen == -1;
    if (grid != nullptr) grid->put(grid::kReDraw, false);
    if (anzeigen) {
        DispValue minus(int32_t(-1)), nurDaten(true);
        DispValue c1 = minus, r1 = minus, c2 = minus, r2 = minus;
        grid->call(grid::kClearRange, {&c1, &r1, &c2, &r2, &nurDaten});
        Long z1 = 1, z2 = grid->MaxRows(), s1 = 1, s2 = 2;
        SS_BlockFormat(*grid, 5, Variant(false), z1, z2, s1, s2);
    }
    // The element itself opens the path, so a line that names it reads as not found instead of
    // descending into it.
    std::vector<std::string> pfad{feld(nr, 14)};
    blatt[0].Bet = 0;
    ElementZustand& zustand = elementZustand();
    for (int c = 1; c <= kElementZeilenMax; ++c) {
        Elementzeile& z = blatt[std::size_t(c)];
        const char t = typ(z);
        // A '#' line runs the assigning command, as the measures do, while 'P' and 'E' lines run
        // the calculating one. The formula text is written back afterwards, cut or padded to its
        // 52 columns.
        if (t == 'P' || t == 'E' || t == '#') {
            std::string formel = z.Ans;
            double erg = 0;
            int16_t status = 0;
            FormelBefehl(t == '#' ? formel::kZuweisen : formel::kRechnen, formel, erg, 4, status);
            z.Ans = feld(formel, 52);
            z.Erg = erg;
            z.ErrFlag = status;
        }
        // The total was set to 0 above and no longer contains the old amount; without this reset
        // ElementZeileRechnen would subtract it once more.
        z.Bet = 0;
        ElementZeileRechnen(liste, blatt, c, pfad);
        // Reading an element multiplies its quantity into the factor; the reset keeps that from
        // reaching the next line of this sheet.
        zustand.MengenFaktor = 1;
        if (anzeigen) ElementZeileAnzeigen(*grid, z, c);
    }
    if (grid != nullptr) grid->put(grid::kReDraw, true);
}

void ElementZeileAnzeigen(GridModel& grid, const Elementzeile& z, int32_t zeile) {
    auto setzen = [&](int spalte, const std::string& text) {
        DispValue s(int32_t{spalte}), r(zeile), v(text);
        grid.call(grid::kSetText, {&s, &r, &v});
    };
    // The display value can be a text or a number; a text is shown as it is, a number goes through
    // CStr.
    auto zahl = [](double wert) {
        Variant v(wert);
        const Variant gezeigt = SS_Anzeigewert(v);
        return gezeigt.isString() ? gezeigt.toString() : CStr(gezeigt.toDouble());
    };
    setzen(kSpalteNr, RTrim(z.Nr));
    setzen(kSpalteAns, RTrim(z.Ans));
    setzen(kSpalteBez, RTrim(z.Bez));
    setzen(kSpalteErg, zahl(z.Erg));
    setzen(kSpalteEH, RTrim(z.EH));
    setzen(kSpalteEP, zahl(z.EP));
    setzen(kSpalteBet, zahl(z.Bet));
    // Both formats are set for each line, on or off, so a row that showed a faulty or a '#' line
    // before loses that marking.
    Long z1 = zeile, z2 = zeile, s1 = 1, s2 = 2;
    SS_BlockFormat(grid, 5, Variant(z.ErrFlag > 0), z1, z2, s1, s2);
    Long s3 = 1, s4 = grid.MaxCols();
    SS_BlockFormat(grid, 2, Variant(typ(z) == '#'), z1, z2, s3, s4);
}

}  // namespace bau
