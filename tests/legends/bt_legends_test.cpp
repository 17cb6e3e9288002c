// The site diary: a column heading and the letterhead "BTB" with its page
// counter, logo, continuation note, footer pictures, project path and
// version line.

#include "base/numbers.h"
#include "base/path_helpers.h"
#include "legends/bt_letterhead.h"
#include "platform/system/version.h"
#include "platform/utility/text_ops.h"
#include "project/project_state.h"
#include "tests/legends/office_fixture.h"

#include <fstream>

namespace bau {
namespace {

using test::kW;
using test::Zuege;

// Draws the site diary's letterhead and column headings and compares the recorded calls with a
// list computed from the fixture's measurements. A test describes the page it expects in a Seite,
// erwartet turns that into the full call list, and btb draws "BTB" with the given parameters. The
// page counter lives in LegendePar[4] and survives from one drawing to the next, so a test must
// either count along or set it again.
class BTLegendTest : public test::OfficeLegendTest {
protected:
    void SetUp() override {
        OfficeLegendTest::SetUp();
        Einstellungen& e = einstellungen();
        e.glExePf = ordner_.folder();
        e.AnwenderFirma = "Baufirma";
        e.glAppTitel = "Tevo Orbitex";
        e.glInstallationsKennung = "KENNUNG001";
        hh_ = pp_->HeaderHeight();
        fh_ = pp_->FooterHeight();
        // Both heights are measured in the fonts the letterhead uses at those places. They stay
        // doubles because the expected positions are rounded only after the addition or
        // subtraction.
        pp_->SetFont(std::string("Arial"), 10.0, false, false, false, false);
        th10_ = pp_->TextHeight("\xC4g");
        pp_->SetFont(std::nullopt, 9.0);
        th9_ = pp_->TextHeight("\xC4g");
    }

    // Creates the file even for 0 bytes. The stream is a temporary, so it is closed, and the
    // content written, before the caller goes on to draw.
    void datei(const std::string& name, std::size_t bytes) {
        std::ofstream(ordner_.path() / name) << std::string(bytes, 'x');
    }

    std::vector<std::string> btb(std::initializer_list<std::pair<int, Variant>> par = {}) {
        return zeichnen(BTLegendeDrucken, "BTB", par);
    }

    // The defaults describe the plainest page: no logo, no note, no footer pictures, an empty
    // project path and the counter at 1. A test sets only what differs.
    struct Seite {
        bool logo = false;
        std::string e1, e2, e3;
        int zaehler = 1;
        bool weiter = false;
        std::string links, rechts;
        std::string projekt;
    };

