// A current folder that is gone: removed before the client started, removed
// or renamed while it runs, or put back under its name as another folder.
// Every relative name is refused (76), naming the folder and why; nothing
// is found or made by it anywhere ("/", the home, the folders beside), and
// absolute names work as ever. The process's own current folder is the
// child's (a forked process each); the apartment's changes run here.

#include "core/apartment.h"
#include "platform/fs/written_beside.h"
#include "tests/fs/fs_fixture.h"
#include "tests/support/forked.h"

#include <filesystem>
#include <functional>
#include <sstream>

#include <unistd.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

class GoneCurrentFolder : public FsTest {
protected:
    // Each relative name a client may give, tried in the current folder:
    // one line per try, "<what> <code> <detail>".
    static std::string triedRelative(const std::string& neu) {
        FileSystem& fs = fileSystem();
        std::string said;
        const auto say = [&](const char* what, const Status& s) {
            said += std::string(what) + " " + std::to_string(s.code) + " " + s.detail + "\n";
        };
        int64_t bytes = 0;
        say("size", fs.fileSize("etc/hostname", bytes));
        say("exists", fs.exists("etc/hostname") ? Status::Error(1, "found") : Status::Ok());
        std::unique_ptr<File> file;
        say("open", fs.open(neu, OpenMode{Access::readWrite, true, Share::denyNone}, file));
        say("whole", fs.createWhole(neu, "x"));
        say("beside", writeBeside(neu, "x"));
        say("folder", fs.createFolder(neu + ".d"));
        std::vector<DirEntry> entries;
        say("list", fs.list("*", entries));
        say("change", fs.changeDirectory("unten"));
        return said;
    }
    // A name no other test and no earlier run leaves in "/" or the home.
    static std::string fresh() { return "NEU-" + std::to_string(::getpid()) + ".DAT"; }
};

// Every try refused with 76, naming the folder and why, and the name given.
void expectRefused(const std::string& said, const std::string& folder, const std::string& why,
                   const std::string& neu) {
    std::istringstream lines(said);
    std::string line;
    int tries = 0;
    for (; std::getline(lines, line); ++tries) {
        const std::string what = line.substr(0, line.find(' '));
        if (what == "exists") {
            EXPECT_EQ(line, "exists 0 ");
            continue;
        }
        EXPECT_TRUE(line.starts_with(what + " 76 Der aktuelle Ordner \"" + folder + "\" " + why)) << line;
        const std::string given = what == "size" || what == "exists" ? "etc/hostname"
                                  : what == "folder"                 ? neu + ".d"
                                  : what == "list"                   ? "."
                                  : what == "change"                 ? "unten"
                                                                     : neu;
        EXPECT_NE(line.find("; \"" + given + "\" wird nicht ge\xF6" "ffnet"), std::string::npos) << line;
        EXPECT_EQ(line.find(".neu"), std::string::npos) << line;
    }
    EXPECT_EQ(tries, 8);
}

// The process's own current folder: removed before the first name, removed
// after names were resolved in it, and removed with a new folder of its
// name made in its place. Each in a child, whose folder it is.
TEST_F(GoneCurrentFolder, TheProcessesFolderRemovedRefusesRelativeNamesFromTheStart) {
    struct Case {
        const char* what;
        bool usedFirst;     // names resolved in it before it went
        bool madeAgain;     // a new folder of its name
        const char* why;
    } cases[] = {
        {"removed before the start", false, false, "ist entfernt worden"},
        {"removed after the first name", true, false, "ist entfernt worden"},
        {"a new folder in its place", true, true, "ist entfernt worden, und ein anderer Ordner tr\xE4gt jetzt"},
    };
    const std::string neu = fresh();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const stdfs::path weg = dir_.path() / "weg";
        std::string said = toldByChild([&](std::string& told) {
            if (::mkdir(weg.c_str(), 0700) != 0 || ::chdir(weg.c_str()) != 0) return 2;
            Apartment::reset();
            if (c.usedFirst) {
                std::unique_ptr<File> file;
                if (!fileSystem().open("ERST.DAT", OpenMode{Access::readWrite, true, Share::denyNone}, file).ok())
                    return 3;
                file.reset();
                if (::unlink("ERST.DAT") != 0) return 4;
            }
            if (::rmdir(weg.c_str()) != 0) return 5;
            if (c.madeAgain && ::mkdir(weg.c_str(), 0700) != 0) return 6;
            told = triedRelative(neu);
            // The folder's name as far as it is known, never "/".
            told += "current " + fileSystem().currentDirectory() + "\n";
            int64_t bytes = 0;
            told += "absolute " + std::to_string(fileSystem().fileSize("/etc/hostname", bytes).code) + " " +
                    std::to_string(writeBeside(dir_.folder() + "GANZ.TXT", "ganz").code) + "\n";
            return 0;
        });
        for (const stdfs::path& nowhere : {stdfs::path("/"), home_.path(), dir_.path()}) {
            EXPECT_FALSE(stdfs::exists(nowhere / neu)) << nowhere;
            EXPECT_FALSE(stdfs::exists(nowhere / (neu + ".d"))) << nowhere;
        }
        if (c.madeAgain) {
            EXPECT_TRUE(stdfs::is_empty(weg));
        }
        stdfs::remove_all(weg);
        for (const std::string& made : {neu, neu + ".d"}) stdfs::remove_all(stdfs::path("/") / made);
        const std::string current = "current " + dir_.folder() + "weg\n";
        const std::size_t at = said.find(current);
        EXPECT_NE(at, std::string::npos) << said;
        if (at != std::string::npos) {
            expectRefused(said.substr(0, at), dir_.folder() + "weg", c.why, neu);
            EXPECT_EQ(said.substr(at + current.size()), "absolute 0 0\n");
        }
        EXPECT_EQ(get("GANZ.TXT"), "ganz");
        stdfs::remove(dir_.path() / "GANZ.TXT");
    }
}

