// Gaps in the texts of a position: the marker grammar, filling from the
// stored table, the lines of a base position's gaps, collecting with the
// numbering check, and the stored table's round trip.

#include "project/gap_fill.h"
#include "layouts/position_layout.h"
#include "records/chain_packers.h"
#include "records/record_clearing.h"
#include "tests/project/project_fixture.h"

namespace bau::test {
namespace {

namespace P = layout::LVSatz;

const std::string kPos = "01.02.0003    ";

struct Uebergabe {
    std::string posNr, art, saA;
    bool operator==(const Uebergabe&) const = default;
};

class Empfaenger : public LueckenEmpfaengerObjekt {
public:
    void SetTexte2SS(std::string& PosNr, std::string& Art, const std::string& SaA) override {
        erhalten.push_back({PosNr, Art, SaA});
    }
    std::vector<Uebergabe> erhalten;
};

class Gaps : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        (void)neuesProjektOeffnen("G");
    }
    static LueckenTabelle tabelle(std::size_t zeilen = 1001) { return LueckenTabelle(zeilen); }

    // Stores the entries as the position's table; the head.
    Long speichern(const std::vector<std::array<std::string, 2>>& eintraege) {
        LueckenTabelle t = tabelle();
        std::copy(eintraege.begin(), eintraege.end(), t.begin() + 1);
        Integer anzahl = Integer(eintraege.size());
        std::vector<Long> zeiger(1002, 0);
        aufrufen(2, t, zeiger, anzahl, leer_);
        return zeiger[1];
    }
    void aufrufen(Integer modus, LueckenTabelle& t, std::vector<Long>& zeiger, Integer& anzahl, std::string& text,
                  const Variant& z1 = Variant(Integer(0)), Variant* flag = nullptr, const std::string& saA = "  ",
                  const std::string& ktx = "") {
        LV_LangtextAufbauen(modus, "\xDC", kPos, projektZustand().PLTKan, projektZustand().PLTInd, t, zeiger, anzahl,
                            text, z1, zusatz2_, zusatz3_, flag, saA, ktx);
    }
    // The long text as the position cursor shows it: mode 4 on a fresh table.
    std::string langtext(const std::string& text, Long kopf = 0, const std::string& saA = "  ",
                         const Variant& z1 = Variant(Integer(0)), const std::string& ktx = "") {
        LueckenTabelle t = tabelle();
        std::vector<Long> zeiger(1002, 0);
        zeiger[1] = kopf;
        Integer anzahl = 0;
        std::string lt = text;
        zusatz2_ = Variant(Integer(0));
        Variant fehler;
        aufrufen(4, t, zeiger, anzahl, lt, z1, &fehler, saA, ktx);
        return lt;
    }
    std::string leer_;
    Variant zusatz2_{Integer(0)};
    Variant zusatz3_{Integer(0)};
};

std::string punkte(std::size_t n) { return std::string(n, '.'); }

