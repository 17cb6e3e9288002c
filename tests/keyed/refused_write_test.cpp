// A change whose writes the disk refuses or cuts short while the process
// lives: reported failed and every byte as it was, or reported done and the
// change whole -- in this process and for the next opener.

#include "core/automation_error.h"
#include "platform/fs/faulty_file_system.h"
#include "records/keyed_file.h"
#include "tests/keyed/keyed_fixture.h"
#include "tests/support/size_limit.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace bau::test {
namespace {

enum class Way { newKey, wholeRecord, insertRec, deleteRec };
enum class Place { front, middle, end };

struct Change {
    const char* what;
    Way way;
    Place place;
};

const Change kChanges[] = {
    {"DB_NewKey at the front", Way::newKey, Place::front},
    {"DB_NewKey past the last", Way::newKey, Place::end},
    {"insertWholeRecord in the middle", Way::wholeRecord, Place::middle},
    {"DB_InsertRec at the front", Way::insertRec, Place::front},
    {"DB_InsertRec in the middle", Way::insertRec, Place::middle},
    {"DB_DeleteRec in the middle", Way::deleteRec, Place::middle},
    {"DB_DeleteRec of the last", Way::deleteRec, Place::end},
};

// A keyed file of `records` data records; keys "K000000", "K000002", ...
struct Kind {
    const char* name;
    int16_t code;
    int32_t length;
    int32_t first;
};
const Kind kElements{"R.PEL", 70, 128, 11};
const Kind kAddresses{"STAMM___.ADR", 51, 896, 3};

std::string keyOf(int32_t n) {
    char k[16];
    std::snprintf(k, sizeof k, "K%06d", int(n));
    return k;
}

class RefusedWrite : public KeyedTest {
protected:
    // A file of `bytes` bytes or about (whole records) of the kind, made
    // once; its bytes.
    std::string makeSized(const Kind& kind, int64_t bytes) {
        const int32_t count = int32_t(bytes / kind.length) - (kind.first - 1);
        std::vector<std::string> keys;
        for (int32_t i = 0; i < count; ++i) keys.push_back(keyOf(2 * i));
        // A new file: one left longer by an earlier case would keep bytes
        // past its count.
        std::filesystem::remove(dir_.path() / kind.name);
        makeFile(kind.name, kind.code, keys);
        return bytesOf(kind);
    }

    // The file's bytes, read in one piece (files here run to megabytes).
    std::string bytesOf(const Kind& kind) const {
        std::ifstream in(dir_.path() / kind.name, std::ios::binary);
        std::string bytes(std::size_t(std::filesystem::file_size(dir_.path() / kind.name)), '\0');
        in.read(bytes.data(), std::streamsize(bytes.size()));
        return bytes;
    }

    int32_t dataRecords(const std::string& bytes, const Kind& kind) const {
        int32_t last = 0;
        for (int i = 3; i >= 0; --i) last = (last << 8) | static_cast<unsigned char>(bytes[std::size_t(i)]);
        return last - (kind.first - 1);
    }

    // Runs the change on the file; raises what the routine raises.
    // `meanwhile` runs after it, while the caller still holds its channel.
    void apply(const Kind& kind, const Change& c, int32_t records, const std::function<void()>& meanwhile = {}) {
        const int32_t last = kind.first - 1 + records;
        const int32_t slot = c.place == Place::front ? kind.first + 1
                             : c.place == Place::middle ? kind.first + records / 2
                                                        : last;
        const std::string path = at(kind.name);
        if (c.way == Way::insertRec || c.way == Way::deleteRec) {
            int32_t position = slot;
            try {
                if (c.way == Way::insertRec)
                    DB_InsertRec(path, position, int16_t(kind.length));
                else
                    DB_DeleteRec(path, position);
            } catch (...) {
                if (meanwhile) meanwhile();
                throw;
            }
            if (meanwhile) meanwhile();
            return;
        }
        std::string key = c.place == Place::end ? "L" : keyOf(2 * (slot - kind.first) - 1);
        Opened o = open(kind.name, access::kRecordsShared);
        int32_t anz = o.anz, position = 0;
        bool ok = false;
        try {
            if (c.way == Way::newKey)
                DB_NewKey(path, key, kind.code, o.kanal, anz, position, ok);
            else
                insertWholeRecord(key, std::string(std::size_t(kind.length), 'w'), kind.code, o.kanal, anz,
                                  position, ok);
        } catch (...) {
            if (meanwhile) meanwhile();
            DB_Close(o.kanal, o.wasOpen);
            throw;
        }
        if (meanwhile) meanwhile();
        DB_Close(o.kanal, o.wasOpen);
        if (!ok) throw AutomationError(err::kIllegalCall, "test", "the key went in nowhere");
    }

