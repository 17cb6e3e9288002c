/*
 * Checks what QV4, TS and Clipboard give a client: recent projects, folders, version, the closing
 * of files when an object ends, and values asked of the system. Settings are stored through the
 * fixture before a QV4 is created. A wrong index comes back as an empty text plus a report to the
 * subscriber, which QV4Test collects in meldungen_.
 */
#include "core/automation_error.h"
#include "base/error_object.h"
#include "base/file_hooks.h"
#include "base/qv4.h"
#include "platform/clipboard/clipboard.h"
#include "tests/startup/startup_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace bau::test {
namespace {

// The defaulted comparison lets a test compare the whole list, and so the number and order of
// reports too.
struct Meldung {
    Long nr;
    std::string quelle, text;
    bool operator==(const Meldung&) const = default;
};

class QV4Test : public StartupTest {
protected:
    // Subscribing before a test creates its QV4 means that reports made during construction would
    // be collected as well.
    void SetUp() override {
        StartupTest::SetUp();
        userHasKeys();
        Fehler::create()->subscribe([this](Long& nr, std::string& q, std::string& t) {
            meldungen_.push_back({nr, q, t});
        });
    }
    std::vector<Meldung> meldungen_;
};

TEST_F(QV4Test, RecentProjectsWithinTheCount) {
    for (int i = 1; i <= 3; ++i) user(kProgramm, ("glUsrPrj(" + std::to_string(i) + ")").c_str(), "/p" + std::to_string(i) + "/");
    QV4 q;
    // Three stored projects give a count of 4, and index 4 is valid but empty. Only 0, 5 and -1
    // fall outside and are reported.
    ASSERT_EQ(q.UsrPrjAnz(), 4);
    EXPECT_EQ(q.UsrPrj(1), "/p1/");
    EXPECT_EQ(q.UsrPrj(3), "/p3/");
    EXPECT_EQ(q.UsrPrj(4), "");
    EXPECT_TRUE(meldungen_.empty());
    for (Integer index : {0, 5, -1}) {
        SCOPED_TRACE(index);
        meldungen_.clear();
        EXPECT_EQ(q.UsrPrj(index), "");
        EXPECT_EQ(meldungen_, (std::vector<Meldung>{{9, "QV4:UsrPrj", "Index außerhalb des Bereiches"}}));
    }
}

TEST_F(QV4Test, CountAboveNineReportsTheMissingTenthProject) {
    // The stored count of 12 does not widen the range: 9 can still be read, while 10 and 12 are
    // reported although they lie within the count.
    user(kProgramm, "glUsrPrjAnz", "12");
    user(kProgramm, "glUsrPrj(9)", "/neun/");
    QV4 q;
    EXPECT_EQ(q.UsrPrj(9), "/neun/");
    EXPECT_TRUE(meldungen_.empty());
    // Reported like any wrong index, never raised to the client.
    EXPECT_EQ(q.UsrPrj(10), "");
    EXPECT_EQ(q.UsrPrj(12), "");
    EXPECT_EQ(meldungen_, (std::vector<Meldung>{{9, "QV4:UsrPrj", "Index außerhalb des Bereiches"},
                                                {9, "QV4:UsrPrj", "Index außerhalb des Bereiches"}}));
}

TEST_F(QV4Test, PathsAndVersion) {
    user(kProgramm, "glABBDat", "/abb/");
    user(kProgramm, "glDocVorlPf", "/vorl/");
    system_->version = {4, 5, 12};
    QV4 q;
    // This test does not set /adr/ and /prj/; they come from the fixture's setup.
    EXPECT_EQ(q.AdrPf(), "/adr/");
    EXPECT_EQ(q.PrjPf(), "/prj/");
    EXPECT_EQ(q.AbbPf(), "/abb/");
    EXPECT_EQ(q.DokVorlPf(), "/vorl/");
    EXPECT_EQ(q.ServerVersion(), "4.5.12");
}

// The inner scope ends the object, so the count must go from 0 to 1 there. Destructors are
// noexcept by default: an exception leaving one would terminate the whole test run.
TEST_F(QV4Test, EndingAnObjectClosesEveryFile) {
    int geschlossen = 0;
    setCloseAllFilesHook([&] { ++geschlossen; });
    {
        QV4 q;
        EXPECT_EQ(geschlossen, 0);
    }
    EXPECT_EQ(geschlossen, 1);
    // A failing close-all does not escape the destructor.
    setCloseAllFilesHook([] { throw AutomationError(57, "x", "y"); });
    { QV4 q; }
}

TEST_F(QV4Test, TerminalServerIsAskedAtEachRead) {
    TS ts;
    EXPECT_FALSE(ts.IsTerminalserver().toBool());
    system_->terminalServices = true;
    EXPECT_EQ(ts.IsTerminalserver().type(), VarType::Boolean);
    EXPECT_TRUE(ts.IsTerminalserver().toBool());
    EXPECT_FALSE(einstellungen().glTerminalServer);  // the start-up flag stays
}

// An empty text is still a text, whereas Clear leaves none; the two results must stay
// distinguishable.
TEST_F(QV4Test, ClipboardTakesAndDropsText) {
    Clipboard c;
    c.SetText("Preis: 12,50 €");
    EXPECT_EQ(clipboardText(), "Preis: 12,50 €");
    c.SetText("");
    EXPECT_EQ(clipboardText(), "");
    c.Clear();
    EXPECT_FALSE(clipboardText());
}

}  // namespace
}  // namespace bau::test
