// Whatever a save in place leaves when it is killed or the power fails
// (sectors old or new in any order, blocks of zeros, the old or the new
// length; beside an earlier build's note also a length anywhere between
// the two contents and a write cut at any byte), every reader gets the old
// content and every opener puts it back; the note stays until then. It does so wherever the file went (a remount that renumbered its
// device, a copy of its folder) and beside the notes earlier builds left;
// a note outlived by a file renamed onto its name is retired by the next
// saver, whose own save is guarded.

#include "base/file_text.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/fs/in_place_note.h"
#include "platform/fs/in_place_note_format.h"
#include "records/channels.h"
#include "records/file_copy.h"
#include "tests/fs/channel_opens.h"
#include "tests/fs/prr_file.h"
#include "tests/fs/rights_not_exact.h"
#include "tests/keyed/dies_at_write.h"
#include "tests/support/file_bytes.h"
#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <filesystem>
#include <functional>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <xxhash.h>

namespace bau::test {
namespace {

namespace stdfs = std::filesystem;

constexpr std::size_t kSector = 512, kPage = 4096;

stdfs::path noteOf(const stdfs::path& target) { return target.string() + std::string(kInPlaceNoteSuffix); }

std::string readThroughServer(const stdfs::path& file) {
    std::string bytes;
    const Status s = readWholeFile(file.string(), bytes);
    return s.ok() ? bytes : "!" + std::to_string(s.code) + " " + s.detail;
}

// `bytes` with `length` bytes at `at` taken from `from`.
std::string with(std::string bytes, std::size_t at, std::size_t length, const std::string& from) {
    return bytes.replace(at, length, from.substr(at, length));
}

std::string zeroed(std::string bytes, std::size_t at, std::size_t length) {
    return bytes.replace(at, length, std::string(length, '\0'));
}

// A record file's bytes of `records` records, each record its own.
std::string records(int32_t count, char fill) {
    std::string bytes = prr::recordFile(count, fill);
    for (std::size_t at = prr::kRecord; at < bytes.size(); at += prr::kRecord) bytes[at] = char('A' + at / prr::kRecord % 26);
    return bytes;
}

// Words of an earlier build's note head.
void putWord(std::string& out, uint64_t v) {
    for (int b = 0; b < 8; ++b) out.push_back(char((v >> (8 * b)) & 0xFF));
}

class TornLeftovers : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        setDialogHost(std::make_shared<ScriptedDialogHost>());
        // Saves over existing files go in place.
        setFileSystem(std::make_shared<RightsNotExact>(currentFileSystem()));
    }

    // A save of `fresh` over `old` killed before its `n`-th write (1 the
    // note's old content, 2 its table, 3 its heads, 4 the target's new
    // tail, 5 the new over the old): the note whole from 4 on.
    void killedSave(const stdfs::path& target, const std::string& old, const std::string& fresh, int n = 4,
                    DiesAtWrite::When when = DiesAtWrite::When::before) {
        stdfs::remove(noteOf(target));
        putBytes(target, old);
        ASSERT_EQ(runForked([&] {
                      setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), n, when));
                      return writeWholeFile(target.string(), fresh).ok() ? 0 : 1;
                  }),
                  9);
        ASSERT_TRUE(stdfs::exists(noteOf(target)));
    }

    // The note beside `target` as an earlier build's writer, which let the
    // length grow with its writes, left it.
    static void asEarlierBuilds(const stdfs::path& target) {
        std::string note = bytesOf(noteOf(target));
        in_place::Head head;
        ASSERT_TRUE(in_place::parseEitherHead(note, head));
        head.layout = in_place::Layout::sectors;
        const std::string sealed = in_place::headBytes(head);
        putBytes(noteOf(target), note.replace(0, sealed.size() * 2, sealed + sealed));
    }

    TempDir dir_;
};

struct Shape {
    const char* what;
    std::function<std::string(const std::string& old, const std::string& fresh)> lay;
    bool earlierBuilds = false;  // only an earlier build's writer leaves it
};

