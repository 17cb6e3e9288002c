/*
 * Tests prepare and check bytes with put and get, which use standard streams, and open the same
 * names through fileSystem() with open, mustOpen and read, so both views meet in the one folder
 * dir_.
 */
#pragma once
// A fresh apartment with a temporary folder and short ways to make and read
// files directly (not through the layer under test).

#include "platform/fs/file_system.h"
#include "tests/support/test_support.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace bau::test {

class FsTest : public ApartmentTest {
protected:
    // A server path inside the temporary folder.
    std::string at(const std::string& name) const { return dir_.folder() + name; }

    // Replaces earlier content; a subfolder in the name must already exist, and a failed write is
    // not reported.
    void put(const std::string& name, const std::string& content) const {
        std::ofstream(dir_.path() / name, std::ios::binary) << content;
    }
    // A missing file gives "", just as an empty one does.
    std::string get(const std::string& name) const {
        std::ifstream in(dir_.path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    Status open(const std::string& name, Access access, Share share, std::unique_ptr<File>& file,
                bool create = false) const {
        return fileSystem().open(at(name), OpenMode{access, create, share}, file);
    }
    // A failure is recorded without ending the test, so the pointer may be null afterwards.
    std::unique_ptr<File> mustOpen(const std::string& name, Access access = Access::readWrite,
                                   Share share = Share::denyNone) const {
        std::unique_ptr<File> file;
        Status s = open(name, access, share, file);
        EXPECT_TRUE(s.ok()) << name << ": " << s.code << " " << s.detail;
        return file;
    }

    static std::string read(File& file, int64_t offset, std::size_t n, int32_t* code = nullptr) {
        std::string data(n, '\0');
        std::size_t got = 0;
        Status s = file.readAt(offset, std::span<char>(data), got);
        // No expectation fails here; only a caller passing code learns of an error.
        if (code) *code = s.code;
        // With n 10 and got 4, four characters remain, without zero padding.
        data.resize(got);
        return data;
    }

    TempDir dir_;
};

}  // namespace bau::test
