// The site and office legends through the page end: each name reaches a
// procedure that draws, the same name in lower case draws nothing.

#include "tests/legends/office_fixture.h"

namespace bau {
namespace {

// Sends every site and office legend name through PP_EndPage and checks that it reaches a
// procedure that prints. seitenEnde sets the name, empties the log, runs one page end and returns
// the lines, so each name is judged by its own calls.
class OfficeDispatchTest : public test::OfficeLegendTest {
protected:
    std::vector<std::string> seitenEnde(const std::string& name) {
        legende(name);
        pp_->log().clear();
        drawer_->PP_EndPage(0);
        return pp_->log().lines();
    }
};

TEST_F(OfficeDispatchTest, EveryNameDrawsAndItsLowerCaseDrawsNothing) {
    const char* namen[] = {
        "Leg_AS_01", "Leg_AS_02", "BTB", "Leg_BT01", "Leg_BT02", "Leg_BT03", "Leg_BT04", "Leg_BT05a", "Leg_BT05b",
        "Leg_BT05c", "Leg_WoPl", "Leg_StdNaKamBAS", "Leg_StdNaKa", "Leg_HB1", "Leg_HB2", "Leg_HB3", "AB_SEL01",
        "AB_SEL02", "AB_SEL03", "AB_SEL04", "AB_SEL05", "AB_STAT", "Planung_Balkenplan", "Leg_PL", "Leg_Zq4PR_01",
        "Leg_Zq4PR_02", "Leg_Zq4PR_03", "Leg_Zq4PR_04", "Leg_Zq4PR_05", "Leg_Zq4PR_06", "Leg_Zq4_Stat1",
        "Leg_Zq4ReLi01", "Leg_Zq4ReLi02", "Leg_Zq4AnLi01", "Leg_Zq4AnLi02", "Leg_OPListe", "Leg_Sp_Ar_01",
        "Leg_Sp_Ar_02", "Leg_Si_Ge_01", "Leg_Si_Ge_01_1", "Leg_Si_Ge_02", "Leg_Si_Ge_03", "Leg_Si_Ge_04",
        "Leg_Si_Ge_04_1", "Leg_Si_Ge_05", "Leg_Si_Ge_06", "Leg_B2114_Exp", "Leg_B2114M0"};
    // An unknown name still logs the frame's font and position calls, so the lower-case names are
    // compared with this run and not with an empty log.
    const std::vector<std::string> leer = seitenEnde("Keine_Legende");
    for (const char* name : namen) {
        SCOPED_TRACE(name);
        std::string klein = name;
        // tolower is undefined for negative values other than EOF, hence the cast before the call.
        for (char& c : klein) c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(seitenEnde(klein), leer);
        const std::vector<std::string> gezeichnet = seitenEnde(name);
        const bool zeichnet = std::any_of(gezeichnet.begin(), gezeichnet.end(), [](const std::string& z) {
            // True only if the line begins with PrintCaption. The frame's own calls are in the log
            // for every name and must not count as drawing.
            return z.rfind("PrintCaption", 0) == 0;
        });
        // Leg_PL is the one name here expected to print no caption.
        EXPECT_EQ(zeichnet, std::string(name) != "Leg_PL");
        EXPECT_TRUE(pp_->eventFailures().empty());
    }
}

}  // namespace
}  // namespace bau
