#include "core/apartment.h"
#include "tests/support/test_support.h"

#include <thread>

namespace bau {
namespace {

struct CounterState {
    int value = 7;
};
PerApartment<CounterState> g_counter;

TEST(Apartment, StateIsPerThreadAndResetRebuildsIt) {
    Apartment::reset();
    g_counter->value = 42;
    int seenInOtherThread = 0;
    std::thread([&] { seenInOtherThread = g_counter->value; }).join();
    EXPECT_EQ(seenInOtherThread, 7);
    EXPECT_EQ(g_counter->value, 42);
    Apartment::reset();
    EXPECT_EQ(g_counter->value, 7);
}

TEST(Charset, LiteralsAreOneBytePerCharacter) {
    // The tree is compiled for Windows-1252: an umlaut is one byte.
    std::string s = "Ungültiges Passwort";
    EXPECT_EQ(s.size(), 19u);
    EXPECT_EQ(static_cast<unsigned char>(s[3]), 0xFC);
    EXPECT_EQ(static_cast<unsigned char>(std::string("€")[0]), 0x80);
}

}  // namespace
}  // namespace bau
