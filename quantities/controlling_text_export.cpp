// Writing the controlling tables as a cost-type text file.

#include "quantities/controlling_text.h"

#include "base/error_object.h"
#include "base/format.h"
#include "base/shell_sort.h"
#include "base/strings.h"
#include "core/record.h"
#include "layouts/controlling_layout.h"
#include "platform/fs/written_beside.h"
#include "platform/locale/locale.h"
#include "platform/system/version.h"
#include "project/project_state.h"
#include "quantities/controlling_koa.h"
#include "records/channel_table.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace bau {

namespace kostentext {

namespace {

namespace E = layout::COEintrag;

// The empty middle section gives negative amounts the first pattern with a minus sign.
// `betragNach` reproduces this pattern by hand, so a change here must be made there too.
constexpr const char* kBetragMuster = "#,0.00;;\\ \\";
// The same amount without thousands separators, read alike in the locale.
constexpr const char* kBetragOhneTausender = "0.00";
// The amount fills columns 71 to 82, directly before the account at column 83.
constexpr int kBetragBis = 82;
constexpr int kBetragBreite = 12;

// Columns count from 1. Longer text is cut to the width without a report, unlike in `rechts`;
// shorter text leaves the blanks behind it.
void links(std::string& zeile, int von, int breite, const std::string& text) {
    MidAssign(zeile, von, breite, Left(text, breite));
}

// Right-aligned; false when the text is wider than the field.
bool rechts(std::string& zeile, int bis, int breite, const std::string& text) {
    if (int(text.size()) > breite) return false;
    // The start follows from the last column: "45" ending at column 12 begins at 11.
    MidAssign(zeile, bis - int(text.size()) + 1, int(text.size()), text);
    return true;
}

// Format(wert, pattern) for the two amount patterns, "#,0.00;;\ \" and
// "0.00", by the same rule (15 significant digits, then half away from zero
// at two places) without parsing the pattern for each of 10,000 lines.
std::string betragNach(double wert, bool tausender) {
    // Infinity and NaN yield no digits to take apart below, so they go through the general
    // formatter.
    if (!std::isfinite(wert)) return Format(wert, tausender ? kBetragMuster : kBetragOhneTausender);
    char puffer[40];
    // Fourteen places after the leading digit make 15 significant digits. The sign is left out
    // here and put back at the end.
    const std::to_chars_result r =
        std::to_chars(puffer, puffer + sizeof puffer, std::fabs(wert), std::chars_format::scientific, 14);
    const std::string_view text(puffer, std::size_t(r.ptr - puffer));  // "d.dddddddddddddde+XX"
    std::string ziffern;
    ziffern += text[0];
    // Skips the point at index 1: 1234.5 comes as "1.23450000000000e+03" and leaves
    // "123450000000000" with exponent 3.
    ziffern.append(text.substr(2, 14));
    // `from_chars` takes a minus but no plus sign, so the plus of "e+03" is stepped over while
    // "e-02" is read from its minus.
    int exponent = 0;
    (void)std::from_chars(text.data() + text.find('e') + (text[text.find('e') + 1] == '+' ? 2 : 1),
                          text.data() + text.size(), exponent);
    const bool null = wert == 0;
    // Gives the digit at a power of ten: for 1234.5 place 3 is '1' and place -1 is '5'. Places
    // above the first digit or beyond the fifteenth give '0'.
    const auto ziffer = [&](int stelle) {
        const int i = exponent - stelle;
        return !null && i >= 0 && i < int(ziffern.size()) ? ziffern[std::size_t(i)] : '0';
    };
    std::string alle;  // places max(exponent, 0) .. -2
    // Starting no lower than place 0 keeps a units digit for small amounts: 0.05 gives "005".
    for (int p = std::max(exponent, 0); p >= -2; --p) alle += ziffer(p);
    // Looking at the third decimal is enough, since the digits were already rounded to 15: 2.675,
    // stored slightly below that value, reads as 2.67500000000000 and becomes 2.68. A carry runs
    // through nines, so 99.995 turns "9999" into "0000" and gains a leading 1 for 100.00.
    if (ziffer(-3) >= '5') {
        int i = int(alle.size()) - 1;
        for (; i >= 0 && alle[std::size_t(i)] == '9'; --i) alle[std::size_t(i)] = '0';
        if (i >= 0) ++alle[std::size_t(i)];
        else alle.insert(alle.begin(), '1');
    }
    std::string ganz = alle.substr(0, alle.size() - 2);
    const std::string bruch = alle.substr(alle.size() - 2);
    // When all digits are zeros the search finds nothing, and the minimum limits the erase to the
    // whole string, leaving it empty.
    ganz.erase(0, std::min(ganz.find_first_not_of('0'), ganz.size()));
    // Tested after rounding, so 0.004 and -0.004 count as zero too and carry no minus sign.
    if (ganz.empty() && bruch == "00") return tausender ? " " : "0" + std::string(1, currentLocale().decimalSep) + "00";
    if (ganz.empty()) ganz = "0";
    const LocaleProfile& ort = currentLocale();
    std::string out = wert < 0 ? "-" : "";
    for (std::size_t i = 0; i < ganz.size(); ++i) {
        out += ganz[i];
        const std::size_t rest = ganz.size() - 1 - i;
        // A separator follows a digit when a multiple of three digits remains: in 1234567 after
        // the 1 (six left) and the 4 (three left).
        if (tausender && rest > 0 && rest % 3 == 0) out += ort.thousandsSep;
    }
    return out + ort.decimalSep + bruch;
}

}  // namespace

std::string betragText(double wert) {
    std::string t = betragNach(wert, true);
    // 9,999,999.99 just fills the 12 columns; 10,000,000.00 needs 13 and is written as
    // 10000000.00. An amount still too wide is left for `exportZeile` to refuse.
    if (int(t.size()) > kBetragBreite) t = betragNach(wert, false);
    return t;
}

bool exportZeile(Zeilenart art, const std::string& eintrag, std::string& zeile, Zeilenfehler& fehler) {
    const Record e(eintrag);
    zeile.assign(std::size_t(kZeilenBreite), ' ');
    // Indexed by the enum value, so the letters must keep the order of `Zeilenart`.
    const char buchstabe[] = {'H', 'G', 'K', 'S'};
    zeile[0] = buchstabe[int(art)];
    const std::string nummer = std::to_string(e.int16(E::nummer.pos));
    const std::string konto = Trim(e.text(E::kontonummer));
    bool passt = true;
    // Main groups and groups have columns 10 to 12, so 1000 does not fit; cost types have 9 to 12
    // and take up to 9999.
    if (art == Zeilenart::H || art == Zeilenart::G) passt = rechts(zeile, 12, 3, nummer);
    if (art == Zeilenart::K) passt = rechts(zeile, 12, 4, nummer);
    // Here the account replaces the number as the key in columns 6 to 12; it is cut to 7
    // characters, so this type never fails on its number.
    if (art == Zeilenart::S) links(zeile, 6, 7, konto);
    links(zeile, 13, 40, Trim(e.text(E::bezeichnung)));
    // The result can be ignored because the text is already cut to the field's 3 columns, 53 to
    // 55.
    if (art != Zeilenart::H) (void)rechts(zeile, 55, 3, Left(Trim(e.text(E::gruppenzuordnung)), 3));
    const std::string betrag = betragText(e.dbl(E::soll.pos));
    const bool betragPasst = rechts(zeile, kBetragBis, kBetragBreite, betrag);
    if (art == Zeilenart::K) links(zeile, 83, 7, konto);
    if (passt && betragPasst) return true;
    fehler.nummer = err::kOverflow;
    fehler.text = std::string(1, zeile[0]) + " " + nummer + ": " +
                  (passt ? "der Betrag " + betrag + " ist breiter als 12 Spalten." : "die Nummer ist zu breit.");
    return false;
}

std::string kopfZeile(const std::string& bez1) {
    std::string zeile(std::size_t(kZeilenBreite), ' ');
    links(zeile, 2, 11, "Orbitex-BAA");
    links(zeile, 20, 43, RTrim(bez1));
    char version[32];
    std::snprintf(version, sizeof version, "%d.%02d.%03d", version::kMajor, version::kMinor, version::kRevision);
    links(zeile, 100, kZeilenBreite - 99, version);
    return zeile;
}

std::string sortierteDatei(std::vector<std::string> zeilen) {
    const int32_t n = int32_t(zeilen.size());
    // With no line or a single one this identity order stands and the sort is not called.
    std::vector<int32_t> ordnung(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) ordnung[std::size_t(i)] = i;
    if (n > 1)
        ordnung = shellSortOrder(
            1, n, true,
            [&] {
                std::vector<std::string> schluessel;
                schluessel.reserve(zeilen.size());
                // The key holds columns 1 to 13: type letter, number or account, and the first
                // character of the description.
                for (const std::string& z : zeilen) schluessel.push_back(z.substr(0, 13));
                return schluessel;
            },
            [](int32_t) {});
    std::string datei;
    datei.reserve(std::size_t(n) * kSatzLaenge);
    // 126 characters plus CR LF make the 128-byte record, provided each line kept its fixed width.
    for (int32_t i : ordnung) datei.append(zeilen[std::size_t(i)]).append("\r\n");
    return datei;
}

}  // namespace kostentext

