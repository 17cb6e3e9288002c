/*
 * Exercises the registry that keeps its keys in a text file under the home folder and answers with
 * Windows result codes. Tests create or open a key, pass its handle on, and check the outcome
 * through the same registry, through a second one that knows just the file, or in the raw bytes of
 * the hive file. Where another process, a held lock or lost rights matter, the work runs in a
 * forked child whose exit status carries the result back.
 */
#include "platform/registry/file_hive_store.h"
#include "platform/registry/keys.h"
#include "platform/registry/registry.h"
#include "platform/registry/store_registry.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace bau::reg {
namespace {

using regkeys::kRegProgramm;

// Returns the file's raw bytes; a file that can't be opened gives an empty string, so a search in
// it finds nothing.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FileRegistry : public test::ApartmentTest {
protected:
    // A failure is recorded but does not stop the test, and the handle comes back in either case.
    // Handles from here can write, unlike those from openKey.
    HKEY create(Registry& r, std::string_view path) {
        HKEY key = 0;
        EXPECT_EQ(r.createKey(HKEY_CURRENT_USER, path, key), ERROR_SUCCESS);
        return key;
    }
    // Built from home_ and not from BAUSERVER_HOME, so it keeps naming the fixture's own hive
    // after a test has changed that variable.
    std::string hiveFile() const { return hiveFilePath(home_.path().string(), HKEY_CURRENT_USER); }
};

TEST_F(FileRegistry, ValuesOfEveryTypeSurviveInTheFile) {
    // The length is given because the text holds NULs: 4 + 1 + 4 + 1 + 1 = 11 bytes. Without it
    // the string would end after eins.
    const std::string multi("eins\0zwei\0\0", 11);
    {
        Registry& r = registry();
        HKEY key = create(r, kRegProgramm);
        EXPECT_EQ(r.setValue(key, "Länderkennung", REG_SZ, textData("ÄT")), ERROR_SUCCESS);
        EXPECT_EQ(r.setValue(key, "Pfad", REG_EXPAND_SZ, "%HOME%\\x"), ERROR_SUCCESS);  // no NUL given
        EXPECT_EQ(r.setValue(key, "Liste", REG_MULTI_SZ, multi), ERROR_SUCCESS);
        EXPECT_EQ(r.setValue(key, "Zahl", REG_DWORD, dwordData(0xDEADBEEF)), ERROR_SUCCESS);
        EXPECT_EQ(r.closeKey(key), ERROR_SUCCESS);
    }
    // A second registry reads only what reached the file.
    auto other = makeFileRegistry();
    HKEY key = 0;
    ASSERT_EQ(other->openKey(HKEY_CURRENT_USER, kRegProgramm, key), ERROR_SUCCESS);
    const struct {
        const char* name;
        uint32_t type;
        std::string data;
    } expected[] = {
        {"Länderkennung", REG_SZ, textData("ÄT")},
        {"Pfad", REG_EXPAND_SZ, textData("%HOME%\\x")},  // terminator added by the store
        {"Liste", REG_MULTI_SZ, multi},
        {"Zahl", REG_DWORD, dwordData(0xDEADBEEF)},
    };
    for (const auto& e : expected) {
        uint32_t type = 0;
        std::string data;
        EXPECT_EQ(other->queryValue(key, e.name, type, data), ERROR_SUCCESS) << e.name;
        EXPECT_EQ(type, e.type) << e.name;
        EXPECT_EQ(data, e.data) << e.name;
    }
    // The file is UTF-8 although the server's texts are Windows-1252.
    EXPECT_NE(slurp(hiveFile()).find("L\xC3\xA4nderkennung=sz:\xC3\x84T\n"), std::string::npos);
}

