// The measurement-sheet footer against the calls it must make: the sheet caption,
// the frame with dates and pictures, the short and the standard footer, a
// date that is no number, and a preview failing part-way.

#include "base/date_text.h"
#include "base/project_basics.h"
#include "base/settings.h"
#include "tests/legends/billing_fixture.h"

#include <gmock/gmock.h>

namespace bau {
namespace {

using test::Captions;
using test::kW;

const std::string kVersion = "T95 Tevo T16345 0.01 - T100 INST000001";
constexpr int32_t kTag = 16000;
constexpr int32_t kH10 = 41;  // "Äg" at 10 point: 40.6 units

// What a footer draws; the defaults are the full short footer.
struct Fuss {
    std::string blatt = "T1235 4.3";  // "" = no sheet caption
    std::string datum = Dat_NumZuText(kTag);
    bool links = true, rechts = true, projekt = true;
    std::string standardSeite;  // not "" = the standard footer with this page number
};

Captions erwartet(const Fuss& f) {
    Captions c;
    const int32_t h = kH10;
    c.add("SetFont(\"Arial\", 10, False, False, False, -)");
    if (!f.blatt.empty()) c.add("SetCurrentY(0, 3)").W().C(kW / 2, f.blatt, 3);
    c.add("SetPen(1, 0, 2)").Mass();
    c.W().add("DrawBox(0, 41, 2200, 271, 3)").W().add("DrawLine(1100, 41, 1100, 271, 3)");
    c.add("SetCurrentY(" + std::to_string(h + 180) + ", 3)");
    c.C(20, "T715 " + f.datum, 1).C(500, "T720", 1).W().C(1120, "t710 _ _ . _ _ . _ _ _ _", 1).C(1400, "T730", 1);
    if (f.links) c.W().add("DrawPicture(10, 51, 1090, 211, \"/prog/links.bmp   \", 3, 11)");
    if (f.rechts) c.W().add("DrawPicture(1110, 51, 2190, 211, \"/prog/rechts.bmp\", 3, 11)");
    if (f.standardSeite.empty()) {
        c.add("SetFont(-, 6, -, -, -, -)").add("FooterHeight()").Mass().add("SetCurrentY(326, 3)");
        c.C(0, "MB", 1);
        if (f.projekt) c.C(400, "T85: /PRJ/BAU", 1);
        c.CW(kVersion, 2, true);
    } else {
        c.add("SetFont(\"Arial\", 10, False, False, False, -)").add("SetCurrentY(271, 3)");
        c.C(0, "T10: /PRJ/BAU", 1).W().add("PageNumber()").C(kW, "T2280: " + f.standardSeite, 2, true);
        c.add("MarkLine(1, 0, 0, 0, 4)").add("SetFont(-, 6, -, -, -, -)").C(0, "MB", 1).CW(kVersion, 2, true);
    }
    return c;
}

class BillingFooterTest : public test::BillingLegendTest {
public:
    void SetUp() override {
        test::BillingLegendTest::SetUp();
        grundstellung();
    }
    // Sheet 4, page counter 3, a date, both pictures, the project printed.
    void grundstellung() {
        Einstellungen& e = einstellungen();
        e.glPPFont = "Arial";
        e.glExePf = "/prog/";
        e.glAppTitel = "Tevo";
        e.glInstallationsKennung = "INST000001";
        e.glDrPrj = -1;
        e.glDrUID = -1;
        e.glUsr = "MB";
        projektBasis().AktPrjPfad = "/PRJ/BAU";
        projektZustand().werte.AufmassFussText1 = "links.bmp   ";
        projektZustand().werte.AufmassFussText2 = "rechts.bmp";
        legende("Leg_Ambl01");
        setzen(3, Variant(int16_t(4)));
        setzen(2, Variant(int16_t(3)));
        setzen(9, Variant(kTag));
        setzen(10, Variant());
        drawer_->AmblStandFuß = 0;
    }
    void setzen(int i, Variant v) { legendenZustand().LegendePar[std::size_t(i)] = std::move(v); }
    std::vector<std::string> fuss() {
        pp_->log().clear();
        AmblFussDrucken(*drawer_);
        return pp_->log().lines();
    }
};

TEST_F(BillingFooterTest, ShortFooterByItsParameters) {
    EXPECT_EQ(fuss(), erwartet(Fuss{}).lines());
    struct Fall {
        const char* was;
        std::function<void(BillingFooterTest&)> setzen;
        std::function<void(Fuss&)> anders;
    };
    const Fall faelle[] = {
        {"no sheet number", [](auto& t) { t.setzen(3, Variant()); }, [](Fuss& f) { f.blatt = ""; }},
        {"page counter 0", [](auto& t) { t.setzen(2, Variant(int16_t(0))); }, [](Fuss& f) { f.blatt = ""; }},
        {"no date", [](auto& t) { t.setzen(9, Variant()); }, [](Fuss& f) { f.datum = ""; }},
        {"mode 3: no pictures", [](auto& t) { t.setzen(10, Variant(int16_t(3))); },
         [](Fuss& f) { f.links = f.rechts = false; }},
        {"blank left name", [](auto&) { projektZustand().werte.AufmassFussText1 = "   "; }, [](Fuss& f) { f.links = false; }},
        {"right name is the no-picture word",
         [](auto&) { projektZustand().werte.AufmassFussText2 = " T2800 "; }, [](Fuss& f) { f.rechts = false; }},
        {"project not printed", [](auto&) { einstellungen().glDrPrj = 0; }, [](Fuss& f) { f.projekt = false; }},
        {"1 is not True", [](auto&) { einstellungen().glDrPrj = 1; }, [](Fuss& f) { f.projekt = false; }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        grundstellung();
        f.setzen(*this);
        Fuss soll;
        f.anders(soll);
        EXPECT_EQ(fuss(), erwartet(soll).lines());
    }
}

// Two page starts of sheet 4 whose counter began at 1 leave it at 3.
TEST_F(BillingFooterTest, SheetCaptionCountsThePageStarts) {
    setzen(2, Variant(int16_t(1)));
    drawer_->PP_NewPage(0);
    drawer_->PP_NewPage(0);
    const std::vector<std::string> calls = fuss();
    EXPECT_EQ(calls[3], "PrintCaption(1100, \"T1235 4.3\", 3, False, -1, 0, \"\")");
}

TEST_F(BillingFooterTest, StandardFooterNumbersFromTheSheetsFirstPage) {
    LegendenZustand& z = legendenZustand();
    z.LegendeAktuell.clear();  // two plain pages first
    pp_->StartDocument(-1, 1, "Aufmass", "H", 0);
    pp_->NewPage();
    z.LegendeAktuell = "Leg_Ambl01";
    drawer_->AmblStandFuß = 1;
    drawer_->AmblNrSeite1 = 5;
    Fuss soll;
    soll.standardSeite = "6";
    EXPECT_EQ(fuss(), erwartet(soll).lines());
}

TEST_F(BillingFooterTest, HalvesOfAnOddWidthRoundToEven) {
    PageGeometry g;
    g.usableWidth = 2203;  // 1101.5 -> 1102, 1121.5 -> 1122, 1091.5 -> 1092, 1111.5 -> 1112
    pp_->setGeometry(g);
    const std::vector<std::string> calls = fuss();
    using ::testing::Contains;
    EXPECT_THAT(calls, Contains("DrawLine(1102, 41, 1102, 271, 3)"));
    EXPECT_THAT(calls, Contains("PrintCaption(1122, \"t710 _ _ . _ _ . _ _ _ _\", 1, False, -1, 0, \"\")"));
    EXPECT_THAT(calls, Contains("DrawPicture(10, 51, 1092, 211, \"/prog/links.bmp   \", 3, 11)"));
    EXPECT_THAT(calls, Contains("DrawPicture(1112, 51, 2193, 211, \"/prog/rechts.bmp\", 3, 11)"));
}

// A date that is no number ends the footer at its date caption; the frame
// stays, and at the page end the failure is the event's.
TEST_F(BillingFooterTest, DateThatIsNoNumberStopsAtTheDateCaption) {
    setzen(9, Variant("gestern"));
    pp_->log().clear();
    EXPECT_EQ(test::raisedError([&] { AmblFussDrucken(*drawer_); }), 13);
    std::vector<std::string> bisRahmen = erwartet(Fuss{}).lines();
    bisRahmen.resize(11);  // up to the frame and its date line
    EXPECT_EQ(pp_->log().lines(), bisRahmen);

    pp_->StartDocument(-1, 1, "Aufmass", "H", 0);
    pp_->EndDocument();
    ASSERT_EQ(pp_->eventFailures().size(), 1u);
    EXPECT_THAT(pp_->eventFailures()[0], ::testing::StartsWith("EndPage 1: 13 "));
    const std::vector<std::string> texte = pp_->surface().page(0).texts();
    EXPECT_THAT(texte, ::testing::Contains("T1235 4.4"));
    EXPECT_THAT(texte, ::testing::Not(::testing::Contains(::testing::StartsWith("T715"))));
}

// A preview that fails at its k-th call of a page end: what was drawn stays,
// nothing after it is drawn, the failure is the event's.
TEST_F(BillingFooterTest, PreviewFailingPartWayKeepsWhatWasDrawn) {
    legendenZustand().LegendeAktuell = "Leg_Ambl01P";
    pp_->StartDocument(-1, 1, "Aufmass", "H", 0);
    pp_->log().clear();
    // EndDocument, SetFont, SetPosition, TextHeight, T45, T50, T1590, T880,
    // UsableWidth, T65; then the footer: SetFont, SetCurrentY, UsableWidth,
    // the sheet caption, SetPen, TextHeight, UsableWidth, DrawBox (18).
    pp_->log().failAtCall(18, 482, "Druckerfehler");
    pp_->EndDocument();
    ASSERT_EQ(pp_->eventFailures().size(), 1u);
    EXPECT_THAT(pp_->eventFailures()[0], ::testing::StartsWith("EndPage 1: 482 Paginor_4:DrawBox"));
    const std::vector<std::string> texte = pp_->surface().page(0).texts();
    for (const char* da : {"T45", "T50", "T1590", "T880", "T65", "T1235 4.4"})
        EXPECT_THAT(texte, ::testing::Contains(da)) << da;
    for (const char* weg : {"T720", "T730", "MB"}) EXPECT_THAT(texte, ::testing::Not(::testing::Contains(weg))) << weg;
    EXPECT_TRUE(pp_->log().calls("DrawLine").empty());
}

// On the preview's own page layout (upright A4) the footer lies on the paper
// in both forms, and a page whose footer the legend drew keeps it alone; a
// list legend that leaves the footer gets the component's footer lines.
TEST_F(BillingFooterTest, FooterLiesOnTheDefaultPageAndReplacesTheComponentsLines) {
    for (int16_t standard : {0, 1}) {
        SCOPED_TRACE(standard);
        auto pp = std::make_shared<Paginor_4>();
        drawer_->SetPPReferenz(pp);
        drawer_->AmblStandFuß = standard;
        legendenZustand().LegendeAktuell = "Leg_Ambl01P";
        pp->StartDocument(-1, 1, "Aufmass", "H", 0);
        pp->EndDocument();
        ASSERT_TRUE(pp->eventFailures().empty());
        const Surface& s = pp->surface();
        for (const DrawCall& c : s.page(0).calls) {
            const double unten = c.kind == DrawCall::Kind::Text ? c.y1 + s.textHeight(c.font) : std::max(c.y1, c.y2);
            EXPECT_LE(unten, s.height()) << c.text;
        }
        EXPECT_THAT(s.page(0).texts(), ::testing::Not(::testing::Contains("Seite 1")));
    }
    auto pp = std::make_shared<Paginor_4>();
    drawer_->SetPPReferenz(pp);
    legendenZustand().LegendeAktuell = "Leg_RE_01";
    pp->StartDocument(-1, 1, "Rechnungen", "H", 0);
    pp->EndDocument();
    EXPECT_THAT(pp->surface().page(0).texts(), ::testing::Contains("Seite 1"));
}

}  // namespace
}  // namespace bau
