// `K7ZeileDrucken` and the row helpers of the calculation-sheet print.

#include "legends/k7_sheet_print.h"

#include "base/format.h"
#include "base/strings.h"
#include "base/text_helpers.h"
#include "base/variant.h"
#include "core/apartment.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "legends/k7_export.h"
#include "project/project_state.h"
#include "records/chain_packers.h"

#include <cmath>
#include <filesystem>
#include <limits>

namespace bau {

namespace {

// Turns one evaluated sheet line into a printed row, or into an export record inside the analysis
// program. `K7ZeileDrucken` decides by the first character of `BNr` and the flags whether the line
// prints, then passes it on as a heading or as a calculation row. Both print their text first,
// then the line's long text, and on a ruled sheet the column rules from the position noted at the
// start. Everything works on the apartment's print state, whose print object and column table must
// be set before a row is printed.
std::string laufendesProgramm() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link can't be read the name is empty, which `istAnalyseprogramm` answers with false,
    // so rows are printed and not exported.
    return ec ? std::string() : exe.filename().string();
}

// The flag is only a default, set when an apartment's state is constructed; code holding the state
// can change it afterwards.
struct DruckZustandMitVorgabe : K7DruckZustand {
    DruckZustandMitVorgabe() { K7Analyseprogramm = istAnalyseprogramm(laufendesProgramm()); }
};

PerApartment<DruckZustandMitVorgabe> gDruck;

// The sections are for positive, negative and zero values: 12 prints as 0012, a zero as blank.
constexpr const char* kBASFormat = "0000;;\\ \\";
constexpr const char* kTrenner = "   ;";

bool an(int16_t flag) { return flag != 0; }

// Positions are added in 64 bits by the callers; a result outside 32 bits raises an overflow
// instead of wrapping.
int32_t summe(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw AutomationError(err::kOverflow, "K7ZeileDrucken", errorText(err::kOverflow));
    return static_cast<int32_t>(v);
}

// The print object and the column table the row routines need; 91 before
// anything is drawn when the caller set neither.
Paginor_4& druckObjekt(const K7DruckZustand& z, const char* quelle) {
    if (!z.K7DruckObjekt || z.K7Spalten.empty())
        throw AutomationError(err::kObjectNotSet, quelle, errorText(err::kObjectNotSet));
    return *z.K7DruckObjekt;
}

// `druckObjekt` rules out only an empty table. The rows reach up to column 10, so a table with
// fewer than 11 entries can raise here in the middle of a row.
int32_t S(const K7DruckZustand& z, int i) {
    if (i < 0 || std::size_t(i) >= z.K7Spalten.size())
        throw AutomationError(err::kSubscript, "K7Spalten", errorText(err::kSubscript));
    return z.K7Spalten[std::size_t(i)];
}

// Columns 5 to 8 hold the components and 9 the total, hence the limit of 4. Figures and rules both
// use this count and so stay in step.
int komponenten() {
    const int n = projektZustand().werte.PaCounter;
    return n > 4 ? 4 : n;
}

void text(Paginor_4& pp, int32_t x, const std::string& t, int32_t ausrichtung, bool umbruch = false) {
    pp.PrintText(x, t, ausrichtung, umbruch, int16_t(-1), 0, std::string());
}

std::string basText(const K7Zeile& zeile) {
    std::string bas = zeile.BAS.str();
    S_SteuerzeichenErsetzen(bas);
    return Format(Variant(bas), kBASFormat);
}

// Draws one vertical line per expansion level, 20 units apart. At depth 2 with column 10 at 300
// they stand at 300 and 320, and the text starts at 340. The current body position is read here,
// so the call must come before the row's line feed.
void tiefenlinien(Paginor_4& pp, const K7DruckZustand& z, int32_t hoehe) {
    if (z.K7Ebene <= 0) return;
    pp.SetPen(0, 0, 2);
    for (int v = 0; v < z.K7Ebene; ++v) {
        const int32_t x = summe(int64_t(S(z, 10)) + 20 * v);
        const int32_t y = pp.GetPosition(kAreaBody);
        pp.DrawLine(x, summe(int64_t(y) - 10), x, summe(int64_t(y) + hoehe), kAreaBody);
    }
}

// Lines of type "I", "E", "B", "U": the formula text as a heading.
void kopfzeile(Paginor_4& pp, const K7DruckZustand& z, const K7Zeile& zeile, char art, int32_t y0) {
    const int32_t einzug = 20 * z.K7Ebene;
    tiefenlinien(pp, z, 35);
    if (art == 'U')
        pp.SetFont(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    else
        pp.SetFont(std::nullopt, std::nullopt, true, std::nullopt, true);
    text(pp, summe(int64_t(S(z, 10)) + einzug), zeile.Ans.str(), 1);
    // The heading font ends here so that the BAS number after it prints in the normal one.
    pp.SetFont(std::nullopt, std::nullopt, false, std::nullopt, false);
    if (an(z.K7DruckBAS)) text(pp, summe(int64_t(S(z, 2)) - 10), basText(zeile), 2);
    pp.LineFeed(1.0);
    K7ZeilentextDrucken(zeile.SPtr);
    if (z.K7Blattart == "0") K7ZeileLinien(y0, 40);
}

// Resource, reference and formula lines: text, quantity, components, unit price, total.
void rechenzeile(Paginor_4& pp, const K7DruckZustand& z, const K7Zeile& zeile, char art, double faktor,
                 const std::string& mengenformat, int32_t y0) {
    const ProjektWerte& w = projektZustand().werte;
    const int32_t einzug = 20 * z.K7Ebene;
    // Width left for the text: columns 10 and 2 at 300 and 1000 and depth 1 give 1000 - 300 - 20 -
    // 10 = 670, or 590 when a BAS number needs its 80 units.
    int64_t raumBreit = int64_t(S(z, 2)) - S(z, 10) - einzug - 10;
    if (an(z.K7DruckBAS)) raumBreit -= 80;
    const int32_t raum = summe(raumBreit);

    const std::string ans = zeile.Ans.str();
    // The first semicolon parts formula from comment: "2*3 ; Wand" gives "2*3" and "Wand". Without
    // one the whole text is the formula.
    const std::size_t semi = ans.find(';');
    std::string formel = RTrim(ans.substr(0, semi));
    std::string kommentar = semi == std::string::npos ? std::string() : Trim(ans.substr(semi + 1));
    const std::string bmText = an(z.K7DruckBMText) ? RTrim(zeile.Txt.str()) : std::string();
    // In an expanded reference the quantity below is multiplied by the factor, so the factor is
    // shown in front of the formula to match it.
    std::string praefix = z.K7Ebene > 0 && art != '#' ? Format(faktor, "#0.0#######") + "*" : std::string();
    std::string trenner = kTrenner;
    // The separator is cleared too; otherwise a description standing alone would begin with a
    // semicolon.
    if (!an(z.K7DruckAnsatz)) formel.clear(), kommentar.clear(), praefix.clear(), trenner.clear();

    std::string ersteOhneText = praefix + formel;
    if (!kommentar.empty()) ersteOhneText += trenner + kommentar;
    std::string erste = ersteOhneText;
    if (!bmText.empty()) erste += trenner + bmText;
    std::string zweite;
    // If all of it does not fit, the description moves to a second row. With BAS on, the 80 units
    // added there give back what was held free for the number, which stands in the first row only.
    if (pp.TextWidth(erste) > raum) {
        erste = pp.FitText(ersteOhneText, raum);
        zweite = pp.FitText(bmText, summe(int64_t(raum) + 80));
    }
    // With the formula switched off a long description would leave the first row empty; it moves
    // up, and the row keeps the single height of 35.
    if (erste.empty()) std::swap(erste, zweite);
    const int32_t hoehe = zweite.empty() ? 35 : 70;

    tiefenlinien(pp, z, hoehe);
    const int32_t x = summe(int64_t(S(z, 10)) + einzug);
    text(pp, x, erste, 1);
    if (!zweite.empty()) {
        pp.LineFeed(1.0);
        text(pp, x, zweite, 1);
    }
    const double menge = (z.K7Ebene >= 1 ? faktor : 1.0) * zeile.Erg;
    text(pp, summe(int64_t(S(z, 3)) - 80), Format(menge, mengenformat), 2);
    text(pp, summe(int64_t(S(z, 3)) - 72), zeile.EH.str(), 1);
    const bool preise = an(z.K7DruckPreise);
    double komponentenSumme = 0;
    for (int i = 1; i <= komponenten(); ++i) {
        const double k = preise ? zeile.Pr[std::size_t(i)] : zeile.Ko[std::size_t(i)];
        text(pp, summe(int64_t(S(z, 4 + i)) - 8), Format(k, w.FormatK7Leer), 2);
        komponentenSumme += k;
    }
    // A quantity near 0 leaves the unit price blank instead of dividing by it. The scaled quantity
    // is tested, as a small factor can push it below the bound although the line itself passed.
    if (std::fabs(menge) > 5e-9)
        text(pp, summe(int64_t(S(z, 4)) - 8), Format((preise ? zeile.BPr : zeile.BKo) / menge, w.FormatPL1Leer), 2);
    // The total is the sum of the components printed in this row, not `BKo` or `BPr`, and its line
    // break ends the row.
    text(pp, summe(int64_t(S(z, 9)) - 8), Format(komponentenSumme, w.FormatK7Leer), 2, true);
    if (!zweite.empty()) pp.MoveDown(10);
    K7ZeilentextDrucken(zeile.SPtr);
    if (z.K7Blattart == "0") {
        // A position above the row's start means the page changed on the way: with a start of 2500
        // and a position of 120 the rules are drawn from 0 on the new page.
        int32_t y = y0;
        if (pp.GetPosition(kAreaBody) < y) y = 0;  // a page began
        K7ZeileLinien(y, 40);
    }
}

}  // namespace

K7DruckZustand& k7DruckZustand() { return gDruck.get(); }

bool istAnalyseprogramm(const std::string& exeName) { return UCase(exeName).find("QV4PRISMA") != std::string::npos; }

void K7ZeileDrucken(K7Zeile& Zeile, double& Faktor) {
    K7DruckZustand& z = k7DruckZustand();
    // This comes before the print object is asked for, so the export runs without one.
    if (z.K7Analyseprogramm) {
        k7ExportSchreiben(Zeile, Faktor);
        return;
    }
    Paginor_4& pp = druckObjekt(z, "K7ZeileDrucken");
    // Has to happen before `y0` is read, since making room can begin a new page and the old
    // position would then be wrong.
    if (an(z.K7DruckPlatzPruefen)) (void)pp.EnsureSpace(120);
    const char art = Zeile.BNr.view()[0];
    const std::string f = K7Zahlenformat(Zeile.Erg);
    // The line's own result is tested, without the factor; results below 5e-9 in size print only
    // with `K7DruckNullzeilen` on.
    const bool nichtNull = std::fabs(Zeile.Erg) >= 5e-9 || an(z.K7DruckNullzeilen);
    bool drucken = false;
    switch (art) {
        case 'L': case 'M': case 'G': case 'A':
            drucken = nichtNull;
            // Printed without a line break, so the row's text follows at the same height. Heading
            // rows print their number in `kopfzeile`.
            if (drucken && an(z.K7DruckBAS)) text(pp, summe(int64_t(S(z, 2)) - 10), basText(Zeile), 2);
            break;
        case 'R': drucken = nichtNull; break;
        case '#': drucken = an(z.K7DruckAnsatz); break;
        case 'I': drucken = an(z.K7DruckIZeilen); break;
        case 'E': drucken = an(z.K7DruckEZeilen); break;
        case 'B': case 'U': drucken = true; break;
        // Lines of an unknown type are passed over without an error.
        default: break;
    }
    if (!drucken) return;
    const int32_t y0 = pp.GetPosition(kAreaBody);
    if (an(z.K7DruckBMNummer)) text(pp, 5, Zeile.BNr.str(), 1);
    if (art == 'I' || art == 'E' || art == 'B' || art == 'U')
        kopfzeile(pp, z, Zeile, art, y0);
    else
        rechenzeile(pp, z, Zeile, art, Faktor, f, y0);
}

void K7ZeileLinien(int32_t y, int32_t Hoehe) {
    const K7DruckZustand& z = k7DruckZustand();
    Paginor_4& pp = druckObjekt(z, "K7ZeileLinien");
    const int32_t unten = summe(int64_t(y) + Hoehe);
    auto linie = [&](int64_t x) { pp.DrawLine(summe(x), y, summe(x), unten, kAreaBody); };
    pp.SetPen(0, 0, 1);
    if (an(z.K7DruckBMNummer)) linie(int64_t(S(z, 1)) - 8);
    linie(S(z, 3));
    pp.SetPen(0, 0, 3);
    linie(S(z, 4));
    pp.SetPen(0, 0, 1);
    for (int i = 1; i <= komponenten(); ++i) linie(S(z, 4 + i));
    pp.SetPen(0, 0, 3);
    if (z.K7Blattformat == "Q") linie(S(z, 2));
}

// The project's decimals choose the format for small values, then the size overrides it from 999
// up. With 7 decimals 0.5 gets "#,0.0000###" and 500 gets "#,0.0000##", while 1234.5 gets
// "#,0.0000" under any setting. On a shared bound the earlier branch counts: 9999 keeps four
// decimals.
std::string K7Zahlenformat(double x) {
    const ProjektWerte& w = projektZustand().werte;
    const int d = w.AnsatzNachkomma;
    const double a = std::fabs(x);
    std::string f = w.FormatAnsatzLeer;
    if (d == 5 && a < 999) f = "#,0.0000#";
    if (d == 6 && a < 999) f = "#,0.0000##";
    if (d == 7) {
        if (a < 1) f = "#,0.0000###";
        else if (a <= 999) f = "#,0.0000##";
    }
    if (d == 8) {
        if (a < 1) f = "#,0.0000####";
        else if (a <= 999) f = "#,0.0000##";
    }
    // By size, whatever the decimals (bounds inclusive, the first match wins).
    if (a >= 999 && a <= 9999) f = "#,0.0000";
    else if (a >= 9999 && a <= 99999) f = "#,0.000";
    else if (a >= 99999 && a <= 999999) f = "#,0.00";
    else if (a >= 999999 && a <= 9999999) f = "#,0.0";
    else if (a > 9999999) f = "#,0";
    // Adds a blank section for zero. A backslash in the project's format is taken as a sign that
    // it brings such a section itself.
    if (f.find('\\') == std::string::npos) f += ";;\\ \\";
    return f;
}

void K7ZeilentextDrucken(int32_t ErsterBlock) {
    K7DruckZustand& z = k7DruckZustand();
    // Lines without a long text leave before the print object is needed.
    if (!an(z.K7DruckLangtext) || ErsterBlock <= 0) return;
    Paginor_4& pp = druckObjekt(z, "K7ZeilentextDrucken");
    std::vector<int32_t> bloecke(32001, 0);
    // The block list counts from 1, so the chain's first block goes there and not to index 0.
    bloecke[1] = ErsterBlock;
    std::vector<uint8_t> bytes;
    (void)DB_FolgeBytes(1, 103, "S", std::string(14, ' '), z.K7TextKanal, z.K7TextAnzahl, bloecke, bytes);
    pp.MoveDown(10);
    // Same right limit as the row's text: 10 units before column 2, and 80 less when BAS numbers
    // are printed.
    int64_t rechts = int64_t(S(z, 2)) - 10;
    if (an(z.K7DruckBAS)) rechts -= 80;
    pp.PrintTextBlock(S(z, 10), summe(rechts), std::string(bytes.begin(), bytes.end()), -1, -1, 3.0);
}

}  // namespace bau
