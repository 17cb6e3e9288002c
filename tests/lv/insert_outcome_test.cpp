// The outcome a client hears is the outcome on disk: another user holding
// the bill at any moment of an insert or a delete makes it fail before it
// changes anything, or is waited out after it changed the file.

#include "tests/lv/lv_fixture.h"
#include "tests/support/refusals.h"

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
    std::shared_ptr<FaultyFileSystem> faulty_;
};

TEST_F(BillChangeOutcome, AnInsertThatRaisedLeftNoPositionAndOneStoredDidNotRaise) {
    anlegen({"A", "Z"});
    throughFaults();
    int round = 0;
    std::string nr;
    eachLockRefusal(
        *faulty_, [&](int) { nr = "N" + std::to_string(++round); },
        [&] {
            LV lv;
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
    std::unique_ptr<LV> lv;
    eachLockRefusal(
        *faulty_,
        [&](int) {
            nr = "D" + std::to_string(++round);
            anlegen({nr.c_str()});
            lv = std::make_unique<LV>();
            lv->setKey(nr);
        },
        [&] { lv->DBDelete(); },
        [&](int) { return !stored(nr); });
}

}  // namespace
}  // namespace bau::test
