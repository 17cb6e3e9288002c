// A missing data file is made on file systems that lack renameat2's
// RENAME_NOREPLACE (the name then comes by a link and an unlink) and on
// ones that take no links either (FAT, some shares: the old way), and a
// maker killed between its link and its unlink leaves nothing for ever.

#include "core/apartment.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "tests/records/channel_fixture.h"
#include "tests/records/interposed_calls.h"
#include "tests/support/forked.h"

#include <filesystem>

#include <sys/stat.h>

namespace bau::test {
namespace {

namespace fs = std::filesystem;

class WithoutNewCalls : public ChannelTest {
protected:
    void SetUp() override {
        ChannelTest::SetUp();
        interposed::calls() = {};
        dialogs_ = std::make_shared<ScriptedDialogHost>();
        setDialogHost(dialogs_);
        // The header area of a ".PRR" as any file system gets it.
        EXPECT_GT(open("MUSTER.PRR", access::kRecordsShared).kanal.nr, 0);
        DB_CloseAll();
        pattern_ = get("MUSTER.PRR");
        fs::remove(dir_.path() / "MUSTER.PRR");
    }
    void TearDown() override {
        interposed::calls() = {};
        ChannelTest::TearDown();
    }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir_.path())) found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    nlink_t links(const std::string& name) const {
        struct stat st {};
        return ::lstat((dir_.path() / name).c_str(), &st) == 0 ? st.st_nlink : 0;
    }

    std::shared_ptr<ScriptedDialogHost> dialogs_;
    std::string pattern_;
};

// Made whole under its one name, nothing beside it, no dialog: by a link
// where the flag is missing, by an exclusive create and a write under the
// whole-file lock where links are refused too; the next make of a name in
// that folder goes the old way at once.
TEST_F(WithoutNewCalls, AMissingFileIsMadeWholeOnEveryFileSystem) {
    const struct {
        const char* what;
        bool noLinks;
    } cases[] = {{"without RENAME_NOREPLACE", false}, {"without links", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        interposed::calls().noNoReplace = true;
        interposed::calls().noLinks = c.noLinks;
        for (const char* name : {"N.PRR", "M.PRR"}) {
            Opened o = open(name, access::kRecordsShared);
            EXPECT_GT(o.kanal.nr, 0) << name;
            EXPECT_EQ(o.anz, 1) << name;
            DB_CloseAll();
            EXPECT_EQ(get(name), pattern_) << name;
            EXPECT_EQ(links(name), 1u) << name;
        }
        EXPECT_EQ(names(), (std::vector<std::string>{"M.PRR", "N.PRR"}));
        EXPECT_TRUE(dialogs_->shown().empty()) << (dialogs_->shown().empty() ? "" : dialogs_->shown()[0].text);
        fs::remove(dir_.path() / "N.PRR");
        fs::remove(dir_.path() / "M.PRR");
    }
}

// Four users make one missing file at once where links are refused: one
// creates it, the others find it short and wait for its header area under
// the whole-file lock (or write it themselves); each opens the file whole.
TEST_F(WithoutNewCalls, UsersMakingOneFileAtOnceWithoutLinksAllFindItWhole) {
    const std::string project = projektBasis().AktPrjPfad;
    for (int round = 0; round < 5; ++round) {
        const std::string name = "R" + std::to_string(round) + ".PRR";
        const std::vector<int> codes = runForked(4, [&](int) {
            Apartment::reset();
            projektBasis().AktPrjPfad = project;
            auto dialogs = std::make_shared<ScriptedDialogHost>();
            setDialogHost(dialogs);
            interposed::calls().noNoReplace = true;
            interposed::calls().noLinks = true;
            const Opened o = open(name, access::kRecordsShared);
            const bool whole = o.kanal.nr > 0 && o.anz == 1 && dialogs->shown().empty();
            DB_CloseAll();
            return whole ? 0 : 1;
        });
        EXPECT_EQ(codes, std::vector<int>(4, 0)) << name;
        EXPECT_EQ(get(name), pattern_) << name;
        EXPECT_EQ(links(name), 1u) << name;
    }
    EXPECT_EQ(names().size(), 5u) << "nothing beside the files";
}

// A maker killed between its link and its unlink leaves the file with its
// temporary name as well. The next clean-up of the folder takes that name
// away once nobody holds the file, and never touches the file itself.
TEST_F(WithoutNewCalls, AMakerKilledBetweenLinkAndUnlinkLeavesNoSecondName) {
    const std::string project = projektBasis().AktPrjPfad;
    const int died = runForked([&] {
        Apartment::reset();
        projektBasis().AktPrjPfad = project;
        setDialogHost(std::make_shared<ScriptedDialogHost>());
        interposed::calls().noNoReplace = true;
        interposed::calls().dieAfterLink = true;
        (void)open("N.PRR", access::kRecordsShared);
        return 0;
    });
    ASSERT_EQ(died, -1) << "killed at its link";
    ASSERT_EQ(names().size(), 2u) << "the file and its temporary name";
    ASSERT_EQ(links("N.PRR"), 2u);
    EXPECT_EQ(get("N.PRR"), pattern_) << "whole under its name";

    // Held by a user: the second name stays for now.
    Opened held = open("N.PRR", access::kRecordsShared);
    ASSERT_GT(held.kanal.nr, 0);
    Opened other = open("A.PRR", access::kRecordsShared);  // a make in the folder cleans it
    ASSERT_GT(other.kanal.nr, 0);
    EXPECT_EQ(links("N.PRR"), 2u);
    DB_CloseAll();

    // Nobody holds it: the next make there takes the second name away.
    Opened next = open("B.PRR", access::kRecordsShared);
    ASSERT_GT(next.kanal.nr, 0);
    DB_CloseAll();
    EXPECT_EQ(names(), (std::vector<std::string>{"A.PRR", "B.PRR", "N.PRR"}));
    EXPECT_EQ(links("N.PRR"), 1u);
    EXPECT_EQ(get("N.PRR"), pattern_);
    EXPECT_TRUE(dialogs_->shown().empty());
}

}  // namespace
}  // namespace bau::test