    // The file as it is after the change without a fault.
    std::string changed(const Kind& kind, const std::string& before, const Change& c) {
        put(kind.name, before);
        apply(kind, c, dataRecords(before, kind));
        return bytesOf(kind);
    }

    enum class Is { old, changed, neither };

    // Which of the two the file is, byte for byte; read in pieces into one
    // buffer (files here run to megabytes, and fresh pages cost).
    Is whichOf(const Kind& kind, const std::string& before, const std::string& after) {
        const auto size = std::filesystem::file_size(dir_.path() / kind.name);
        bool old = size == before.size(), changed = size == after.size();
        std::ifstream in(dir_.path() / kind.name, std::ios::binary);
        buffer_.resize(1 << 16);
        for (std::size_t at = 0; at < size && (old || changed); at += buffer_.size()) {
            const std::size_t n = std::min(buffer_.size(), std::size_t(size) - at);
            in.read(buffer_.data(), std::streamsize(n));
            const std::string_view piece(buffer_.data(), n);
            old = old && piece == std::string_view(before).substr(at, n);
            changed = changed && piece == std::string_view(after).substr(at, n);
        }
        return old ? Is::old : changed ? Is::changed : Is::neither;
    }

    // What an opener finds: the file opened once (which puts right what a
    // note says), then its bytes.
    Is found(const Kind& kind, const std::string& before, const std::string& after) {
        Opened o = open(kind.name, access::kRecordsShared);
        EXPECT_GT(o.kanal.nr, 0);
        DB_Close(o.kanal, o.wasOpen);
        return whichOf(kind, before, after);
    }

    // The outcome heard must be the one on disk: raised and the old bytes,
    // or not and the new ones.
    static void expectOutcome(bool raised, Is is, const std::string& what) {
        if (raised)
            EXPECT_EQ(is, Is::old) << what << ": reported failed, but the file changed"
                                   << (is == Is::changed ? " (the change is in it)" : " (damaged)");
        else
            EXPECT_EQ(is, Is::changed) << what << ": reported done, but the change is not whole";
    }

    std::string buffer_;

    struct Mode {
        const char* what;
        bool persistent;
        bool cut;
    };

    // The fault twin fails (or cuts short) the 1st, 2nd, 3rd ... write of
    // each change, until a run meets no fault; the file is checked while
    // the caller still holds its channel, the disk whole again, and by the
    // next opener.
    void eachWrite(const Mode& m) {
        for (const Kind* kind : {&kElements, &kAddresses}) {
            // A small file (its moves in page writes) and one whose moves
            // take the kept mapping (downward ones always in writes).
            for (int64_t bytes : {int64_t(5) << 10, int64_t(256) << 10}) {
                const std::string before = makeSized(*kind, bytes);
                const int32_t records = dataRecords(before, *kind);
                for (const Change& c : kChanges) {
                    const std::string after = changed(*kind, before, c);
                    auto faulty = std::make_shared<FaultyFileSystem>(currentFileSystem());
                    for (int n = 1; n < 200; ++n) {
                        const std::string what = std::string(c.what) + ", " + kind->name + " of " +
                                                 std::to_string(bytes) + " bytes, write " + std::to_string(n) +
                                                 " " + m.what;
                        put(kind->name, before);
                        setFileSystem(faulty);
                        faulty->failAt(FsCall::write, n, err::kDiskFull, m.persistent, m.cut);
                        Is meanwhile = Is::neither;
                        const bool raised = raisedError([&] {
                                                apply(*kind, c, records, [&] {
                                                    faulty->disarm();
                                                    meanwhile = whichOf(*kind, before, after);
                                                });
                                            }) != 0;
                        const bool hit = faulty->faultsHit() > 0;
                        setFileSystem(nullptr);
                        // An undo the disk refused too leaves the note to the
                        // next opener, which the bytes show meanwhile.
                        if (!m.persistent) expectOutcome(raised, meanwhile, what + " (in this process)");
                        expectOutcome(raised, found(*kind, before, after), what);
                        if (!hit) break;
                    }
                }
            }
        }
    }

