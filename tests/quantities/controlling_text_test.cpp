// The cost-type text file: the exported bytes, the import's merge with its
// flags and edge cases, and the failures both report without changing
// anything else.

#include "quantities/controlling_koa.h"
#include "quantities/controlling_text.h"
#include "tests/quantities/controlling_fixture.h"

#include "base/format.h"

#include <cmath>
#include <initializer_list>
#include <random>
#include <utility>

namespace bau::test {
namespace {

// The flags stand in the parameter order of `ExportASCII` and `ImportASCII`. Keep that order: one
// test fills them by position, and designated initialisers must follow the declaration. `h`, `g`
// and `k` select the lines H, G and K, and `kS` turns the K lines of an export into S lines.
struct Wahl {
    bool h = false, g = false, gBez = false, gZu = false, k = false, kBez = false, kStd = false, kZu = false,
         kIst = false, kS = false;
};

// A line of 126 blanks with texts at their columns, cut to `laenge`.
std::string zeile(char art, std::initializer_list<std::pair<int, std::string>> felder, std::size_t laenge = 126) {
    // Columns count from 1, and each text replaces as many bytes as it has, so the columns behind
    // it stay in place. An amount of 12 characters at column 71 fills 71 to 82, and the account
    // follows at 83.
    std::string z(126, ' ');
    z[0] = art;
    for (const auto& [spalte, text] : felder) z.replace(std::size_t(spalte - 1), text.size(), text);
    return z.substr(0, laenge);
}

// Every line, the last one included, ends in CR LF. A full line therefore takes 126 + 2 = 128
// bytes, which the export test uses to check the file size.
std::string datei(const std::vector<std::string>& zeilen) {
    std::string out;
    for (const std::string& z : zeilen) out += z + "\r\n";
    return out;
}

class ControllingTextTest : public ControllingTest {
protected:
    // The object is used without a `DBOpen`, so the export has to take its data from the stored
    // chains and not from a loaded table.
    void exportieren(const std::string& name, Wahl w) {
        std::string f = pfad(name);
        CO_KOA k;
        k.ExportASCII(f, w.h, w.g, w.gBez, w.gZu, w.k, w.kBez, w.kStd, w.kZu, w.kIst, w.kS);
    }
    void importieren(const std::string& name, Wahl w) {
        std::string f = pfad(name);
        CO_KOA k;
        k.ImportASCII(f, w.h, w.g, w.gBez, w.gZu, w.k, w.kBez, w.kStd, w.kZu, w.kIst, w.kS);
    }
    // Binary mode keeps CR LF and the zero bytes of one import case unchanged. The temporary
    // stream closes at the end of the statement, so the file is complete before the next call
    // reads it.
    void ablegen(const std::string& name, const std::string& inhalt) {
        std::ofstream(dir_.path() / name, std::ios::binary) << inhalt;
    }
    // The chains are stored out of number order, and some texts carry outer blanks. The export has
    // to sort and trim: " 5" and "1" both end up right-aligned at column 55.
    void kleinesProjekt() {
        projektZustand().werte.Bez1 = "Testprojekt   ";
        ketteSchreiben(controlling::kHauptgruppen, {{2, "Rohbau", 1234.5}, {1, " Baustelle"}});
        ketteSchreiben(controlling::kGruppen, {{11, "Erdarbeiten", 0, 0, "1"}, {5, "Gemein", 10000000}});
        ketteSchreiben(controlling::kKostenarten,
                       {{510, "Beton", 99.5, 0, "11", "4711"}, {20, "Lohn", 0, 0, " 5"}, {30, "Minus", -1000000}});
    }
};

TEST_F(ControllingTextTest, ExportedBytes) {
    kleinesProjekt();
    const std::string kopf = zeile(' ', {{2, "Orbitex-BAA"}, {20, "Testprojekt"}, {100, "0.01.000"}});
    exportieren("alle.txt", {.h = true, .g = true, .k = true});
    // The lines run G, H, K, each kind ascending by number, with numbers ending at column 12.
    // Descriptions, assignments and amounts appear although their own flags are off. 1234.5
    // becomes "1.234,50" with four blanks in front; 10000000 would need 13 characters as
    // "10.000.000,00" and is written without separators.
    EXPECT_EQ(bytes("alle.txt"),
              datei({kopf,
                     zeile('G', {{12, "5"}, {13, "Gemein"}, {71, " 10000000,00"}}),  // 13 with separators
                     zeile('G', {{11, "11"}, {13, "Erdarbeiten"}, {55, "1"}}),       // zero amount blank
                     zeile('H', {{12, "1"}, {13, "Baustelle"}}),
                     zeile('H', {{12, "2"}, {13, "Rohbau"}, {71, "    1.234,50"}}),
                     zeile('K', {{11, "20"}, {13, "Lohn"}, {55, "5"}}),
                     zeile('K', {{11, "30"}, {13, "Minus"}, {71, " -1000000,00"}}),
                     zeile('K', {{10, "510"}, {13, "Beton"}, {54, "11"}, {71, "       99,50"}, {83, "4711"}})}));
    EXPECT_EQ(bytes("alle.txt").size(), 8u * 128);

    // By account: "S" lines only for cost types with one.
    exportieren("konten.txt", {.k = true, .kS = true});
    // An S line has the account from column 6 in place of the number. Cost types 20 and 30 have no
    // account, so only 510 is left.
    EXPECT_EQ(bytes("konten.txt"),
              datei({kopf, zeile('S', {{6, "4711"}, {13, "Beton"}, {54, "11"}, {71, "       99,50"}})}));
    EXPECT_TRUE(meldungen_.empty());
}

// The export's amount text is Format's, with and without separators.
TEST_F(ControllingTextTest, AmountTextIsFormats) {
    std::vector<double> werte{0,       0.004,   -0.004,   0.005,     -0.005,    1.005,       2.675,     1234.565,
                              999.995, -999.995, 1E-300,  99999999.995, 1E15,    123456789012.34, -1E12, 5E22,
                              0.125,   10000000, -1000000, 999999.999};
    // The fixed seed lets a failing value come up again when the same build runs the test again.
    std::mt19937_64 zufall(11);
    for (int i = 0; i < 20000; ++i) {
        // The shift leaves 53 random bits, so the quotient lies in [0, 1). The exponent runs from
        // -20 to 39, which spreads the values from tiny fractions to about 5E11, on both sides of
        // the 12-character limit.
        const double basis = std::ldexp(double(zufall() >> 11) / double(uint64_t{1} << 53), int(zufall() % 60) - 20);
        werte.push_back(i % 2 ? -basis : basis);
        werte.push_back(std::round(basis * 1000) / 1000);  // ties at the third place
    }
    for (double w : werte) {
        // Text with separators counts as long as it fits 12 characters. The fallback may still be
        // longer: 1E15 gives 19 characters, so `betragText` does not limit the width, and the
        // export itself has to refuse such an amount.
        std::string erwartet = Format(w, "#,0.00;;\\ \\");
        if (erwartet.size() > 12) erwartet = Format(w, "0.00");
        // An ASSERT, so that a general deviation stops at the first value and does not report tens
        // of thousands.
        ASSERT_EQ(kostentext::betragText(w), erwartet) << w;
    }
}

// Whatever fails is reported; an existing file stays as it was.
TEST_F(ControllingTextTest, ExportFailuresWriteNoFile) {
    struct Fall {
        const char* was;
        std::vector<Eintrag> kostenarten;
        std::string ziel;
        Long nummer;
    };
    // 1E12 needs 16 characters even without separators. -1000 has five characters, but a K number
    // has only columns 9 to 12.
    const std::vector<Fall> faelle{
        {"an amount wider than 12 columns", {{1, "Groß", 1E12}}, "alt.txt", 6},
        {"a number wider than 4 columns", {{-1000, "Negativ"}}, "alt.txt", 6},
        {"a folder that does not exist", {{1, "A"}}, "fehlt/neu.txt", 76},
    };
    ablegen("alt.txt", "bisher");
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        ketteSchreiben(controlling::kKostenarten, f.kostenarten);
        meldungen_.clear();
        exportieren(f.ziel, {.k = true});
        ASSERT_EQ(meldungen_.size(), 1u);
        EXPECT_EQ(meldungen_[0].nr, f.nummer);
        EXPECT_EQ(meldungen_[0].quelle, "CO_KOA:ExportASCII");
        // The report has to name the file without its folder. Where `ziel` has no slash, `find`
        // gives npos, and npos + 1 wraps to 0, so the whole name is looked for.
        EXPECT_NE(meldungen_[0].text.find(f.ziel.substr(f.ziel.find('/') + 1)), std::string::npos);
        // Checked after each case: the width errors must be found before the existing target is
        // touched.
        EXPECT_EQ(bytes("alt.txt"), "bisher");
    }
    EXPECT_FALSE(gibt("fehlt"));
}

// A new entry starts as 117 blanks: its amounts read as the blanks' image.
const double kBlankBetrag = Record(std::string(8, ' ')).dbl(1);

// Assignment and account are compared as stored, so their defaults are the blanks of the full
// fields, 3 and 7 bytes. The description is compared without its padding.
struct Erwartet {
    int16_t nr;
    std::string bez;
    std::string zuordnung = "   ";
    double ist = 0;
    std::string konto = "       ";
};

TEST_F(ControllingTextTest, ImportCases) {
    struct Fall {
        const char* was;
        controlling::KettenArt art;
        std::vector<Eintrag> vorher;
        std::vector<std::string> zeilen;
        Wahl wahl;
        std::vector<Erwartet> nachher;
        std::vector<Long> meldungen;
    };
    // In the cut line only columns 13 to 15 exist, so "Neu" replaces "Lan" and the rest of "Langer
    // Text" stays: "Neuger Text". `kZu` alone brings both assignment and account. G 100 and H 10
    // are passed over without a report. A bad amount rejects its whole line, so the "X" beside
    // "abc" is not taken either. The zero-byte line needs its explicit length, because a plain
    // literal would end at the first zero.
    const std::vector<Fall> faelle{
        {"K 12 is found through its columns", controlling::kKostenarten, {{12, "Alt", 0, 5}},
         {zeile('K', {{9, "  12"}, {13, "Neu"}})}, {.k = true, .kBez = true}, {{12, "Neu", "   ", 5}}, {}},
        {"G 5 is found through its columns", controlling::kGruppen, {{5, "Alt"}},
         {zeile('G', {{10, "  5"}, {13, "Neu"}})}, {.g = true, .gBez = true}, {{5, "Neu"}}, {}},
        {"G 100 is passed over", controlling::kGruppen, {}, {zeile('G', {{10, "100"}, {13, "X"}})}, {.g = true}, {},
         {}},
        {"H 10 is passed over", controlling::kHauptgruppen, {}, {zeile('H', {{10, " 10"}, {13, "X"}})},
         {.h = true}, {}, {}},
        {"3, 1, 2 give 1, 2, 3", controlling::kKostenarten, {},
         {zeile('K', {{12, "3"}, {13, "C"}}), zeile('K', {{12, "1"}, {13, "A"}}), zeile('K', {{12, "2"}, {13, "B"}})},
         {.k = true}, {{1, "A", "   ", kBlankBetrag}, {2, "B", "   ", kBlankBetrag}, {3, "C", "   ", kBlankBetrag}},
         {}},
        {"without the description flag only a new entry takes it", controlling::kKostenarten, {{1, "Alt"}},
         {zeile('K', {{12, "1"}, {13, "X"}}), zeile('K', {{12, "2"}, {13, "Y"}})}, {.k = true},
         {{1, "Alt"}, {2, "Y", "   ", kBlankBetrag}}, {}},
        {"a blank amount keeps Ist_Kosten", controlling::kKostenarten, {{1, "A", 0, 5}, {2, "B", 0, 6}},
         {zeile('K', {{12, "1"}}), zeile('K', {{12, "2"}, {59, "    1.012,50"}})}, {.k = true, .kIst = true},
         {{1, "A", "   ", 5}, {2, "B", "   ", 1012.5}}, {}},
        {"a line ending inside a field", controlling::kKostenarten, {{1, "Langer Text", 0, 0, "", "1234567"}},
         {zeile('K', {{12, "1"}, {13, "Neu"}}, 15)}, {.k = true, .kBez = true}, {{1, "Neuger Text", "   ", 0, "1234567"}},
         {}},
        {"group assignment and account as they stand", controlling::kKostenarten, {{1, "A"}},
         {zeile('K', {{12, "1"}, {54, "11"}, {83, "4711"}})}, {.k = true, .kZu = true}, {{1, "A", " 11", 0, "4711   "}},
         {}},
        {"bad lines change nothing", controlling::kKostenarten, {{1, "A", 0, 5}},
         {zeile('K', {{11, "AB"}, {13, "X"}}), zeile('K', {{13, "Ohne Nummer"}}), zeile('K', {{11, "1.5"}}),
          zeile('K', {{12, "1"}, {13, "X"}, {59, "abc"}}), std::string("K\0\0\0\0\0\0\0\0\0\0\0", 12)},
         {.k = true, .kBez = true, .kIst = true}, {{1, "A", "   ", 5}}, {13, 13, 13, 13, 13}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        // Writes the chain even when `vorher` is empty, so entries of an earlier case with the
        // same `art` cannot count in this one.
        ketteSchreiben(f.art, f.vorher);
        std::vector<std::string> zeilen{zeile(' ', {{2, "Orbitex-BAA"}})};
        zeilen.insert(zeilen.end(), f.zeilen.begin(), f.zeilen.end());
        ablegen("ein.txt", datei(zeilen));
        meldungen_.clear();
        importieren("ein.txt", f.wahl);
        const std::vector<std::string> k = kette(f.art);
        // Stops here on a different size, since the loop below indexes both lists with the same
        // `i`.
        ASSERT_EQ(k.size(), f.nachher.size());
        for (std::size_t i = 0; i < k.size(); ++i) {
            const Record r(k[i]);
            EXPECT_EQ(nr(k[i]), f.nachher[i].nr);
            EXPECT_EQ(bez(k[i]), f.nachher[i].bez);
            EXPECT_EQ(r.text(CE::gruppenzuordnung), f.nachher[i].zuordnung);
            EXPECT_EQ(ist(k[i]), f.nachher[i].ist);
            EXPECT_EQ(r.text(CE::kontonummer), f.nachher[i].konto);
        }
        std::vector<Long> nummern;
        for (const Meldung& m : meldungen_) {
            nummern.push_back(m.nr);
            EXPECT_EQ(m.quelle, "CO_KOA:ImportASCII");
            EXPECT_NE(m.text.find("Zeile"), std::string::npos) << m.text;
        }
        // The list is compared in order and in length, so a case with no expected numbers also
        // proves that nothing was reported.
        EXPECT_EQ(nummern, f.meldungen);
    }
}

// An exported file read back: the amounts stay, group assignments return
// right-aligned, the object shows the reloaded table.
TEST_F(ControllingTextTest, AnExportedFileReimported) {
    kleinesProjekt();
    // Replaces the cost types with ones whose actual amounts are not 0; otherwise a loss of these
    // amounts in the round trip would not show.
    ketteSchreiben(controlling::kKostenarten, {{510, "Beton", 99.5, 7, "11", "4711"}, {20, "Lohn", 0, 3, " 5"}});
    exportieren("aus.txt", {.h = true, .g = true, .k = true});
    // Filled by position: everything is on except the last flag, `kS`, so the file holds K lines
    // that the import can match by number.
    const Wahl alle{true, true, true, true, true, true, true, true, true, false};
    std::string f = pfad("aus.txt");
    CO_KOA k;
    Wahl w = alle;
    k.ImportASCII(f, w.h, w.g, w.gBez, w.gZu, w.k, w.kBez, w.kStd, w.kZu, w.kIst, w.kS);
    const std::vector<std::string> kosten = kette(controlling::kKostenarten);
    ASSERT_EQ(kosten.size(), 2u);
    EXPECT_EQ(ist(kosten[0]), 7);
    // "11" was stored left-aligned as "11 ", is exported to columns 54 and 55, and comes back from
    // columns 53 to 55 as " 11".
    EXPECT_EQ(Record(kosten[0]).text(CE::gruppenzuordnung), " 11");
    EXPECT_EQ(ist(kosten[1]), 3);
    // The file lists group 5 before 11, yet the stored order stays: an import that only updates
    // existing entries does not sort them.
    EXPECT_EQ(nummern(controlling::kGruppen), (std::vector<int16_t>{11, 5}));
    // `DBOpen` was never called on `k`, so these entries were loaded by the import itself.
    EXPECT_EQ(k.Anz(), 2);
    EXPECT_TRUE(meldungen_.empty());
}

TEST_F(ControllingTextTest, ImportFailuresAreReported) {
    Wahl w{.k = true};
    // A missing file, and no project open.
    importieren("fehlt.txt", w);
    ASSERT_EQ(meldungen_.size(), 1u);
    EXPECT_EQ(meldungen_[0].nr, 53);
    EXPECT_NE(meldungen_[0].text.find("fehlt.txt"), std::string::npos);

    // A full table takes no new entry; a file of more than 10,000 lines is
    // read as far as 10,000.
    std::vector<std::string> voll;
    // Even numbers from 2 to 20000 fill the table, so each odd number in the file would need a new
    // entry.
    for (int i = 1; i <= 10000; ++i) voll.push_back(eintragBytes({int16_t(2 * i), "E"}));
    ketteSchreibenRoh(controlling::kKostenarten, voll);
    std::vector<std::string> zeilen{zeile(' ', {})};
    // With the heading the file has 10,001 lines, and the one for 10000, whose five digits would
    // run into column 13, lies behind the limit. Of the numbers read, the even ones exist, and the
    // 5000 odd ones are refused with a single report.
    for (int i = 1; i <= 10000; ++i) zeilen.push_back(zeile('K', {{9, std::to_string(i)}}));
    ablegen("viel.txt", datei(zeilen));
    meldungen_.clear();
    importieren("viel.txt", w);
    std::map<Long, int> gezaehlt;
    for (const Meldung& m : meldungen_) ++gezaehlt[m.nr];
    EXPECT_EQ(gezaehlt[9], 2);  // the file's length, the full table once
    EXPECT_EQ(meldungen_.size(), 2u);
    // The refused entries must not push out stored ones.
    EXPECT_EQ(kette(controlling::kKostenarten).size(), 10000u);

    (void)prj_->DBClose();
    meldungen_.clear();
    importieren("viel.txt", w);
    exportieren("x.txt", w);
    // The texts are taken from the reports themselves, so only number, source and order are
    // compared. `at` throws if a report is absent.
    EXPECT_EQ(meldungen_, (std::vector<Meldung>{{99003, "CO_KOA:ImportASCII", meldungen_.at(0).text},
                                                {99003, "CO_KOA:ExportASCII", meldungen_.at(1).text}}));
}

}  // namespace
}  // namespace bau::test
