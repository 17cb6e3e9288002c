/*
 * Loads small XML files through XML_Laden and checks both outcomes: true with a readable document,
 * or false with a filled parse error and one message box. The fixture writes the files into a
 * temporary folder and installs a scripted dialog host, so the boxes can be read and counted
 * afterwards. The last test also puts a recording file system in front of the current one to see
 * which files a load opens.
 */
#include "base/xml_load.h"

#include "base/settings.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/forwarding.h"
#include "tests/support/test_support.h"

#include <fstream>

namespace bau {
namespace {

class XmlLaden : public test::ApartmentTest {
protected:
    // The title set here is the one expected on the message box, and the host must be in place
    // before the first load that can fail.
    void SetUp() override {
        ApartmentTest::SetUp();
        einstellungen().glAppTitel = "Tevo Orbitex";
        host_ = std::make_shared<ScriptedDialogHost>();
        setDialogHost(host_);
    }
    // Binary mode keeps the bytes exactly as given, which the encoding cases and the reported
    // positions depend on. The returned path is folder plus name without a separator between them,
    // so folder() has to end with one.
    std::string put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
        return dir_.folder() + name;
    }
    test::TempDir dir_;
    // Kept here as well as handed to setDialogHost, so that a test can still ask it for the boxes.
    std::shared_ptr<ScriptedDialogHost> host_;
};

TEST_F(XmlLaden, BrokenFileShowsTheSixLinesAndGivesFalse) {
    // The fault is in the fourth line, where MATCH is closed by MATC; declaration, root and the
    // first address take up the three lines before it.
    const std::string pfad = put("Adressen.xml", "<?xml version=\"1.0\"?>\n<Adressen Version=\"4.00\">\n"
                                                 "  <Adresse><MATCH>BAU</MATCH></Adresse>\n"
                                                 "  <Adresse><MATCH>HOLZ</MATC></Adresse>\n</Adressen>\n");
    XmlDocument dok;
    EXPECT_EQ(XML_Laden(dok, pfad), Variant(false));
    EXPECT_FALSE(dok.async());  // loaded synchronously
    EXPECT_TRUE(dok.validateOnParse());
    const XmlParseError& e = dok.parseError();
    // The number itself is not pinned, only that there is one; the box text below is put together
    // from whatever the parser reported.
    EXPECT_NE(e.ErrorCode, 0);
    EXPECT_EQ(e.Line, 4);
    EXPECT_EQ(e.srcText, "  <Adresse><MATCH>HOLZ</MATC></Adresse>");
    EXPECT_EQ(e.URL, pfad);
    auto boxen = host_->messageBoxes();
    ASSERT_EQ(boxen.size(), 1u);
    EXPECT_EQ(boxen[0].style, vbOKOnly);
    EXPECT_EQ(boxen[0].title, "Tevo Orbitex");
    EXPECT_EQ(boxen[0].text, "Error #: " + std::to_string(e.ErrorCode) + ": " + e.reason + "\r\n" +
                                 "Zeile #: 4\r\n" +
                                 "Position in Zeile: " + std::to_string(e.linepos) + "\r\n" +
                                 "Position In File: " + std::to_string(e.filepos) + "\r\n" +
                                 "Source Text: " + e.srcText + "\r\n" +
                                 "Document URL: " + pfad + "\r\n");
    // Lower bounds only, so the parser may point anywhere near the wrong tag. In its line, 22
    // characters stand before "</MATC>"; the three lines before it take 22, 26 and 40 bytes, so
    // the line starts after 88.
    EXPECT_GT(e.linepos, 20);
    EXPECT_GT(e.filepos, 80);
}

// Failures the parser does not see itself: a missing file, two roots, text
// beside the root, an encoding the server does not read.
TEST_F(XmlLaden, OtherFailuresAreReportedTheSameWay) {
    // The first file is never written, and the last exists but has no content at all.
    const std::string faelle[] = {
        dir_.folder() + "fehlt.xml",
        put("zwei.xml", "<a/><b/>"),
        put("text.xml", "<a/>danach"),
        put("kyrillisch.xml", "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a/>"),
        put("leer.xml", ""),
    };
    for (const std::string& pfad : faelle) {
        SCOPED_TRACE(pfad);
        // A new document for each file, so no error or root is carried over from the previous one.
        XmlDocument dok;
        EXPECT_EQ(XML_Laden(dok, pfad), Variant(false));
        EXPECT_NE(dok.parseError().ErrorCode, 0);
        EXPECT_FALSE(dok.parseError().reason.empty());
        // Two of the files begin with a complete root element, but after a failed load not even
        // that part may remain in the document.
        EXPECT_TRUE(dok.documentElement().isNothing());
    }
    // The host serves the whole loop, so the total equals the number of files only when none is
    // reported twice or silently.
    EXPECT_EQ(host_->messageBoxes().size(), std::size(faelle));
}

// Texts come out in Windows-1252 whatever the file's encoding; whitespace
// between elements is no node, a comment is.
TEST_F(XmlLaden, WellFormedFilesLoadInTheirEncoding) {
    const std::string umlaute = "Müller & Söhne";  // Windows-1252 here
    // In UTF-8 the two umlauts take two bytes each. A hex escape runs on while hex digits follow;
    // the letters l and h end it here.
    const std::string utf8 = "M\xC3\xBCller &amp; S\xC3\xB6hne";
    // The bytes FF FE mark UTF-16 with the low byte first, so each ASCII character below is
    // followed by a zero byte.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<a Version=\"4.00\"><!-- x --><b>M") ) utf16 += std::string{c, '\0'};
    // The length 2 is needed: without it the string would end at the zero byte and all later pairs
    // would be shifted by one.
    utf16 += std::string("\xFC\0", 2);
    for (char c : std::string("ller &amp; S")) utf16 += std::string{c, '\0'};
    utf16 += std::string("\xF6\0", 2);
    for (char c : std::string("hne</b>\n  <c/></a>")) utf16 += std::string{c, '\0'};
    // Two files have no declaration and are recognised by their byte order mark alone. Some have
    // blanks or line breaks between the elements and some none, yet all must give the same three
    // children.
    const std::string faelle[] = {
        put("utf8.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a Version=\"4.00\">\n  <!-- x -->\n  <b>" +
                            utf8 + "</b>\n  <c/>\n</a>\n"),
        put("bom.xml", "\xEF\xBB\xBF<a Version=\"4.00\"><!-- x --><b>" + utf8 + "</b> <c/></a>"),
        put("ansi.xml", "<?xml version=\"1.0\" encoding=\"Windows-1252\"?><a Version=\"4.00\"><!-- x --><b>"
                        "M\xFCller &amp; S\xF6hne</b><c/></a>"),
        put("latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a Version='4.00'><!-- x -->"
                          "<b>M\xFCller &amp; S\xF6hne</b><c/></a>"),
        put("utf16.xml", utf16),
    };
    for (const std::string& pfad : faelle) {
        SCOPED_TRACE(pfad);
        XmlDocument dok;
        // Stops here on failure, since the lines below need a root element.
        ASSERT_EQ(XML_Laden(dok, pfad), Variant(true));
        EXPECT_EQ(dok.readyState(), 4);
        XmlNode wurzel = dok.documentElement();
        EXPECT_EQ(wurzel.nodeName(), "a");
        EXPECT_EQ(wurzel.getAttribute("Version"), "4.00");
        auto kinder = wurzel.childNodes();
        ASSERT_EQ(kinder.size(), 3u);
        EXPECT_EQ(kinder[0].nodeType(), kXmlComment);
        EXPECT_EQ(kinder[1].nodeName(), "b");
        EXPECT_EQ(kinder[1].text(), umlaute);
        EXPECT_EQ(kinder[2].nodeName(), "c");
    }
    EXPECT_TRUE(host_->messageBoxes().empty());
}

// Records which files the server opens.
class OpenRecorder : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    // The path is noted before the call is passed on, so an attempt that fails is recorded too.
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        opened.push_back(path);
        return ForwardingFileSystem::open(path, mode, file);
    }
    std::vector<std::string> opened;
};