// A note whole beside each shape a writer can leave, of a record file of
// 40 sectors saved as one of 56 (and back): readers get the old content
// and leave the note; the opener (a copy from the file, a channel) puts it
// back and removes the note.
TEST_F(TornLeftovers, EveryShapeAWriterLeavesGivesTheOldContent) {
    const std::string small = records(320, 's'), large = records(448, 'l');  // 40 and 56 sectors
    ASSERT_EQ(small.size(), 40 * kSector);
    std::mt19937 random(7);
    const std::vector<Shape> shapes = {
        {"a page torn at a sector, the rest new", [](auto& o, auto& n) { return with(n, 2 * kPage, 3 * kSector, o); }},
        {"a page torn at a sector, the rest old", [](auto& o, auto& n) { return with(o, 2 * kPage, 3 * kSector, n); }},
        {"a page of zeros inside the new content", [](auto&, auto& n) { return zeroed(n, 3 * kPage, kPage); }},
        {"the new length with a tail of zeros",
         [](auto& o, auto& n) { return o.size() < n.size() ? o + std::string(n.size() - o.size(), '\0') : zeroed(n, n.size() - kSector, kSector); }},
        {"a length at a sector that is no page end",
         [](auto& o, auto& n) { return o.size() < n.size() ? o + n.substr(o.size(), 3 * kSector) : o.substr(0, n.size() + 3 * kSector); },
         true},
        {"sectors old, new and zeros in any order",
         [&](auto& o, auto& n) {
             std::string t = n.size() > o.size() ? n : o.substr(0, n.size());
             for (std::size_t at = 0; at < t.size(); at += kSector) {
                 const unsigned pick = random() % 3;
                 if (pick == 0 && at < o.size()) t = with(t, at, std::min(kSector, o.size() - at), o);
                 if (pick == 1) t = zeroed(t, at, std::min(kSector, t.size() - at));
             }
             return t;
         }},
    };
    const stdfs::path target = dir_.path() / "STAND.PRR", copy = dir_.path() / "kopie.prr";
    for (const bool growing : {true, false}) {
        const std::string& old = growing ? small : large;
        const std::string& fresh = growing ? large : small;
        const std::string count = std::to_string(old.size() / prr::kRecord);
        for (const Shape& shape : shapes)
            for (const bool channel : {false, true}) {
                SCOPED_TRACE(std::string(shape.what) + (growing ? ", growing" : ", shrinking") +
                             (channel ? ", a channel" : ", a copy"));
                killedSave(target, old, fresh);
                if (shape.earlierBuilds) asEarlierBuilds(target);
                const std::string torn = shape.lay(old, fresh);
                ASSERT_NE(torn, old);
                ASSERT_NE(torn, fresh);
                putBytes(target, torn);
                EXPECT_TRUE(readThroughServer(target) == old);
                EXPECT_TRUE(stdfs::exists(noteOf(target))) << "the note goes before the old content is back";
                if (channel) {
                    EXPECT_EQ(openedHere(target, access::kBytesShared), count);
                } else {
                    EXPECT_TRUE(D_FileCopy(target.string(), copy.string()));
                    EXPECT_TRUE(bytesOf(copy) == old);
                }
                EXPECT_TRUE(bytesOf(target) == old);
                EXPECT_FALSE(stdfs::exists(noteOf(target)));
            }
    }
}

// An earlier build's write cut at a byte that is no sector's end, as a
// share that sends a write in pieces of its own size may leave it, with
// the length cut there too: a file of 6,000 bytes saved as 10,000, cut
// after 8,000.
TEST_F(TornLeftovers, AnEarlierBuildsWriteCutAtAnyByteGivesTheOldContent) {
    const std::string old(6000, 'o');
    std::string fresh(10000, 'n');
    for (std::size_t i = 0; i < fresh.size(); i += 7) fresh[i] = char('a' + i % 26);
    const stdfs::path target = dir_.path() / "stand.xml";
    for (const std::string& torn : {old + fresh.substr(6000, 2000), fresh.substr(0, 8000), old + fresh.substr(6000, 1)}) {
        killedSave(target, old, fresh);
        asEarlierBuilds(target);
        putBytes(target, torn);
        EXPECT_TRUE(readThroughServer(target) == old);
        bool opened = false;
        ASSERT_TRUE(settleThroughOwnOpen(target.string(), opened).ok());
        EXPECT_TRUE(opened);
        EXPECT_TRUE(bytesOf(target) == old);
        EXPECT_FALSE(stdfs::exists(noteOf(target)));
    }
}

// A save that shrank its file, its new length on the disk before some of
// its sectors (a power cut): the opener that puts the old content back is
// killed half-way through it, and again the next one; every reader still
// gets the old content, and the third opener puts it back.
TEST_F(TornLeftovers, APutBackKilledHalfWayGivesTheOldContent) {
    const std::string old = records(5000, 'o'), fresh = records(1000, 'n');
    const stdfs::path target = dir_.path() / "STAND.PRR";
    killedSave(target, old, fresh);
    putBytes(target, with(fresh, 0, 4 * kSector, old));
    for (int kill = 0; kill < 2; ++kill) {
        ASSERT_EQ(runForked([&] {
                      setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), 1, DiesAtWrite::When::half));
                      bool opened = false;
                      return settleThroughOwnOpen(target.string(), opened).ok() ? 0 : 1;
                  }),
                  9);
        EXPECT_NE(bytesOf(target), old);
        EXPECT_TRUE(readThroughServer(target) == old);
    }
    bool opened = false;
    ASSERT_TRUE(settleThroughOwnOpen(target.string(), opened).ok());
    EXPECT_TRUE(bytesOf(target) == old);
    EXPECT_FALSE(stdfs::exists(noteOf(target)));
}

