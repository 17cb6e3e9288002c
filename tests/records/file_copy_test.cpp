#include "base/settings.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/faulty_file_system.h"
#include "records/file_copy.h"
#include "records/io_error_dialog.h"
#include "tests/records/channel_fixture.h"

#include <filesystem>

namespace bau::test {
namespace {

using FileHelpers = ChannelTest;

TEST_F(FileHelpers, ChDirFallsBackToTheExportFolderOrStaysWhereItIs) {
    std::filesystem::create_directory(dir_.path() / "export");
    std::filesystem::create_directory(dir_.path() / "start");
    einstellungen().glExpPf = at("export/");
    ASSERT_TRUE(fileSystem().changeDirectory(at("start")).ok());

    std::string pfad = at("fehlt");
    D_ChDir(pfad);
    EXPECT_EQ(pfad, at("export/"));
    EXPECT_EQ(fileSystem().currentDirectory(), at("export"));

    // Another error: the path becomes the current folder.
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    faulty->failAt(FsCall::changeDirectory, 1, err::kDeviceIo);
    pfad = at("start");
    D_ChDir(pfad);
    EXPECT_EQ(pfad, at("export"));
    EXPECT_EQ(faulty->calls(FsCall::changeDirectory), 2);

    // Three failures: nothing changes but the caller's variable.
    einstellungen().glExpPf = at("auch-nicht/");
    pfad = at("fehlt");
    D_ChDir(pfad);
    EXPECT_EQ(pfad, at("auch-nicht/"));
    EXPECT_EQ(fileSystem().currentDirectory(), at("export"));
    EXPECT_EQ(faulty->calls(FsCall::changeDirectory), 5);
}

// A current folder Windows-1252 cannot spell, beside a folder of its "?"
// form: a change that fails stays in it, not in the "?" folder its text
// would name; a change that works leaves it, and a change back by its text
// (what currentDirectory() gives) fails and stays where it is, so only the
// mark comes back to it. Where the client is, is seen by a relative name:
// refused naming the character in the folder, made in the export folder.
TEST_F(FileHelpers, ChDirStaysInAFolderWindows1252CannotSpell) {
    std::filesystem::create_directory(dir_.path() / "export");
    std::filesystem::create_directory(dir_.path() / "start\xC5\x82");
    std::filesystem::create_directory(dir_.path() / "start?");
    einstellungen().glExpPf = at("export/");
    FileSystem& fs = fileSystem();
    const FolderMark hier{(dir_.path() / "start\xC5\x82").string()};
    ASSERT_TRUE(fs.returnToDirectory(hier).ok());
    const auto inTheFolder = [&](const char* when) {
        std::unique_ptr<File> file;
        const Status s = fs.open("NEU.DAT", OpenMode{Access::readWrite, true, Share::denyNone}, file);
        EXPECT_EQ(s.code, err::kBadFileName) << when;
        EXPECT_NE(s.detail.find("U+0142"), std::string::npos) << when << ": " << s.detail;
    };
    const auto inTheExportFolder = [&](const std::string& name) {
        std::unique_ptr<File> file;
        EXPECT_TRUE(fs.open(name, OpenMode{Access::readWrite, true, Share::denyNone}, file).ok()) << name;
        EXPECT_TRUE(std::filesystem::exists(dir_.path() / "export" / name)) << name;
    };

    std::string pfad = at("x*y");
    D_ChDir(pfad);
    EXPECT_EQ(pfad, at("start?"));  // the folder's text, which names nothing
    inTheFolder("after a change that failed");
    const std::string text = pfad;
    D_ChDir(pfad);
    inTheFolder("after a change to its text");

    pfad = at("export");
    D_ChDir(pfad);
    inTheExportFolder("A.DAT");
    pfad = text;
    D_ChDir(pfad);
    EXPECT_EQ(pfad, at("export"));
    inTheExportFolder("B.DAT");
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "start?"));

    ASSERT_TRUE(fs.returnToDirectory(hier).ok());
    inTheFolder("back by the mark");
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path() / "start\xC5\x82"));
}

TEST_F(FileHelpers, FileCopyRetriesWhileTheUserSaysSo) {
    auto host = std::make_shared<ScriptedDialogHost>();
    setDialogHost(host);
    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
    setFileSystem(faulty);
    put("quelle.txt", "Inhalt");

    faulty->failAt(FsCall::copy, 1, err::kPermissionDenied);
    host->form({FormAction::press("Cmd1", 1)});
    EXPECT_TRUE(D_FileCopy(at("quelle.txt"), at("ziel.txt")));
    EXPECT_EQ(get("ziel.txt"), "Inhalt");
    EXPECT_EQ(FehlerKontext(), "D_FileCopy | " + at("quelle.txt"));

    std::string buttons;
    host->form({FormAction::call([&](FormModel& f) {
                    for (int16_t k = 0; k < 4; ++k) buttons += f.control("Cmd1", k).Enabled() ? '1' : '0';
                }),
                FormAction::press("Cmd1", 0)});
    EXPECT_FALSE(D_FileCopy(at("fehlt.txt"), at("ziel2.txt")));
    EXPECT_FALSE(exists("ziel2.txt"));
    EXPECT_EQ(buttons, "1101");
    EXPECT_EQ(host->forms().back().title, "Fehler 53");
}

}  // namespace
}  // namespace bau::test