    // Each change in a process of its own whose files may not grow past a
    // limit near the file's size (those below it, where `below` says: there
    // an undo may be refused too, and only the next opener counts);
    // then an opener finds the old file or the new one, as reported, and
    // takes one more record.
    void underSizeLimits(bool below, const std::function<bool(const Change&)>& which) {
        struct Size {
            const Kind* kind;
            int64_t bytes;
        };
        // The small files move up in page writes, the larger ones through
        // the kept mapping (downward moves always in writes).
        const Size sizes[] = {
            {&kElements, int64_t(5) << 10},   {&kElements, int64_t(256) << 10}, {&kElements, int64_t(8) << 20},
            {&kAddresses, int64_t(7) << 10}, {&kAddresses, int64_t(1) << 20},
        };
        for (const Size& size : sizes) {
            const Kind& kind = *size.kind;
            const std::string before = makeSized(kind, size.bytes);
            const int64_t n = int64_t(before.size());
            const int32_t records = dataRecords(before, kind);
            // The limits that part the outcomes: no room to grow, a write
            // across the limit, room for one record (a byte past the file
            // or 4 KiB of room end as these do); below the file, a move's
            // last piece refused and one cut in its middle.
            std::vector<int64_t> limits = {n, n + kind.length / 2, n + kind.length};
            if (below) limits = {n - 4096, n / 2};
            for (const Change& c : kChanges) {
                if (!which(c)) continue;
                const std::string after = changed(kind, before, c);
                for (int64_t limit : limits) {
                    const std::string what = std::string(c.what) + ", " + kind.name + " of " + std::to_string(n) +
                                             " bytes, limit " + std::to_string(limit);
                    put(kind.name, before);
                    // The child also looks at the file while the caller
                    // keeps its channel, where its undo could write: 2 when
                    // the bytes there are not what it heard.
                    const int code = runUnderSizeLimit(limit, [&] {
                        Is meanwhile = Is::neither;
                        const bool raised =
                            raisedError([&] {
                                apply(kind, c, records, [&] { meanwhile = whichOf(kind, before, after); });
                            }) != 0;
                        if (!below && meanwhile != (raised ? Is::old : Is::changed)) return 2;
                        return raised ? 1 : 0;
                    });
                    ASSERT_TRUE(code == 0 || code == 1) << what << ": the child ended with " << code;
                    // Room for the changed file is room for the change: its
                    // note must not need more.
                    if (limit >= int64_t(std::max(before.size(), after.size()))) {
                        EXPECT_EQ(code, 0) << what << ": refused although the file had room";
                    }
                    expectOutcome(code == 1, found(kind, before, after), what);

                    // The file takes one more record.
                    Opened o = open(kind.name, access::kRecordsShared);
                    std::string key = "Z";
                    int32_t anz = 0, position = 0;
                    bool ok = false;
                    EXPECT_EQ(raisedError([&] { insertWholeRecord(key, "", kind.code, o.kanal, anz, position, ok); }),
                              0)
                        << what;
                    DB_Close(o.kanal, o.wasOpen);
                    EXPECT_TRUE(ok) << what;
                    EXPECT_EQ(anz - (kind.first - 1), dataRecords(code == 1 ? before : after, kind) + 1) << what;
                }
            }
        }
    }
};

bool movesRecordsDown(const Change& c) { return c.way == Way::deleteRec && c.place != Place::end; }

TEST_F(RefusedWrite, AWriteRefusedOnceLeavesTheOldFileOrTheNewOne) {
    eachWrite({"refused", false, false});
}

TEST_F(RefusedWrite, AWriteCutShortLeavesTheOldFileOrTheNewOne) {
    eachWrite({"cut short", false, true});
}

// Past a refusal that lasts the undo cannot write either: the note stays,
// and the next opener undoes the change.
TEST_F(RefusedWrite, WritesRefusedFromThenOnLeaveTheOldFileOrTheNewOne) {
    eachWrite({"refused from then on", true, false});
    eachWrite({"cut short, the rest refused", true, true});
}

TEST_F(RefusedWrite, AChangeUnderASizeLimitAtOrPastTheFilesSizeLeavesTheOldFileOrTheNewOne) {
    underSizeLimits(false, [](const Change&) { return true; });
}

// Below the file's size a move down is refused part-way, and so is its
// undo: a delete is then undone by the next opener.
TEST_F(RefusedWrite, AChangeUnderASizeLimitBelowTheFilesSizeLeavesTheOldFileOrTheNewOne) {
    underSizeLimits(true, [](const Change& c) { return !movesRecordsDown(c); });
}

TEST_F(RefusedWrite, ADeleteUnderASizeLimitBelowTheFilesSizeIsUndoneByTheNextOpener) {
    underSizeLimits(true, movesRecordsDown);
}

}  // namespace
}  // namespace bau::test
