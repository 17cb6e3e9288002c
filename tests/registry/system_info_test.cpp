#include "platform/system/system_info.h"
#include "platform/system/system_info_twin.h"
#include "tests/support/test_support.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>
#include <unistd.h>

namespace bau {
namespace {

class System : public test::ApartmentTest {};

TEST_F(System, ReportsAWindowsVersionThatStartUpAccepts) {
    // NT family with a minor version of at most 2 passes without a warning.
    WindowsVersion v = systemInfo().windowsVersion();
    EXPECT_EQ(v.platform, 2);
    EXPECT_EQ(v.major, 10);
    EXPECT_EQ(v.minor, 0);
}

TEST_F(System, FindsTheFileThatHoldsTheServer) {
    // The server's file is the object that holds its code: the shared
    // library when this program links it, else this program.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&systemInfo), &info), 0);
    char path[PATH_MAX];
    ASSERT_NE(realpath(info.dli_fname, path), nullptr);
    // The name comes without its extension (the log is "<name>.LOG").
    std::string expected(path);
    const std::size_t dot = expected.rfind('.');
    if (dot != std::string::npos && dot > expected.rfind('/')) expected.erase(dot);
    EXPECT_EQ(systemInfo().serverFolder() + systemInfo().serverFileName(), expected);
    EXPECT_EQ(systemInfo().serverFolder().back(), '/');
}

TEST_F(System, TickCountMovesForwardInMilliseconds) {
    uint32_t first = systemInfo().tickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    uint32_t later = systemInfo().tickCount();
    EXPECT_GE(later - first, 25u);
    EXPECT_LT(later - first, 5000u);
}

TEST_F(System, ATwinAnswersForItsApartmentOnly) {
    auto twin = std::make_shared<SystemInfoTwin>();
    twin->terminalServices = true;
    setSystemInfo(twin);
    EXPECT_TRUE(systemInfo().terminalServicesEnabled());
    bool otherThread = true;
    std::thread([&] { otherThread = systemInfo().terminalServicesEnabled(); }).join();
    EXPECT_FALSE(otherThread);
}

}  // namespace
}  // namespace bau
