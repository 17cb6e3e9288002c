// The legend frame: dispatch, head fields, page types, failures, release.

#include "base/legend_procedures.h"
#include "base/settings.h"
#include "tests/legends/legend_fixture.h"

#include <gmock/gmock.h>

#include <climits>

namespace bau {
namespace {

using P = LegendenProzedur;

// Drives the legend drawer through its page events, by direct calls or through a document on the
// preview, and checks which procedures run and what reaches the log, the text service and the
// shared legend state. The tests put name and parameters into that state, which the drawer reads
// at the event. aufzeichnen swaps the procedure table for one that only takes notes, so dispatch
// is seen apart from drawing; other tests install a table without entries or draw for real.
class LegendFrameTest : public test::LegendTest {
protected:
    void SetUp() override {
        test::LegendTest::SetUp();
        einstellungen().glPPFont = "Arial";
    }

    // Every procedure and the empty hook record that they ran.
    void aufzeichnen() {
        // i is captured by value, so each entry notes its own number. The entries also hold this,
        // so the table may be called only while the test object lives.
        auto t = std::make_shared<LegendenProzeduren>();
        for (int i = 0; i < int(P::Anzahl); ++i)
            t->eintrag[i] = [this, i](PPLegendenCls&) { gerufen_.push_back(P(i)); };
        t->LeerProzedur2 = [this](int16_t n, Paginor_4&) { leer_.push_back(n); };
        setLegendenProzeduren(t);
    }
    // A document of three pages: NewPage and EndPage reach the drawer.
    void dreiSeiten() {
        // StartDocument already begins the first page, so two NewPage calls make three. The head
        // field tests count on exactly three entries.
        pp_->StartDocument(-1, 1, "Liste", "H", 0);
        pp_->NewPage();
        pp_->NewPage();
        pp_->EndDocument();
    }

