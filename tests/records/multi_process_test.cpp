// Two users of one file: this process and a second one (records_peer).

#include "records/field_access.h"
#include "tests/helpers/peer_process.h"
#include "tests/records/channel_fixture.h"
#include "tests/support/child_process.h"

namespace bau::test {
namespace {

using ChannelsOfTwoProcesses = ChannelTest;

TEST_F(ChannelsOfTwoProcesses, DenyWriteOpenKeepsTheOtherWriterOutUntilItCloses) {
    Opened mine = open("P.PLV", access::kRecordsDenyWrite);
    ASSERT_GT(mine.kanal.nr, 0);
    PeerProcess peer("records_peer");
    EXPECT_EQ(peer.ask("open 100 " + at("P.PLV")), "ok 0");  // refused: Abbrechen by the default host
    EXPECT_EQ(peer.ask("open 102 " + at("P.PLV")), "ok 1");  // readers are welcome
    DB_Close(mine.kanal, mine.wasOpen);
    EXPECT_EQ(peer.ask("open 100 " + at("P.PLV")), "ok 2");
    // Now the peer writes: an open that denies writing is refused here.
    EXPECT_EQ(open("P.PLV", access::kRecordsDenyWrite).kanal.nr, 0);
}

// A program that starts another one while it works (a helper forked
// without exec, a program in the moment before its exec) holds copies of
// its open files: a channel closed meanwhile keeps out neither this
// process's own deny-write open nor another user's writer.
TEST_F(ChannelsOfTwoProcesses, AChannelClosedWhileAForkedChildLivesKeepsNobodyOut) {
    Opened shared = open("P.PLV", access::kRecordsShared);
    ASSERT_GT(shared.kanal.nr, 0);
    Child child = forkChild([] {
        ::sleep(30);
        return 0;
    });
    ASSERT_GT(child.pid, 0);
    DB_Close(shared.kanal, shared.wasOpen);
    Opened denying = open("P.PLV", access::kRecordsDenyWrite);
    EXPECT_GT(denying.kanal.nr, 0);
    DB_Close(denying.kanal, denying.wasOpen);
    PeerProcess peer("records_peer");
    EXPECT_EQ(peer.ask("open 103 " + at("P.PLV")), "ok 1");
    ::kill(child.pid, SIGKILL);
}

TEST_F(ChannelsOfTwoProcesses, FieldWritesOfBothSurvive) {
    Opened mine = open("F.PLV", access::kRecordsShared);
    PeerProcess peer("records_peer");
    ASSERT_EQ(peer.ask("open 100 " + at("F.PLV")), "ok 1");
    for (int i = 0; i < 20; ++i) {
        std::string a = "A" + std::to_string(i), b = "B" + std::to_string(i);
        ASSERT_EQ(peer.ask("writebyte 1 41 384 101 4 " + b), "ok");
        ASSERT_TRUE(DB_WriteByte(mine.kanal, 41, 384, 1, 4, Variant(a)));
        EXPECT_EQ(DB_GetFeld(mine.kanal, 41, 384, 1, 4), Variant(a));
        EXPECT_EQ(DB_GetFeld(mine.kanal, 41, 384, 101, 4), Variant(b));
    }
}

}  // namespace
}  // namespace bau::test
