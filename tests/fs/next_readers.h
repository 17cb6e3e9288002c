#pragma once
// The server's readers of a file by its name, as the next user reads it
// after the power came back: what each got, the bytes or why none.

#include "base/file_text.h"
#include "records/channels.h"
#include "records/file_copy.h"
#include "tests/support/file_bytes.h"

#include <filesystem>
#include <functional>
#include <string>

namespace bau::test {

struct Found {
    std::string refused;  // empty when read
    std::string bytes;
};

inline Found refusal(const Status& s) { return {std::to_string(s.code) + " " + s.detail, {}}; }

struct Reader {
    const char* name;
    std::function<Found(const std::filesystem::path& file, const std::filesystem::path& scratch)> read;
};

inline Reader wholeRead() {
    return {"its whole read", [](const std::filesystem::path& file, const std::filesystem::path&) {
                Found f;
                const Status s = readWholeFile(file.string(), f.bytes);
                return s.ok() ? f : refusal(s);
            }};
}

// Opened on a channel in byte mode: a channel's open settles the file first.
inline Reader channelRead() {
    return {"a channel's open", [](const std::filesystem::path& file, const std::filesystem::path&) {
                std::string name = file.string();
                Kanal kanal;
                int32_t anz = 0;
                bool wasOpen = false;
                DB_Open(name, access::kBytesReadOnly, kanal, anz, wasOpen);
                if (kanal.nr == 0) return Found{"no channel", {}};
                Found f;
                int64_t length = 0;
                Status s = fileLength(kanal, length);
                if (s.ok()) s = readBytes(kanal, 1, std::size_t(length), f.bytes);
                DB_Close(kanal, wasOpen);
                return s.ok() ? f : refusal(s);
            }};
}

// Copied by `D_FileCopy` to `copy` in the scratch folder.
inline Reader copiedRead(const char* copy) {
    return {"a copy", [copy](const std::filesystem::path& file, const std::filesystem::path& scratch) {
                const std::filesystem::path copied = scratch / copy;
                std::filesystem::remove(copied);
                if (!D_FileCopy(file.string(), copied.string())) return Found{"not copied", {}};
                return Found{{}, bytesOf(copied)};
            }};
}

}  // namespace bau::test
