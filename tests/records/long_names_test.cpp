// Names as long as a folder takes: every name the server derives from a
// user's name (a file being made, a copy's temporary, a file written
// beside, the notes of a shift and a chain rewrite, a print list) fits,
// and the clean-ups know the shortened forms.

#include "base/file_text.h"
#include "base/settings.h"
#include "platform/codepage/codepage.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/file_copy.h"
#include "records/follow_chain.h"
#include "records/keyed_file.h"
#include "records/print_list.h"
#include "tests/keyed/keyed_fixture.h"

#include <filesystem>

namespace bau::test {
namespace {

namespace fs = std::filesystem;

constexpr int16_t kElements = 70;  // ".PEL": 128 bytes, data from record 11, key 1-14
constexpr int16_t kC = 103;
const std::string kOwner = "01.02.0010    ";

// A name of `bytes` bytes on disk (UTF-8) ending in `ending`, of letters
// that take two bytes each where `umlauts`.
std::string longName(std::size_t bytes, const std::string& ending, bool umlauts = false) {
    std::string name;
    while (cp1252ToUtf8(name + ending).size() + (umlauts ? 2 : 1) <= bytes) name += umlauts ? '\xC4' : 'L';
    if (cp1252ToUtf8(name + ending).size() < bytes) name += 'x';
    return name + ending;
}

class LongNames : public KeyedTest {
protected:
    void SetUp() override {
        KeyedTest::SetUp();
        dialogs_ = std::make_shared<ScriptedDialogHost>();
        setDialogHost(dialogs_);
    }

    // How many names in the folder end in `ending`.
    int endingIn(const std::string& ending) const {
        int count = 0;
        for (const auto& e : fs::directory_iterator(dir_.path()))
            count += e.path().filename().string().ends_with(ending);
        return count;
    }

    // Every name in the folder fits, and none but `expected` is there.
    void onlyThese(std::vector<std::string> expected) const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir_.path())) found.push_back(e.path().filename().string());
        for (std::string& name : expected) name = cp1252ToUtf8(name);
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }

    std::shared_ptr<ScriptedDialogHost> dialogs_;
};

// Each name of the table, as long as a folder takes or nearly, is made by
// DB_Open, shifted by an insert (the shift's note beside it), copied over
// and saved over, and a chain in a side file of such a name is rewritten
// in place (the rewrite's note beside it). Nothing stays behind.
TEST_F(LongNames, FilesOfTheLongestNamesAreMadeShiftedCopiedSavedAndRewritten) {
    const struct {
        const char* what;
        std::size_t bytes;
        bool umlauts;
    } cases[] = {
        {"250 bytes", 250, false},
        {"255 bytes, the longest", 255, false},
        {"250 bytes of two-byte letters", 250, true},
        {"204 bytes, which fit before", 204, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir_.path())) fs::remove_all(e.path());
        const std::string data = longName(c.bytes, ".PEL", c.umlauts);
        const std::string copy = longName(c.bytes, ".CPY", c.umlauts);
        const std::string text = longName(c.bytes, ".TXT", c.umlauts);
        const std::string side = longName(c.bytes, ".PLT", c.umlauts);
        ASSERT_EQ(cp1252ToUtf8(data).size(), c.bytes);

        makeFile(data, kElements, {"A", "C", "E"});
        EXPECT_EQ(lastRecord(cp1252ToUtf8(data)), 13) << "made whole";
        int32_t position = 12;
        DB_InsertRec(at(data), position, 128);
        std::vector<std::string> after = keys(cp1252ToUtf8(data), kElements);
        ASSERT_EQ(after.size(), 4u);
        EXPECT_EQ(after[0] + after[2] + after[3], "ACE") << "one record put in before C";

        EXPECT_TRUE(D_FileCopy(at(data), at(copy)));
        EXPECT_TRUE(D_FileCopy(at(data), at(copy))) << "over the copy";
        EXPECT_EQ(get(cp1252ToUtf8(copy)), get(cp1252ToUtf8(data)));

        EXPECT_EQ(writeWholeFile(at(text), "eins").code, 0);
        EXPECT_EQ(writeWholeFile(at(text), "zwei").code, 0) << "over the old";
        EXPECT_EQ(get(cp1252ToUtf8(text)), "zwei");

        std::string path = at(side);
        Kanal kanal;
        int32_t count = 0;
        std::vector<std::string> chunks(4);
        std::vector<int32_t> blocks(5, 0);
        int16_t n = 0;
        ASSERT_EQ(DB_Folgedaten(folgemodus::kOeffnen, path, 0, "", "", kanal, count, chunks, blocks, n),
                  ChainResult::Complete);
        for (char version : {'a', 'b'}) {
            for (int i = 1; i <= 3; ++i) chunks[std::size_t(i)] = std::string(std::size_t(kC), char(version + i));
            n = 3;
            std::string unused;
            ASSERT_EQ(DB_Folgedaten(folgemodus::kSchreiben, unused, kC, "L", kOwner, kanal, count, chunks, blocks, n),
                      ChainResult::Complete)
                << "version " << version;
        }
        EXPECT_EQ(endingIn(".chain"), 1) << "the rewrite's note, kept open beside its side file";
        std::vector<std::string> back(5);
        std::vector<int32_t> read(6, 0);
        read[1] = blocks[1];
        std::string unused;
        ASSERT_EQ(DB_Folgedaten(folgemodus::kLesen, unused, kC, "L", kOwner, kanal, count, back, read, n),
                  ChainResult::Complete);
        EXPECT_EQ(n, 3);
        EXPECT_EQ(back[3], std::string(std::size_t(kC), 'e'));
        DB_CloseAll();

        EXPECT_TRUE(dialogs_->shown().empty()) << (dialogs_->shown().empty() ? "" : dialogs_->shown()[0].text);
        onlyThese({data, copy, text, side});
    }
}

// A print list takes its name from the project's file name: one of the
// longest names still gives a list.
TEST_F(LongNames, APrintListOfAProjectOfTheLongestNameIsMade) {
    einstellungen().glTmpPf = dir_.folder();
    projektBasis().PrjDateiName = longName(255, ".PRJ");
    std::string schluessel = "K1";
    Variant wert("eine Zeile"), leer = Variant::missing();
    std::shared_ptr<Paginor_4> druck;
    TmpListe(1, schluessel, leer, leer, leer, leer, leer, druck, 0);
    TmpListe(2, schluessel, wert, leer, leer, leer, leer, druck, 0);
    EXPECT_EQ(endingIn(".TMP"), 1);
    TmpListe(4, schluessel, leer, leer, leer, leer, leer, druck, 0);
    onlyThese({});
}

}  // namespace
}  // namespace bau::test
