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

// A state registered once others are in use (a module loaded later) grows
// the thread's slots; after a reset both it and the older ones start afresh,
// and a thread that ends drops its own slots without touching ours.
TEST(Apartment, AStateRegisteredLaterGrowsTheSlotsAndResetsLikeTheOthers) {
    Apartment::reset();
    g_counter->value = 1;
    static PerApartment<CounterState> later;
    later->value = 2;
    g_counter->value = 3;
    std::thread([] {
        later->value = 9;
        g_counter->value = 9;
    }).join();
    EXPECT_EQ(later->value, 2);
    EXPECT_EQ(g_counter->value, 3);
    Apartment::reset();
    EXPECT_EQ(later->value, 7);
    EXPECT_EQ(g_counter->value, 7);
    later->value = 5;
    EXPECT_EQ(later->value, 5);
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
