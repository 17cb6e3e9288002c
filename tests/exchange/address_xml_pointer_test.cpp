// The hourglass of the address exchange: shown while a run works, the
// default again on every way out of it.

#include "platform/dialog/grid_model.h"
#include "tests/exchange/address_xml_fixture.h"
#include "tests/support/pointer_log.h"

#include "core/automation_error.h"

#include <gtest/gtest.h>

namespace bau::test {
namespace {

using Log = std::vector<std::string>;

class AddressXmlPointer : public AddressXmlTest {
protected:
    void SetUp() override {
        AddressXmlTest::SetUp();
        log_ = std::make_unique<PointerLog>();
        dialogs_ = std::make_shared<PointerNotingHost>(*log_);
        setDialogHost(dialogs_);
    }
    // Column 1 the mark, column 8 the record number.
    static void mark(GridModel& g, const std::string& record) {
        g.setMaxCols(8);
        g.setMaxRows(1);
        g.setCellText(1, 1, "-1");
        g.setCellText(1, 8, record);
    }
    std::unique_ptr<PointerLog> log_;
};

// The closing message and the copy error show the default pointer; a
// cancelled dialog leaves the pointer alone; a bad cell ends the run with
// the default pointer.
TEST_F(AddressXmlPointer, ExportShowsTheHourglassFromTheCatalogueToTheSavedFile) {
    auto e = engine();
    fixtureAddress(*e);
    const std::string target = out_.folder() + "export.xml";
    struct Case {
        const char* name;
        const char* record;
        bool cancel, noTemplate, raises;
        Log expected;
    };
    const Case cases[] = {
        {"done", "3", false, false, false, {"11", "progress 1 at 11", "progress 3 at 11", "0", "box at 0"}},
        {"cancelled", "3", true, false, false, {}},
        {"bad cell", "x", false, false, true, {"11", "progress 1 at 11", "progress 3 at 11", "0"}},
        {"no template", "3", false, true, false, {"box at 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_->entries.clear();
        if (c.noTemplate) std::filesystem::remove(adr_.path() / "Tevo_Orbitex_V4_Adressen.xml");
        GridModel g("SS");
        mark(g, c.record);
        if (c.cancel) dialogs_->fileAnswer(std::nullopt);
        else dialogs_->fileAnswer(target);
        if (c.raises) EXPECT_THROW(XML_Export(*e, g), AutomationError);
        else XML_Export(*e, g);
        EXPECT_EQ(log_->entries, c.expected);
        EXPECT_EQ(MDIMain().MousePointer(), 0);
    }
}

// Every message of the run (the parser's, the version's, the protocol
// question) shows the hourglass; progress ends before the pointer returns.
TEST_F(AddressXmlPointer, ImportShowsTheHourglassForTheWholeRun) {
    auto e = engine();
    const std::string one = "<Adresse><Adressdaten><MATCH>NEU</MATCH></Adressdaten></Adresse>";
    const std::string badNumber = "<Adresse><Adressdaten><MATCH>ZWEI</MATCH></Adressdaten><Branchen>"
                                  "<Qualitaetsmerkmale><Bon>x</Bon></Qualitaetsmerkmale></Branchen></Adresse>";
    const std::string unreadable = out_.folder() + "kaputt.xml";
    writeFile(unreadable, "<Adressen Version=\"4.00\"><Adresse>");
    struct Case {
        const char* name;
        std::string file;
        bool raises;
        Log expected;
    };
    const Case cases[] = {
        {"done", exchangeFile(one), false,
         {"11", "progress 1 at 11", "progress 2 at 11", "box at 11", "progress 3 at 11", "0"}},
        {"not loaded", unreadable, false, {"11", "box at 11", "0"}},
        {"no version", exchangeFile(one, "Art=\"x\""), false, {"11", "box at 11", "progress 3 at 11", "0"}},
        {"bad number", exchangeFile(badNumber), true, {"11", "progress 1 at 11", "progress 2 at 11", "progress 3 at 11", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_->entries.clear();
        dialogs_->answer(vbNo);
        if (c.raises) EXPECT_THROW(XML_Import(*e, c.file, -1, -1, -1), AutomationError);
        else XML_Import(*e, c.file, -1, -1, -1);
        EXPECT_EQ(log_->entries, c.expected);
        EXPECT_EQ(MDIMain().MousePointer(), 0);
    }
}

}  // namespace
}  // namespace bau::test
