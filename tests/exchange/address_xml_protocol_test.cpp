/*
 * Runs the printed report of an address import against a recording print object and compares the
 * recorded calls, the message box and the settings left behind. Each test goes through one helper,
 * which installs a factory for the print object, scripts the answer to the question and hands the
 * print object back for inspection. The factory has to be installed before the report starts,
 * since the report obtains its print object there. Project path and legend are filled beforehand,
 * so that a blanked value can be told from one never set.
 */
#include "tests/exchange/address_xml_fixture.h"

#include "base/page_legend.h"
#include "base/project_basics.h"
#include "core/automation_error.h"

#include <gtest/gtest.h>

namespace bau::test {
namespace {

class AddressXmlProtocol : public AddressXmlTest {
protected:
    void SetUp() override {
        AddressXmlTest::SetUp();
        projektBasis().AktPrjPfad = "/PROJEKTE/HAUS";
        legendenZustand().LegendeAktuell = "K7";
    }
    // The result stays null when the report never asks the factory for a print object, which is
    // how a test sees that the answer No printed nothing. `prepare` works on the new object before
    // the report gets it, so its calls stand first in the log.
    std::shared_ptr<Paginor_4> protocol(const AdressImportListen& lists, int16_t answer = vbYes,
                                        const std::function<void(Paginor_4&)>& prepare = {}) {
        std::shared_ptr<Paginor_4> made;
        setPaginorFactory([&] {
            made = std::make_shared<Paginor_4>();
            if (prepare) prepare(*made);
            return made;
        });
        dialogs_->answer(answer);
        ImportProtokoll("XML Import von Adressdaten", lists);
        return made;
    }
    // The log from the first call named `from` on.
    static std::vector<std::string> linesFrom(const Paginor_4& p, const std::string& from) {
        const auto& lines = p.log().lines();
        // `rfind` with position 0 is a prefix test. Without a match the result is an empty vector.
        auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(from, 0) == 0; });
        return std::vector<std::string>(it, lines.end());
    }
};

// The page operations: heading 16 bold with the rule, captions 14 bold,
// entries at x 50 in size 10, empty lists left out; no project name, no
// legend; the setting as before afterwards; the pages written as SVG.
TEST_F(AddressXmlProtocol, PrintsTheNonEmptyListsUnderTheHeading) {
    TempDir svg;
    setPrintOutputFolder(svg.path());
    // Each entry ends with "</>". The first list, "a</></>", therefore holds "a" and an empty
    // entry, and both are printed; the third list is empty and its caption is missing below.
    auto pp = protocol({"a</></>", "NEU       </>", "", "12</>"});
    ASSERT_TRUE(pp);
    const std::string heading = "\"Protokoll über durchgeführten XML-Adressimport\"";
    const std::vector<std::string> expected = {
        "StartDocument(-1, 1, " + heading + ", \"H\", 0)",
        "SetFont(-, 16, True, -, -, -)",
        "PrintText(0, " + heading + ", 1, True, -1, 0, \"\")",
        "UsableWidth()",
        "DrawRule(1, 0, 0, 1900, 4)",
        "LineFeed(1)",
        "SetFont(-, 14, True, -, -, -)",
        "PrintText(0, \"ungültige MATCH-Codes\", 1, True, -1, 0, \"\")",
        "SetFont(-, 10, False, -, -, -)",
        "PrintText(50, \"a\", 1, True, -1, 0, \"\")",
        "PrintText(50, \"\", 1, True, -1, 0, \"\")",
        "LineFeed(1)",
        "SetFont(-, 14, True, -, -, -)",
        "PrintText(0, \"neue MATCH-Codes\", 1, True, -1, 0, \"\")",
        "SetFont(-, 10, False, -, -, -)",
        "PrintText(50, \"NEU       \", 1, True, -1, 0, \"\")",
        "LineFeed(1)",
        "SetFont(-, 14, True, -, -, -)",
        "PrintText(0, \"neue Branchen\", 1, True, -1, 0, \"\")",
        "SetFont(-, 10, False, -, -, -)",
        "PrintText(50, \"12\", 1, True, -1, 0, \"\")",
        "LineFeed(1)",
        "EndDocument()",
    };
    EXPECT_EQ(linesFrom(*pp, "StartDocument"), expected);
    const auto& lines = pp->log().lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Let HeadHeight(0)");
    EXPECT_EQ(lines[1], "Let LegendHeight(0)");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SetProjectText(\"\")"), lines.end());
    EXPECT_EQ(legendenZustand().LegendeAktuell, "");
    EXPECT_EQ(einstellungen().glDrPrj, -1);
    const auto files = printOutputFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(readFile(files[0]).find("NEU"), std::string::npos);
    const auto boxes = dialogs_->messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Der Adressimport abgeschlossen ist abgeschlossen. Möchten Sie ein Protokoll übder die "
                             "durchgeführten Tätigkeiten erhalten?");
    EXPECT_EQ(boxes[0].style, 4 | 32);
}

TEST_F(AddressXmlProtocol, NoPrintsNothingAndEmptyListsGiveTheHeadingAlone) {
    EXPECT_FALSE(protocol({"a</>", "", "", ""}, vbNo));
    auto pp = protocol({});
    ASSERT_TRUE(pp);
    EXPECT_EQ(printed(*pp), std::vector<std::string>{"Protokoll über durchgeführten XML-Adressimport"});
}

// A document that cannot begin gets its EndDocument and nothing else; a
// preview that fails leaves the setting as it was.
TEST_F(AddressXmlProtocol, FailingStartDocumentGivesEndDocumentAlone) {
    // The document opened here makes the report's own start fail. Its line has the argument 0, so
    // the search for "StartDocument(-1" skips it.
    auto pp = protocol({"a</>", "", "", ""}, vbYes, [](Paginor_4& p) { p.StartDocument(0, 1, "offen", "H", 0); });
    ASSERT_TRUE(pp);
    const auto after = linesFrom(*pp, "StartDocument(-1");
    // The first line is compared with itself, so the check covers the number of lines and the
    // closing one; the empty case is caught before `after[0]` is read.
    EXPECT_EQ(after, (std::vector<std::string>{after.empty() ? "" : after[0], "EndDocument()"}));
    EXPECT_EQ(einstellungen().glDrPrj, -1);

    // An error during printing has to reach the caller, and the print setting must still be -1
    // afterwards.
    EXPECT_THROW(protocol({}, vbYes, [](Paginor_4& p) { p.log().failAtCall(3, 482, "Druckerfehler"); }),
                 AutomationError);
    EXPECT_EQ(einstellungen().glDrPrj, -1);
}

}  // namespace
}  // namespace bau::test
