/*
 * Checks what the trace functions write to their file, and that they write none while tracing is
 * off. A test switches tracing on with a path, a flag and a level, makes its calls, switches it
 * off and only then reads the file back as one text. The flag and the level open different trace
 * levels, and start-up's own trace points go through the same switch.
 */
#include "base/startup.h"
#include "base/trace.h"
#include "tests/startup/startup_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace bau::test {
namespace {

class Trace : public StartupTest {
protected:
    std::string datei() const { return (home_.path() / "trace.log").string(); }
    // A file that was never made reads as an empty text; binary mode keeps the \r\n line ends that
    // the tests compare.
    std::string inhalt() const {
        std::ifstream in(datei(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(Trace, OffWritesNothingAndAnswersNoSwitch) {
    TraceLog(kTraceModulBasis, "a");
    TraceLog3(kTraceModulBasis, "{1}{2}{3}", "a", Variant::null(), "c");
    TraceLogIf(kTraceModulBasis, "a", 1);
    for (Integer n = 0; n <= 5; ++n) EXPECT_FALSE(TraceLevelOn(n)) << n;
    userHasKeys();
    ServerStart();
    EXPECT_FALSE(std::filesystem::exists(datei()));
    // Nothing but the registry and its defaults lands in the home folder.
    for (const auto& eintrag : std::filesystem::directory_iterator(home_.path()))
        EXPECT_EQ(eintrag.path().string().find("trace"), std::string::npos) << eintrag.path();
}

TEST_F(Trace, LineFormatAndPlaceholders) {
    ASSERT_TRUE(traceSwitchOnForTest(datei(), true, 3));
    system_->ticks = 4711;
    // Values are put in once and not searched again: the "{2}" given for {1} stays as text. In the
    // next call {4} has no value and stays too, giving c/5/a/{4}.
    TraceLog1(kTraceModulBasis, "Wert={1}", "{2}");
    TraceLog3("M", "{3}/{2}/{1}/{4}", "a", Variant(int32_t{5}), "c");
    traceSwitchOff();
    TraceLog(kTraceModulBasis, "danach");

    const std::string tid = std::to_string(::gettid());
    const std::regex zeile(R"(\d\d\.\d\d\.\d{4}( \d\d:\d\d:\d\d)? - 4711 - )" + tid +
                           R"( - BIBModul01: Wert=\{2\}\r\n)" R"(.* - 4711 - )" + tid +
                           R"( - M: c/5/a/\{4\}\r\n)");
    // The pattern must match the whole file, so a line from the "danach" call after switching off
    // would fail it.
    EXPECT_TRUE(std::regex_match(inhalt(), zeile)) << inhalt();
}

TEST_F(Trace, LevelsAndConditionalCalls) {
    struct Fall {
        bool flag;
        Integer level;
        bool erwartet[5];  // TraceLevelOn(0..4)
    };
    // The flag alone opens level 1; a level of n opens 2 up to n + 1, so 2 opens 2 and 3. That is
    // why, below, the call at 3 is written and the one at 4 is not.
    const Fall faelle[] = {
        {true, 0, {false, true, false, false, false}},
        {false, 1, {false, false, true, false, false}},
        {false, 2, {false, false, true, true, false}},
        {false, 3, {false, false, true, true, true}},
    };
    for (const Fall& f : faelle) {
        ASSERT_TRUE(traceSwitchOnForTest(datei(), f.flag, f.level));
        for (Integer n = 0; n <= 4; ++n) EXPECT_EQ(TraceLevelOn(n), f.erwartet[n]) << f.level << " " << n;
    }
    std::filesystem::remove(datei());
    ASSERT_TRUE(traceSwitchOnForTest(datei(), false, 2));
    TraceLogIf("M", "geschrieben", 3);
    TraceLog2If("M", "{1}{2}", "nicht", "geschrieben", 4);
    traceSwitchOff();
    const std::string text = inhalt();
    EXPECT_NE(text.find("M: geschrieben"), std::string::npos);
    EXPECT_EQ(text.find("nicht"), std::string::npos);
}

TEST_F(Trace, StartUpWritesItsTracePoints) {
    userHasKeys();
    system_->terminalServices = true;
    ASSERT_TRUE(traceSwitchOnForTest(datei(), true, 3));
    ServerStart();
    traceSwitchOff();
    const std::string text = inhalt();
    const char* erwartet[] = {
        "BIBModul01: IsTerminalserver()",
        "BIBModul01: IsTerminalServer=-1",
        "BIBModul01: G_Init()",
        "BIBModul01: Verifying OS ...\r\n",
        "BIBModul01: Verifying OS ... NT 10.0",
        "BIBModul01: Verifying registry permissions",
        "BIBModul01: Reading country settings",
        "BIBModul01: Searching for common registry keys",
        "BIBModul01: Searching for program registry keys",
        "BIBModul01: TakeOverPrevVersionUserSettings()",
        "BIBModul01: Reading settings ...\r\n",
        "BIBModul01: MdiChildEscUnload=False",
        "BIBModul01: Reading settings ... ok",
    };
    // Each search begins where the last one matched, so the trace points must come in this order.
    // The \r\n in the first "Verifying OS ..." keeps it from matching the line that goes on with
    // the version.
    std::size_t ab = 0;
    for (const char* z : erwartet) {
        std::size_t pos = text.find(z, ab);
        ASSERT_NE(pos, std::string::npos) << z << "\n" << text;
        ab = pos;
    }
    EXPECT_EQ(text.find("Reg_Copy_Key"), std::string::npos);  // the user has keys
}

}  // namespace
}  // namespace bau::test
