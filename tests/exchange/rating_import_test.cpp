// The import of rating workbooks into "STAMM___.ADB": the fixture workbooks
// are real ".xls" files written by xlwt (tests/data/rating_workbooks).

#include "tests/exchange/rating_fixture.h"

#include "base/date_text.h"
#include "core/automation_error.h"
#include "platform/fs/file_system.h"
#include "platform/locale/locale.h"
#include "platform/textservice/textdienst.h"
#include "records/file_copy.h"

#include <gtest/gtest.h>

#include <functional>

namespace bau::test {
namespace {

std::string le16(int v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string le32(int32_t v) { return le16(v & 0xFFFF) + le16((v >> 16) & 0xFFFF); }

using RatingImportTest = RatingTest;

TEST_F(RatingImportTest, FixtureWorkbookBecomesSortedRatingsByteForByte) {
    importFile(workbook("Bewertung_PLT.xls"));
    // The open dialog as the import sets it up.
    const std::vector<ShownDialog> files = dialogs_->fileDialogs();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].file.kind, FileDialogKind::Open);
    EXPECT_EQ(files[0].file.Flags, 2054);
    EXPECT_EQ(files[0].file.InitDir, out_.folder());
    EXPECT_EQ(files[0].file.DialogTitle, "Lieferantenbeurteilung importieren");
    EXPECT_EQ(files[0].file.Filter, textdienst().GetText(14615) + " (*.XLS)|*.XLS");

    // Rows without a match code are skipped; "mayer" is stored upper-cased
    // and sorts after "HUBER".
    const std::vector<std::string> s = slots();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].substr(0, 68), key("HUBER", "Baustelle S\xFC" "d", "Elektro"));
    const std::string& m = s[1];
    const int32_t head = Record(m).int32(241);
    EXPECT_GT(head, 1);
    const std::string expected =
        key("MAYER", "Baustelle Nord", "Maurer") + padded("Sub Bauleiter", 30) + padded("Sub Polier", 30) +
        padded("Eigener BL", 30) + padded("Eigener OBL", 30) + "anna  " + le32(Dat_TextZuNum(Variant("01.03.2024"))) +
        "bert  " + le32(Dat_TextZuNum(Variant("02.03.2024"))) + "carl  " +
        le32(Dat_TextZuNum(Variant("04.03.2024"))) +
        // A mark of 2.6 is rounded to a whole mark before it is scaled; the
        // total keeps two decimals.
        le16(300) + le16(200) + le16(400) + std::string(12, '\0') + le16(100) + le16(245) + le32(head) +
        std::string(12, '\0');
    EXPECT_EQ(m, expected);
    EXPECT_EQ(ratings_->adbChannel().nr, 0);  // closed again
    EXPECT_TRUE(reports_.empty());
}

TEST_F(RatingImportTest, NothingIsImportedWithoutAnExactPltName) {
    struct Case {
        const char* what;
        std::optional<std::string> answer;
    };
    const std::string lower = workbook("Klein_plt.xls");
    const std::string noName = out_.folder() + "ohne.xls";
    for (const Case& c : {Case{"lower case", lower}, Case{"cancel", std::nullopt}, Case{"no _PLT", noName}}) {
        dialogs_->fileAnswer(c.answer);
        ratings_->LiefBeurtAdrImport(grid_);
        EXPECT_FALSE(std::filesystem::exists(adr_.path() / "STAMM___.ADB")) << c.what;
    }
    // A file named as a rating workbook that is none: ended before the
    // central file is opened.
    std::ofstream(out_.path() / "Kaputt_PLT.xls", std::ios::binary) << std::string(600, '\x17');
    importFile(out_.folder() + "Kaputt_PLT.xls");
    EXPECT_FALSE(std::filesystem::exists(adr_.path() / "STAMM___.ADB"));
    EXPECT_TRUE(reports_.empty());
}