namespace {

constexpr Long kKeinProjekt = 99003;
constexpr const char* kExport = "CO_KOA:ExportASCII";

void melden(const Status& s, const std::string& datei) {
    FehlerMelden(s.code, kExport, datei + ": " + (s.detail.empty() ? errorText(s.code) : s.detail));
}

}  // namespace

// Only the three table switches and the last one steer the export. The unnamed switches have no
// effect: description, group assignment and account are written whatever they say.
void CO_KOA::ExportASCII(std::string& strASCIIFile, bool& bHauptgruppen, bool& bGruppen, bool&, bool&,
                         bool& bKostenarten, bool&, bool&, bool&, bool&,
                         bool& bKostenarten_Standardkonten_als_Kostenartennummern_verwenden) {
    ProjektZustand& p = projektZustand();
    if (liveEntry(p.PLVKan) == nullptr) {
        FehlerMelden(kKeinProjekt, kExport);
        return;
    }
    using kostentext::Zeilenart;
    // The header goes in as the first element and is sorted along with the data lines; its column
    // 1 is blank.
    std::vector<std::string> zeilen{kostentext::kopfZeile(p.werte.Bez1)};
    bool passt = true;
    const auto tabelle = [&](bool gewaehlt, controlling::KettenArt art, Zeilenart zeilenart) {
        if (!gewaehlt) return;
        controlling::Kette k;
        if (Status s = controlling::ketteLesen(p.PLVKan, p.PK7Kan, p.PK7Ind, art, k); !s.ok()) {
            melden(s, strASCIIFile);
            return;
        }
        for (int i = 1; i <= k.n; ++i) {
            const std::string& e = k.daten[std::size_t(i)];
            Zeilenart z = zeilenart;
            if (z == Zeilenart::K && bKostenarten_Standardkonten_als_Kostenartennummern_verwenden) {
                // A cost type without an account would give an "S" line with an empty key, so it
                // is left out.
                if (Trim(Record(e).text(layout::COEintrag::kontonummer)).empty()) continue;
                z = Zeilenart::S;
            }
            std::string zeile;
            kostentext::Zeilenfehler f;
            if (kostentext::exportZeile(z, e, zeile, f)) {
                zeilen.push_back(std::move(zeile));
            } else {
                // The loop goes on after a line that does not fit, so one export reports all such
                // lines before the file is withheld.
                passt = false;
                FehlerMelden(f.nummer, kExport, strASCIIFile + ": " + f.text);
            }
        }
    };
    tabelle(bHauptgruppen, controlling::kHauptgruppen, Zeilenart::H);
    tabelle(bGruppen, controlling::kGruppen, Zeilenart::G);
    tabelle(bKostenarten, controlling::kKostenarten, Zeilenart::K);
    if (!passt) return;  // a file with a wrong amount is worse than none
    if (Status s = writeBeside(strASCIIFile, kostentext::sortierteDatei(std::move(zeilen))); !s.ok())
        melden(s, strASCIIFile);
}

}  // namespace bau
