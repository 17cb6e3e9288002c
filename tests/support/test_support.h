#pragma once
// Shared fixtures: every case starts in a fresh apartment with its own
// temporary home folder, so no test touches the user's real settings.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace bau::test {

// A temporary folder that is removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // The folder as a server path text, ending with "/".
    std::string folder() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

// The number of the AutomationError that f raises, 0 when it raises none.
int32_t raisedError(const std::function<void()>& f);

// Number of channels 1 to 50 with an entry in the channel table.
int openChannels();

// Fresh apartment and BAUSERVER_HOME pointing into a temporary folder.
class ApartmentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TempDir home_;
};

}  // namespace bau::test
