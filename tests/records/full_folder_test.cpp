// In a folder of many files, a save or a copy over an existing file, a
// print list and the make of a missing file list the folder no more often
// than they must: a clean-up once, and again only where litter was met;
// a name looked up in every letter case, once per look. Listings are
// counted where the file layer opens a folder to read it.

#include "base/file_text.h"
#include "base/settings.h"
#include "platform/fs/file_system.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/file_copy.h"
#include "records/print_list.h"
#include "tests/records/channel_fixture.h"
#include "tests/records/interposed_calls.h"

#include <filesystem>

namespace bau::test {
namespace {

namespace fs = std::filesystem;

class FullFolder : public ChannelTest {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        interposed::calls() = {};
        setDialogHost(std::make_shared<ScriptedDialogHost>());
        for (int i = 0; i < 2000; ++i) put("F" + std::to_string(i) + ".PLV", "x");
        put("ALT.PEL", std::string(256, 'a'));
        put("ALT.TXT", "alt");
        einstellungen().glTmpPf = dir_.folder();
    }

    // The folders listed while `call` runs.
    long listings(const std::function<void()>& call) const {
        const long before = interposed::folderListings();
        call();
        return interposed::folderListings() - before;
    }

    static void printList() {
        std::string schluessel = "K1";
        Variant wert("eine Zeile"), leer = Variant::missing();
        std::shared_ptr<Paginor_4> druck;
        TmpListe(1, schluessel, leer, leer, leer, leer, leer, druck, 0);
        TmpListe(2, schluessel, wert, leer, leer, leer, leer, druck, 0);
        TmpListe(4, schluessel, leer, leer, leer, leer, leer, druck, 0);
    }
};

// Each call five times: the first may clean the folder (here the copy
// cleans it first), the others list it only to look up a name that is
// missing.
TEST_F(FullFolder, CallsListTheFolderOnlyWhereTheyLookUpAMissingName) {
    const struct {
        const char* what;
        long first, then;
        std::function<void(int)> call;
    } cases[] = {
        {"a copy over an existing file", 1, 0, [&](int) { EXPECT_TRUE(D_FileCopy(at("ALT.PEL"), at("ALT.CPY"))); }},
        {"a save over an existing file", 0, 0,
         [&](int) { EXPECT_EQ(writeWholeFile(at("ALT.TXT"), "neu").code, 0); }},
        // Its end looks for the shift note of the list it removes.
        {"a print list", 1, 1, [&](int) { printList(); }},
        {"a lookup of a missing name", 1, 1, [&](int) { EXPECT_FALSE(fileSystem().exists(at("FEHLT.PLV"))); }},
        {"the make of a missing file", 3, 3,
         [&](int i) {
             Opened o = open("NEU" + std::to_string(i) + ".PLV", access::kRecordsShared);
             EXPECT_GT(o.kanal.nr, 0);
             DB_CloseAll();
         }},
    };
    ASSERT_TRUE(D_FileCopy(at("ALT.PEL"), at("ALT.CPY")));  // the target exists
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 5; ++i) EXPECT_LE(listings([&] { c.call(i); }), i == 0 ? c.first : c.then) << "call " << i;
    }
    EXPECT_EQ(listings([&] { fileSystem().exists(at("FEHLT.PLV")); }), 1) << "listings are counted";
}

// Litter left after the folder was cleaned (a copy killed half-way) stays
// through the saves and copies that do not list the folder, and goes with
// the first call that meets it: here the make of a missing file, whose
// lookup sees its name.
TEST_F(FullFolder, LitterMetByALookupGoesWithTheNextCleanUp) {
    ASSERT_TRUE(D_FileCopy(at("ALT.PEL"), at("ALT.CPY")));
    const std::string dead = ".~ALT.CPY.4711-4712-0123456789ab";
    put(dead, "half a copy");
    ASSERT_TRUE(D_FileCopy(at("ALT.PEL"), at("ALT.CPY")));
    EXPECT_TRUE(exists(dead)) << "the copy does not list the folder again";
    Opened o = open("NEU.PLV", access::kRecordsShared);
    EXPECT_GT(o.kanal.nr, 0);
    DB_CloseAll();
    EXPECT_FALSE(exists(dead));
}

}  // namespace
}  // namespace bau::test
