// The outcome a client hears is the outcome on disk: another user holding
// the bill at any moment of an insert or a delete makes it fail before it
// changes anything, or is waited out after it changed the file.

#include "platform/fs/faulty_file_system.h"
#include "tests/lv/lv_fixture.h"

#include <algorithm>

namespace bau::test {
namespace {

class BillChangeOutcome : public LVTest {
protected:
    // The project opened again through a file layer that fails on demand.
    void throughFaults() {
        faulty_ = std::make_shared<FaultyFileSystem>(currentFileSystem());
        setFileSystem(faulty_);
        prj_.reset();
        oeffnen();
    }
    bool stored(const std::string& nr) const {
        const std::vector<std::string> n = nummern();
        return std::find(n.begin(), n.end(), nr) != n.end();
    }
    // Runs `change` with the n-th call of `kind` refused as another user's
    // lock (70), n = 1, 2, 3 ... until a run meets no refusal; `changed`
    // tells whether the change is on disk.
    void eachRefusal(const std::function<void(int n)>& prepare, const std::function<void(LV&)>& change,
                     const std::function<bool(int n)>& changed) {
        for (FsCall kind : {FsCall::read, FsCall::lock}) {
            for (int n = 1; n < 500; ++n) {
                prepare(n);
                LV lv;
                faulty_->failAt(kind, n, err::kPermissionDenied);
                const int32_t e = raisedError([&] { change(lv); });
                const bool hit = faulty_->faultsHit() > 0;
                faulty_->disarm();
                const bool onDisk = changed(n);
                EXPECT_FALSE(e != 0 && onDisk) << "call " << n << " of kind " << int(kind) << " raised " << e
                                               << " although the change happened";
                if (!hit) break;
            }
        }
    }
    std::shared_ptr<FaultyFileSystem> faulty_;
};

TEST_F(BillChangeOutcome, AnInsertThatRaisedLeftNoPositionAndOneStoredDidNotRaise) {
    anlegen({"A", "Z"});
    throughFaults();
    int round = 0;
    std::string nr;
    eachRefusal([&](int) { nr = "N" + std::to_string(++round); },
                [&](LV& lv) {
                    std::string k = nr;
                    lv.DBInsertKey(k);
                },
                [&](int) { return stored(nr); });
}

TEST_F(BillChangeOutcome, ADeleteThatRaisedLeftThePositionAndOneDoneDidNotRaise) {
    anlegen({"A", "Z"});
    throughFaults();
    int round = 0;
    std::string nr;
    eachRefusal(
        [&](int) {
            nr = "D" + std::to_string(++round);
            anlegen({nr.c_str()});
        },
        [&](LV& lv) {
            lv.setKey(nr);
            lv.DBDelete();
        },
        [&](int) { return !stored(nr); });
}

}  // namespace
}  // namespace bau::test
