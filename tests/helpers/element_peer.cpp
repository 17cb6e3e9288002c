// A second user of an element list for multi-process tests. Reads one
// command per line from stdin and answers one line on stdout:
//   open <project path>      → ok
//   insert <number>          → ok | no
//   delete <number>          → ok | no   (the element of exactly that number)
//   quit
#include "base/error_object.h"
#include "records/io_error_dialog.h"
#include "base/strings.h"
#include "quantities/element_list.h"
#include "tests/helpers/peer_line.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

int main() {
    using namespace bau;
    using test::restOf;
    logEventHook() = [](int32_t, const std::string&, const std::string&, int16_t) {};
    std::unique_ptr<PEL> pel;
    Long letzte = 0;
    auto fehler = Fehler::create();
    fehler->subscribe([&](Long& nr, std::string&, std::string&) { letzte = nr; });
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::string reply = "err";
        letzte = 0;
        if (cmd == "quit") break;
        if (cmd == "open") {
            pel = std::make_unique<PEL>();
            pel->DBOpen(restOf(in));
            reply = letzte == 0 ? "ok" : "no " + std::to_string(letzte);
        } else if (cmd == "insert" && pel) {
            std::string nr = restOf(in);
            pel->DBInsertKey(nr);
            reply = letzte == 0 ? "ok" : "no " + std::to_string(letzte);
        } else if (cmd == "delete" && pel) {
            const std::string nr = restOf(in);
            pel->setKey(nr);
            if (letzte == 0 && Trim(pel->Nr()) == nr) {
                pel->DBDelete();
                reply = letzte == 0 || letzte == 99013 ? "ok" : "no " + std::to_string(letzte);
            } else {
                reply = "no";
            }
        }
        std::cout << reply << std::endl;
    }
    return 0;
}