// Workbooks whose bytes broke the workbook library (a process ended by
// SIGSEGV, reads past its buffers), named as rating workbooks: each ends
// the import as one that cannot be read, this program alive, nothing
// written and the grid as it was.
TEST_F(RatingImportTest, ADamagedWorkbookEndsTheImportAndTheProgramLives) {
    const char* data = std::getenv("BAUSERVER_TEST_DATA");  // set by CTest
    ASSERT_NE(data, nullptr);
    std::vector<std::filesystem::path> damaged;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(data) / "rating_workbook_fuzz"))
        if (e.path().filename().string().rfind("library_", 0) == 0) damaged.push_back(e.path());
    ASSERT_GE(damaged.size(), 2u);
    grid_.setMaxRows(3);
    grid_.setCellText(1, 1, "vorher");
    for (const std::filesystem::path& from : damaged) {
        const std::string name = from.stem().string() + "_PLT.xls";
        std::filesystem::copy_file(from, out_.path() / name, std::filesystem::copy_options::overwrite_existing);
        importFile(out_.folder() + name);
        EXPECT_FALSE(std::filesystem::exists(adr_.path() / "STAMM___.ADB")) << name;
        EXPECT_EQ(grid_.MaxRows(), 3) << name;
        EXPECT_EQ(grid_.cellText(1, 1), "vorher") << name;
    }
    EXPECT_TRUE(reports_.empty());
    EXPECT_TRUE(dialogs_->messageBoxes().empty());
}

TEST_F(RatingImportTest, SecondImportAsksBeforeItOverwrites) {
    importFile(workbook("Bewertung_PLT.xls"));
    const std::string first = central();
    const auto follow = bytes("STAMM___.ADF").size();

    // The same rows again with other marks and texts: "mayer" answered No,
    // "HUBER" Yes. Each duplicate shows 18990 before the question.
    const std::string again = memoryBook("Zweit_PLT.xls", {row("mayer", "Baustelle Nord", "Maurer", "5", "4,5", "neu"),
                                                           row("HUBER", "Baustelle S\xFC" "d", "Elektro", "3", "3", "")});
    dialogs_->clear();
    dialogs_->answer(vbOK).answer(vbNo).answer(vbOK).answer(vbYes);
    importFile(again);
    const std::vector<std::string> texts = boxTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_NE(texts[0].find("MAYER"), std::string::npos);
    EXPECT_EQ(texts[1], "Vorhandenen Daten \xFC" "berschreiben?");
    EXPECT_EQ(dialogs_->messageBoxes()[1].title, "Frage");
    EXPECT_EQ(dialogs_->messageBoxes()[1].style, vbYesNo | vbQuestion);

    const std::vector<std::string> s = slots();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1], first.substr(512, 256));               // No: "MAYER" kept whole
    EXPECT_EQ(Record(s[0]).int16(219), 300);               // Yes: "HUBER" replaced
    EXPECT_EQ(Record(s[0]).int16(239), 300);
    EXPECT_EQ(s[0].substr(68, 30), std::string(30, ' '));  // the fields the new row left empty
    EXPECT_EQ(bytes("STAMM___.ADF").size(), follow);

    // Yes over a rating with a text writes the new text into its blocks.
    const int32_t head = Record(s[1]).int32(241);
    dialogs_->clear();
    dialogs_->answer(vbOK).answer(vbYes);
    importFile(memoryBook("Dritt_PLT.xls", {row("MAYER", "Baustelle Nord", "Maurer", "1", "1", "anders")}));
    EXPECT_EQ(Record(slots()[1]).int32(241), head);
    EXPECT_EQ(bytes("STAMM___.ADF").size(), follow);
    ratings_->OpenLiefBeuAdr();
    ratings_->LiefBeurtAdrToSS(grid_, "MAYER");
    EXPECT_EQ(grid_.cellText(1, 25), "anders");
}

TEST_F(RatingImportTest, MarkBeyondAnIntegerRaisesSixAndClosesTheFile) {
    const std::string book = memoryBook("Gross_PLT.xls", {row("ERSTER", "A", "Maurer", "1", "1", ""),
                                                          row("ZWEITER", "B", "Maurer", "400", "1", "")});
    dialogs_->fileAnswer(book);
    try {
        ratings_->LiefBeurtAdrImport(grid_);
        ADD_FAILURE() << "no overflow";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_EQ(ratings_->adbChannel().nr, 0);
    // The rows before it stay imported; the failing one left nothing.
    const std::vector<std::string> s = slots();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].substr(0, 10), "ERSTER    ");
}

