// A second user of the file layer for multi-process tests. Reads one command
// per line from stdin and answers one line on stdout ("ok [...]" or
// "err <number>"):
//   open <r|rw> <none|write|all> <create|existing> <path>   → ok <id>
//   read <id> <offset> <count>                              → ok <bytes>
//   write <id> <offset> <text>
//   lock <id> <offset> <length> [shared]
//   unlock <id> <offset> <length>
//   close <id>
//   remove <path>
//   holdwait <ms>       the bound of a wait for another's hold (share::setHoldWait)
//   quit
#include "platform/fs/file_system.h"
#include "platform/fs/share_modes.h"
#include "tests/helpers/peer_line.h"

#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace bau;
using test::restOf;

std::string answer(const Status& s, const std::string& value = {}) {
    if (!s.ok()) return "err " + std::to_string(s.code);
    return value.empty() ? "ok" : "ok " + value;
}

}  // namespace

int main() {
    std::map<int, std::unique_ptr<File>> files;
    int nextId = 1;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::string reply = "err 5";
        auto fileOf = [&](int id) -> File* {
            auto it = files.find(id);
            return it == files.end() ? nullptr : it->second.get();
        };
        if (cmd == "quit") {
            break;
        } else if (cmd == "open") {
            std::string access, share, create;
            in >> access >> share >> create;
            OpenMode mode;
            mode.access = access == "r" ? Access::read : Access::readWrite;
            mode.share = share == "all" ? Share::denyReadWrite : share == "write" ? Share::denyWrite : Share::denyNone;
            mode.create = create == "create";
            std::unique_ptr<File> file;
            Status s = fileSystem().open(restOf(in), mode, file);
            if (s.ok()) files[nextId] = std::move(file);
            reply = answer(s, s.ok() ? std::to_string(nextId++) : "");
        } else if (cmd == "remove") {
            reply = answer(fileSystem().remove(restOf(in)));
        } else if (cmd == "holdwait") {
            int64_t ms = 0;
            in >> ms;
            share::setHoldWait(std::chrono::milliseconds(ms));
            reply = "ok";
        } else {
            int id = 0;
            int64_t offset = 0, length = 0;
            in >> id;
            File* file = fileOf(id);
            if (!file) {
                reply = "err 52";
            } else if (cmd == "read" && in >> offset >> length) {
                std::string data(std::size_t(length), '\0');
                std::size_t got = 0;
                Status s = file->readAt(offset, std::span<char>(data), got);
                data.resize(got);
                reply = answer(s, data);
            } else if (cmd == "write" && in >> offset) {
                reply = answer(file->writeAt(offset, restOf(in)));
            } else if (cmd == "lock" && in >> offset >> length) {
                std::string kind;
                in >> kind;
                reply = answer(file->lock(offset, length, kind == "shared" ? LockKind::shared : LockKind::exclusive,
                                          std::chrono::milliseconds(0)));
            } else if (cmd == "unlock" && in >> offset >> length) {
                reply = answer(file->unlock(offset, length));
            } else if (cmd == "close") {
                reply = answer(file->close());
                files.erase(id);
            }
        }
        std::cout << reply << std::endl;
    }
    return 0;
}
