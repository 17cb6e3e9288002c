#pragma once
// The system information's scriptable twin for tests: every answer is a
// field the test sets. The tick count stands still until the test moves it.

#include "platform/system/system_info.h"

namespace bau {

class SystemInfoTwin : public SystemInfo {
public:
    std::string user = "ANNA";
    std::string computer = "PC01";
    WindowsVersion windows{2, 10, 0, 0};
    uint32_t ticks = 1000;
    std::string folder = "/opt/bauserver/";
    std::string fileName = "libbauserver";
    ServerVersion version{0, 1, 0};
    bool terminalServices = false;
    bool administrator = false;
    int32_t instances = 1;

    void advance(uint32_t ms) { ticks += ms; }

    std::string userName() override { return user; }
    std::string computerName() override { return computer; }
    WindowsVersion windowsVersion() override { return windows; }
    uint32_t tickCount() override { return ticks; }
    std::string serverFolder() override { return folder; }
    std::string serverFileName() override { return fileName; }
    ServerVersion serverVersion() override { return version; }
    bool terminalServicesEnabled() override { return terminalServices; }
    bool isUserAdministrator() override { return administrator; }
    int32_t processInstances(const std::string&) override { return instances; }
};

}  // namespace bau
