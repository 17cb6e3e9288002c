#pragma once
// The data files the record benchmarks work on, made through the record
// layer alone, so that a program built against any tree's library (the
// by-turns runs of bench/turns/) makes them the same way.

#include "records/channels.h"
#include "records/keyed_file.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace bau::bench {

// A data file at `path` with `count` data records of `recordLength` bytes
// from record `first` on, each keyed at `keyPos` by an ascending 8-digit
// number; whatever lay at `path` goes first.
inline std::string makeKeyedFile(const std::string& path, int32_t count, int recordLength, int32_t first,
                                 int keyPos) {
    std::filesystem::remove(path);
    std::string opened = path;
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    DB_Open(opened, access::kRecordsShared, kanal, anz, wasOpen);
    std::string all(std::size_t(count) * std::size_t(recordLength), '.');
    for (int32_t i = 0; i < count; ++i) {
        const std::string key = std::to_string(10000000 + 3 * i);
        all.replace(std::size_t(i) * std::size_t(recordLength) + std::size_t(keyPos - 1), key.size(), key);
    }
    (void)writeBytes(kanal, int64_t(first - 1) * recordLength + 1, all);
    DB_PutAnz(first - 1 + count, kanal);
    DB_Close(kanal, wasOpen);
    return path;
}

}  // namespace bau::bench