// A note pairs with its file by name and content: a device number that
// moved (a remount) or a file number that did (a copy of the folder) still
// gets the old content back.
TEST_F(TornLeftovers, TheNoteHoldsAfterARemountAndInACopyOfItsFolder) {
    const std::string old(20000, 'o'), fresh(30000, 'n');
    const stdfs::path folder = dir_.path() / "ordner", target = folder / "stand.xml";
    stdfs::create_directories(folder);
    killedSave(target, old, fresh);
    const std::string torn = with(fresh, kPage, kSector, old);
    putBytes(target, torn);

    // The file system mounted through another device.
    std::string note = bytesOf(noteOf(target));
    in_place::Head head;
    ASSERT_TRUE(in_place::parseEitherHead(note, head));
    head.device ^= 0x101;
    const std::string sealed = in_place::headBytes(head);
    putBytes(noteOf(target), note.replace(0, sealed.size() * 2, sealed + sealed));
    EXPECT_TRUE(readThroughServer(target) == old);

    // The folder copied with the note beside the torn file.
    const stdfs::path copied = dir_.path() / "kopie";
    stdfs::copy(folder, copied, stdfs::copy_options::recursive);
    EXPECT_TRUE(readThroughServer(copied / "stand.xml") == old);
    bool opened = false;
    ASSERT_TRUE(settleThroughOwnOpen((copied / "stand.xml").string(), opened).ok());
    EXPECT_TRUE(bytesOf(copied / "stand.xml") == old);
    EXPECT_FALSE(stdfs::exists(noteOf(copied / "stand.xml")));
    EXPECT_TRUE(bytesOf(target) == torn) << "the original is its own";
}

// A file renamed onto the name of a file whose save was killed: it is
// served as it is, and the next saver retires the note, so that his own
// save, killed half-way, leaves one content whole.
TEST_F(TornLeftovers, AFileRenamedOntoTheNameIsServedAndItsSaveGuarded) {
    const std::string old(20000, 'o'), fresh(30000, 'n'), other(25000, 'x'), later(22000, 'y');
    const stdfs::path target = dir_.path() / "stand.xml";
    killedSave(target, old, fresh, 5, DiesAtWrite::When::half);
    putBytes(dir_.path() / "andere.xml", other);
    stdfs::rename(dir_.path() / "andere.xml", target);
    EXPECT_TRUE(readThroughServer(target) == other);
    ASSERT_TRUE(writeWholeFile(target.string(), later).ok());
    EXPECT_FALSE(stdfs::exists(noteOf(target))) << "the dead writer's note outlived its file";
    ASSERT_EQ(runForked([&] {
                  setFileSystem(std::make_shared<DiesAtWrite>(currentFileSystem(), 5, DiesAtWrite::When::half));
                  return writeWholeFile(target.string(), other).ok() ? 0 : 1;
              }),
              9);
    ASSERT_NE(bytesOf(target), later);
    EXPECT_TRUE(readThroughServer(target) == later);
}

// The notes the two builds before left, laid down as they wrote them
// beside a file torn page by page: every reader gets the old content, and
// the opener puts it back and removes the note.
TEST_F(TornLeftovers, NotesOfEarlierBuildsAreAppliedAsTheyWere) {
    const std::string old(20000, 'o'), fresh(30000, 'n');
    const stdfs::path target = dir_.path() / "stand.xml";
    const std::string torn = with(fresh, kPage, kPage, old);
    const auto print = [](std::string_view b) { return uint64_t(XXH3_64bits(b.data(), b.size())); };
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "the first build's note" : "the build before's note");
        putBytes(target, torn);
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        // A writer made its note some time after the file was made (the
        // clock of the file times moves in ticks of some milliseconds).
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::string head(first ? "BSI1" : "BSN2");
        head.append(4, '\0');
        if (!first) putWord(head, 0);  // under way
        for (uint64_t v : {uint64_t(old.size()), uint64_t(fresh.size()), uint64_t(st.st_dev), uint64_t(st.st_ino),
                           print(old), print(fresh)})
            putWord(head, v);
        std::string table;
        // Pieces cut at every page and at the old content's end.
        for (std::size_t at = 0, end = 0; !first && at < fresh.size(); at = end) {
            end = std::min((at / kPage + 1) * kPage, fresh.size());
            if (at < old.size() && old.size() < end) end = old.size();
            putWord(table, print(std::string_view(fresh).substr(at, end - at)));
        }
        if (!first) putWord(head, print(table));
        putWord(head, print(head));
        const stdfs::path note = first ? stdfs::path(target.string() + ".alt") : noteOf(target);
        putBytes(note, head + head + old + table);
        EXPECT_TRUE(readThroughServer(target) == old);
        EXPECT_TRUE(stdfs::exists(note));
        EXPECT_TRUE(D_FileCopy(target.string(), (dir_.path() / "kopie.xml").string()));
        EXPECT_TRUE(bytesOf(dir_.path() / "kopie.xml") == old);
        EXPECT_TRUE(bytesOf(target) == old);
        EXPECT_FALSE(stdfs::exists(note));
    }
}

}  // namespace
}  // namespace bau::test
