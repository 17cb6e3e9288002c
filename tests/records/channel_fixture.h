#pragma once
// A fresh apartment with a temporary folder, and short ways to open files on
// channels and to look at their bytes directly (not through the record layer).

#include "base/project_basics.h"
#include "records/channels.h"
#include "tests/support/test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace bau::test {

struct Opened {
    Kanal kanal;
    int32_t anz = -1;
    bool wasOpen = false;
};

class ChannelTest : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        // The error dialog's events go to the project's log, kept out of dir_.
        projektBasis().AktPrjPfad = projekt_.folder() + "PROJEKT";
    }
    void TearDown() override {
        DB_CloseAll();
        ApartmentTest::TearDown();
    }

    std::string at(const std::string& name) const { return dir_.folder() + name; }

    Opened open(const std::string& name, int16_t mode) const {
        Opened o;
        std::string path = at(name);
        DB_Open(path, mode, o.kanal, o.anz, o.wasOpen);
        return o;
    }

    void put(const std::string& name, const std::string& content) const {
        std::ofstream(dir_.path() / name, std::ios::binary) << content;
    }
    std::string get(const std::string& name) const {
        std::ifstream in(dir_.path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_.path() / name); }

    TempDir dir_;
    TempDir projekt_;
};

}  // namespace bau::test