// An external entity or DTD is never fetched: its reference stays as written.
TEST_F(XmlLaden, ExternalEntitiesAreNeverRead) {
    const std::string geheim = put("geheim.txt", "GEHEIM");
    put("extern.dtd", "<!ENTITY intern \"AUS DTD\">");
    // Three separate reasons to open another file: the external DTD, the general entity xxe used
    // in text and attribute, and the parameter entity p, which is referenced within the DOCTYPE
    // itself.
    const std::string pfad = put(
        "xxe.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"" + dir_.folder() + "extern.dtd\" [\n"
                   "  <!ENTITY xxe SYSTEM \"file://" + geheim + "\">\n"
                   "  <!ENTITY % p SYSTEM \"" + geheim + "\"> %p;\n]>\n<a><b>&xxe;</b><c x=\"&xxe;\"/></a>\n");
    auto recorder = std::make_shared<OpenRecorder>(currentFileSystem());
    setFileSystem(recorder);
    XmlDocument dok;
    ASSERT_EQ(XML_Laden(dok, pfad), Variant(true));
    const XmlNode wurzel = dok.documentElement();
    EXPECT_EQ(wurzel.text().find("GEHEIM"), std::string::npos);
    EXPECT_EQ(wurzel.text(), "&xxe;");
    EXPECT_EQ(wurzel.childNodes().at(1).getAttribute("x"), "&xxe;");
    // Comparing the whole list also shows that the document itself is opened just once.
    EXPECT_EQ(recorder->opened, std::vector<std::string>{pfad});
    setFileSystem(nullptr);
}

}  // namespace
}  // namespace bau