    Zuege erwartet(const Seite& s) {
        // The page frame is header, legend, gap, body and footer added up, in the order in which
        // the heights are queried below, less 50 units.
        const int32_t seite = hh_ + 300 + 40 + 2000 + fh_ - 50;
        Zuege z;
        z.Pen(0, 5, 0).add("SetFill(-, 13684944, -)").W().W().add("HeaderHeight()");
        z.add("DrawBox(1100, 0, 2200, " + Zuege::n(hh_) + ", 1)").add("SetFill(0, -, -)").Pen(1, 0, 5);
        z.W().add("HeaderHeight()").add("LegendHeight()").add("AreaGap()").add("BodyHeight()").add("FooterHeight()");
        z.add("DrawBox(0, 0, 2200, " + Zuege::n(seite) + ", 1)");
        z.add("HeaderHeight()").W().add("HeaderHeight()").Line(0, hh_, kW, hh_, 1);
        z.W().Line(0, 0, kW, 0, 3).W().W().add("HeaderHeight()").Line(1100, 0, 1100, hh_, 1);
        z.W().W().add("FooterHeight()").Line(1100, 0, 1100, fh_ - 50, 3);
        // Logo and company text exclude each other. The picture keeps 10 units from the edges of
        // the left header field, which ends at 1100; without it the 9-point font is set and 740
        // and the company name are printed.
        if (s.logo) {
            z.W().add("HeaderHeight()");
            z.add("DrawPicture(10, 10, 1090, " + Zuege::n(hh_ - 10) + ", \"" + ordner_.folder() +
                  "logo.bmp\", 1, 11)");
        } else {
            z.add("SetFont(\"Arial\", 9, False, False, False, False)").Y(30, 1).C(20, "T740", 1, true);
            z.C(20, "Baufirma", 1);
        }
        z.add("SetFont(\"Arial\", 18, False, False, False, False)").Y(30, 1).W().C(1120, s.e1, 1);
        z.W().C(2180, s.e2, 2, true).AY(30).add("SetFont(-, 12, True, -, -, -)").W().C(1120, s.e3, 1);
        z.add("SetFont(-, 10, False, -, -, -)").W().C(2180, "T90 : " + std::to_string(s.zaehler), 2, true);
        // The note names the following page: with the counter at 5 it reads "T1230 6". It is
        // placed one 10-point text height above the footer edge, hence the negative position.
        if (s.weiter) {
            z.add("TextHeight(\"\xC4g\")").Y(CLng(-th10_), 3).W();
            z.C(2190, "T1230 " + std::to_string(s.zaehler + 1), 2);
        }
        z.Y(10, 3).add("SetFont(-, 9, -, -, -, -)").W().C(550, "T750", 3).W().C(1650, "T755", 3);
        // The pictures begin 10 units below a line of 9-point text and end 60 units above the
        // footer height. Each keeps 100 units from the sides of its half.
        const std::string y1 = Zuege::n(CLng(th9_ + 10)), y2 = Zuege::n(fh_ - 60);
        if (!s.links.empty()) {
            z.add("TextHeight(\"\xC4g\")").W().add("FooterHeight()");
            z.add("DrawPicture(100, " + y1 + ", 1000, " + y2 + ", \"" + ordner_.folder() + s.links + "\", 3, 11)");
        }
        // The order of queries differs from the left picture: here the width is read once before
        // the text height as well, so the two blocks cannot share one loop.
        if (!s.rechts.empty()) {
            z.W().add("TextHeight(\"\xC4g\")").W().add("FooterHeight()");
            z.add("DrawPicture(1200, " + y1 + ", 2100, " + y2 + ", \"" + ordner_.folder() + s.rechts + "\", 3, 11)");
        }
        z.add("FooterHeight()").add("TextHeight(\"\xC4g\")").Y(CLng(fh_ - th9_), 3);
        z.C(10, "T85: " + s.projekt, 1).add("SetFont(\"Arial\", 6, False, False, False, -)").W();
        // Built with the production function, so a new version number does not break the page
        // tests; the format itself is checked with fixed numbers further down.
        z.C(kW, legenden::btVersionsZeile(version::kMajor, version::kMinor), 2);
        return z;
    }

