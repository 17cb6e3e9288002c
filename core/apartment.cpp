#include "core/apartment.h"

#include <atomic>
#include <vector>

namespace bau {

namespace {
std::atomic<std::size_t> g_slotCount{0};

std::vector<std::shared_ptr<void>>& threadSlots() {
    thread_local std::vector<std::shared_ptr<void>> slots;
    return slots;
}
}  // namespace

std::size_t Apartment::registerSlot() { return g_slotCount.fetch_add(1); }

std::shared_ptr<void>& Apartment::slot(std::size_t index) {
    auto& slots = threadSlots();
    if (slots.size() <= index) slots.resize(g_slotCount.load());
    if (slots.size() <= index) slots.resize(index + 1);
    return slots[index];
}

void Apartment::reset() {
    // Dropped newest first, so a state built on top of another goes first.
    auto& slots = threadSlots();
    std::vector<std::shared_ptr<void>> old;
    old.swap(slots);
    while (!old.empty()) old.pop_back();
}

}  // namespace bau
