// The measurement-sheet headings against the calls they must make: parameter 10 of
// the plain sheet, the layout mode, parameter 1 as True, False or neither,
// and the position table of "Leg_Ambl03"/"Leg_Ambl03Q".

#include "base/legend_procedures.h"
#include "base/settings.h"
#include "tests/legends/billing_fixture.h"

namespace bau {
namespace {

using test::Captions;
using test::kW;

// Checks which captions the measurement-sheet headings draw for a given parameter, layout mode or
// name, again by comparing whole call lists. Expected lists that share a beginning come from small
// helpers, and each test appends the part that its parameter decides. The last tests leave the
// captions and check the name handling: exact comparison, the page end under an unmatched name,
// and the table in which the cases are entered.
class BillingSheetLegendTest : public test::BillingLegendTest {};

// Builds the expected list for "Leg_Ambl01P". Values 2 and 3 each append their own pair of
// captions; any other value leaves the line ending with 65.
Captions ambl01P(int par10) {
    Captions c;
    c.Mass().C(0, "T45", 1).C(330, "T50", 1, true);
    c.C(0, "T1590", 1).C(1210, "T880", 2).CW("T65", 2, false, 520);
    if (par10 == 2) c.CW("T80", 2, false, 280).CW("T500", 2);
    if (par10 == 3) c.CW("T1595/T65", 2, false, 280).CW("T1645", 2);
    return c;
}

TEST_F(BillingSheetLegendTest, PlainSheetEndsItsSecondLineByParameter10) {
    // form is the value handed to ambl01P, with 0 for no extra captions. The 3 is passed as a
    // 32-bit integer and the 2 as a 16-bit one, so the heading must go by the value and not by the
    // integer type.
    struct Fall {
        Variant par10;
        int form;
    };
    const Fall faelle[] = {{Variant(), 0},
                           {Variant(int16_t(1)), 0},
                           {Variant(int16_t(2)), 2},
                           {Variant(int32_t(3)), 3},
                           {Variant(int16_t(4)), 0}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(CStr(f.par10));
        EXPECT_EQ(zeichnen("Leg_Ambl01P", {{10, f.par10}}), ambl01P(f.form).lines());
    }
    // "Leg_Ambl01" gets the same parameter 10 = 2 but must ignore it: neither 80 nor 500 follows.
    Captions blatt;
    blatt.Mass().C(0, "T45", 1).C(330, "T50", 1, true).C(150, "T1590", 1).C(1720, "T880", 2).CW("T65", 2);
    EXPECT_EQ(zeichnen("Leg_Ambl01", {{10, Variant(int16_t(2))}}), blatt.lines());
}

TEST_F(BillingSheetLegendTest, Sheet02TakesItsSecondLineFromTheLayoutMode) {
    // The common part ends with the LayoutMode() query, which pins its place: after the captions
    // 1605 and 42 and before the first caption that depends on the mode.
    auto kopf = [] {
        Captions c;
        c.Mass().C(0, "T1020", 1).C(330, "T695", 1).C(1100, "T700", 1).C(1300, "T705", 2).C(1400, "T1040", 2);
        c.CW("T1600", 2, true).C(0, "T1605", 1).C(100, "T42", 1).add("LayoutMode()");
        return c;
    };
    Captions form0 = kopf();
    form0.C(400, "T1610", 1).C(1680, "T60", 2).C(1700, "T65", 1);
    EXPECT_EQ(zeichnen("Leg_Ambl02"), form0.lines());

    // Set only now, because the expectation above needs the mode the fixture starts with.
    pp_->setLayoutMode(1);
    Captions form1 = kopf();
    form1.C(400, "T50", 1).C(1100, "T1610", 1).CW("T60", 2, false, 120).CW("T65", 1, false, 100);
    EXPECT_EQ(zeichnen("Leg_Ambl02"), form1.lines());
}

TEST_F(BillingSheetLegendTest, Parameter1DrawsAmountsOnlyWhenTrue) {
    Captions eins;
    eins.Mass().C(0, "T42", 1).C(300, "T50", 1);
    EXPECT_EQ(zeichnen("Leg_Ambl02Z", {{1, Variant(int16_t(1))}}), eins.lines());
    // A copy, so the amount captions extend the list for True and leave eins as it was. The
    // integer 1 does not count as True here.
    Captions wahr = eins;
    wahr.CW("T80", 2, false, 300).CW("T500", 2);
    EXPECT_EQ(zeichnen("Leg_Ambl02Z", {{1, Variant(true)}}), wahr.lines());
}

// The table is filled before the first caption, reading the usable width
// once; the middle column for False (Empty too), the right one otherwise.
TEST_F(BillingSheetLegendTest, Sheet03ColumnsFromThePositionTable) {
    // The expected list for "Leg_Ambl03Q" when parameter 1 is False or Empty.
    auto mitte = [] {
        Captions c;
        c.Mass().W().C(0, "T45", 1).C(300, "T50", 1).C(1000, "T1590", 1).C(2460, "T880", 2).C(kW, "T65", 2);
        return c;
    };
    // betraege adds 80 and 500, which appear only for True or -1; q adds the caption 50, which
    // "Leg_Ambl03" does not have. The integer 1 therefore gives the right column without amounts.
    auto rechts = [](bool betraege, bool q) {
        Captions c;
        c.Mass().W().C(0, "T45", 1);
        if (q) c.C(300, "T50", 1);
        c.C(850, "T1590", 1).C(2000, "T880", 2).C(2090, "T65", 2);
        if (betraege) c.C(2300, "T80", 2).C(kW, "T500", 2);
        return c;
    };
    EXPECT_EQ(zeichnen("Leg_Ambl03Q"), mitte().lines());
    EXPECT_EQ(zeichnen("Leg_Ambl03Q", {{1, Variant(false)}}), mitte().lines());
    EXPECT_EQ(zeichnen("Leg_Ambl03Q", {{1, Variant(int16_t(1))}}), rechts(false, true).lines());
    EXPECT_EQ(zeichnen("Leg_Ambl03Q", {{1, Variant(true)}}), rechts(true, true).lines());
    // A measurement sheet with amounts takes the quantity sheet's right column.
    EXPECT_EQ(zeichnen("Leg_Ambl03", {{1, Variant(int16_t(-1))}}), rechts(true, false).lines());
    // Without amounts "Leg_Ambl03" has positions of its own, with 1590 moving up to 300, where the
    // other sheet has 50.
    Captions ohne;
    ohne.Mass().W().C(0, "T45", 1).C(300, "T1590", 1).C(1700, "T880", 2).C(kW, "T65", 2);
    EXPECT_EQ(zeichnen("Leg_Ambl03", {{1, Variant(int16_t(1))}}), ohne.lines());
}

TEST_F(BillingSheetLegendTest, Sheet04AndTheListVariants) {
    Captions c4;
    c4.Mass().C(0, "T1020", 1).C(330, "T695", 1).C(1100, "T700", 1).C(1300, "T705", 2).C(1400, "T1040", 2);
    // The first line equals that of "Leg_Ambl02", but no LayoutMode() is expected, so this sheet
    // must not query the mode.
    c4.CW("T1600", 2, true).C(0, "T1606", 1).C(70, "T42", 1).C(330, "T1610", 1).C(1700, "T60", 2).CW("T65", 2);
    EXPECT_EQ(zeichnen("Leg_Ambl04"), c4.lines());
    Captions v1;
    v1.Mass().C(0, "T1760", 1).C(150, "T695", 1).C(880, "T701", 1).C(980, "T705", 1).C(1080, "T1040", 1);
    v1.C(1180, "T1045", 1).C(1280, "T1050", 1).C(1380, "T1055", 1).C(1480, "T1060", 1).C(1580, "T1070", 1);
    v1.C(1620, "T180", 1);
    EXPECT_EQ(zeichnen("Leg_AMBL_V1"), v1.lines());
    Captions v2;
    v2.Mass().C(200, "T1020", 1).C(350, "T695", 1);
    EXPECT_EQ(zeichnen("Leg_AMBL_V2"), v2.lines());
}

// Names are exact: another case or a trailing blank only measures.
TEST_F(BillingSheetLegendTest, NamesAreComparedExactly) {
    for (const char* name : {"leg_ambl01", "Leg_Ambl01 ", "Leg_MgVgl ", "LEG_RE_01", "leg_b2114_exp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(zeichnen(name), Captions().Mass().lines());
    }
}

TEST_F(BillingSheetLegendTest, OtherCaseOfTheSheetNameDrawsNoFooterAtThePageEnd) {
    einstellungen().glPPFont = "Arial";
    legende("leg_ambl01");
    // Cleared after the name is set, so that only the calls of the page end are compared. Nothing
    // may stand between the position and the last font call.
    pp_->log().clear();
    drawer_->PP_EndPage(0);
    EXPECT_EQ(pp_->log().lines(), (std::vector<std::string>{"SetFont(\"Arial\", 8, False, False, True, -)",
                                                            "SetPosition(10, 2)", "SetFont(-, -, -, -, False, -)"}));
}

// A case under a name the page-end dispatch never hands over would be dead.
TEST_F(BillingSheetLegendTest, EveryCaseIsADispatchNameAndEnteredOnce) {
    const std::vector<std::string> alle = legendenNamen();
    // Walks the registered cases and not the dispatch names, so a dispatch name without a case in
    // this table does not fail here.
    for (const auto& [name, fall] : legenden::arReFaelle())
        EXPECT_NE(std::find(alle.begin(), alle.end(), name), alle.end()) << name;
    // A local table keeps the trial entries out of the real one. The first entry must succeed and
    // the second, under the same name, must throw and not replace it.
    legenden::ArReFaelle f;
    legenden::fallEintragen(f, "Leg_RE_01", [](const legenden::ArReAufruf&) {});
    EXPECT_THROW(legenden::fallEintragen(f, "Leg_RE_01", [](const legenden::ArReAufruf&) {}), std::logic_error);
}

}  // namespace
}  // namespace bau