    test::TempDir ordner_;
    int32_t hh_ = 0, fh_ = 0;
    double th10_ = 0, th9_ = 0;
};

// Element 4 is never passed, so the drawing itself must count from Empty to 1, 2 and 3. The number
// 12 in element 2 is expected as the text "12".
TEST_F(BTLegendTest, CounterFromEmptyCountsThePages) {
    for (int seite = 1; seite <= 3; ++seite) {
        SCOPED_TRACE(seite);
        Seite s;
        s.zaehler = seite;
        s.e1 = "Bautagebuch";
        s.e2 = "12";
        s.e3 = "";
        EXPECT_EQ(btb({{1, Variant("Bautagebuch")}, {2, Variant(int16_t(12))}}), erwartet(s).lines());
    }
    EXPECT_EQ(legendenZustand().LegendePar[4], Variant(int16_t(3)));
}

TEST_F(BTLegendTest, LogoNeedsAFileOfAtLeastOneByte) {
    struct Fall {
        const char* was;
        const char* name;
        int bytes;  // -1: no file
        bool logo;
    };
    const Fall faelle[] = {
        {"missing", "logo.bmp", -1, false},
        {"empty name", "", -1, false},
        {"empty file", "logo.bmp", 0, false},
        {"one byte", "logo.bmp", 1, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        // Removes what the previous case left behind; a file that does not exist is no error here.
        std::filesystem::remove(ordner_.path() / "logo.bmp");
        if (f.bytes >= 0) datei("logo.bmp", std::size_t(f.bytes));
        btBildNamen().BTLogoDatei = f.name;
        // Each drawing raises the counter, so without this reset the second case would print 2
        // while Seite expects 1.
        legendenZustand().LegendePar[4] = Variant();
        Seite s;
        s.logo = f.logo;
        EXPECT_EQ(btb(), erwartet(s).lines());
    }
}

// Element 5 True adds the note; footer pictures only under a name.
TEST_F(BTLegendTest, ContinuationNoteAndFooterPictures) {
    struct Fall {
        const char* was;
        Variant weiter;
        std::string links, rechts;
        bool note;
    };
    const Fall faelle[] = {
        {"True, no picture names", Variant(true), "", "", true},
        {"Empty, blank names", Variant(), "   ", " ", false},
        {"-1, both pictures", Variant(int16_t(-1)), "links.bmp", "rechts.bmp", true},
        {"1 is not True, right picture", Variant(int16_t(1)), "", "rechts.bmp", false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        btBildNamen().BTBildLinks = f.links;
        btBildNamen().BTBildRechts = f.rechts;
        Seite s;
        // Element 4 is passed as 4 in every case and raised before printing, hence 5.
        s.zaehler = 5;
        s.weiter = f.note;
        // A name of blanks counts as no name, so no picture call is expected; otherwise the name
        // goes into the path untrimmed.
        s.links = util::QPTrim(f.links).empty() ? "" : f.links;
        s.rechts = util::QPTrim(f.rechts).empty() ? "" : f.rechts;
        EXPECT_EQ(btb({{4, Variant(int16_t(4))}, {5, f.weiter}}), erwartet(s).lines());
    }
}

TEST_F(BTLegendTest, ProjectPathIsShortenedFromFiftyOneCharacters) {
    // 14 characters up to the second folder's slash, 28 letters and 8 for the last folder make 50.
    const std::string p50 = "/srv/PROJEKTE/" + std::string(28, 'B') + "/PRJ0001";  // 50
    const std::string p51 = p50 + "2";
    ASSERT_EQ(p50.size(), 50u);
    for (const std::string& pfad : {p50, p51}) {
        setAktPrjPfad(pfad);
        Seite s;
        // At 50 characters the path is printed as it stands; with one more, five dots appear
        // before the last folder.
        s.projekt = pfad == p50 ? p50 : "/srv/PROJEKTE/" + std::string(28, 'B') + "...../PRJ00012";
        EXPECT_EQ(btb({{4, Variant()}}), erwartet(s).lines());
    }
    // The minor version always takes two digits: 5 becomes "05", 10 stays "10". Title and
    // identifier come from the settings made in SetUp.
    EXPECT_EQ(legenden::btVersionsZeile(4, 5), "T95 Tevo Orbitex Vers. 4.05 - T100 KENNUNG001");
    EXPECT_EQ(legenden::btVersionsZeile(12, 10), "T95 Tevo Orbitex Vers. 12.10 - T100 KENNUNG001");
}

// The counter takes no addition: 13, the value kept, the steps before drawn.
TEST_F(BTLegendTest, CounterThatTakesNoAdditionStopsWithThirteen) {
    legende("BTB");
    // Written straight into the state after the legend is chosen, as a text that cannot be counted
    // up.
    legendenZustand().LegendePar[4] = Variant("x");
    pp_->log().clear();
    EXPECT_EQ(test::raisedError([&] { BTLegendeDrucken(*drawer_); }), 13);
    EXPECT_EQ(legendenZustand().LegendePar[4], Variant("x"));
    // The font for the counter line is the last call, so the addition fails after it and before
    // the counter caption is printed.
    EXPECT_EQ(pp_->log().lines().back(), "SetFont(-, 10, False, -, -, -)");
}

TEST_F(BTLegendTest, ColumnHeadingsKeepTheLegendFont) {
    // No font call appears in either expected list, so a heading that changed the font would fail
    // the comparison.
    Zuege z;
    z.C(0, "T45", 1).C(270, "T50", 1).AL().C(270, "T1585", 1).W().C(kW - 100, "T60", 2).CW("T65", 2);
    EXPECT_EQ(zeichnen(BTLegendeDrucken, "Leg_BT01"), z.lines());
    Zuege c;
    c.C(0, "T1975", 1).C(300, "T1980", 1).CW("Betrag", 2);
    EXPECT_EQ(zeichnen(BTLegendeDrucken, "Leg_BT05c"), c.lines());
}

}  // namespace
}  // namespace bau