// The apartment's current folder, gone while it runs, and a mark whose
// folder is gone on the way back: refused until a change goes to a folder
// that is there; never the folder the client left.
TEST_F(GoneCurrentFolder, TheApartmentsFolderGoneMeanwhileIsToldNeverReplaced) {
    struct Case {
        const char* what;
        std::function<void(const stdfs::path&)> away;
        bool byMark;  // gone while the client was elsewhere, and marked
        const char* why;
    } cases[] = {
        {"removed", [](const stdfs::path& p) { stdfs::remove(p); }, false, "ist entfernt worden"},
        {"renamed", [](const stdfs::path& p) { stdfs::rename(p, p.string() + "-alt"); }, false,
         "ist umbenannt oder verschoben worden"},
        {"removed, another made in its place",
         [](const stdfs::path& p) {
             stdfs::remove(p);
             stdfs::create_directory(p);
         },
         false, "ist entfernt worden, und ein anderer Ordner tr\xE4gt jetzt seinen Namen"},
        {"marked, then removed", [](const stdfs::path& p) { stdfs::remove(p); }, true, "ist entfernt worden"},
        {"marked, then renamed and another made",
         [](const stdfs::path& p) {
             stdfs::rename(p, p.string() + "-alt");
             stdfs::create_directory(p);
         },
         true, "ist umbenannt oder verschoben worden, und ein anderer Ordner tr\xE4gt jetzt seinen Namen"},
    };
    FileSystem& fs = fileSystem();
    stdfs::create_directory(dir_.path() / "export");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const stdfs::path arbeit = dir_.path() / "arbeit";
        stdfs::create_directory(arbeit);
        ASSERT_TRUE(fs.changeDirectory(at("arbeit")).ok());
        EXPECT_TRUE(writeBeside("DA.TXT", "da").ok());
        stdfs::remove(arbeit / "DA.TXT");
        if (c.byMark) {
            const FolderMark hier = fs.markCurrentDirectory();
            ASSERT_TRUE(fs.changeDirectory(at("export")).ok());
            c.away(arbeit);
            const Status back = fs.returnToDirectory(hier);
            EXPECT_EQ(back.code, err::kPathNotFound);
            EXPECT_TRUE(back.described);
            EXPECT_TRUE(back.detail.starts_with("Der aktuelle Ordner \"" + at("arbeit") + "\" " + c.why))
                << back.detail;
        } else {
            c.away(arbeit);
        }
        expectRefused(triedRelative("NEU.DAT"), at("arbeit"), c.why, "NEU.DAT");
        EXPECT_EQ(fs.currentDirectory(), at("arbeit"));
        // Names above it are relative names too; absolute ones work.
        EXPECT_FALSE(fs.exists("../export"));
        EXPECT_TRUE(fs.exists(at("export")));
        EXPECT_TRUE(stdfs::is_empty(dir_.path() / "export"));
        for (const stdfs::path& left : {arbeit, stdfs::path(arbeit.string() + "-alt")})
            EXPECT_TRUE(!stdfs::exists(left) || stdfs::is_empty(left)) << left;

        // A change to a folder that is there ends it, the new one of the
        // old name included.
        stdfs::create_directories(arbeit);
        ASSERT_TRUE(fs.changeDirectory(at("arbeit")).ok());
        EXPECT_TRUE(writeBeside("NEU.DAT", "neu").ok());
        EXPECT_TRUE(stdfs::exists(arbeit / "NEU.DAT"));
        ASSERT_TRUE(fs.changeDirectory(dir_.folder()).ok());
        stdfs::remove_all(arbeit);
        stdfs::remove_all(arbeit.string() + "-alt");
    }
}

}  // namespace
}  // namespace bau::test
