/*
 * Checks the file helpers against real files in a temporary folder. A missing file or a folder
 * counts as not existing and has size 0, so a size of 0 alone does not tell an empty file from a
 * missing one.
 */
#include "platform/utility/files.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace bau::util {
namespace {

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written before the
    // caller asks for the size.
    std::ofstream(p, std::ios::binary) << bytes;
}

TEST(Files, ExistAndFileSize) {
    test::TempDir dir;
    writeFile(dir.path() / "LV01.PLV", "12345");
    std::filesystem::create_directory(dir.path() / "Ordner");

    EXPECT_TRUE(Exist(dir.folder() + "LV01.PLV"));
    EXPECT_EQ(FileSize(dir.folder() + "LV01.PLV"), 5);
    EXPECT_FALSE(Exist(dir.folder() + "FEHLT.PLV"));
    EXPECT_EQ(FileSize(dir.folder() + "FEHLT.PLV"), 0);
    EXPECT_FALSE(Exist(dir.folder() + "Ordner"));  // a folder is no file
    EXPECT_EQ(FileSize(dir.folder() + "Ordner"), 0);
    EXPECT_FALSE(Exist(""));
}

TEST(Files, PathsAreServerTextsInWindows1252) {
    test::TempDir dir;
    writeFile(dir.path() / "M\xC3\xBCller.txt", "abc");  // the name on disk is UTF-8
    // The byte FC stands for the same letter as C3 BC on disk, so the lookup must convert the
    // name.
    EXPECT_TRUE(Exist(dir.folder() + "M\xFCller.txt"));
    EXPECT_EQ(FileSize(dir.folder() + "M\xFCller.txt"), 3);
}

TEST(Files, ClipFileCutsAndNeverGrows) {
    test::TempDir dir;
    const std::string f = dir.folder() + "DATEI.BML";
    writeFile(dir.path() / "DATEI.BML", std::string(1000, 'x'));

    ASSERT_TRUE(ClipFile(f, 384).ok());
    EXPECT_EQ(FileSize(f), 384);
    // A length beyond the end succeeds and changes nothing.
    ASSERT_TRUE(ClipFile(f, 2000).ok());
    EXPECT_EQ(FileSize(f), 384);
    ASSERT_TRUE(ClipFile(f, 0).ok());
    EXPECT_EQ(FileSize(f), 0);
    EXPECT_TRUE(Exist(f));

    EXPECT_EQ(ClipFile(f, -1).code, 5);
    EXPECT_EQ(ClipFile(dir.folder() + "FEHLT.BML", 0).code, 53);
}

}  // namespace
}  // namespace bau::util
