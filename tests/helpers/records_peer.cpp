// A second user of the record layer for multi-process tests. Reads one
// command per line from stdin and answers one line on stdout:
//   open <mode> <path>                                → ok <channel> (0: refused)
//   close <channel>
//   writebyte <channel> <record> <length> <start> <width> <text>  → ok | no
//   quit
// Failures that would ask the user are answered by the default dialog
// host (Abbrechen).
#include "records/channels.h"
#include "records/field_access.h"
#include "records/io_error_dialog.h"
#include "tests/helpers/peer_line.h"

#include <iostream>
#include <sstream>
#include <string>

int main() {
    using namespace bau;
    using test::restOf;
    // No event log for the peer: without a project it would land beside the
    // test programs.
    logEventHook() = [](int32_t, const std::string&, const std::string&, int16_t) {};
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::string reply = "err";
        if (cmd == "quit") break;
        if (cmd == "open") {
            int16_t mode = 0;
            in >> mode;
            std::string path = restOf(in);
            Kanal kanal;
            int32_t anz = 0;
            bool wasOpen = false;
            DB_Open(path, mode, kanal, anz, wasOpen);
            reply = "ok " + std::to_string(kanal.nr);
        } else if (cmd == "close") {
            int16_t nr = 0;
            in >> nr;
            Kanal kanal = channelFor(nr);
            DB_Close(kanal, false);
            reply = "ok";
        } else if (cmd == "writebyte") {
            int16_t nr = 0, length = 0, start = 0, width = 0;
            int32_t record = 0;
            in >> nr >> record >> length >> start >> width;
            bool written = DB_WriteByte(channelFor(nr), record, length, start, width, Variant(restOf(in)));
            reply = written ? "ok" : "no";
        }
        std::cout << reply << std::endl;
    }
    return 0;
}