    // Procedures in the order they ran. The list grows over several page ends until a test clears
    // it.
    std::vector<P> gerufen_;
    // The numbers handed to the empty hook, one entry per call.
    std::vector<int16_t> leer_;
};

TEST_F(LegendFrameTest, DispatchHandsEachNameToItsRowsProcedures) {
    aufzeichnen();
    struct Fall {
        const char* name;
        std::vector<P> prozeduren;
    };
    // An empty list stands for a name that reaches no procedure: Leg_LV_14 lies between the known
    // 13 and 20, and leg_ambl01 differs only in case. Leg_Ambl01P runs two procedures, and their
    // order counts.
    const Fall faelle[] = {
        {"Leg_AS_02", {P::ASLegendeDrucken}},
        {"Leg_LV_13", {P::LVLegendeDrucken}},
        {"Leg_LV_14", {}},
        {"Leg_LV_20", {P::LVLegendeDrucken}},
        {"Leg_PV_AbwAnaly", {P::PVLegendeDrucken}},
        {"Leg_Ambl01P", {P::Leg_AR_RE, P::AmblFussDrucken}},
        {"leg_ambl01", {}},
        {"Leg_RE_2%", {P::Leg_AR_RE}},
        {"Leg_BT05c", {P::BTLegendeDrucken}},
        {"Leg_StdNaKa", {P::StdNaKaLegendeDrucken}},
        {"Leg_HB3", {P::HBLegendeDrucken}},
        {"Leg_BD08", {P::BDLegendeDrucken}},
        {"Leg_BAS_6", {P::KOABASLegendeDrucken}},
        {"Leg_PW", {P::K7BMLegendeDrucken}},
        {"Leg_ARGE", {P::WKABCLegendeDrucken}},
        {"AB_STAT", {P::ABSelLegendeDrucken}},
        {"Leg_PL", {P::BalkenplanLegendeDrucken}},
        {"Leg_BMUmrech_Mat", {P::BMUmrechLegendeDrucken}},
        {"Leg_\xD6NErr", {P::NormFehlerLegendeDrucken}},
        {"Leg_OPListe", {P::Zq4LegendeDrucken}},
        {"Leg_Si_Ge_04_1", {P::SiGeLegendeDrucken}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Without this the notes of earlier names would stay in the list, which is compared as a
        // whole.
        gerufen_.clear();
        legende(f.name);
        drawer_->PP_EndPage(0);
        EXPECT_EQ(gerufen_, f.prozeduren);
    }
}

TEST_F(LegendFrameTest, UnknownNameOnlySetsAndResetsTheFont) {
    aufzeichnen();
    legende("Leg_Unbekannt");
    pp_->log().clear();
    drawer_->PP_EndPage(0);
    EXPECT_TRUE(gerufen_.empty());
    // The frame's own calls, made although no procedure ran. The first SetFont turns its fifth
    // argument to True and the last one takes it back to False; a dash is an argument left out.
    EXPECT_EQ(pp_->log().lines(), (std::vector<std::string>{"SetFont(\"Arial\", 8, False, False, True, -)",
                                                            "SetPosition(10, 2)", "SetFont(-, -, -, -, False, -)"}));
    // The page end fetches caption 1245 before it matters whether the name is known, and no other
    // text.
    EXPECT_EQ(texte_->calls(), std::vector<std::string>{"GetDruckText 1245"});
    EXPECT_EQ(drawer_->Text1245, "T1245");
}

TEST_F(LegendFrameTest, BillOfQuantitiesLegendsCallTheEmptyHookAfterDrawing) {
    aufzeichnen();
    legende("Leg_LV_05");
    drawer_->PP_EndPage(0);
    EXPECT_EQ(leer_, std::vector<int16_t>{2});
    legende("Leg_WesPos");
    drawer_->PP_EndPage(0);
    // Leg_WesPos runs the same procedure but not the hook, so the list still holds the single 2
    // from Leg_LV_05.
    EXPECT_EQ(leer_, std::vector<int16_t>{2});
    EXPECT_EQ(gerufen_, (std::vector<P>{P::LVLegendeDrucken, P::LVLegendeDrucken}));
}

TEST_F(LegendFrameTest, BookSheetNumbersItsPagesInHeadField3) {
    // With no entries in the table nothing is drawn, and the pages still pass without an event
    // failure. What remains in the log is the frame's own work.
    setLegendenProzeduren(std::make_shared<LegendenProzeduren>());
    legende("Leg_K7_Buch");
    dreiSeiten();
    EXPECT_EQ(pp_->log().calls("SetHeadField"),
              (std::vector<std::string>{"SetHeadField(3, \"Seite: 1\")", "SetHeadField(3, \"Seite: 2\")",
                                        "SetHeadField(3, \"Seite: 3\")"}));
    EXPECT_TRUE(pp_->eventFailures().empty());
}

TEST_F(LegendFrameTest, MeasurementSheetCountsSheetDotPage) {
    setLegendenProzeduren(std::make_shared<LegendenProzeduren>());
    LegendenZustand& z = legendenZustand();
    legende("Leg_Ambl01");
    // Parameter three is the sheet and parameter two the running page. Both are set after legende,
    // which would overwrite parameter two with Empty. From 12 and 1 come 12.1, 12.2 and 12.3, and
    // the counter ends at 4, the next page's number.
    z.LegendePar[3] = Variant(int16_t(12));
    z.LegendePar[2] = Variant(int16_t(1));
    dreiSeiten();
    EXPECT_EQ(pp_->log().calls("SetHeadField"),
              (std::vector<std::string>{"SetHeadField(7, \"12.1\")", "SetHeadField(7, \"12.2\")",
                                        "SetHeadField(7, \"12.3\")"}));
    EXPECT_EQ(z.LegendePar[2], Variant(int16_t(4)));

    // Without a sheet number no field, and the counter stays.
    for (Variant blatt : {Variant(), Variant(int16_t(0))}) {
        // The earlier preview's log already holds head fields, so each round gets a fresh one and
        // the drawer is moved over to it.
        pp_ = std::make_shared<Paginor_4>();
        drawer_->SetPPReferenz(pp_);
        legende("Leg_Ambl01P");
        z.LegendePar[3] = blatt;
        z.LegendePar[2] = Variant(int16_t(5));
        dreiSeiten();
        EXPECT_TRUE(pp_->log().calls("SetHeadField").empty());
        EXPECT_EQ(z.LegendePar[2], Variant(int16_t(5)));
    }
}

TEST_F(LegendFrameTest, PageTypeOneChangesNothing) {
    LegendenZustand& z = legendenZustand();
    legende("Leg_Ambl01");
    z.LegendePar[3] = Variant(int16_t(12));
    z.LegendePar[2] = Variant(int16_t(1));
    // A word the text service would not return, so a new fetch of the caption would show.
    drawer_->Text1245 = "vorher";
    pp_->log().clear();
    drawer_->PP_NewPage(1);
    drawer_->PP_EndPage(1);
    EXPECT_TRUE(pp_->log().lines().empty());
    EXPECT_TRUE(texte_->calls().empty());
    EXPECT_EQ(drawer_->Text1245, "vorher");
    EXPECT_EQ(z.LegendePar[2], Variant(int16_t(1)));
}

TEST_F(LegendFrameTest, FailingTextServiceKeepsEarlierCaptionsAndReportsTheEvent) {
    legende("Leg_K7Rck");
    texte_->failAtCall(3);  // 1245, T45, then T50 fails
    pp_->StartDocument(-1, 1, "Liste", "H", 0);
    pp_->EndDocument();
    EXPECT_EQ(pp_->log().calls("PrintText"),
              std::vector<std::string>{"PrintText(0, \"T45\", 1, False, -1, 0, \"\")"});
    // The error does not leave EndDocument: the preview keeps it as one entry, and the document
    // still ends. T45 was printed before the third text call failed, so it stays in the log.
    ASSERT_EQ(pp_->eventFailures().size(), 1u);
    EXPECT_THAT(pp_->eventFailures()[0], ::testing::StartsWith("EndPage 1"));
    EXPECT_TRUE(pp_->documentEnded());
}

TEST_F(LegendFrameTest, PositionSumsOutside32BitsRaise6) {
    PageGeometry g;
    // Only 10 below the largest 32-bit value, so a position that adds more than 10 to it no longer
    // fits. Error 6 is expected instead of a wrapped number, and before the first line is drawn.
    g.legendHeight = INT32_MAX - 10;
    pp_->setGeometry(g);
    legende("Leg_UML");
    pp_->log().clear();
    EXPECT_EQ(test::raisedError([&] { drawer_->PP_EndPage(0); }), 6);
    EXPECT_TRUE(pp_->log().calls("DrawLine").empty());
}

TEST_F(LegendFrameTest, ReleaseClearsTheStateAndUnsubscribes) {
    auto anderes = std::make_shared<Paginor_4>();
    drawer_->SetPPReferenz(anderes);
    // Setting another preview also moves the subscription; otherwise the old preview would go on
    // calling this drawer.
    EXPECT_FALSE(pp_->hasEventSink(drawer_.get()));
    EXPECT_TRUE(anderes->hasEventSink(drawer_.get()));
    drawer_->SetPPReferenz(nullptr);  // keeps the previous preview
    EXPECT_EQ(drawer_->printObject(), anderes);

    LegendenZustand& z = legendenZustand();
    legende("Leg_ChkK7", Variant(true), Variant(int16_t(-1)));
    // Fills the last parameter as well, so the check after the release shows that the clearing
    // runs up to index 10.
    z.LegendePar[10] = Variant("x");
    // Kept only to ask the preview about this address. After the reset below the drawer is gone
    // and the pointer must not be followed.
    const PPLegendenCls* alt = drawer_.get();
    drawer_.reset();
    EXPECT_EQ(z.LegendeAktuell, "");
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(z.LegendePar[std::size_t(i)].isEmpty()) << i;
    EXPECT_FALSE(anderes->hasEventSink(alt));
    anderes->StartDocument(-1, 1, "Liste", "H", 0);  // no dead sink is called
    anderes->EndDocument();
    EXPECT_TRUE(anderes->eventFailures().empty());
}

TEST_F(LegendFrameTest, ProcedureWithoutPrintObjectRaises91) {
    // Shares the legend state with drawer_ but never gets a preview. As PP_EndPage is called
    // directly, the error comes straight to the caller instead of landing in a preview's list of
    // event failures.
    PPLegendenCls ohne(legendenZustand());
    legende("Leg_PW");
    EXPECT_EQ(test::raisedError([&] { ohne.PP_EndPage(0); }), 91);
}

}  // namespace
}  // namespace bau
