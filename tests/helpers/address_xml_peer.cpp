// A second user of an address master for the exchange tests. Reads one
// command per line from stdin and answers one line on stdout:
//   churn <count> <folder>   → "started"; then inserts and deletes <count>
//                              addresses ("A0000"... and "Z0000"...) one by
//                              one, retrying while the master is locked
//   done                     → "done <failures>" once the churn has ended
// Failures that would ask the user are answered by the default dialog host.
#include "addresses/adr_engine.h"
#include "base/settings.h"
#include "core/automation_error.h"
#include "core/status.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_twin.h"
#include "platform/system/system_info.h"
#include "platform/system/system_info_twin.h"
#include "tests/helpers/peer_line.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace bau;

// Runs the step again while the master is locked by the other user.
template <class F>
bool retrying(F step) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        try {
            return step();
        } catch (const AutomationError& e) {
            if (e.number() != err::kPermissionDenied || std::chrono::steady_clock::now() > deadline) return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int churn(int count) {
    ADRV3Cls engine;
    if (!engine.OpenADR(101)) return count;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "%c%04d", i % 2 == 0 ? 'A' : 'Z', i);
        const bool inserted = retrying([&] {
            std::string c = code;
            return engine.NewADR(c) > 0;
        });
        int32_t hint = 0;
        const bool deleted = inserted && retrying([&] { return engine.deleteByKey(code, hint); });
        if (!deleted) ++failures;
    }
    engine.CloseADR();
    return failures;
}

}  // namespace

int main() {
    using namespace bau;
    setRegistry(std::make_shared<reg::RegistryTwin>());
    setSystemInfo(std::make_shared<SystemInfoTwin>());
    std::string line;
    int failures = -1;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (cmd == "churn") {
            int count = 0;
            in >> count;
            const std::string folder = test::restOf(in);
            einstellungen().glAdrPf = folder;
            einstellungen().glExePf = folder;
            std::cout << "started" << std::endl;
            failures = churn(count);
        } else if (cmd == "done") {
            std::cout << "done " << failures << std::endl;
        } else {
            std::cout << "err" << std::endl;
        }
    }
    return 0;
}
