/*
 * Checks what printing leaves behind as data: draw calls on pages, call logs, page events and SVG
 * files. Two ways of printing are driven. The apartment's Printer works with a current position
 * and font; its open document is read through currentDocument() and a finished one through
 * documents(), with EndDoc as the step between them. Paginor_4 divides the page into header,
 * legend, body and footer and tells registered sinks when a page starts and ends, so that they can
 * draw their own parts.
 */
#include "base/error_log.h"
#include "platform/printer/print_output.h"
#include "platform/system/system_info_twin.h"
#include "tests/support/test_support.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace bau {
namespace {

using test::ApartmentTest;
using PrinterRecording = ApartmentTest;
using test::TempDir;

// Binary mode keeps the bytes as written, so UTF-8 sequences can be compared exactly. A file that
// cannot be opened gives an empty string and no error of its own.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The texts of an SVG page, each text element's character data joined.
std::vector<std::string> svgTexts(const std::string& svg) {
    pugi::xml_document doc;
    pugi::xml_parse_result ok = doc.load_string(svg.c_str());
    EXPECT_TRUE(ok) << ok.description();
    std::vector<std::string> out;
    // Only text elements directly below the root are read; any inside a group would be missed.
    for (pugi::xml_node t : doc.child("svg").children("text")) {
        std::string s;
        // Characters may stand directly in the element or inside a child such as tspan, so both
        // are joined. The tab itself is not among them: "Spalte\tzwei" comes back as "Spaltezwei".
        for (pugi::xml_node part : t.children()) s += part.type() == pugi::node_pcdata ? part.value() : part.child_value();
        out.push_back(s);
    }
    return out;
}

TEST_F(PrinterRecording, PrinterRecordsAReportLikeTheErrorDialogPrintsIt) {
    Printer& p = currentPrinter();
    // Twips, 1440 to the inch, are the scale from the start, so the positions below need no
    // conversion.
    EXPECT_EQ(p.ScaleMode(), vbTwips);
    p.setCurrentY(500);
    p.setFontBold(true);
    p.setFontSize(12);
    p.setFontUnderline(true);
    p.setCurrentX(1000);
    p.Print("Fehlerprotokoll");
    // Measured while the 12-point bold font is still set, since the line advance depends on the
    // font the line was printed in. After the change to 10 points the height would not match.
    double firstLine = p.TextHeight("Fehlerprotokoll");
    // A finished line puts X back to 0 and moves Y down by the line height, which is why CurrentX
    // is set again before the second Print.
    EXPECT_EQ(p.CurrentX(), 0);
    EXPECT_DOUBLE_EQ(p.CurrentY(), 500 + firstLine);
    p.setFontBold(false);
    p.setFontSize(10);
    p.setFontUnderline(false);
    p.setCurrentX(1000);
    p.Print("Fehlernummer \t\tFehler 53");
    p.EndDoc();

    ASSERT_EQ(p.documents().size(), 1u);
    const Page& page = p.documents()[0].page(0);
    ASSERT_EQ(page.calls.size(), 2u);
    const DrawCall& title = page.calls[0];
    EXPECT_EQ(title.text, "Fehlerprotokoll");
    EXPECT_EQ(title.x1, 1000);
    EXPECT_EQ(title.y1, 500);
    // A draw call keeps the font it was made with; the printer has long been switched to plain 10
    // points by now.
    EXPECT_TRUE(title.font.bold && title.font.underline);
    EXPECT_EQ(title.font.size, 12);
    EXPECT_DOUBLE_EQ(page.calls[1].y1, 500 + firstLine);
    EXPECT_FALSE(page.calls[1].font.bold);
    // The log fills in the default: Print was called with the text alone, and True is the line end
    // it adds.
    EXPECT_EQ(p.log().calls("Print"),
              (std::vector<std::string>{"Print(\"Fehlerprotokoll\", True)", "Print(\"Fehlernummer \t\tFehler 53\", True)"}));
    EXPECT_TRUE(p.currentDocument().empty());  // the next output starts a new document
}

TEST_F(PrinterRecording, PrinterStartsANewPageWhenTheLineRunsPastThePaper) {
    Printer& p = currentPrinter();
    // Only 100 twips, or 5 points, are left above the edge of the paper. The break must come
    // before the text is drawn, so "unten" lands on page 2.
    p.setCurrentY(kA4HeightTwips - 100);
    p.Print("unten");
    EXPECT_EQ(p.Page(), 2);
    EXPECT_EQ(p.currentDocument().page(1).texts(), std::vector<std::string>{"unten"});
    // A CR LF inside the text starts a new line even with the closing line end switched off, so
    // "a" and "b" are separate draw calls.
    p.Print("a\r\nb", false);
    EXPECT_EQ(p.currentDocument().page(1).texts(), (std::vector<std::string>{"unten", "a", "b"}));
    EXPECT_GT(p.CurrentX(), 0);  // no line end after "b"
}

TEST_F(PrinterRecording, MissingPrinterRaisesOnEveryCall) {
    auto printer = std::make_shared<Printer>();
    printer->setAvailable(false);
    setCurrentPrinter(printer);
    // Two rounds, so that an error used up by the first call would be noticed.
    for (int i = 0; i < 2; ++i) {
        try {
            currentPrinter().Print("x");
            FAIL() << "printed without a printer";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), kPrinterError);
        }
    }
    printer->setAvailable(true);
    currentPrinter().Print("x");
    // Still page 1: the two failed calls must not have moved the page count.
    EXPECT_EQ(currentPrinter().Page(), 1);
}

