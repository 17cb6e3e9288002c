// Where the server finds its workbook reader: the program folder, then
// BAUSERVER_DATA's folder or its installed tree, then beside the server's
// file; and the one line of the error log when it finds it nowhere. The
// build's reader lies beside the library these tests run with, so it is the
// last place's answer here.

#include "base/error_log.h"
#include "base/settings.h"
#include "platform/system/data_files.h"
#include "platform/system/system_info_twin.h"
#include "platform/workbook/reader_process.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace bau {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A prefix as installed (share/bauserver, libexec/bauserver) and a program
// folder, with BAUSERVER_DATA naming the prefix's data as it was around.
class ReaderLocationTest : public test::ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        if (const char* v = std::getenv("BAUSERVER_DATA")) oldData_ = v;
        for (const fs::path& f : {program(), data(), libexec()}) fs::create_directories(f);
        einstellungen().glExePf = program().string() + "/";
        setenv("BAUSERVER_DATA", data().c_str(), 1);
    }
    void TearDown() override {
        if (oldData_)
            setenv("BAUSERVER_DATA", oldData_->c_str(), 1);
        else
            unsetenv("BAUSERVER_DATA");
        ApartmentTest::TearDown();
    }
    fs::path program() const { return root_.path() / "prog"; }
    fs::path data() const { return root_.path() / "share" / "bauserver"; }
    fs::path libexec() const { return root_.path() / "libexec" / "bauserver"; }

    TempDir root_;
    std::optional<std::string> oldData_;
};

enum class Entry { program, plainFile, folder };

void place(const fs::path& folder, Entry entry) {
    const fs::path path = folder / kWorkbookReaderName;
    if (entry == Entry::folder) {
        fs::create_directory(path);
        return;
    }
    std::ofstream(path) << "#!/bin/sh\n";
    const fs::perms plain = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(path, entry == Entry::program ? fs::perms::owner_all : plain);
}

TEST_F(ReaderLocationTest, TheFirstPlaceHoldingAProgramWins) {
    const std::string built = findWorkbookReader();  // beside the library
    ASSERT_FALSE(built.empty());
    const std::string name = std::string("/") + kWorkbookReaderName;
    const std::string inProgram = program().string() + name, inData = data().string() + name;
    const std::string inTree = data().string() + "/../../libexec/bauserver" + name;
    struct Case {
        const char* what;
        std::vector<std::pair<fs::path, Entry>> entries;
        std::string found;
    };
    const Case cases[] = {
        {"nowhere but beside the library", {}, built},
        {"the program folder before the data", {{program(), Entry::program}, {data(), Entry::program}}, inProgram},
        {"the data folder itself", {{data(), Entry::program}, {libexec(), Entry::program}}, inData},
        {"the data's installed tree (a static program outside bin/)", {{libexec(), Entry::program}}, inTree},
        // Only a regular executable file counts.
        {"a file that cannot run, a folder", {{program(), Entry::plainFile}, {data(), Entry::folder}}, built},
    };
    for (const Case& c : cases) {
        for (const fs::path& f : {program(), data(), libexec()}) fs::remove_all(f / kWorkbookReaderName);
        for (const auto& [folder, entry] : c.entries) place(folder, entry);
        EXPECT_EQ(findWorkbookReader(), c.found) << c.what;
    }
}

// Found nowhere: one line in the error log, however often an apartment asks,
// naming every place looked in.
TEST_F(ReaderLocationTest, AProgramFoundNowhereIsLoggedOnce) {
    TempDir server;
    auto twin = std::make_shared<SystemInfoTwin>();
    twin->folder = server.folder();  // the error log lies here
    setSystemInfo(twin);
    EXPECT_EQ(findShippedProgram(kWorkbookReaderName, server.folder()), "");
    EXPECT_EQ(findShippedProgram(kWorkbookReaderName, server.folder()), "");

    std::string log;
    ASSERT_TRUE(readErrorLog(log));
    EXPECT_EQ(log.find(kWorkbookReaderName), log.rfind(kWorkbookReaderName)) << log;
    for (const std::string& folder :
         {program().string() + "/", data().string() + "/", data().string() + "/../../libexec/bauserver/",
          server.folder(), server.folder() + "../libexec/bauserver/"})
        EXPECT_NE(log.find(folder), std::string::npos) << folder << " in " << log;
    EXPECT_NE(log.find("Fehler: 53; Modul: bauserver-xls-reader; "), std::string::npos) << log;
}

}  // namespace
}  // namespace bau
