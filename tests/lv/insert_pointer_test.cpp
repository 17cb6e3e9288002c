// The hourglass of a position's insert: from the search for its place to
// the number table's update, the default again on every way out.

#include "core/status.h"
#include "records/file_header.h"
#include "tests/lv/lv_fixture.h"
#include "tests/support/pointer_log.h"

namespace bau::test {
namespace {

class InsertPointer : public LVTest {
protected:
    void SetUp() override {
        LVTest::SetUp();
        log_ = std::make_unique<PointerLog>();
        dialogs_ = std::make_shared<PointerNotingHost>(*log_);
        setDialogHost(dialogs_);
    }
    std::unique_ptr<PointerLog> log_;
};

// An empty key is refused before the search, an existing one is told with
// the default pointer; a damaged count raises from under the hourglass.
TEST_F(InsertPointer, HourglassWhileThePlaceIsSoughtAndWritten) {
    struct Fall {
        const char* was;
        const char* nr;
        bool damaged;
        std::vector<std::string> erwartet;
    };
    const Fall faelle[] = {
        {"inserted", "B", false, {"11", "0"}},
        {"existing", "A", false, {"11", "0", "box at 0"}},
        {"empty", "", false, {"box at 0"}},
        {"damaged count", "D", true, {"11", "0"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        frischesProjekt();
        anlegen({"A", "C"});
        if (f.damaged) {
            Record kopf = satz("P.PLV", 1, 384);
            kopf.setInt32(layout::DateiKopf::LetzterSatz.pos, 0);
            schreiben("P.PLV", 1, 384, kopf);
        }
        log_->entries.clear();
        LV lv;
        std::string nr = f.nr;
        if (f.damaged) EXPECT_EQ(raisedError([&] { lv.DBInsertKey(nr); }), err::kInputPastEnd);
        else lv.DBInsertKey(nr);
        EXPECT_EQ(log_->entries, f.erwartet);
        EXPECT_EQ(MDIMain().MousePointer(), 0);
    }
}

}  // namespace
}  // namespace bau::test