TEST_F(PrinterRecording, FinishedDocumentsAreWrittenAsWellFormedSvgInUtf8) {
    TempDir out;
    setPrintOutputFolder(out.path());
    Printer& p = currentPrinter();
    // The text goes in as Windows-1252 with one byte a letter and must come out as the two-byte
    // UTF-8 forms. The literal is split after \xFC because the escape would otherwise take the "f"
    // of "fung" as a further hex digit.
    p.Print("Pr\xFC" "fung & <Ma\xDF>");
    p.setCurrentX(1000);
    p.Print("Spalte\tzwei");
    p.NewPage();
    p.Print("Seite 2");
    p.EndDoc();

    std::vector<std::filesystem::path> files = printOutputFiles();
    // One file is written for each page, here two for a single document.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "drucker-1-001.svg");
    std::string svg = readFile(files[0]);
    // The raw file is searched for the escaped form, while svgTexts sees the text after the parser
    // has undone it. Together they catch missing as well as doubled escaping.
    EXPECT_NE(svg.find("Pr\xC3\xBC" "fung &amp; &lt;Ma\xC3\x9F&gt;"), std::string::npos);
    EXPECT_EQ(svgTexts(svg), (std::vector<std::string>{"Pr\xC3\xBC" "fung & <Ma\xC3\x9F>", "Spaltezwei"}));
    EXPECT_NE(svg.find("<tspan"), std::string::npos);  // the tab sets "zwei" at a tab stop
    EXPECT_EQ(svgTexts(readFile(files[1])), std::vector<std::string>{"Seite 2"});
    EXPECT_TRUE(printOutputProblems().empty());
}

