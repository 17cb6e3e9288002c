// Substitution of variables and constants, the annotated line and the split
// into formula and comment.

#include "calc/formula_substitution.h"

#include "base/strings.h"
#include "calc/formula_eval.h"
#include "calc/formula_number.h"
#include "calc/formula_tables.h"
#include "calc/global_variables.h"

#include <algorithm>

namespace bau {

namespace {

// Puts numbers in place of the names in a formula line. VariablenEinsetzen cuts the text at the
// characters of kTrenner, asks wertVon for the value of each piece that holds a letter and is not
// reserved, and leaves the constants to formelKonstantenErsetzen, which runs last, once the
// variable names are gone. FormelMitWerten applies this to each part of a line outside remarks.
// KommentarAbtrennen stands apart and shares no state with them.
constexpr std::string_view kTrenner = ".+-*/();^'";
constexpr std::string_view kReserviert = "|PI|AG|AR|NG|NR|**|ARCSIN|ARCCOS|ARCCOT|ARCTAN|COT|SIN|COS|TAN|EXP|ABS|LN|LG|W|";

// A hit counts only with a bar on both sides, so the search goes on after one inside a longer
// name: COS is first met within ARCCOS and only later as an entry of its own, while IN finds no
// such place.
bool reserviert(std::string_view stueck) {
    for (std::size_t p = kReserviert.find(stueck); p != std::string_view::npos; p = kReserviert.find(stueck, p + 1))
        if (p > 0 && p + stueck.size() < kReserviert.size() && kReserviert[p - 1] == '|' &&
            kReserviert[p + stueck.size()] == '|')
            return true;
    return false;
}

// Names are compared exactly as they stand, so namen must already be in the case of the text. Of
// equal names the first wins, and entries beyond the shorter of the two lists are ignored.
bool wertVon(std::string_view name, const std::vector<std::string>& namen, const std::vector<double>& werte,
             double& wert) {
    for (std::size_t i = 0; i < namen.size() && i < werte.size(); ++i)
        if (namen[i] == name) {
            wert = werte[i];
            return true;
        }
    // A formula variable hides a global variable of the same name.
    return globVarWert(name, wert);
}

}  // namespace

void VariablenEinsetzen(std::string& text, const std::vector<std::string>& namen,
                        const std::vector<double>& werte, int16_t& status) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    text += ';';  // the end marker closes the last piece
    // The text is read once; the substituted text grows in `aus`.
    std::string aus;
    // Everything before this position is already dealt with in the new text. For "2*B;" with the
    // number text 5 for B, "2*" and "5" are appended and the position moves to the end marker,
    // which leaves an empty tail.
    std::size_t kopiert = 0;
    // A stop takes over the unread rest as it stands, without the end marker; constant names are
    // then left unreplaced.
    auto abbrechen = [&](int16_t code) {
        status = code;
        aus.append(text, kopiert, text.size() - 1 - kopiert);
        text.swap(aus);
    };
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t l = text.find_first_of(kTrenner, i);
        if (l != std::string::npos && text[l] == '\'') {
            // A remark is passed over up to its closing apostrophe.
            const std::size_t zu = text.find('\'', l + 1);
            i = zu == std::string::npos ? text.size() : zu;
            l = std::string::npos;
        }
        if (l != std::string::npos && i < l) {
            const std::string_view stueck = std::string_view(text).substr(i, l - i);
            if (std::none_of(stueck.begin(), stueck.end(), formelBuchstabe) || reserviert(stueck)) {
                i += stueck.size();
            } else {
                double wert = 0;
                if (!wertVon(stueck, namen, werte, wert)) return abbrechen(formel::kNameVorOperand);
                bool zuGross = false;
                const std::string zahl = formelZahlText(wert, zuGross);
                // A value without number text cannot stand in the expression.
                if (zuGross) return abbrechen(formel::kZuGross);
                status = -1;
                aus.append(text, kopiert, i - kopiert);
                aus += zahl;
                kopiert = i = l;
            }
        }
        ++i;
    }
    aus.append(text, kopiert, text.size() - 1 - kopiert);
    text.swap(aus);
    formelKonstantenErsetzen(text);
}

void formelKonstantenErsetzen(std::string& text) {
    for (const FormelKonstante& k : FormelKonstanten) {
        std::string aus;
        std::size_t kopiert = 0, suche = 0;
        std::size_t anfuehrung = 0, gezaehlt = 0;  // double quotes before `gezaehlt`
        while (true) {
            const std::size_t p = text.find(k.name, suche);
            if (p == std::string::npos) break;
            // Only the stretch since the last count is added, so the quotes are counted in one
            // pass. Constant names hold no quotes, so jumping over a replaced one loses none.
            anfuehrung += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(gezaehlt),
                                                              text.begin() + static_cast<std::ptrdiff_t>(p), '"'));
            gezaehlt = p;
            if (anfuehrung % 2 == 1) break;
            if (formelArcFolgt(text, p)) {
                suche = p + 1;
                continue;
            }
            aus.append(text, kopiert, p - kopiert);
            aus += k.ersatz;
            kopiert = suche = gezaehlt = p + k.name.size();
        }
        if (kopiert == 0) continue;
        aus.append(text, kopiert);
        text.swap(aus);
    }
}

void FormelMitWerten(std::string& zeile, const std::vector<std::string>& namen, const std::vector<double>& werte,
                     int16_t& status, int16_t bemerkungen) {
    std::vector<std::string> teile;
    for (std::size_t i = 0; i < zeile.size();) {
        std::size_t ende;
        if (zeile[i] == '\'') {
            const std::size_t zu = zeile.find('\'', i + 1);
            ende = zu == std::string::npos ? zeile.size() : zu + 1;
        } else {
            ende = std::min(zeile.find('\'', i), zeile.size());
        }
        // A part is at least one character long, so teil[0] below exists, and a part outside
        // remarks holds no apostrophe.
        teile.push_back(zeile.substr(i, ende - i));
        i = ende;
    }
    std::string ergebnis;
    for (const std::string& teil : teile) {
        if (teil[0] == '\'') {
            ergebnis += teil;
            continue;
        }
        std::string ersetzt = UCase(teil);
        VariablenEinsetzen(ersetzt, namen, werte, status);
        ergebnis += ersetzt;
        // VariablenEinsetzen removes blanks, so "2 * 3" differs from its result "2*3" and is
        // annotated even without a variable.
        if (bemerkungen != 0 && UCase(Trim(teil)) != UCase(Trim(ersetzt))) ergebnis += "   '" + teil + "'";
    }
    zeile = ergebnis;
}

void KommentarAbtrennen(const std::string& zeile, std::string& formel, std::string& kommentar) {
    formel.clear();
    kommentar.clear();
    if (zeile.empty()) return;
    bool bemerkung = false;
    for (std::size_t p = 0; p < zeile.size(); ++p) {
        if (zeile[p] == '\'') bemerkung = !bemerkung;
        // A semicolon inside a remark does not split. The comment keeps its semicolon and the
        // formula its trailing blanks: "A+1 ;x" gives "A+1 " and ";x".
        if (zeile[p] == ';' && !bemerkung) {
            formel = zeile.substr(0, p);
            kommentar = zeile.substr(p);
            return;
        }
    }
    formel = RTrim(zeile);
}

}  // namespace bau