TEST_F(Gaps, MarkerGrammarWithoutAStoredTable) {
    struct Fall {
        std::string text, ergebnis;
    };
    const Fall faelle[] = {
        // Long marker: number, kind, width; six characters replaced.
        {"A&01043B", "A" + punkte(43) + "B"},
        {"A&01005B", "A" + punkte(5) + "B"},
        // Short marker: three digits and a non-digit or the end; width 43.
        {"A&010B", "A" + punkte(43) + "B"},
        {"A&010", "A" + punkte(43)},
        {"A&01207B", "A" + punkte(7) + "B"},
        // No marker: a non-digit among the first three, or four digits.
        {"A&0a1B", "A&0a1B"},
        {"A&0104xB", "A&0104xB"},
        {"A&0104", "A&0104"},
        {"A&", "A&"},
        // Kind 3 to 9 is never replaced; number 00 neither.
        {"A&01305B", "A&01305B"},
        {"A&019B", "A&019B"},
        {"A&00005B", "A&00005B"},
        {"&&01102", "&.."},
        // The mask character comes back as "&".
        {"x\xFEy", "x&y"},
        {"", ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(langtext(f.text), f.ergebnis);
    }
    // A base position keeps its markers visible.
    EXPECT_EQ(langtext("A&010B", 0, "GP"), "A&010B");
}

TEST_F(Gaps, FilledFromTheStoredTable) {
    const Long kopf = speichern({{{"01005", "  12,5  "}},
                                 {{"02043", "   "}},
                                 // Its own marker inside: filled once, then the scan goes on behind it.
                                 {{"03004", "x&03004y"}},
                                 {{"05", "Beton"}}});
    EXPECT_EQ(langtext("Ma\xDF &01005 m, &020 und &03004/&050/&04003.", kopf), "Ma\xDF 12,5 m, " + punkte(43) +
                                                                               " und x&03004y/Beton/....");
}

TEST_F(Gaps, AnUnmatchedMarkerIsAnEmptyGapNotThePreviousOne) {
    const Long kopf = speichern({{{"01005", "A"}}, {{"03005", "C"}}});
    EXPECT_EQ(langtext("&01005 &02005 &03005", kopf), "A ..... C");
}

TEST_F(Gaps, BaseListLinesAndTheDroppedFirstEntry) {
    Long kopf = speichern({{{"012GP", ""}}, {{"013GP", "Beton C25/30"}}, {{"02005", "Rest"}}});
    const std::string erwartet = "L\xFC" "cke &012 aus GP " + punkte(40) + "\r\n&013: Beton C25/30\r\n\r\n" +
                                 "Text Rest";
    EXPECT_EQ(langtext("Text &02005", kopf), erwartet);
    // Without a long text the lines stand alone, without a line end.
    EXPECT_EQ(langtext("", kopf).substr(0, 7), "L\xFC" "cke &");
    EXPECT_FALSE(langtext("", kopf).ends_with("\r\n"));

    // A first entry "KTL..." is neither listed nor used; a short text with a
    // gap drops the first entry of an ordinary position.
    kopf = speichern({{{"KTL01", "kurz"}}, {{"01005", "lang"}}});
    EXPECT_EQ(langtext("&01005", kopf), "lang");
    kopf = speichern({{{"01005", "kurz"}}, {{"01005", "lang"}}});
    EXPECT_EQ(langtext("&01005", kopf, "  ", Variant(Integer(0)), "Wand &010"), "lang");
    EXPECT_EQ(langtext("&01005", kopf, "--", Variant(Integer(0)), "Wand &010"), "kurz");
}

TEST_F(Gaps, UnfilledGapsAreFlaggedAndHandedOverByKind) {
    auto empfaenger = std::make_shared<Empfaenger>();
    setLueckenEmpfaenger(empfaenger);
    struct Fall {
        std::string text;
        Long schalter;
        Long flag;
        std::vector<Uebergabe> erhalten;
    };
    const Fall faelle[] = {
        {"&01105", 0, -1, {{kPos, "1", "  "}}},
        {"&01005", 0, 0, {}},
        {"&01005", -1, -1, {{kPos, "0", "  "}}},
        {"&01205", 0, -1, {}},
        {"&01205", -1, 0, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.text + " " + std::to_string(f.schalter));
        empfaenger->erhalten.clear();
        (void)langtext(f.text, 0, "  ", Variant(f.schalter));
        EXPECT_EQ(zusatz2_.toLong(), f.flag);
        EXPECT_EQ(empfaenger->erhalten, f.erhalten);
    }
    setLueckenEmpfaenger(nullptr);
}

TEST_F(Gaps, StoredTableRoundTripsAndStaysInsideTheCallersRows) {
    const std::string lang(300, 'L');
    const Long kopf = speichern({{{"01005", " eins "}}, {{"020", ""}}, {{"03043", lang}}, {{"KTL", "x"}}});
    ASSERT_GT(kopf, 1);
    LueckenTabelle t = tabelle();
    std::vector<Long> zeiger(1002, 0);
    zeiger[1] = kopf;
    Integer anzahl = 0;
    aufrufen(1, t, zeiger, anzahl, leer_);
    ASSERT_EQ(anzahl, 4);
    EXPECT_EQ(t[1], (std::array<std::string, 2>{"01005", "eins"}));
    EXPECT_EQ(t[2], (std::array<std::string, 2>{"020  ", ""}));
    EXPECT_EQ(t[3], (std::array<std::string, 2>{"03043", lang}));
    EXPECT_EQ(t[4][0].substr(0, 3), "KTL");

    // A table of three rows takes the first two entries.
    LueckenTabelle klein = tabelle(3);
    zeiger.assign(1002, 0);
    zeiger[1] = kopf;
    anzahl = 0;
    aufrufen(1, klein, zeiger, anzahl, leer_);
    EXPECT_EQ(anzahl, 2);
    // No entries: no table; a blank chain leaves the count alone.
    EXPECT_EQ(speichern({}), 0);
    zeiger.assign(1002, 0);
    anzahl = 7;
    aufrufen(1, t, zeiger, anzahl, leer_);
    EXPECT_EQ(anzahl, 7);
}

class GapCollection : public Gaps {
protected:
    // Records from 41: kind and number (and short text) per record.
    void lv(const std::vector<std::array<std::string, 3>>& zeilen) {
        int32_t r = P::kFirstDataRecord;
        for (const auto& [art, nr, ktx] : zeilen) {
            Record s(static_cast<std::size_t>(P::kLength));
            LVSatzLeeren(s);
            s.setText(P::SaA, art);
            s.setText(P::PNr, nr);
            s.setText(P::KTx, ktx);
            schreiben("G.PLV", r++, P::kLength, s);
        }
        projektZustand().PLVInd = r - 1;
    }
    // Mode 3 for record r with the long text; the count found.
    Integer sammeln(int32_t r, const std::string& text, Variant* fehler = nullptr) {
        LueckenTabelle t = tabelle();
        tabelle_ = tabelle();
        std::vector<Long> zeiger(1002, 0);
        Integer anzahl = -1;
        std::string lt = text;
        zusatz2_ = Variant(Long(projektZustand().PLVInd));
        zusatz3_ = Variant(Long(r));
        LV_LangtextAufbauen(3, "\xDC", kPos, projektZustand().PLTKan, projektZustand().PLTInd, tabelle_, zeiger,
                            anzahl, lt, Variant(Integer(projektZustand().PLVKan.nr)), zusatz2_, zusatz3_, fehler);
        return anzahl;
    }
    std::vector<std::string> ids(Integer n) const {
        std::vector<std::string> v;
        for (Integer i = 1; i <= n; ++i) v.push_back(tabelle_[std::size_t(i)][0]);
        return v;
    }
    LueckenTabelle tabelle_;
};

TEST_F(GapCollection, BaseGapsCountFirstAndOwnGapsContinueThem) {
    lv({{"LG", "01", ""}, {"GP", "01.02", "Mauer &010 dick &020"}, {"  ", "01.02.1", "Wand &030"}});
    EXPECT_EQ(sammeln(43, "Putz &03005 und &04105"), 4);
    EXPECT_EQ(ids(4), (std::vector<std::string>{"010GP", "020GP", "03005", "04105"}));
    EXPECT_TRUE(dialogs_->messageBoxes().empty());
    // A "GP" whose number the position's does not contain is no base position.
    lv({{"GP", "07", "Mauer &010"}, {"  ", "01.02.1", ""}});
    EXPECT_EQ(sammeln(42, "&01005"), 1);
}

TEST_F(GapCollection, NumberingErrorsAreToldOrFlagged) {
    lv({{"  ", "1.1", ""}});
    struct Fall {
        std::string text, meldung;
    };
    const Fall faelle[] = {
        {"&01005 &03005", "Position 01.02.0003: Auf L\xFC" "cke 01 muss L\xFC" "cke 02 folgen."},
        {"&02005", "Position 01.02.0003: Die erste L\xFC" "cke muss die Nummer 01 tragen."},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.text);
        dialogs_->clear();
        EXPECT_EQ(sammeln(41, f.text), 0);
        ASSERT_EQ(dialogs_->messageBoxes().size(), 1u);
        EXPECT_EQ(dialogs_->messageBoxes()[0].text, f.meldung);
    }
    dialogs_->clear();
    Variant fehler;
    EXPECT_EQ(sammeln(41, "&01005 &03005", &fehler), 0);
    EXPECT_EQ(fehler, Variant(true));
    EXPECT_TRUE(dialogs_->messageBoxes().empty());
}

TEST_F(GapCollection, RecordNumberOutOfRangeIsCorrected) {
    lv({{"  ", "1", ""}, {"  ", "2", ""}});
    EXPECT_EQ(sammeln(30, "&01005"), -1);
    EXPECT_EQ(zusatz3_.toLong(), 41);
    EXPECT_EQ(sammeln(50, "&01005"), -1);
    EXPECT_EQ(zusatz3_.toLong(), 42);
}

}  // namespace
}  // namespace bau::test