// A print folder that cannot take the pages: each document is noted, the
// folder told once in the error log with the system's reason, and a path
// Windows-1252 cannot spell, or with "?" or "*", is refused before anything
// is made (no folder above it either). The print
// itself goes on. One apartment for every case, so a second folder is told
// though the first was.
TEST_F(PrinterRecording, APrintFolderThatCannotBeWrittenIsToldOnce) {
    // The error log gets a folder apart from the print targets, so the listing of root at the end
    // shows only what printing made there.
    TempDir root, server;
    auto twin = std::make_shared<SystemInfoTwin>();
    twin->folder = server.folder();  // the error log lies here
    setSystemInfo(twin);
    // A plain file where a folder would be needed: nothing can be created beneath it.
    std::ofstream(root.path() / "datei") << "x";
    // Read as a wildcard, "druck?x" fits this name with the "?" for "X", and pages could end up in
    // here.
    std::filesystem::create_directory(root.path() / "druckXx");
    const std::string r = root.path().string();
    struct Case {
        const char* what;
        std::filesystem::path folder;
        bool viaVariable;  // BAUSERVER_PRINT_DIR counts only while no folder is set: first
        // Looked up as a part of the log, so the last row can end before the system's own wording
        // of the reason.
        std::string told;
    };
    const Case cases[] = {
        {"a folder with U+0142", root.path() / "d\xC5\x82" / "druck", true,
         "Fehler: 64; Modul: BAUSERVER_PRINT_DIR; Beschreibung: BAUSERVER_PRINT_DIR nennt einen Pfad, den "
         "Windows-1252 nicht schreiben kann: nach \"" + r + "/d\" kommt U+0142; dort wird keine Seite geschrieben"},
        // A real "?" (beside a folder it would match): the file layer makes no such name.
        {"a folder with a \"?\"", root.path() / "druck?x", true,
         "Fehler: 64; Modul: BAUSERVER_PRINT_DIR; Beschreibung: BAUSERVER_PRINT_DIR nennt den Ordner \"" + r +
             "/druck?x\", der ? oder * enthält; dort wird keine Seite geschrieben"},
        {"a folder beneath a file", root.path() / "datei" / "druck", false,
         "Fehler: 76; Modul: Druckausgabe; Beschreibung: Die gedruckten Seiten können nicht in den Ordner \"" + r +
             "/datei/druck\" geschrieben werden: Pfad nicht gefunden: " + r + "/datei/druck: "},
    };
    const char* old = std::getenv("BAUSERVER_PRINT_DIR");
    // Copied into a string, because a later setenv may invalidate the pointer that getenv
    // returned.
    const std::optional<std::string> oldVariable = old ? std::optional<std::string>(old) : std::nullopt;
    for (const Case& c : cases) {
        if (c.viaVariable)
            setenv("BAUSERVER_PRINT_DIR", c.folder.c_str(), 1);
        else
            setPrintOutputFolder(c.folder);
        // Both lists grow from case to case, so each case is measured against its own starting
        // counts. It adds two documents and two problems, although its folder is told only once in
        // the log.
        const std::size_t problems = printOutputProblems().size(), documents = currentPrinter().documents().size();
        for (const char* text : {"eins", "zwei"}) {
            currentPrinter().Print(text);
            currentPrinter().EndDoc();
        }
        EXPECT_EQ(currentPrinter().documents().size(), documents + 2) << c.what;
        EXPECT_EQ(printOutputProblems().size(), problems + 2) << c.what;
    }
    // The variable belongs to the whole process and would reach later tests. The loop above uses
    // EXPECT and not ASSERT, whose early return would skip this step.
    if (oldVariable)
        setenv("BAUSERVER_PRINT_DIR", oldVariable->c_str(), 1);
    else
        unsetenv("BAUSERVER_PRINT_DIR");
    // The page writer itself refuses such a folder before making it.
    Surface page(210, 297, 10);
    // Something is drawn, so the refusals below cannot be put down to an empty page.
    page.line(10, 10, 200, 10, Pen{});
    EXPECT_EQ(page.writeSvg(root.path() / "d\xC5\x82" / "seiten", "seite").code, err::kBadFileName);
    EXPECT_EQ(page.writeSvg(root.path() / "neu" / "s*ten", "seite").code, err::kBadFileName);

    std::string log;
    ASSERT_TRUE(readErrorLog(log));
    for (const Case& c : cases) EXPECT_NE(log.find(c.told), std::string::npos) << c.what << " in " << log;
    // Six documents failed in three folders, yet only three lines were written.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;  // one line a folder
    EXPECT_TRUE(printOutputFiles().empty());
    // Nothing made: neither the folder nor its "?" form.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(root.path())) left.push_back(e.path().filename());
    // directory_iterator promises no order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"datei", "druckXx"}));
    EXPECT_TRUE(std::filesystem::is_empty(root.path() / "druckXx"));
}

// A page-legend drawer in the manner of the server's: page fields at the
// start of a page, a caption in the legend area at its end.
class LegendSink : public PaginorEvents {
public:
    // Registers itself here and takes itself out in the destructor, so the Paginor_4 must outlive
    // the sink. The tests declare the sink after it, and locals are destroyed in reverse order.
    explicit LegendSink(Paginor_4& pp) : pp_(pp) { pp_.addEventSink(this); }
    ~LegendSink() override { pp_.removeEventSink(this); }
    std::vector<std::string> events;
    bool fail = false;

    void NewPage(int32_t type) override {
        // The page number has already moved on when this event comes: the second page is noted as
        // 2.
        events.push_back("NewPage " + std::to_string(type) + " " + std::to_string(pp_.PageNumber()));
        pp_.SetHeadField(3, "Seite: " + std::to_string(pp_.PageNumber()));
    }
    void EndPage(int32_t type) override {
        events.push_back("EndPage " + std::to_string(type) + " " + std::to_string(pp_.PageNumber()));
        // Thrown after the event is noted and before anything is drawn, so a failing sink leaves
        // its entry but no legend.
        if (fail) throw AutomationError(440, "Legende", "kaputt");
        // The font is changed and not put back. The paginator has to restore it after the event,
        // or the list would go on in 8-point Arial.
        pp_.SetFont(std::string("Arial"), 8.0, false, false, true);
        pp_.SetPosition(10, kAreaLegend);
        pp_.PrintText(0, "Pos.-Nr.", 1, false);
        pp_.PrintText(pp_.UsableWidth(), "GP", 2, true);
    }

private:
    Paginor_4& pp_;
};

