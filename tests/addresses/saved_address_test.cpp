// ADR_V3 saving an address with every chain at its limit: 60 branch
// numbers, 100 persons with remarks, 50 further addresses and a remark of
// 1000 pieces; a remark one character longer is refused and the old one
// stays; person remarks the client did not touch survive a save.

#include "tests/addresses/address_fixture.h"

#include "platform/fs/forwarding.h"

namespace bau::test {
namespace {

class SavedAddress : public AddressTest {
protected:
    void SetUp() override {
        AddressTest::SetUp();
        addresses({"VOLL"});
    }
};

constexpr std::size_t kLongest = 363 * 1000;

// A master on a medium that cannot be written: every open of it for writing
// fails as a write-protected file does.
class WriteProtectedMaster : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        if (mode.access == Access::readWrite && path.find("STAMM___.ADR") != std::string::npos)
            return Status::Error(err::kPathFileAccess);
        return ForwardingFileSystem::open(path, mode, file);
    }
};

TEST_F(SavedAddress, EveryChainRoundTripsAtItsLimit) {
    const std::string remark = std::string(kLongest - 1, 'r') + "E";
    {
        ADR_V3 a;
        a.MoveFirst();
        a.setAnm(remark);
        for (int i = 1; i <= 60; ++i) a.setBrNr(i, "BR" + std::to_string(i));
        for (int i = 1; i <= 100; ++i) {
            a.setAP_Nam1(i, "Person " + std::to_string(i));
            a.setAP_Anm(i, "Notiz " + std::to_string(i));
        }
        for (int i = 1; i <= 50; ++i) {
            a.setWA_Match(i, "W" + std::to_string(i));
            a.setWA_Anm(i, "Bemerkung " + std::to_string(i));
        }
        a.DBPut();
    }
    EXPECT_TRUE(reports_.empty());
    EXPECT_TRUE(boxTexts().empty());

    ADR_V3 b;
    b.MoveFirst();
    EXPECT_EQ(b.Anm(), remark);
    EXPECT_EQ(b.BrNr(60), "BR60  ");
    EXPECT_EQ(b.AP_Nam1(100), "Person 100");
    EXPECT_EQ(b.AP_Anm(100), "Notiz 100");
    EXPECT_EQ(b.AP_Anm(1), "Notiz 1");
    EXPECT_EQ(b.WA_Match(50), "W50       ");
    EXPECT_EQ(b.WA_Anm(50), "Bemerkung 50" + std::string(28, ' '));

    // One character more: refused, and the stored remark stays.
    b.setAnm(remark + "x");
    b.DBPut();
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], "Der Text zu „VOLL“ ist zu lang und wurde nicht gespeichert.");
    ADR_V3 c;
    c.MoveFirst();
    EXPECT_EQ(c.Anm(), remark);
}

TEST_F(SavedAddress, UntouchedPersonRemarksSurviveASave) {
    {
        ADR_V3 a;
        a.MoveFirst();
        a.setAP_Nam1(1, "Maier");
        a.setAP_Anm(1, "bleibt");
        a.setAP_Nam1(2, "Huber");
        a.setAP_Anm(2, "geht");
        a.DBPut();
    }
    {
        ADR_V3 a;
        a.MoveFirst();
        a.setNam1("nur der Name");
        a.setAP_Anm(2, "");  // cleared on purpose
        a.DBPut();
    }
    ADR_V3 b;
    b.MoveFirst();
    EXPECT_EQ(b.Nam1(), "nur der Name");
    EXPECT_EQ(b.AP_Anm(1), "bleibt");
    EXPECT_EQ(b.AP_Anm(2), "");
}

TEST_F(SavedAddress, ASaveOnAReadOnlyMasterWritesNoChain) {
    setFileSystem(std::make_shared<WriteProtectedMaster>(currentFileSystem()));
    ADR_V3 a;
    a.MoveFirst();
    const std::string adr = master(), adf = bytes("STAMM___.ADF");
    a.setAnm("neu");
    a.setBrNr(1, "X");
    a.DBPut();
    EXPECT_EQ(reports_, (std::vector<Reported>{{70, "ADR_V3:DBPut"}}));
    EXPECT_TRUE(master() == adr);
    EXPECT_TRUE(bytes("STAMM___.ADF") == adf);
}

}  // namespace
}  // namespace bau::test
