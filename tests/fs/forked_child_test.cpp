// A process that starts another one while it works: the child holds copies
// of every open descriptor (a forked child without exec for its whole life,
// a started program until its exec). What the parent gave back by closing a
// file stays given back for the other users meanwhile, and what a child
// closes of its copies leaves the parent's holds alone.
#include "tests/fs/fs_fixture.h"
#include "tests/helpers/peer_process.h"
#include "tests/support/child_process.h"
#include "tests/support/hold_wait.h"

#include <algorithm>

#include <sys/wait.h>

namespace bau::test {
namespace {

class ForkedChildren : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        put("daten.pbf", "0123456789");
        ASSERT_EQ(peer_.ask("holdwait " + std::to_string(kShortHoldWait.count())), "ok");
    }
    // A child that only sleeps, as a worker process or a program in the
    // moment before its exec does, until the test ends it.
    static Child sleeper() {
        return forkChild([] {
            ::sleep(30);
            return 0;
        });
    }
    static void endNow(Child& child) {
        ::kill(child.pid, SIGKILL);
        (void)child.end();
    }
    PeerProcess peer_{"fs_peer"};
};

// What the parent held when the child was forked, and what the other
// process then asks for after the parent's close. Each was refused as long
// as the child lived when a close stood for the release.
struct GivenBack {
    const char* held;
    Share share;
    int64_t lockOffset, lockLength;  // length 0: no lock
    const char* peerOpen;
    int64_t peerOffset, peerLength;  // the other's exclusive lock; length 0: none
};
const GivenBack kGivenBack[] = {
    {"access marker (open shared)", Share::denyNone, 0, 0, "open rw write existing ", 0, 0},
    {"denial marker (deny-write open)", Share::denyWrite, 0, 0, "open rw none existing ", 0, 0},
    {"whole-file lock", Share::denyNone, 0, kWholeFile, "open rw none existing ", 0, kWholeFile},
    {"record lock", Share::denyNone, 4, 2, "open rw none existing ", 3, 4},
};

TEST_F(ForkedChildren, WhatTheParentGaveBackIsFreeWhileTheChildLives) {
    for (const GivenBack& c : kGivenBack) {
        SCOPED_TRACE(c.held);
        auto mine = mustOpen("daten.pbf", Access::readWrite, c.share);
        ASSERT_TRUE(mine);
        if (c.lockLength > 0) {
            ASSERT_TRUE(mine->lock(c.lockOffset, c.lockLength, LockKind::exclusive, {}).ok());
        }
        Child child = sleeper();
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(mine->close().ok());
        const std::string opened = peer_.ask(c.peerOpen + at("daten.pbf"));
        EXPECT_TRUE(opened.starts_with("ok ")) << opened;
        const std::string id = opened.substr(std::min<std::size_t>(3, opened.size()));
        if (c.peerLength > 0) {
            EXPECT_EQ(peer_.ask("lock " + id + " " + std::to_string(c.peerOffset) + " " + std::to_string(c.peerLength)),
                      "ok");
        }
        // The child still holds its copy: the grants above came while it lived.
        EXPECT_EQ(::waitpid(child.pid, nullptr, WNOHANG), 0);
        endNow(child);
        (void)peer_.ask("close " + id);
    }
}

// The same for a file let go by its destructor, as a close-all or an
// apartment's end lets go of it.
TEST_F(ForkedChildren, AFileLetGoWithoutACloseIsFreeAsWell) {
    auto mine = mustOpen("daten.pbf", Access::readWrite, Share::denyWrite);
    ASSERT_TRUE(mine->lock(0, 4, LockKind::exclusive, {}).ok());
    Child child = sleeper();
    ASSERT_GT(child.pid, 0);
    mine.reset();
    EXPECT_EQ(peer_.ask("open rw write existing " + at("daten.pbf")), "ok 1");
    EXPECT_EQ(peer_.ask("lock 1 0 4"), "ok");
    endNow(child);
}

// A forked child that closes its copy of the parent's open file (a worker
// that ends its copy of the apartment) gives back nothing of the parent's.
TEST_F(ForkedChildren, AChildsCloseOfItsCopyLeavesTheParentsHolds) {
    auto mine = mustOpen("daten.pbf", Access::readWrite, Share::denyWrite);
    ASSERT_TRUE(mine->lock(0, 4, LockKind::exclusive, {}).ok());
    Child child = forkChild([&] {
        const bool closed = mine->close().ok();
        mine.reset();
        return closed ? 0 : 1;
    });
    ASSERT_EQ(child.end(), 0);
    EXPECT_EQ(peer_.ask("open rw none existing " + at("daten.pbf")), "err 70");
    ASSERT_EQ(peer_.ask("open r none existing " + at("daten.pbf")), "ok 1");
    EXPECT_EQ(peer_.ask("lock 1 0 4 shared"), "err 70");
    EXPECT_TRUE(mine->writeAt(0, "ab").ok());
}

}  // namespace
}  // namespace bau::test
