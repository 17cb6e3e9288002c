#include "core/apartment.h"
#include "platform/registry/keys.h"
#include "platform/registry/machine_defaults.h"
#include "platform/registry/registry_twin.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace bau::reg {
namespace {

using regkeys::kRegCommon;
using regkeys::kRegProgramm;
using Op = RegistryTwin::Op;

class Twin : public test::ApartmentTest {};

TEST_F(Twin, FailsCreateForWritingAndRecordsTheCall) {
    auto twin = std::make_shared<RegistryTwin>();
    twin->fail(Op::CreateKey, ERROR_ACCESS_DENIED);
    setRegistry(twin);

    HKEY key = 123;
    EXPECT_EQ(registry().createKey(HKEY_CURRENT_USER, kRegProgramm, key), ERROR_ACCESS_DENIED);
    EXPECT_EQ(key, 0u);
    EXPECT_FALSE(twin->hasKey(HKEY_CURRENT_USER, kRegProgramm));
    ASSERT_EQ(twin->calls().size(), 1u);
    EXPECT_EQ(twin->calls()[0].op, Op::CreateKey);
    EXPECT_EQ(twin->calls()[0].key, std::string("HKEY_CURRENT_USER\\") + kRegProgramm);
    EXPECT_EQ(twin->calls()[0].result, ERROR_ACCESS_DENIED);
    EXPECT_EQ(twin->faultsHit(), 1);
}

TEST_F(Twin, FailsExactlyTheCallsItWasToldTo) {
    RegistryTwin twin;
    twin.putText(HKEY_CURRENT_USER, "S", "a", "1");
    twin.fail(Op::SetValue, ERROR_DISK_FULL, 2, 1);  // the second SetValue only
    HKEY key = 0;
    ASSERT_EQ(twin.createKey(HKEY_CURRENT_USER, "S", key), ERROR_SUCCESS);
    EXPECT_EQ(twin.setValue(key, "a", REG_SZ, textData("2")), ERROR_SUCCESS);
    EXPECT_EQ(twin.setValue(key, "b", REG_SZ, textData("x")), ERROR_DISK_FULL);
    EXPECT_EQ(twin.setValue(key, "c", REG_SZ, textData("y")), ERROR_SUCCESS);
    EXPECT_EQ(twin.peek(HKEY_CURRENT_USER, "s", "A")->data, textData("2"));
    EXPECT_FALSE(twin.peek(HKEY_CURRENT_USER, "S", "b"));  // a failed call changes nothing
    EXPECT_TRUE(twin.peek(HKEY_CURRENT_USER, "S", "c"));

    // Recorded with the key name the handle was opened under.
    EXPECT_EQ(twin.calls()[2].key, "HKEY_CURRENT_USER\\S");
    EXPECT_EQ(twin.calls()[2].name, "b");
    EXPECT_EQ(twin.calls()[2].data, textData("x"));
}

// The fault-simulation loop: the n-th call fails, for n = 1, 2, ... until a
// run no longer meets its fault; every failing run must report its failure,
// and a clean run afterwards must leave complete defaults.
TEST_F(Twin, MachineDefaultsReportEveryFaultAndRecover) {
    for (int n = 1;; ++n) {
        auto twin = std::make_shared<RegistryTwin>();
        twin->failAny(ERROR_REGISTRY_IO_FAILED, n, 1);
        int32_t rc = writeMachineDefaults(*twin, "/h", "anna");
        if (twin->faultsHit() == 0) {
            EXPECT_EQ(rc, ERROR_SUCCESS);
            ASSERT_GT(n, 20);
            break;
        }
        // A key that does not close is of no concern; any other fault must surface.
        auto failed = std::find_if(twin->calls().begin(), twin->calls().end(),
                                   [](const auto& c) { return c.result == ERROR_REGISTRY_IO_FAILED; });
        ASSERT_NE(failed, twin->calls().end());
        if (failed->op != Op::CloseKey) {
            EXPECT_EQ(rc, ERROR_REGISTRY_IO_FAILED) << n;
        }
        twin->clearFaults();
        ASSERT_EQ(writeMachineDefaults(*twin, "/h", "anna"), ERROR_SUCCESS);
        EXPECT_EQ(twin->peek(HKEY_LOCAL_MACHINE, kRegCommon, "glAdrPf")->data, textData("/h/Adressen/"));
        EXPECT_EQ(twin->peek(HKEY_LOCAL_MACHINE, kRegProgramm, "glABBDat")->data,
                  textData("/h/Angebotsbuch/"));
    }
}

TEST_F(Twin, EachApartmentHasItsOwnRegistry) {
    auto twin = std::make_shared<RegistryTwin>();
    setRegistry(twin);
    Registry* other = nullptr;
    std::thread([&] { other = &registry(); }).join();
    EXPECT_EQ(&registry(), twin.get());
    EXPECT_NE(other, twin.get());
    Apartment::reset();
    EXPECT_NE(&registry(), twin.get());
}

}  // namespace
}  // namespace bau::reg