TEST_F(FileRegistry, NamesMatchWithoutRegardToCase) {
    Registry& r = registry();
    HKEY key = create(r, "Software\\Firma");
    EXPECT_EQ(r.setValue(key, "Länderkennung", REG_SZ, textData("AT")), ERROR_SUCCESS);
    // The umlaut differs in case too, so the match has to fold more than ASCII letters. The second
    // write replaces the data and keeps the spelling of the first, as the enumeration below shows.
    EXPECT_EQ(r.setValue(key, "LÄNDERKENNUNG", REG_SZ, textData("DE")), ERROR_SUCCESS);

    HKEY same = 0;
    ASSERT_EQ(r.openKey(HKEY_CURRENT_USER, "SOFTWARE\\firma", same), ERROR_SUCCESS);
    uint32_t type;
    std::string data;
    EXPECT_EQ(r.queryValue(same, "länderKENNUNG", type, data), ERROR_SUCCESS);
    EXPECT_EQ(data, textData("DE"));
    std::string name;
    // One value, under the name it was created with.
    EXPECT_EQ(r.enumValue(same, 0, 255, 255, name, type, data), ERROR_SUCCESS);
    EXPECT_EQ(name, "Länderkennung");
    EXPECT_EQ(r.enumValue(same, 1, 255, 255, name, type, data), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(r.enumKey(HKEY_CURRENT_USER, 0, 255, name), ERROR_SUCCESS);
    EXPECT_EQ(name, "Software");
}

TEST_F(FileRegistry, EnumerationWithRoomFor255) {
    Registry& r = registry();
    HKEY key = create(r, kRegProgramm);
    const std::string t254(254, 'x'), t255(255, 'y'), n255(255, 'n');
    (void)r.setValue(key, "kurz", REG_SZ, textData("a"));
    (void)r.setValue(key, "passt", REG_SZ, textData(t254));       // 255 bytes with its NUL
    (void)r.setValue(key, "zu lang", REG_SZ, textData(t255));     // 256 bytes
    (void)r.setValue(key, n255, REG_SZ, textData("a"));           // 255 characters need 256
    (void)r.setValue(key, n255.substr(1), REG_DWORD, dwordData(1));

    // Values come in the order they were set. An entry that is too big gives ERROR_MORE_DATA at
    // its own index and does not end the enumeration, so a caller has to go on to the next index
    // and stop at ERROR_NO_MORE_ITEMS.
    const struct {
        uint32_t index;
        int32_t result;
        std::string name;
    } cases[] = {
        {0, ERROR_SUCCESS, "kurz"},  {1, ERROR_SUCCESS, "passt"},
        {2, ERROR_MORE_DATA, ""},    {3, ERROR_MORE_DATA, ""},
        {4, ERROR_SUCCESS, n255.substr(1)}, {5, ERROR_NO_MORE_ITEMS, ""},
    };
    for (const auto& c : cases) {
        // Filled with old text to show that a refused entry empties the name instead of leaving
        // the previous one.
        std::string name = "alt", data = "alt";
        uint32_t type;
        EXPECT_EQ(r.enumValue(key, c.index, 255, 255, name, type, data), c.result) << c.index;
        EXPECT_EQ(name, c.name) << c.index;
    }
}

TEST_F(FileRegistry, WindowsResultsOfMisuse) {
    Registry& r = registry();
    // createKey gives a handle that may write, openKey one that may only read; the setValue
    // through readable fails below for that reason.
    HKEY writable = create(r, "Software\\Firma\\Zweig");
    HKEY readable = 0, missing = 0;
    EXPECT_EQ(r.openKey(HKEY_CURRENT_USER, "Software\\Fehlt", missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, 0u);
    ASSERT_EQ(r.openKey(HKEY_CURRENT_USER, "Software\\Firma", readable), ERROR_SUCCESS);

    uint32_t type;
    std::string data;
    EXPECT_EQ(r.queryValue(readable, "fehlt", type, data), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(r.setValue(readable, "x", REG_SZ, textData("1")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(r.deleteValue(writable, "fehlt"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(r.deleteKey(HKEY_CURRENT_USER, "Software\\Firma"), ERROR_ACCESS_DENIED);  // has a sub-key
    EXPECT_EQ(r.deleteKey(HKEY_CURRENT_USER, "Software\\Fehlt\\Zweig"), ERROR_FILE_NOT_FOUND);
    HKEY bad = 0;
    EXPECT_EQ(r.createKey(HKEY_CURRENT_USER, "Software\\Tab\there", bad), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(r.createKey(0x80000003u, "Software", bad), ERROR_INVALID_HANDLE);

    // The key goes away under an open handle.
    EXPECT_EQ(r.deleteKey(HKEY_CURRENT_USER, "Software\\Firma\\Zweig"), ERROR_SUCCESS);
    // The handle outlives its key: writing reports the deletion, yet the handle can still be
    // closed once, and after that it is unknown.
    EXPECT_EQ(r.setValue(writable, "x", REG_SZ, textData("1")), ERROR_KEY_DELETED);
    EXPECT_EQ(r.closeKey(writable), ERROR_SUCCESS);
    EXPECT_EQ(r.closeKey(writable), ERROR_INVALID_HANDLE);
    EXPECT_EQ(r.queryValue(writable, "x", type, data), ERROR_INVALID_HANDLE);
}

TEST_F(FileRegistry, AnUnreadableFileIsReportedAndNeverOverwritten) {
    // The second line has no equals sign. One such line makes the whole hive unusable instead of
    // being skipped: a rewrite from a partly read file would lose what was not understood, so
    // writes are refused as well.
    const std::string garbage = "[Software]\nDas ist kein Wert\nglUsr=sz:ANNA\n";
    std::ofstream(hiveFile(), std::ios::binary) << garbage;
    Registry& r = registry();
    HKEY key = 0;
    EXPECT_EQ(r.openKey(HKEY_CURRENT_USER, "Software", key), ERROR_BADDB);
    EXPECT_EQ(r.createKey(HKEY_CURRENT_USER, "Software", key), ERROR_BADDB);
    EXPECT_EQ(r.setValue(HKEY_CURRENT_USER, "x", REG_SZ, textData("1")), ERROR_BADDB);
    EXPECT_EQ(slurp(hiveFile()), garbage);
}

TEST_F(FileRegistry, TheHomeFolderIsReadAtEachOpen) {
    test::TempDir second;
    HKEY first = create(registry(), "Software");
    // Changing the variable affects keys opened from now on; the handle in first stays tied to the
    // old home, so one registry serves two hive files at the same time.
    setenv("BAUSERVER_HOME", second.path().c_str(), 1);
    HKEY other = create(registry(), "Software");
    (void)registry().setValue(first, "wo", REG_SZ, textData("erste"));
    (void)registry().setValue(other, "wo", REG_SZ, textData("zweite"));
    EXPECT_NE(slurp(hiveFile()).find("wo=sz:erste"), std::string::npos);
    EXPECT_NE(slurp(hiveFilePath(second.path().string(), HKEY_CURRENT_USER)).find("wo=sz:zweite"),
              std::string::npos);
}

TEST_F(FileRegistry, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kEach = 200;
    auto writer = [](char who) {
        return [who] {
            // Each child makes its own registry, so the two meet in the file alone. A write that
            // put back an old copy of the hive would drop the other child's values.
            auto r = makeFileRegistry();
            HKEY key = 0;
            if (r->createKey(HKEY_CURRENT_USER, kRegProgramm, key)) return 1;
            for (int i = 0; i < kEach; ++i) {
                std::string name = std::string(1, who) + std::to_string(i);
                if (r->setValue(key, name, REG_DWORD, dwordData(static_cast<uint32_t>(i)))) return 2;
            }
            return 0;
        };
    };
    ASSERT_EQ(test::runForked(2, [&](int i) { return writer(i == 0 ? 'a' : 'b')(); }), (std::vector<int>{0, 0}));

    Registry& r = registry();
    HKEY key = 0;
    ASSERT_EQ(r.openKey(HKEY_CURRENT_USER, kRegProgramm, key), ERROR_SUCCESS);
    for (char who : {'a', 'b'})
        for (int i = 0; i < kEach; ++i) {
            uint32_t type;
            std::string data;
            ASSERT_EQ(r.queryValue(key, std::string(1, who) + std::to_string(i), type, data), ERROR_SUCCESS)
                << who << i;
            EXPECT_EQ(dwordOf(data), static_cast<uint32_t>(i));
        }
    std::string name, data;
    uint32_t type;
    EXPECT_EQ(r.enumValue(key, 2 * kEach, 255, 255, name, type, data), ERROR_NO_MORE_ITEMS);
}

TEST_F(FileRegistry, AWriterThatNeverLetsGoOfTheHiveStopsAChangeOnlyForAWhile) {
    (void)registry().setValue(HKEY_CURRENT_USER, "vorher", REG_SZ, textData("1"));
    const std::string before = slurp(hiveFile());
    // Another user hangs while holding the hive's lock.
    int held = ::open((home_.path().string() + "/HKEY_CURRENT_USER.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(held, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;  // the hive's lock byte
    // The lock belongs to this open file description, not to the process, so a separate opening of
    // the file meets it, even though the child inherits held.
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &lock), 0);
    int status = test::runForked(
        [] {
            // A wait of 100 milliseconds against the child's limit of 20 seconds: the store has to
            // give up by itself well before the child is killed.
            StoreRegistry r(std::make_shared<FileHiveStore>(std::chrono::milliseconds(100)));
            return r.setValue(HKEY_CURRENT_USER, "x", REG_SZ, textData("1")) == ERROR_REGISTRY_IO_FAILED ? 0 : 1;
        },
        std::chrono::seconds(20));
    ::close(held);
    EXPECT_EQ(status, 0);  // -1: the child was still waiting when it was killed
    EXPECT_EQ(slurp(hiveFile()), before);
    EXPECT_EQ(registry().setValue(HKEY_CURRENT_USER, "x", REG_SZ, textData("1")), ERROR_SUCCESS);
}

TEST_F(FileRegistry, AHomeThatCannotBeWrittenGivesAccessDenied) {
    // The key exists already: the write test must still fail, while reading
    // goes on working.
    HKEY key = create(registry(), kRegProgramm);
    (void)registry().setValue(key, "glPrjPf", REG_SZ, textData("/p/"));
    chmod(home_.path().c_str(), 0555);
    // The rights are dropped in a child because the parent needs its own afterwards. The group
    // goes first: after setuid the process may no longer change it. The codes 100 to 102 stay
    // apart from ERROR_ACCESS_DENIED, which is 5.
    int status = test::runForked([] {
        // A superuser writes anywhere; the check runs as nobody then.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 100;
        auto r = makeFileRegistry();
        HKEY k = 0;
        uint32_t type;
        std::string data;
        if (r->openKey(HKEY_CURRENT_USER, kRegProgramm, k) != ERROR_SUCCESS) return 101;
        if (r->queryValue(k, "glPrjPf", type, data) != ERROR_SUCCESS) return 102;
        return static_cast<int>(r->createKey(HKEY_CURRENT_USER, kRegProgramm, k));
    });
    // Restored before the check so that the folder can be cleaned up whatever the status.
    chmod(home_.path().c_str(), 0700);
    EXPECT_EQ(status, ERROR_ACCESS_DENIED);
}

// A home the server cannot name is never made, whoever writes first: its
// refusal is start-up's to tell (base/startup.h).
TEST_F(FileRegistry, AHomeWindows1252CannotSpellIsNeverMade) {
    // The last two bytes are U+0142 in UTF-8, a letter Windows-1252 does not have. The call must
    // refuse the name before it creates a folder.
    const std::string heim = home_.folder() + "d\xC5\x82";
    setenv("BAUSERVER_HOME", heim.c_str(), 1);
    HKEY key = 0;
    EXPECT_EQ(registry().createKey(HKEY_CURRENT_USER, kRegProgramm, key), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(std::filesystem::exists(heim));
}

}  // namespace
}  // namespace bau::reg
