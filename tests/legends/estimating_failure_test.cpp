// A preview that fails in the middle of an estimating legend: what was
// drawn before stays, nothing after it is drawn, and the failure is the
// page event's.

#include "legends/estimating_legends.h"
#include "project/project_state.h"
#include "tests/legends/legend_fixture.h"

#include <gmock/gmock.h>

#include <functional>

namespace bau {
namespace {

// The error number injected into the preview. The tests expect the same number back, so it must
// pass through the legend unchanged.
constexpr int32_t kDruckerFehler = 482;

// Supplies the project and list values that the estimating legends read, so that they run far
// enough to have many calls to fail at.
class EstimatingLegendFailureTest : public test::LegendTest {
protected:
    void SetUp() override {
        test::LegendTest::SetUp();
        ProjektWerte& w = projektZustand().werte;
        // Element 0 is a filler, as the price share names start at 1; the bidder names below are
        // likewise entered from 1.
        w.EPText = {"", "Lohn", "Material", "Ger\xE4t", "Sonstiges"};
        w.PaCounter = 2;
        ListenLegendenWerte& g = listenLegendenWerte();
        g.PVListenArt = 0;
        g.PVSpaltenStart = 1000;
        g.PVSpaltenBreite = 250;
        g.PVBieterAnzahl = 2;
        g.PVBieterName[1] = "Alpha";
        g.PVBieterName[2] = "Beta";
    }
};

// einrichten is a function and not a list of values because the parameters are set afresh before
// every run, after the legend has been chosen.
struct Fall {
    const char* name;
    std::function<void()> einrichten;
};

void par(std::size_t i, Variant v) { legendenZustand().LegendePar[i] = std::move(v); }

TEST_F(EstimatingLegendFailureTest, EveryCallMayFailAndEndsTheLegendThere) {
    const Fall faelle[] = {
        {"Leg_LV_24", [] { par(1, Variant(int16_t(5))); }},
        {"Leg_LV_02", [] { par(3, Variant(true)); }},
        {"Leg_PV", [] { par(1, Variant(true)), par(2, Variant(true)), par(3, Variant(true)); }},
        {"Leg_ARGE",
         [] {
             par(1, Variant("Alpha Baugesellschaft m.b.H.")), par(2, Variant("Beta")), par(3, Variant("Gamma"));
             par(7, Variant(int16_t(3))), par(10, Variant(int32_t(1000)));
         }},
        {"Leg_KOA_4", [] { par(1, Variant(true)); }},
        {"Leg_\xD6NErr", [] {}},
        {"Leg_BD07", [] {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Restores the same start for each run: legend, parameters, an empty log and no failure
        // armed. A failure must therefore be armed after this call, or it would be cancelled.
        auto vorbereiten = [&] {
            legende(f.name);
            f.einrichten();
            pp_->log().clear();
            pp_->log().failAtCall(0, 0, {});
        };
        vorbereiten();
        drawer_->PP_EndPage(0);
        const std::vector<std::string> ganz = pp_->log().lines();
        // The undisturbed run gives the reference. A legend that drew next to nothing would make
        // the loop below pass without testing much.
        ASSERT_GT(ganz.size(), 6u);
        // Lets each call fail in turn. The failing call is itself logged, so for k = 3 the log
        // must hold exactly the first three reference lines.
        for (std::size_t k = 1; k <= ganz.size(); ++k) {
            SCOPED_TRACE(k);
            vorbereiten();
            pp_->log().failAtCall(k, kDruckerFehler, "Druckvorschau");
            EXPECT_EQ(test::raisedError([&] { drawer_->PP_EndPage(0); }), kDruckerFehler);
            EXPECT_EQ(pp_->log().lines(), std::vector<std::string>(ganz.begin(), ganz.begin() + long(k)));
        }
    }
}

TEST_F(EstimatingLegendFailureTest, TheFailureIsThePageEventsAndTheDocumentGoesOn) {
    legende("Leg_BD01");
    pp_->log().clear();
    pp_->StartDocument(-1, 1, "Liste", "H", 0);
    ASSERT_TRUE(pp_->log().calls("PrintText").empty());
    // EndDocument, SetFont, SetPosition, two captions, then the read of W fails.
    pp_->log().failAtCall(6, kDruckerFehler, "Druckvorschau");
    // The legend is drawn in the page event raised from here. Unlike the direct PP_EndPage call
    // above, the error does not reach the caller but is kept in eventFailures.
    pp_->EndDocument();
    EXPECT_EQ(pp_->log().lines().back(), "UsableWidth()");
    ASSERT_EQ(pp_->surface().pageCount(), 1u);
    // The page keeps the two captions; no later one of the legend is drawn.
    const std::vector<std::string> texte = pp_->surface().page(0).texts();
    EXPECT_THAT(texte, ::testing::Contains("Positionsnummer"));
    EXPECT_THAT(texte, ::testing::Contains("Positionstext"));
    for (const char* spaeter : {"EH", "Proj-Nr", "Art", "AR-Menge", "Ist-Stunden"})
        EXPECT_THAT(texte, ::testing::Not(::testing::Contains(spaeter)));
    ASSERT_EQ(pp_->eventFailures().size(), 1u);
    EXPECT_THAT(pp_->eventFailures()[0], ::testing::StartsWith("EndPage 1"));
    // The failed page event must not keep the document from being closed.
    EXPECT_TRUE(pp_->documentEnded());
}

TEST_F(EstimatingLegendFailureTest, LayoutValueWithoutItsTextRaises9) {
    using namespace legenden;
    LayoutValues werte;
    werte.usableWidth = 1234;
    // One text only, so value(0) is the sole valid index. It is joined with its neighbours into a
    // single caption, "<Wert>", printed at the usable width of 1234.
    werte.texts = {[] { return std::string("Wert"); }};
    pp_->log().clear();
    drawLayout(*pp_, {caption(W, R, {"<", value(0), ">"})}, werte);
    EXPECT_EQ(pp_->log().lines(), test::Calls().P(1234, "<Wert>", 2).lines());
    // Index 1 lies past the only text; the next line raises the same error because no values are
    // passed at all.
    EXPECT_EQ(test::raisedError([&] { drawLayout(*pp_, {caption(0, L, value(1))}, werte); }), 9);
    EXPECT_EQ(test::raisedError([&] { drawLayout(*pp_, {caption(0, L, value(0))}); }), 9);
}

}  // namespace
}  // namespace bau
