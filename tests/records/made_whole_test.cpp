// What DB_Open finds where it makes a missing file: the new file appears
// whole under its name or not at all, and the temporaries it is built in
// never stay behind nor hide another user's file.

#include "platform/dialog/scripted_dialog_host.h"
#include "records/file_header.h"
#include "tests/records/channel_fixture.h"

#include <filesystem>

namespace bau::test {
namespace {

namespace K = layout::DateiKopf;
namespace fs = std::filesystem;

using MadeWhole = ChannelTest;

// Temporaries of "N.PRR" left by a maker that died go with the next make of
// it, and so do those of other names in the folder; anything else of a
// similar name stays as it is.
TEST_F(MadeWhole, TemporariesOfADeadMakerGoWithTheNextMakeOfTheName) {
    const std::string dead = ".~N.N.PRR.0123456789ab";
    put(dead, "half a header");
    put(".~N.M.PRR.0123456789ab", "another file's");
    const std::string others[] = {".~N.N.PRR.0123456789abc",   // no tag of ours
                                  ".~N.N.PRR.0123456789AB"};   // no tag of ours
    for (const std::string& name : others) put(name, "x");
    fs::create_symlink(dir_.path() / "elsewhere", dir_.path() / ".~N.N.PRR.ba9876543210");  // a link stays

    Opened o = open("N.PRR", access::kRecordsShared);
    ASSERT_GT(o.kanal.nr, 0);
    EXPECT_EQ(o.anz, 1);
    EXPECT_FALSE(exists(dead));
    EXPECT_FALSE(exists(".~N.M.PRR.0123456789ab"));
    for (const std::string& name : others) EXPECT_TRUE(exists(name)) << name;
    EXPECT_TRUE(fs::is_symlink(dir_.path() / ".~N.N.PRR.ba9876543210"));
    // Only the file itself is new in the folder.
    int entries = 0;
    for (const auto& e : fs::directory_iterator(dir_.path())) entries += e.path().filename().string().rfind(".~", 0) != 0;
    EXPECT_EQ(entries, 1);
}

// What is at the name decides what the open makes: a file in other letters
// is that file, a link or a folder is refused (and nothing is written
// through the link), a short file is given its header area in place.
TEST_F(MadeWhole, WhatIsAtTheNameDecidesWhatIsMade) {
    Record kopf(std::size_t(64), '\0');
    kopf.setInt32(K::LetzterSatz.pos, 7);
    kopf.setInt16(K::Satzlaenge.pos, 64);
    put("v.prr", kopf.bytes() + std::string(6 * 64, 'r'));
    Opened variant = open("V.PRR", access::kRecordsShared);
    EXPECT_EQ(variant.anz, 7);
    EXPECT_FALSE(exists("V.PRR")) << "no second file in capitals";

    fs::create_symlink(dir_.path() / "target.PRR", dir_.path() / "L.PRR");
    auto host = std::make_shared<ScriptedDialogHost>();
    setDialogHost(host);
    Opened link = open("L.PRR", access::kRecordsShared);  // refused: Abbrechen
    EXPECT_EQ(link.kanal.nr, 0);
    ASSERT_EQ(host->forms().size(), 1u);
    EXPECT_EQ(host->forms()[0].title, "Fehler 75");

    fs::create_directory(dir_.path() / "D.PRR");
    EXPECT_EQ(open("D.PRR", access::kRecordsShared).kanal.nr, 0);
    ASSERT_EQ(host->forms().size(), 2u);
    EXPECT_EQ(host->forms()[1].title, "Fehler 75");
    EXPECT_FALSE(exists("target.PRR"));

    put("S.PFS", "");  // as a removal that found it empty leaves it
    Opened shortFile = open("S.PFS", access::kRecordsReadOnly);
    EXPECT_EQ(shortFile.anz, 2);
    EXPECT_EQ(get("S.PFS").size(), 256u);
}

}  // namespace
}  // namespace bau::test
