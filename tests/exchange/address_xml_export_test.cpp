#include "platform/dialog/grid_model.h"
#include "tests/exchange/address_xml_fixture.h"

#include "core/automation_error.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace bau::test {
namespace {

class AddressXmlExport : public AddressXmlTest {
protected:
    // Marks in column 1, record numbers in column 8.
    static void fill(GridModel& g, const std::vector<std::pair<std::string, std::string>>& rows) {
        g.setMaxCols(8);
        g.setMaxRows(int32_t(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            g.setCellText(int32_t(i + 1), 1, rows[i].first);
            g.setCellText(int32_t(i + 1), 8, rows[i].second);
        }
    }
    std::string target() const { return out_.folder() + "export.xml"; }

    // MAYER at record 3 with the catalogue of its branches, ZEHNER (nothing
    // but its code) at 4.
    std::unique_ptr<ADRV3Cls> fixtureMaster() {
        auto e = engine();
        catalogue(*e, {{}, {"12", "Baumeister", ""}, {"140", "Elektro", ""}});
        fixtureAddress(*e);
        std::string c = "ZEHNER";
        e->NewADR(c);
        return e;
    }
};

// Order and spellings of every element, "ZeilenNr" gaps, groups only with
// their chain head, empty values written, trailing blanks cut, leading ones
// kept, "KundeSeit" as a date, CR kept as a reference; rows marked 1 or 0
// are skipped.
TEST_F(AddressXmlExport, WritesTheMarkedAddressesAsExpected) {
    auto e = fixtureMaster();
    GridModel g("SS");
    fill(g, {{"-1", "3"}, {"1", "4"}, {"0", "4"}, {"", ""}, {"-1", "4"}});
    dialogs_->fileAnswer(target());
    XML_Export(*e, g);
    const std::string expected =
        readFile(std::filesystem::path(std::getenv("BAUSERVER_TEST_DATA")) / "address_xml" / "export_expected.xml");
    EXPECT_EQ(readFile(target()), expected);
    ASSERT_EQ(dialogs_->fileDialogs().size(), 1u);
    const FileDialogRequest r = dialogs_->fileDialogs()[0].file;
    EXPECT_EQ(r.kind, FileDialogKind::Save);
    EXPECT_EQ(r.Flags, 6);
    EXPECT_EQ(r.InitDir, out_.folder());
    EXPECT_EQ(r.DialogTitle, "XML Export von Adressdaten");
    EXPECT_EQ(r.FileName, "Adressen");
    EXPECT_EQ(r.Filter, "XML|*.XML");
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Export abgeschlossen"});
}

TEST_F(AddressXmlExport, CancelWritesNothingAndSaysNothing) {
    auto e = fixtureMaster();
    GridModel g("SS");
    fill(g, {{"-1", "3"}});
    dialogs_->fileAnswer(std::nullopt);
    XML_Export(*e, g);
    EXPECT_FALSE(std::filesystem::exists(target()));
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(AddressXmlExport, MissingTemplateIsReported) {
    auto e = fixtureMaster();
    std::filesystem::remove(adr_.path() / "Tevo_Orbitex_V4_Adressen.xml");
    GridModel g("SS");
    fill(g, {{"-1", "3"}});
    dialogs_->fileAnswer(target());
    dialogs_->answer(vbCancel);  // the copy error dialog
    XML_Export(*e, g);
    const auto boxes = boxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Die Datei " + adr_.folder() + "Tevo_Orbitex_V4_Adressen.xml konnte nicht kopiert werden!");
}

// A record number outside the addresses (header, catalogue head, past the
// count) or a cell that is no number stops the export with the target left
// as the template's copy.
TEST_F(AddressXmlExport, BadCellsStopTheRunAndKeepTheTemplateCopy) {
    const std::pair<std::string, std::string> bad[] = {{"-1", "1"}, {"-1", "2"}, {"-1", "5"}, {"-1", "x"}, {"ja", "3"}};
    for (const auto& row : bad) {
        SCOPED_TRACE(row.first + " " + row.second);
        auto e = fixtureMaster();
        GridModel g("SS");
        fill(g, {row});
        dialogs_->fileAnswer(target());
        EXPECT_THROW(XML_Export(*e, g), AutomationError);
        EXPECT_EQ(readFile(target()), readFile(adr_.path() / "Tevo_Orbitex_V4_Adressen.xml"));
        e->CloseADR();
        std::filesystem::remove(adr_.path() / "STAMM___.ADR");
        std::filesystem::remove(adr_.path() / "STAMM___.ADF");
    }
}

// The file keeps the template's encoding; what it cannot hold becomes a
// character reference.
TEST_F(AddressXmlExport, SavesInTheTemplatesEncoding) {
    struct Case {
        std::string declaration, name;
        std::string expected;
    };
    const Case cases[] = {
        {"windows-1252", "€ Ö", "<Nam1>\x80 \xD6</Nam1>"},
        {"ISO-8859-1", "€ Ö", "<Nam1>&#8364; \xD6</Nam1>"},
        {"us-ascii", "€ Ö", "<Nam1>&#8364; &#214;</Nam1>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        template_("<?xml version=\"1.0\" encoding=\"" + c.declaration + "\"?>\n<Adressen Version=\"4.00\"/>\n");
        auto e = engine();
        std::string code = "A";
        int32_t nr = e->NewADR(code);
        e->GetADR(nr);
        e->setNam1(c.name);
        e->PutADR();
        GridModel g("SS");
        fill(g, {{"-1", std::to_string(nr)}});
        dialogs_->fileAnswer(target());
        XML_Export(*e, g);
        const std::string file = readFile(target());
        EXPECT_EQ(file.rfind("<?xml version=\"1.0\" encoding=\"" + c.declaration + "\"?>", 0), 0u);
        EXPECT_NE(file.find(c.expected), std::string::npos) << file.substr(0, 400);
        e->DeleteADR(nr);
        e->CloseADR();
    }
}

}  // namespace
}  // namespace bau::test