TEST_F(RatingImportTest, LongCellTextsAreCutToTheirFields) {
    std::vector<std::string> r = row(std::string(14, 'k'), std::string(60, 's'), "Maurer", "1", "1", "");
    r[7] = "benutzer";
    importFile(memoryBook("Lang_PLT.xls", {r}));
    const std::vector<std::string> s = slots();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].substr(0, 68), key(std::string(10, 'K'), std::string(43, 's'), "Maurer"));
    EXPECT_EQ(s[0].substr(188, 6), "benutz");
}

}  // namespace
}  // namespace bau::test

namespace bau::test {
namespace {

TEST_F(RatingImportTest, GridShowsTheWorkbookAsItsCellsRead) {
    GridModel g("SS");
    std::vector<std::string> sheets;
    int16_t count = 0, handle = 0;
    ASSERT_TRUE(g.listWorkbookSheets(workbook("Bewertung_PLT.xls"), sheets, count, "", handle, true));
    EXPECT_EQ(sheets, (std::vector<std::string>{"Beurteilungen", "Zweites"}));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(g.importWorkbookSheet(handle, 0));
    EXPECT_EQ(g.MaxRows(), 4);
    EXPECT_EQ(g.MaxCols(), 25);
    EXPECT_EQ(g.cellText(1, 9), "01.03.2024");
    EXPECT_EQ(g.cellText(1, 14), "2,6");
    EXPECT_EQ(g.cellText(1, 25), "Gute Arbeit, p\xFCnktlich");
    EXPECT_EQ(g.cellText(2, 2), "Baustelle S\xFC" "d");
    EXPECT_FALSE(g.importWorkbookSheet(handle, 2));
    EXPECT_FALSE(g.importWorkbookSheet(int16_t(handle + 1), 0));
    // The locale's decimal sign.
    LocaleProfile en;
    en.decimalSep = '.';
    en.thousandsSep = ',';
    setCurrentLocale(en);
    ASSERT_TRUE(g.importWorkbookSheet(handle, 0));
    EXPECT_EQ(g.cellText(1, 24), "2.45");
    // A missing file lists nothing.
    EXPECT_FALSE(g.listWorkbookSheets(out_.folder() + "fehlt.xls", sheets, count, "", handle, true));
}

TEST_F(RatingImportTest, ExportFolderSettingAndCurrentFolderStayAsTheyWere) {
    const std::string missing = out_.folder() + "fehlt/";
    einstellungen().glExpPf = missing;
    const std::string before = fileSystem().currentDirectory();
    dialogs_->fileAnswer(std::nullopt);
    ratings_->LiefBeurtAdrImport(grid_);
    EXPECT_EQ(einstellungen().glExpPf, missing);
    EXPECT_EQ(fileSystem().currentDirectory(), before);
    ASSERT_EQ(dialogs_->fileDialogs().size(), 1u);
    EXPECT_EQ(dialogs_->fileDialogs()[0].file.InitDir, missing);
}

// The client's current folder comes back exactly after an import and after
// a change that fails, whatever its name, even where a folder of its "?"
// form exists: a relative name then lands where the client started, or is
// refused there naming the character Windows-1252 lacks, and nothing
// reaches the "?" folder or stays in the export folder.
TEST_F(RatingImportTest, TheCurrentFolderComesBackExactlyWhateverItsName) {
    struct Case {
        const char* folder;  // UTF-8
        bool spelt;
    } cases[] = {{"arbeit\xC3\xA4", true}, {"arbeit\xC5\x82", false}};
    for (const Case& c : cases) {
        TempDir start;
        std::filesystem::create_directory(start.path() / c.folder);
        std::filesystem::create_directory(start.path() / "arbeit?");
        const FolderMark hier{(start.path() / c.folder).string()};
        FileSystem& fs = fileSystem();
        ASSERT_TRUE(fs.returnToDirectory(hier).ok()) << c.folder;

        // The row's own import, not an earlier row's, fills the central file.
        std::filesystem::remove(adr_.path() / "STAMM___.ADB");
        importFile(workbook("Bewertung_PLT.xls"));
        EXPECT_EQ(slots().size(), 2u) << c.folder;
        EXPECT_EQ(fs.markCurrentDirectory().os, hier.os) << c.folder;
        std::string pfad = start.folder() + "x?y";  // refused: the path becomes the current folder
        D_ChDir(pfad);
        EXPECT_EQ(fs.markCurrentDirectory().os, hier.os) << c.folder;

        std::unique_ptr<File> file;
        const Status s = fs.open("NEU.DAT", OpenMode{Access::readWrite, true, Share::denyNone}, file);
        if (c.spelt) {
            EXPECT_TRUE(s.ok()) << c.folder << ": " << s.detail;
            EXPECT_TRUE(std::filesystem::exists(start.path() / c.folder / "NEU.DAT")) << c.folder;
        } else {
            EXPECT_EQ(s.code, err::kBadFileName) << c.folder;
            EXPECT_NE(s.detail.find("U+0142"), std::string::npos) << s.detail;
            EXPECT_TRUE(std::filesystem::is_empty(start.path() / c.folder));
        }
        file.reset();
        EXPECT_TRUE(std::filesystem::is_empty(start.path() / "arbeit?")) << c.folder;
        EXPECT_FALSE(std::filesystem::exists(out_.path() / "NEU.DAT")) << c.folder;
        ASSERT_TRUE(fs.changeDirectory(out_.folder()).ok());
    }
}

// A file dialog during which the folder the import left is taken away.
class FolderTakenDuringTheDialog : public ScriptedDialogHost {
public:
    explicit FolderTakenDuringTheDialog(std::function<void()> take) : take_(std::move(take)) {}
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override {
        take_();
        return ScriptedDialogHost::fileDialog(request);
    }

private:
    std::function<void()> take_;
};

// The client's current folder removed or renamed while the import's file
// dialog is open: the way back is reported, the workbook (named in full)
// is imported all the same, and the client's next relative name is refused
// naming the folder, never made in the export folder or anywhere else.
TEST_F(RatingImportTest, AFolderGoneWhileTheDialogIsOpenIsToldAndNotLeftForTheExportFolder) {
    struct Case {
        const char* what;
        bool renamed;
        const char* why;
    } cases[] = {{"removed", false, "ist entfernt worden"}, {"renamed", true, "ist umbenannt oder verschoben worden"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir start;
        const std::filesystem::path arbeit = start.path() / "arbeit";
        std::filesystem::create_directory(arbeit);
        FileSystem& fs = fileSystem();
        ASSERT_TRUE(fs.changeDirectory(start.folder() + "arbeit").ok());
        auto host = std::make_shared<FolderTakenDuringTheDialog>([&] {
            if (c.renamed)
                std::filesystem::rename(arbeit, start.path() / "anders");
            else
                std::filesystem::remove(arbeit);
        });
        dialogs_ = host;
        setDialogHost(host);
        reports_.clear();
        std::filesystem::remove(adr_.path() / "STAMM___.ADB");
        importFile(workbook("Bewertung_PLT.xls"));

        ASSERT_EQ(reports_.size(), 1u);
        EXPECT_EQ(reports_[0].nr, err::kPathNotFound);
        EXPECT_EQ(reports_[0].source, "ADRV3Cls:LiefBeurtAdrImport");
        EXPECT_EQ(slots().size(), 2u);
        EXPECT_EQ(fs.currentDirectory(), start.folder() + "arbeit");

        std::unique_ptr<File> file;
        const Status s = fs.open("NEU.DAT", OpenMode{Access::readWrite, true, Share::denyNone}, file);
        EXPECT_EQ(s.code, err::kPathNotFound);
        EXPECT_TRUE(s.detail.starts_with("Der aktuelle Ordner \"" + start.folder() + "arbeit\" " + c.why))
            << s.detail;
        EXPECT_FALSE(std::filesystem::exists(out_.path() / "NEU.DAT"));
        EXPECT_FALSE(std::filesystem::exists(arbeit / "NEU.DAT"));
        EXPECT_FALSE(std::filesystem::exists(start.path() / "anders" / "NEU.DAT"));
        ASSERT_TRUE(fs.changeDirectory(out_.folder()).ok());
    }
}

}  // namespace
}  // namespace bau::test
