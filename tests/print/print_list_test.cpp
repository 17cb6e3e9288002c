#include "tests/print/print_list_fixture.h"

#include "base/page_legend.h"
#include "platform/textservice/textdienst.h"

#include <fstream>
#include <iterator>

namespace bau {
namespace {

using test::ListenAufruf;
using test::PrintListTest;

std::string dateiInhalt(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The texts drawn in the list body, with whether each was bold.
std::vector<std::pair<std::string, bool>> koerperTexte(const Paginor_4& p) {
    std::vector<std::pair<std::string, bool>> out;
    for (const Page& page : p.surface().pages())
        for (const DrawCall& c : page.calls)
            if (c.kind == DrawCall::Kind::Text && (c.font.size == 9 || c.font.size == 11))
                out.emplace_back(c.text, c.font.bold);
    return out;
}

TEST_F(PrintListTest, FileInTheTempFolderGrowsByARecordPerLine) {
    liste(1);
    EXPECT_NE(listFile(), "");  // no project opened yet
    zeile("K702", "FEHLENDE BETRIEBSMITTEL");
    zeile("K70201", "4711 in Positon 01.02 fehlt.");
    ListenAufruf a;
    liste(5, a);
    EXPECT_EQ(a.wert, Variant(int32_t{384}));
    EXPECT_EQ(a.wert.varType(), 3);
    liste(4);
    EXPECT_EQ(listFiles(), std::vector<std::string>{});

    projektBasis().AktPrjPfad = "/srv/bau/ANGEBOT";
    projektBasis().PrjDateiName = "ANGEBOT";
    liste(1);
    EXPECT_NE(listFile("ANGEBOT"), "");
    liste(4);
    EXPECT_EQ(listFiles(), std::vector<std::string>{});
}

TEST_F(PrintListTest, RecordsCutKeyAndTextToTheirFields) {
    liste(1);
    zeile("K7020199", std::string(130, 'x'));
    zeile("", "kurz");
    const std::string bytes = dateiInhalt(tmp_.path() / listFile());
    ASSERT_EQ(bytes.size(), 3u * 128);
    EXPECT_EQ(bytes.substr(128, 128), "K70201" + std::string(122, 'x'));
    EXPECT_EQ(bytes.substr(256, 128), "      kurz" + std::string(118, ' '));
    liste(4);
}

TEST_F(PrintListTest, WithoutLinesNothingIsPrintedAndTheFileGoes) {
    liste(1);
    ListenAufruf a;
    a.sortieren = Variant(true);
    liste(3, a);
    EXPECT_EQ(a.druck, nullptr);
    EXPECT_TRUE(createdPaginors().empty());
    EXPECT_EQ(listFiles(), std::vector<std::string>{});
}

// The calculation sheet's sequence: a heading added after its first line
// comes out first; the first heading gets no empty line before it, a later
// one does. The whole conversation with the print preview, kept small.
TEST_F(PrintListTest, SortedListPrintsHeadingThenLinesAsThisTrace) {
    liste(1);
    zeile("K70201", "4711 in Positon 01.02 fehlt.");
    zeile("K702", "FEHLENDE BETRIEBSMITTEL");
    zeile("K70201", "0815 in Positon 01.01 fehlt.");
    zeile("K703", "ZWEITE GRUPPE");
    ListenAufruf a;
    a.wert = Variant("Kalkulationsblatt");
    a.sortieren = Variant(true);
    liste(3, a);
    EXPECT_EQ(a.schluessel, "K703  ");  // the last line's key, as stored
    EXPECT_EQ(a.druck, nullptr);
    ASSERT_EQ(createdPaginors().size(), 1u);
    const std::vector<std::string> erwartet = {
        "LoadHeadLayout(\"/prog/Kopf.dkf\")",
        "SelectLayout(\"Standard_02\")",
        "SetPlaceholders(\"<Titel1>=Kalkulationsblatt; <Bez>=\")",
        "Let LayoutMode(0)",
        "SetJobValue(1)",
        "SetProjectText(\"\")",
        "SetFooterStamp(\"\")",
        "SetProgramName(\"Tevo Orbitex\")",
        "SetVersion(\"0.01\")",
        "SetInstallationId(\"\")",
        "ApplySettings(\"StdDruckFont, CenterPrinting, WaterMarkPicture, PrintWaterMark, ExportPath, EnableHelp, "
        "ArchivPath\")",
        "StartDocument(-1, 1, \"Kalkulationsblatt\", \"H\", 0)",
        "SetFont(\"Courier New\", 9, False, False, False, False)",
        // heading on the first line: no line feed before it
        "EnsureSpace(200)",
        "SetFont(\"Arial\", 11, True, -, -, -)",
        "PrintText(0, \"FEHLENDE BETRIEBSMITTEL\", 1, False, -1, 0, \"\")",
        "MoveDown(20)",
        "SetFont(\"Courier New\", 9, False, -, -, -)",
        "LineFeed(1)",
        // its lines, in insertion order (equal keys keep their order)
        "PrintText(0, \"4711 in Positon 01.02 fehlt.\", 1, False, -1, 0, \"\")",
        "LineFeed(1)",
        "PrintText(0, \"0815 in Positon 01.01 fehlt.\", 1, False, -1, 0, \"\")",
        "LineFeed(1)",
        // a later heading: an empty line before it
        "EnsureSpace(200)",
        "LineFeed(1)",
        "SetFont(\"Arial\", 11, True, -, -, -)",
        "PrintText(0, \"ZWEITE GRUPPE\", 1, False, -1, 0, \"\")",
        "MoveDown(20)",
        "SetFont(\"Courier New\", 9, False, -, -, -)",
        "LineFeed(1)",
        "EndDocument()",
        "PrintDocument(-1)",
    };
    EXPECT_EQ(createdPaginors()[0]->log().lines(), erwartet);
    EXPECT_EQ(listFiles(), std::vector<std::string>{});
}

TEST_F(PrintListTest, KeyLengthDecidesHeadingAndSortLengthOrdersEqualKeys) {
    liste(1);
    zeile("A0001", "Zeile B");
    zeile("A0001", "Zeile A");
    zeile("A000", "Kopf vier");
    zeile("", "Kopf leer");
    auto druck = drucken(-1, Variant(int16_t{10}));
    ASSERT_NE(druck, nullptr);
    const std::vector<std::pair<std::string, bool>> erwartet = {
        {"Kopf leer", true}, {"Kopf vier", true}, {"Zeile A", false}, {"Zeile B", false}};
    EXPECT_EQ(koerperTexte(*druck), erwartet);
    // The preview flag -1 shows the document and begins it in mode 3.
    EXPECT_EQ(druck->log().calls("ShowDocument"), std::vector<std::string>{"ShowDocument(-1)"});
    EXPECT_EQ(druck->log().calls("StartDocument").at(0), "StartDocument(3, 1, \"Fehlende Betriebsmittel\", \"H\", 0)");
}

TEST_F(PrintListTest, WithoutSortFlagLinesKeepTheirOrderAndAMissingTitleIsText2355) {
    liste(1);
    zeile("K70201", "zuerst");
    zeile("K702", "danach");
    ListenAufruf a;
    liste(3, a);
    auto druck = createdPaginors().at(0);
    EXPECT_EQ(druck->title(), textdienst().GetDruckText(2355));
    const std::vector<std::pair<std::string, bool>> erwartet = {{"zuerst", false}, {"danach", true}};
    EXPECT_EQ(koerperTexte(*druck), erwartet);
}

// A second start while a list is open begins again: only the new lines print.
TEST_F(PrintListTest, StartingAgainCountsFromTheHeader) {
    liste(1);
    zeile("K70201", "alt 1");
    zeile("K70201", "alt 2");
    liste(1);
    zeile("K70201", "neu");
    auto druck = drucken();
    ASSERT_NE(druck, nullptr);
    const std::vector<std::pair<std::string, bool>> erwartet = {{"neu", false}};
    EXPECT_EQ(koerperTexte(*druck), erwartet);
    EXPECT_EQ(listFiles(), std::vector<std::string>{});
}

// Adding a line without a list raises the platform's error and touches no
// file, not even one that another routine holds on the first channel.
TEST_F(PrintListTest, LineWithoutAListRaisesAndWritesNothing) {
    const std::filesystem::path fremd = tmp_.path() / "FREMD.BML";
    std::string name = tmp_.folder() + "FREMD.BML";
    Kanal kanal;
    int32_t anz = 0;
    bool warOffen = false;
    DB_Open(name, access::kRecordsShared, kanal, anz, warOffen);
    ASSERT_NE(kanal.nr, 0);
    const std::string vorher = dateiInhalt(fremd);

    EXPECT_EQ(test::raisedError([&] { zeile("K70201", "verloren"); }), err::kBadFileNumber);
    liste(4);  // a list that was never started: nothing to do
    EXPECT_EQ(test::raisedError([&] { zeile("K70201", "verloren"); }), err::kBadFileNumber);
    EXPECT_EQ(dateiInhalt(fremd), vorher);
    EXPECT_EQ(listFiles(), std::vector<std::string>{});
}

TEST_F(PrintListTest, IntoTheCallersDocumentOnANewOrTheCurrentPage) {
    for (int16_t aktion : {31, 32}) {
        SCOPED_TRACE(aktion);
        auto dok = std::make_shared<Paginor_4>();
        dok->StartDocument(-1, 1, "Kalkulation", "Q", 0);
        legendenZustand().LegendeAktuell = "K7";
        liste(1);
        zeile("K70201", "fehlt");
        ListenAufruf a;
        a.druck = dok;
        liste(aktion, a);
        EXPECT_EQ(a.druck, dok);  // the caller's document stays the caller's
        EXPECT_TRUE(dok->documentOpen());
        EXPECT_EQ(dok->log().calls("NewPage").size(), aktion == 31 ? 1u : 0u);
        EXPECT_EQ(legendenZustand().LegendeAktuell, aktion == 31 ? "" : "K7");
        EXPECT_EQ(dok->log().calls("StartDocument").size(), 1u);
        EXPECT_TRUE(createdPaginors().empty());
    }
    // No document to print into.
    liste(1);
    zeile("K70201", "fehlt");
    EXPECT_EQ(test::raisedError([&] { liste(31); }), err::kObjectNotSet);
}

TEST_F(PrintListTest, LegendDrawerLivesOnlyWhileTheListPrints) {
    legendenZustand().LegendeAktuell = "EFB";
    legendenZustand().LegendePar[3] = Variant(5.0);
    // Looks at the legend state as the list's first page begins.
    struct Seitenbeginn : PaginorEvents {
        bool drawer = false, ohneDruckobjekt = false;
        std::string legende = "?";
        void NewPage(int32_t) override {
            const auto& z = legendenZustand();
            drawer = z.LegendeObjekt != nullptr;
            ohneDruckobjekt = drawer && !z.LegendeObjekt->printObject();
            legende = z.LegendeAktuell;
        }
        void EndPage(int32_t) override {}
    };
    auto sink = std::make_shared<Seitenbeginn>();
    setPaginorFactory([sink] {
        auto p = std::make_shared<Paginor_4>();
        p->addEventSink(sink.get());
        return p;
    });
    liste(1);
    zeile("K702", "Kopf");
    drucken();
    EXPECT_TRUE(sink->drawer);
    EXPECT_TRUE(sink->ohneDruckobjekt);
    EXPECT_EQ(sink->legende, "");
    EXPECT_EQ(legendenZustand().LegendeObjekt, nullptr);
    EXPECT_EQ(legendenZustand().LegendeAktuell, "");
    EXPECT_TRUE(legendenZustand().LegendePar[3].isEmpty());
}

// A failing print preview reaches the caller; the file stays until the next
// start deletes it.
TEST_F(PrintListTest, PreviewFailureRaisesAndTheNextStartCleansUp) {
    setPaginorFactory([] {
        auto p = std::make_shared<Paginor_4>();
        p->log().failAtCall(13, err::kPrinterError, "Vorschau gestört");
        return p;
    });
    liste(1);
    zeile("K70201", "eins");
    zeile("K70201", "zwei");
    EXPECT_EQ(test::raisedError([&] { drucken(); }), err::kPrinterError);
    EXPECT_NE(listFile(), "");
    setPaginorFactory(nullptr);
    liste(1);
    ListenAufruf a;
    liste(5, a);
    EXPECT_EQ(a.wert, Variant(int32_t{128}));
    liste(4);
    EXPECT_EQ(listFiles(), std::vector<std::string>{});
}

// With a print folder the pages of the list are there for a person to read.
TEST_F(PrintListTest, PrintedListIsWrittenAsSvgPages) {
    test::TempDir ausgabe;
    setPrintOutputFolder(ausgabe.path());
    liste(1);
    zeile("K702", "FEHLENDE BETRIEBSMITTEL");
    for (int i = 1; i <= 3; ++i) zeile("K70201", "G" + std::to_string(100 + i) + " in Positon 01.0" + std::to_string(i) + " fehlt.");
    drucken();
    const auto dateien = printOutputFiles();
    ASSERT_EQ(dateien.size(), 1u);
    const std::string svg = dateiInhalt(dateien[0]);
    EXPECT_NE(svg.find("FEHLENDE BETRIEBSMITTEL"), std::string::npos);
    EXPECT_NE(svg.find("G103 in Positon 01.03 fehlt."), std::string::npos);
    EXPECT_NE(svg.find("Fehlende Betriebsmittel"), std::string::npos);  // the title in the page head
}

}  // namespace
}  // namespace bau
