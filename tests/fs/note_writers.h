#pragma once
// The three writers of a note beside a data file (a sort's and a record
// shift's ".shift", a chain rewrite's ".chain"), for the tests of whom such
// a note lets in and of what a killed writer's note costs the next user.

#include "records/channels.h"
#include "records/file_sort.h"
#include "records/follow_chain.h"
#include "records/record_shift.h"
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <grp.h>
#include <unistd.h>

namespace bau::test::note_writers {

// In a child process: takes the user's id, his group the id + 1 and no
// other; false when refused.
inline bool become(uid_t user) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(user + 1) == 0 && ::setuid(user) == 0;
}

constexpr int32_t kLength = 128;

inline std::string record(int key) {
    std::string r = "K" + std::to_string(key);
    r.resize(std::size_t(kLength), char('a' + key % 26));
    return r;
}

// `records` records in a random order; the first ten records stand for a
// data file's header area (NUL) where `header`.
inline std::string recordsFile(bool header, int32_t records) {
    std::vector<int> keys(static_cast<std::size_t>(records));
    for (int i = 0; i < records; ++i) keys[std::size_t(i)] = 100000 + i;
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    std::string bytes(header ? std::size_t(10 * kLength) : 0, '\0');
    for (const int key : keys) bytes += record(key);
    return bytes;
}

// Each writer: `make` makes its data file (as the test's user), `change`
// (perhaps another user, in a child) changes it and so writes its note;
// the failure, Ok when done.
struct Writer {
    const char* name;
    const char* file;
    const char* note;
    std::function<void(const std::string& path)> make;
    std::function<Status(const std::string& path)> change;
};

inline Status chainWrite(Kanal& kanal, char fill, std::vector<int32_t>& blocks) {
    constexpr int16_t kChunk = 75;
    std::vector<std::string> chunks(9, std::string(std::size_t(kChunk), fill));
    int16_t n = 8;
    int32_t count = 0;
    std::string unused;
    return DB_Folgedaten(folgemodus::kSchreiben, unused, kChunk, "L", "01.02.0010    ", kanal, count, chunks,
                         blocks, n) == ChainResult::Complete
               ? Status::Ok()
               : Status::Error(err::kPermissionDenied, "the chain was not written");
}

// The writers of data files of `records` records.
inline std::vector<Writer> writers(int32_t records) {
    return {
        {"a sort", "ZEILEN.DAT", ".shift", [=](const std::string& path) { putBytes(path, recordsFile(false, records)); },
         [=](const std::string& path) {
             int32_t erster = 1, letzter = records;
             DB_ShellSort(path, int16_t(kLength), erster, letzter, 1, 7, 1, "");
             return letzter == records ? Status::Ok() : Status::Error(err::kPermissionDenied, "the sort gave up");
         }},
        {"a record shift", "ELEMENTE.DAT", ".shift",
         [=](const std::string& path) { putBytes(path, recordsFile(true, records)); },
         [=](const std::string& path) {
             std::unique_ptr<File> file;
             Status s = fileSystem().open(path, OpenMode{}, file);
             if (s.ok()) s = file->lock(0, kWholeFile, LockKind::exclusive, {});
             if (!s.ok()) return s;
             const int32_t last = 10 + records, position = 20;
             {
                 RecordShift shift(*file, kLength);
                 s = shift.openSlot(position, last, record(1));
                 if (s.ok()) s = file->writeAt(int64_t(position - 1) * kLength, record(1));
                 if (s.ok()) s = shift.finish();
             }
             (void)file->unlock(0, kWholeFile);
             (void)file->close();
             return s;
         }},
        {"a chain rewrite", "FOLGE.PLT", ".chain",
         [](const std::string& path) {
             std::string name = path;
             Kanal kanal;
             int32_t count = 0;
             int16_t n = 0;
             std::vector<std::string> chunks;
             std::vector<int32_t> blocks(10, 0);
             ASSERT_EQ(DB_Folgedaten(folgemodus::kOeffnen, name, 0, "", "", kanal, count, chunks, blocks, n),
                       ChainResult::Complete);
             ASSERT_TRUE(chainWrite(kanal, 'A', blocks).ok());
             DB_CloseAll();
             // The list of the chain's blocks, for the rewrite.
             putBytes(path + ".blocks", std::string(reinterpret_cast<const char*>(blocks.data()),
                                                    blocks.size() * sizeof(int32_t)));
         },
         [](const std::string& path) {
             const std::string kept = bytesOf(path + ".blocks");
             std::vector<int32_t> blocks(kept.size() / sizeof(int32_t));
             std::copy_n(kept.data(), kept.size(), reinterpret_cast<char*>(blocks.data()));
             std::string name = path;
             Kanal kanal;
             int32_t count = 0;
             int16_t n = 0;
             std::vector<std::string> chunks;
             std::vector<int32_t> none;
             if (DB_Folgedaten(folgemodus::kOeffnen, name, 0, "", "", kanal, count, chunks, none, n) !=
                 ChainResult::Complete)
                 return Status::Error(err::kPathFileAccess, "the side file was not opened");
             Status s = chainWrite(kanal, 'B', blocks);
             DB_CloseAll();
             return s;
         }},
    };
}

}  // namespace bau::test::note_writers
