// Damaged or foreign headers: every routine that moves records refuses them
// before a byte moves, and a read-only open never repairs a file.

#include "core/record.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "records/by_key.h"
#include "records/file_header.h"
#include "records/keyed_file.h"
#include "tests/keyed/keyed_fixture.h"

#include <functional>
#include <limits>

namespace bau::test {
namespace {

namespace K = layout::DateiKopf;
constexpr int16_t kSearchTable = 90;  // ".PST": 128 bytes, data from record 2, key 1-11

class DamagedHeader : public KeyedTest {
public:
    using KeyedTest::open;

protected:
    void SetUp() override {
        KeyedTest::SetUp();
        host_ = std::make_shared<ScriptedDialogHost>();
        setDialogHost(host_);
    }
    // A search table of four records (header and three keys) whose header
    // says `length` and `last`.
    void makeDamaged(const std::string& name, int16_t length, int32_t last) {
        std::filesystem::remove(dir_.path() / name);
        makeFile(name, kSearchTable, {"A1", "B2", "C3"});
        std::string bytes = get(name);
        Record head(bytes.substr(0, std::size_t(K::kLength)));
        head.setInt16(K::Satzlaenge.pos, length);
        head.setInt32(K::LetzterSatz.pos, last);
        bytes.replace(0, head.bytes().size(), head.bytes());
        put(name, bytes);
    }
    std::shared_ptr<ScriptedDialogHost> host_;
};

TEST_F(DamagedHeader, ShiftsRefuseADamagedHeaderAndMoveNothing) {
    using Call = std::function<void(DamagedHeader&, const std::string& path)>;
    const Call insertRec = [](DamagedHeader&, const std::string& path) {
        int32_t position = 2;
        DB_InsertRec(path, position, 128);
    };
    const Call deleteRec = [](DamagedHeader&, const std::string& path) {
        int32_t position = 2;
        DB_DeleteRec(path, position);
    };
    const Call deletePastEnd = [](DamagedHeader&, const std::string& path) {
        int32_t position = std::numeric_limits<int32_t>::max();
        DB_DeleteRec(path, position);
    };
    // These two work through a channel of the caller's, which DB_Open
    // gives for such a header (its length is not below the header's own).
    const Call newKey = [](DamagedHeader& t, const std::string& path) {
        std::string key = "B1";
        int32_t anz = 0, position = 0;
        bool ok = false;
        Opened o = t.open("X.PST", access::kRecordsShared);
        DB_NewKey(path, key, kSearchTable, o.kanal, anz, position, ok);
    };
    const Call byKey = [](DamagedHeader& t, const std::string&) {
        Opened o = t.open("X.PST", access::kRecordsShared);
        (void)deleteByKey(o.kanal, *keyPlaceOf(kSearchTable), "B2", 3);
    };
    struct Case {
        const char* what;
        int16_t length;
        int32_t last;
        Call call;
        int32_t error;
    };
    const int32_t far = 2000000, top = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        // A record length below the header's own loses the header itself.
        {"length 2, delete", 2, 4, deleteRec, err::kBadRecordLength},
        {"length 2, insert", 2, 4, insertRec, err::kBadRecordLength},
        // Another length than the kind's shifts every key out of its slot.
        {"length 64, delete", 64, 4, deleteRec, err::kBadRecordLength},
        {"length 64, insert", 64, 4, insertRec, err::kBadRecordLength},
        {"length 64, new key", 64, 4, newKey, err::kBadRecordLength},
        {"length 64, delete by key", 64, 4, byKey, err::kBadRecordLength},
        // A count far beyond the four records the file holds.
        {"count 2,000,000, insert", 128, far, insertRec, err::kInputPastEnd},
        {"count 2,000,000, delete", 128, far, deleteRec, err::kInputPastEnd},
        {"count 2,000,000, delete past it", 128, far, deletePastEnd, err::kInputPastEnd},
        {"count 2,000,000, new key", 128, far, newKey, err::kInputPastEnd},
        {"count 2,000,000, delete by key", 128, far, byKey, err::kInputPastEnd},
        {"count at the top, insert", 128, top, insertRec, err::kInputPastEnd},
        {"count at the top, new key", 128, top, newKey, err::kInputPastEnd},
        {"count 5, delete", 128, 5, deleteRec, err::kInputPastEnd},
        {"negative count, delete", 128, -3, deleteRec, err::kInputPastEnd},
        // A count inside the header area while keys lie past it: the next
        // record would go over the first stored one.
        {"count 0, new key", 128, 0, newKey, err::kInputPastEnd},
        {"count 0, insert", 128, 0, insertRec, err::kInputPastEnd},
        {"count 0, delete by key", 128, 0, byKey, err::kInputPastEnd},
    };
    for (const Case& c : cases) {
        makeDamaged("X.PST", c.length, c.last);
        const std::string before = get("X.PST");
        const int32_t e = raisedError([&] { c.call(*this, at("X.PST")); });
        EXPECT_EQ(e, c.error) << c.what;
        DB_CloseAll();
        const std::string after = get("X.PST");
        EXPECT_EQ(after.size(), before.size()) << c.what << ": nothing grown";
        EXPECT_TRUE(after == before) << c.what << ": nothing moved";
    }
}

TEST_F(DamagedHeader, TheLastRecordMayBeShort) {
    makeFile("K.PST", kSearchTable, {"A1", "B2", "C3"});
    put("K.PST", get("K.PST").substr(0, 3 * 128 + 20));  // the last record cut short
    int32_t position = 2;
    DB_DeleteRec(at("K.PST"), position);
    EXPECT_EQ(keys("K.PST", kSearchTable), (std::vector<std::string>{"B2", "C3"}));
    EXPECT_EQ(get("K.PST").size(), 3u * 128);
}

TEST_F(DamagedHeader, AReadOnlyOpenReportsAShortFileAndWritesNothing) {
    const std::string garbage(50, 'x');  // the header area is 128 bytes
    for (int16_t mode : {access::kRecordsReadOnly, access::kBytesReadOnly}) {
        put("G.PST", garbage);
        host_->clear();
        Opened o = open("G.PST", mode);
        EXPECT_EQ(o.kanal.nr, 0) << mode;
        EXPECT_EQ(get("G.PST"), garbage) << mode;
        ASSERT_EQ(host_->forms().size(), 1u) << mode;
        EXPECT_EQ(host_->forms()[0].title, "Fehler 62") << mode;
        EXPECT_EQ(openChannels(), 0);
    }
    // A shared open may still make the file new, as before.
    Opened o = open("G.PST", access::kRecordsShared);
    EXPECT_GT(o.kanal.nr, 0);
    EXPECT_EQ(get("G.PST").size(), 128u);
}

}  // namespace
}  // namespace bau::test
