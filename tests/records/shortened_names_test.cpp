// Names derived from the longest names a folder takes: short enough, the
// same in every process, and known to the clean-ups in their shortened form.

#include "platform/codepage/codepage.h"
#include "platform/fs/temporary_names.h"
#include "tests/records/channel_fixture.h"

#include <algorithm>
#include <filesystem>

namespace bau::test {
namespace {

namespace fs = std::filesystem;

using ShortenedNames = ChannelTest;

// The names derived from one of the longest names: short enough, the same
// for every process, told apart from another name's, and recognised by the
// clean-ups (a dead maker's goes, a file of another name stays).
TEST_F(ShortenedNames, AreTheSameEverywhereAndRecognisedAsTheirFilesOwn) {
    const std::string name = std::string(251, 'L') + ".PRR";
    const std::string other = name.substr(0, name.size() - 5) + "y.PRR";  // differs past the cut
    const std::string tag = "0123456789ab";
    const std::string making = utf8ToCp1252(makingName(cp1252ToUtf8(name), tag));
    EXPECT_LE(cp1252ToUtf8(making).size(), kLongestName);
    EXPECT_EQ(making, utf8ToCp1252(makingName(cp1252ToUtf8(name), tag)));
    EXPECT_NE(making, utf8ToCp1252(makingName(cp1252ToUtf8(other), tag)));
    EXPECT_TRUE(isMakingOf(making, name));
    EXPECT_TRUE(isMakingOf(upperCp1252(making.substr(0, making.size() - tag.size())) + tag, name))
        << "a name in other letters is the file";
    EXPECT_FALSE(isMakingOf(making, other));
    EXPECT_TRUE(isCopyTemporaryName(utf8ToCp1252(copyTemporaryName(cp1252ToUtf8(name)))));
    EXPECT_TRUE(isBesideName(besideName(at(name), tag)));
    EXPECT_EQ(derivedPath(at("A.PEL"), ".shift"), at("A.PEL.shift")) << "a short name as ever";

    // A dead maker's temporary of the long name goes with the next make.
    put(cp1252ToUtf8(making), "half a header");
    put(cp1252ToUtf8(other), "another file");
    Opened o = open(name, access::kRecordsShared);
    ASSERT_GT(o.kanal.nr, 0);
    DB_CloseAll();
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir_.path())) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{name, other}));
}

}  // namespace
}  // namespace bau::test