// Header, legend, body and footer with two gaps fill the page between the
// margins, as a page frame drawn from those heights counts them; the legend
// stands right under the header. A document without a title draws no title
// line over the header.
TEST_F(PrinterRecording, AreasAndTwoGapsMakeThePage) {
    struct Fall {
        const char* ausrichtung;
        PageGeometry geometrie;
    };
    PageGeometry legende300;
    legende300.legendHeight = 300;
    PageGeometry ohneKopf;
    ohneKopf.headHeight = 0;
    // Both orientations with the default heights, then a legend of 300 and a page without a
    // header; the sum below must hold for each.
    const Fall faelle[] = {{"H", {}}, {"Q", {}}, {"Q", legende300}, {"H", ohneKopf}};
    for (const Fall& f : faelle) {
        Paginor_4 pp;
        pp.setGeometry(f.geometrie);
        ASSERT_TRUE(pp.StartDocument(-1, 1, "", f.ausrichtung, 0));
        const int64_t summe = int64_t(pp.HeadHeight()) + pp.LegendHeight() + 2 * int64_t(pp.RegionGap()) +
                              pp.BodyHeight() + pp.FootHeight();
        // left() is the margin above and below as well, so it comes off the height twice.
        EXPECT_EQ(double(summe), pp.surface().height() - 2 * pp.left()) << f.ausrichtung;
        pp.SetCurrentY(0, kAreaLegend);
        pp.DrawLine(0, 0, 10, 0, kAreaLegend);
        pp.DrawLine(0, 0, 10, 0, kAreaFooter);
        pp.EndDocument();
        std::vector<double> ys;
        for (const DrawCall& c : pp.surface().page(0).calls)
            if (c.kind == DrawCall::Kind::Line && c.x2 - c.x1 == 10) ys.push_back(c.y1);
        ASSERT_EQ(ys.size(), 2u);
        // The calls keep the drawing order, so ys[0] is the legend line and ys[1] the footer line.
        // The footer height added to the latter must end exactly at the lower margin.
        EXPECT_EQ(ys[0], pp.left() + pp.HeadHeight());
        EXPECT_EQ(ys[1] + pp.FootHeight(), pp.surface().height() - pp.left());
        for (const DrawCall& c : pp.surface().page(0).calls) EXPECT_FALSE(c.kind == DrawCall::Kind::Text && c.text.empty());
    }
}

TEST_F(PrinterRecording, PreviewPaginatesAndDeliversPageEvents) {
    std::shared_ptr<Paginor_4> pp = newPaginor();
    LegendSink legend(*pp);
    ASSERT_TRUE(pp->StartDocument(-1, 1, "Liste", "H", 0));
    // Starts as true, so the false below can only come from the second StartDocument.
    bool again = true;
    pp->StartDocument(-1, 1, "Liste", "H", 0, again);
    EXPECT_FALSE(again);  // one document per object
    pp->SetFont(std::string("Courier New"), 9.0, false, false, false, false);
    int32_t lines = 0;
    // The counter goes up before the line is printed, so the loop ends with the number of the line
    // that caused the break, whatever the font metrics are. The check on page 2 relies on this.
    while (pp->PageNumber() < 2) {
        pp->PrintText(0, "Zeile " + std::to_string(++lines), 1, false, -1, 0, "");
        pp->LineFeed(1.0);
    }
    pp->PrintText(0, "letzte", 1, true);
    pp->EndDocument();
    int32_t how = -1;
    pp->PrintDocument(how);

    // EndPage must come before the next NewPage, so that the legend is still drawn on the page
    // being left. The last EndPage comes from EndDocument.
    EXPECT_EQ(legend.events, (std::vector<std::string>{"NewPage 0 1", "EndPage 0 1", "NewPage 0 2", "EndPage 0 2"}));
    const Surface& doc = pp->surface();
    ASSERT_EQ(doc.pageCount(), 2u);
    // The line that no longer fitted opens page 2, below the legend.
    std::vector<std::string> page2 = doc.page(1).texts();
    EXPECT_EQ(page2.front(), "Zeile " + std::to_string(lines));
    EXPECT_NE(std::find(page2.begin(), page2.end(), "Pos.-Nr."), page2.end());
    EXPECT_NE(std::find(page2.begin(), page2.end(), "Seite: 2"), page2.end());
    // The legend's 8-point underlined font does not leak into the list.
    for (const DrawCall& c : doc.page(1).calls)
        if (c.text == "letzte") {
            EXPECT_EQ(c.font.name, "Courier New");
            EXPECT_EQ(c.font.size, 9);
            EXPECT_FALSE(c.font.underline);
        }
    // newPaginor also enters the object into createdPaginors(), the newest last.
    EXPECT_EQ(createdPaginors().back(), pp);
    EXPECT_EQ(pp->outputs(), 1);
    for (std::size_t i = 0; i < doc.pageCount(); ++i) EXPECT_FALSE(svgTexts(doc.svg(i)).empty());
}

