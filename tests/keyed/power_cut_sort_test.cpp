// A sort that returned stays sorted whatever the power does afterwards, and
// a power cut in the middle of one leaves every record once, in the old
// order or the new, for the next user: the file system may have written the
// data file's pages back at any moment, the note's only where the sort
// synced them.

#include "platform/fs/faulty_file_system.h"
#include "records/file_sort.h"
#include "records/keyed_file.h"
#include "tests/keyed/sort_records.h"
#include "tests/records/channel_fixture.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace bau::test {
namespace {

constexpr int16_t kKeyWidth = kSortKeyWidth;

struct Case {
    const char* name;
    int16_t length;
    int32_t first;  // the first record sorted: the header area before it
    int32_t count;
    bool dataFile;  // else records from the first byte, no header
};

const Case kCases[] = {
    {"STAMM___.ADR", 896, 3, 300, true},  // address records: five pieces
    {"ZEILEN.DAT", 128, 1, 300, false},   // no header: the note counts by its head
};

// The process of a sort whose power fails at its write n, with the first
// half of that write's pages in the file (as a write cut short by the cut
// leaves it): the disk holds what the twin kept, and, where `writtenBack`,
// the data file as it is then (the system wrote its pages back, the note's
// not). For forked children only: the cut ends the process.
class CutAtWrite final : public ForwardingFileSystem {
public:
    CutAtWrite(std::shared_ptr<FaultyFileSystem> twin, std::string data, int n, bool writtenBack)
        : ForwardingFileSystem(twin), twin_(std::move(twin)), data_(std::move(data)), left_(n),
          writtenBack_(writtenBack) {}

    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = ForwardingFileSystem::open(path, mode, file);
        if (s.ok()) file = std::make_unique<Cut>(std::move(file), *this);
        return s;
    }

private:
    class Cut final : public ForwardingFile {
    public:
        Cut(std::unique_ptr<File> target, CutAtWrite& owner) : ForwardingFile(std::move(target)), owner_(owner) {
            if (path() == owner_.data_) owner_.dataFiles_.push_back(this);
        }
        ~Cut() override { std::erase(owner_.dataFiles_, this); }
        Status writeAt(int64_t offset, std::string_view data) override {
            if (--owner_.left_ != 0) return ForwardingFile::writeAt(offset, data);
            const int64_t half = (offset + int64_t(data.size()) / 2) / 4096 * 4096 - offset;
            if (half > 0) (void)ForwardingFile::writeAt(offset, data.substr(0, std::size_t(half)));
            if (owner_.writtenBack_)
                for (Cut* file : owner_.dataFiles_) (void)file->ForwardingFile::sync();
            owner_.twin_->cutPower();
            ::_exit(9);
        }

    private:
        CutAtWrite& owner_;
    };

    std::shared_ptr<FaultyFileSystem> twin_;
    std::string data_;
    std::vector<Cut*> dataFiles_;  // the data file's opens
    int left_;
    bool writtenBack_;
};

class PowerCutSort : public ChannelTest {
protected:
    // The file of the case with its records in a random order, each record
    // its key, its number and a pattern of its own to the end.
    std::string makeFile(const Case& c, unsigned seed) {
        DB_CloseAll();
        std::filesystem::remove(dir_.path() / (std::string(c.name) + ".shift"));
        std::string bytes;
        if (c.dataFile) {
            Opened o = open(c.name, access::kRecordsShared);
            EXPECT_GT(o.kanal.nr, 0) << c.name;
            DB_PutAnz(c.first - 1 + c.count, o.kanal);
            DB_Close(o.kanal, o.wasOpen);
            bytes = get(c.name).substr(0, std::size_t(c.first - 1) * std::size_t(c.length));
        }
        bytes += sortRecords(c.count, c.length, seed);
        put(c.name, bytes);
        return bytes;
    }

    // The file with its range sorted (every key differs).
    static std::string sortedOf(const Case& c, const std::string& bytes) {
        const std::size_t from = std::size_t(c.first - 1) * std::size_t(c.length);
        std::vector<std::string> records;
        for (std::size_t at = from; at < bytes.size(); at += std::size_t(c.length))
            records.push_back(bytes.substr(at, std::size_t(c.length)));
        std::sort(records.begin(), records.end());
        std::string sorted = bytes.substr(0, from);
        for (const std::string& r : records) sorted += r;
        return sorted;
    }

