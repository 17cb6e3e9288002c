// Fuzz target of the compound-file reader: the input is opened as a store
// from a file and every element of it is read. No input may crash or hang
// the reader, and a store that failed to open must be left byte for byte
// as it was.

#include "core/apartment.h"
#include "platform/storage/compound_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace bau::stg;

void readAll(Storage& dir, int depth) {
    std::vector<std::string> names;
    std::vector<bool> isStorage;
    if (depth > 80 || dir.ElementNames(names, isStorage) != 0) return;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (isStorage[i]) {
            std::shared_ptr<Storage> sub;
            if (dir.OpenStorage(names[i], STGM_SHARE_EXCLUSIVE, sub) == 0) readAll(*sub, depth + 1);
        } else {
            std::shared_ptr<Stream> s;
            int64_t size = 0;
            if (dir.OpenStream(names[i], STGM_SHARE_EXCLUSIVE, s) != 0 || s->GetSize(size) != 0) continue;
            Bytes data(static_cast<std::size_t>(size));
            (void)s->Get(0, data);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char path[] = "/tmp/compound_file_fuzz_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return 0;
    bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    if (written) {
        std::shared_ptr<Storage> root;
        int32_t e = newGsfStorageTool()->OpenStorageFile(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, root);
        if (e == 0) {
            readAll(*root, 0);
        } else {
            std::ifstream in(path, std::ios::binary);
            std::vector<uint8_t> after{std::istreambuf_iterator<char>(in), {}};
            if (after != std::vector<uint8_t>(data, data + size)) abort();
        }
    }
    unlink(path);
    bau::Apartment::reset();
    return 0;
}
