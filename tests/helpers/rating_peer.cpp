// A second user of the central rating file for the rating tests. Reads one
// command per line from stdin and answers one line on stdout:
//   insert <count> <folder>  → inserts <count> ratings of the code "AAA"
//                              (sites "Platz 0000" ...), which sort before
//                              every other code, into <folder>STAMM___.ADB
//                              and answers "inserted <n>"
#include "base/settings.h"
#include "core/automation_error.h"
#include "layouts/rating_layout.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_twin.h"
#include "platform/system/system_info.h"
#include "platform/system/system_info_twin.h"
#include "records/channels.h"
#include "records/keyed_file.h"
#include "tests/helpers/peer_line.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace bau;

int insert(int count, const std::string& folder) {
    std::string path = folder + "STAMM___.ADB";
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    DB_Open(path, access::kRecordsShared, kanal, anz, wasOpen);
    if (kanal.nr < 1) return 0;
    int done = 0;
    for (int i = 0; i < count; ++i) {
        char site[24];
        std::snprintf(site, sizeof site, "Platz %04d", i);
        SchluesselTeile()[0] = Variant(std::string(site));
        SchluesselTeile()[1] = Variant(std::string("Peer"));
        std::string key = "AAA";
        int32_t position = 0;
        bool ok = false;
        try {
            DB_NewKey(path, key, 52, kanal, anz, position, ok);
        } catch (const AutomationError&) {
            ok = false;
        }
        DB_KeyTeileLeeren();
        if (ok) ++done;
    }
    DB_Close(kanal, wasOpen);
    return done;
}

}  // namespace

int main() {
    using namespace bau;
    setRegistry(std::make_shared<reg::RegistryTwin>());
    setSystemInfo(std::make_shared<SystemInfoTwin>());
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (cmd == "insert") {
            int count = 0;
            in >> count;
            const std::string folder = test::restOf(in);
            einstellungen().glAdrPf = folder;
            einstellungen().glExePf = folder;
            std::cout << "inserted " << insert(count, folder) << std::endl;
        } else {
            std::cout << "err" << std::endl;
        }
    }
    return 0;
}