    void sortWhole(const Case& c) {
        int32_t erster = c.first, letzter = c.first + c.count - 1;
        DB_ShellSort(at(c.name), c.length, erster, letzter, 1, kKeyWidth, 1, "");
        EXPECT_EQ(letzter, c.first + c.count - 1) << "the sort gave up";
    }

    // The next user, who puts right what he finds: an open through the
    // record layer, or for a file that is no data file the next sort (of
    // its first record alone: it changes nothing else).
    void nextUser(const Case& c) {
        if (c.dataFile) {
            Opened o = open(c.name, access::kRecordsShared);
            EXPECT_GT(o.kanal.nr, 0) << c.name;
            DB_Close(o.kanal, o.wasOpen);
        } else {
            int32_t erster = c.first, letzter = c.first;
            DB_ShellSort(at(c.name), c.length, erster, letzter, 1, kKeyWidth, 1, "");
            EXPECT_EQ(letzter, c.first) << "the next sort refused the file";
        }
    }

    // What the file holds against the two orders: "old", "new", or the
    // records lost, doubled or torn and whether the header changed.
    std::string found(const Case& c, const std::string& before) const {
        const std::string now = get(c.name);
        if (now == before) return "old";
        if (now == sortedOf(c, before)) return "new";
        const std::size_t from = std::size_t(c.first - 1) * std::size_t(c.length);
        std::vector<std::string> was, is;
        for (std::size_t at = from; at < before.size(); at += std::size_t(c.length))
            was.push_back(before.substr(at, std::size_t(c.length)));
        for (std::size_t at = from; at < now.size(); at += std::size_t(c.length))
            is.push_back(now.substr(at, std::size_t(c.length)));
        std::sort(was.begin(), was.end());
        std::sort(is.begin(), is.end());
        std::vector<std::string> lost, extra;
        std::set_difference(was.begin(), was.end(), is.begin(), is.end(), std::back_inserter(lost));
        std::set_difference(is.begin(), is.end(), was.begin(), was.end(), std::back_inserter(extra));
        return std::to_string(lost.size()) + " records lost, " + std::to_string(extra.size()) +
               " doubled or torn" + (now.compare(0, from, before, 0, from) != 0 ? ", the header changed" : "");
    }
};

// The sort returned; the power fails at once, losing all that was not
// synced, names included. The file holds its records in the new order, and
// the next user leaves them so: no note comes back to undo the sort.
TEST_F(PowerCutSort, ASortThatReturnedSurvivesAPowerCut) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string before = makeFile(c, 7);
        const auto was = currentFileSystem();
        const auto twin = std::make_shared<FaultyFileSystem>(was);
        twin->keepDisk(dir_.folder());
        setFileSystem(twin);
        sortWhole(c);
        twin->cutPower();
        setFileSystem(was);
        EXPECT_EQ(found(c, before), "new") << "after the cut";
        nextUser(c);
        EXPECT_EQ(found(c, before), "new") << "after the next user";
    }
}

// The power fails at each write of the sort in turn (the write half done),
// with the data file's pages written back at that moment or not: the next
// user finds every record once, in the old order or the new, the header as
// it was.
TEST_F(PowerCutSort, APowerCutAtAnyWriteLeavesTheOldOrderOrTheNew) {
    for (const Case& c : kCases) {
        for (const bool writtenBack : {false, true}) {
            int n = 1;
            for (;; ++n) {
                SCOPED_TRACE(std::string(c.name) + ": the power cut at write " + std::to_string(n) +
                             (writtenBack ? ", the data file written back" : ""));
                const std::string before = makeFile(c, unsigned(n));
                const pid_t pid = ::fork();
                ASSERT_GE(pid, 0);
                if (pid == 0) {
                    ::alarm(60);
                    auto twin = std::make_shared<FaultyFileSystem>(currentFileSystem());
                    twin->keepDisk(dir_.folder());
                    setFileSystem(std::make_shared<CutAtWrite>(twin, at(c.name), n, writtenBack));
                    sortWhole(c);
                    ::_exit(0);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(pid, &status, 0), pid);
                ASSERT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 9)) << status;
                if (WEXITSTATUS(status) == 0) break;  // the sort ended before write n
                nextUser(c);
                const std::string order = found(c, before);
                EXPECT_TRUE(order == "old" || order == "new") << order;
            }
            EXPECT_GE(n, 5) << c.name << ": the sort's writes";
        }
    }
}

}  // namespace
}  // namespace bau::test
