/*
 * Gives a test its own home folder and a fresh apartment, and turns raised errors and open
 * channels into plain numbers it can compare.
 */
#include "tests/support/test_support.h"

#include "core/apartment.h"
#include "core/automation_error.h"
#include "records/channels.h"

#include <cstdlib>
#include <random>
#include <unistd.h>

namespace bau::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bauserver-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so tmpl holds the real path afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

int32_t raisedError(const std::function<void()>& f) {
    try {
        // Only an AutomationError becomes a number; any other exception passes through to the
        // test.
        f();
    } catch (const AutomationError& e) {
        return e.number();
    }
    return 0;
}

int openChannels() {
    int n = 0;
    for (int16_t i = 1; i <= 50; ++i) {
        int16_t modus = 0;
        DB_KanalInfo(i, nullptr, nullptr, &modus);
        if (modus != 0) ++n;
    }
    return n;
}

void ApartmentTest::SetUp() {
    setenv("BAUSERVER_HOME", home_.path().c_str(), 1);
    // The 0 keeps a data folder already set in the environment.
    setenv("BAUSERVER_DATA", BAUSERVER_SOURCE_DIR "/data", 0);
    Apartment::reset();
}

void ApartmentTest::TearDown() { Apartment::reset(); }

}  // namespace bau::test
