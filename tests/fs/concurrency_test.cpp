#include "tests/fs/fs_fixture.h"

#include <atomic>
#include <thread>

namespace bau::test {
namespace {

// Each thread is an apartment of its own and opens the file by itself.
class Concurrency : public FsTest {};

TEST_F(Concurrency, DenyWriteOpenersNeverHoldTheFileTogether) {
    put("daten.pbf", "x");
    std::atomic<int> holders{0}, maxHolders{0}, opened{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                std::unique_ptr<File> file;
                if (!fileSystem().open(at("daten.pbf"), OpenMode{Access::readWrite, false, Share::denyWrite}, file).ok())
                    continue;
                int now = ++holders;
                int seen = maxHolders.load();
                while (now > seen && !maxHolders.compare_exchange_weak(seen, now)) {
                }
                ++opened;
                std::this_thread::yield();
                --holders;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(maxHolders.load(), 1);
    EXPECT_GT(opened.load(), 0);
}

TEST_F(Concurrency, ReaderSeesARecordWholeOrIsTurnedAway) {
    // A writer rewrites a record under its whole-file lock in two halves; a
    // reader must see either version complete, never a mix.
    const std::size_t len = 4096;
    put("daten.pbf", std::string(len, 'A'));
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, torn{0};
    // The last version written: a reader stalled inside its read on a busy
    // machine may keep the writer out beyond the grace time, so a round may
    // be skipped.
    char last = 'A';
    std::thread writer([&] {
        auto file = mustOpen("daten.pbf");
        for (int i = 0; i < 150; ++i) {
            if (!file->lock(0, kWholeFile, LockKind::exclusive, {}).ok()) continue;
            char c = i % 2 ? 'A' : 'B';
            (void)file->writeAt(0, std::string(len / 2, c));
            std::this_thread::yield();
            (void)file->writeAt(len / 2, std::string(len / 2, c));
            (void)file->unlock(0, kWholeFile);
            last = c;
        }
        done = true;
    });
    auto file = mustOpen("daten.pbf", Access::read);
    while (!done) {
        int32_t code = 0;
        std::string data = read(*file, 0, len, &code);
        if (code != 0) continue;
        ++reads;
        if (data != std::string(len, data[0])) ++torn;
    }
    writer.join();
    // The writer may have kept the reader out all along; once it is done
    // the read must get through.
    int32_t code = 0;
    EXPECT_EQ(read(*file, 0, len, &code), std::string(len, last));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace bau::test