TEST_F(PrinterRecording, PreviewLogsCallsAsPassedAndFailsWhenPlanned) {
    Paginor_4 pp;
    pp.StartDocument(3, 1, "Titel", "H", 0);
    pp.PrintCaption(100, "Menge", 2, false);
    pp.AdvanceY(20);
    pp.SetFont(std::nullopt, std::nullopt, std::nullopt, std::nullopt, false);
    pp.setLegendHeight(0);
    // Arguments left out are logged with their defaults, so PrintCaption shows seven values for
    // the four passed. Font values that were not given appear as a dash, and a property assignment
    // is marked with Let.
    EXPECT_EQ(pp.log().lines(), (std::vector<std::string>{"StartDocument(3, 1, \"Titel\", \"H\", 0)",
                                                          "PrintCaption(100, \"Menge\", 2, False, -1, 0, \"\")",
                                                          "AdvanceY(20)", "SetFont(-, -, -, -, False, -)",
                                                          "Let LegendHeight(0)"}));

    // Calls are counted from here on and not from the five already logged: LineFeed is the first
    // and passes, UsableWidth the second and fails.
    pp.log().failAtCall(2, 440, "Vorschau nicht bereit");
    pp.LineFeed(1.5);
    try {
        (void)pp.UsableWidth();
        FAIL() << "the planned failure did not come";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 440);
        EXPECT_EQ(e.source(), "Paginor_4:UsableWidth");
    }
    // The call is logged even though it raised.
    EXPECT_EQ(pp.log().lines().back(), "UsableWidth()");
    EXPECT_EQ(pp.UsableWidth(), 1900);  // one failure only
}

TEST_F(PrinterRecording, FailingSinkIsKeptAsideAndTheDocumentGoesOn) {
    Paginor_4 pp;
    LegendSink legend(pp);
    legend.fail = true;
    pp.StartDocument(-1, 1, "Protokoll", "Q", 0);
    EXPECT_EQ(pp.UsableWidth(), 2770);  // across
    pp.NewPage(0, 0);
    pp.EndDocument();
    // The throw does not stop the page change. NewPage and EndDocument each end a page, so the
    // sink fails twice, and each failure is kept with event, page, error number, source and text.
    EXPECT_EQ(pp.surface().pageCount(), 2u);
    ASSERT_EQ(pp.eventFailures().size(), 2u);
    EXPECT_EQ(pp.eventFailures()[0], "EndPage 1: 440 Legende: kaputt");
}

TEST_F(PrinterRecording, EnsureSpaceAndTextBlocksBreakInsideTheBody) {
    Paginor_4 pp;
    pp.StartDocument(-1, 1, "T", "H", 0);
    EXPECT_EQ(pp.EnsureSpace(200), 0);
    // Leaves 100 of the body while 200 are asked for, so EnsureSpace has to break: it reports -1
    // in place of 0, and the body position is 0 again on page 2.
    pp.SetPosition(pp.BodyHeight() - 100, kAreaBody);
    int32_t result = 0;
    pp.EnsureSpace(200, result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(pp.PageNumber(), 2);
    EXPECT_EQ(pp.GetPosition(kAreaBody), 0);

    pp.SetFont(std::string("Arial"), 10.0);
    pp.PrintTextBlock(0, 300, "ein langer Text, der umbrochen wird\r\nzweiter Absatz");
    // Index 1 is the second page, where the break above left the position; page() counts from 0
    // and PageNumber() from 1.
    std::vector<std::string> texts = pp.surface().page(1).texts();
    // The long first paragraph must wrap into at least two lines, and the one after the CR LF adds
    // another.
    ASSERT_GE(texts.size(), 3u);
    for (const std::string& t : texts) EXPECT_LE(pp.TextWidth(t), 300) << t;
    EXPECT_EQ(texts.back(), "zweiter Absatz");  // a line end always starts a line
    // Rounded up because the width is passed as an integer: cutting off the fraction would leave
    // too little room for "Bez" itself.
    EXPECT_EQ(pp.FitText("Bezeichnung", static_cast<int32_t>(std::ceil(pp.TextWidth("Bez")))), "Bez");
}

}  // namespace
}  // namespace bau
