#include "core/apartment.h"

#include <atomic>
#include <vector>

namespace bau {

namespace {
std::atomic<std::size_t> g_slotCount{0};

// The calling thread's slots as a plain pointer and count, so that a lookup
// of a slot already there reads one thread-local word pair instead of going
// through the vector's guarded construction and the dynamic TLS resolver
// (every state access of a run passes here). The library is linked by its
// clients at start, so the static TLS model holds (a `dlopen` takes the
// pair's 16 bytes from glibc's spare static TLS); the pair is trivial and
// needs no guard. It is renewed whenever the slots grow or are dropped.
struct SlotView {
    std::shared_ptr<void>* data;
    std::size_t size;
};
thread_local SlotView t_view __attribute__((tls_model("initial-exec"))) = {nullptr, 0};

// The slots themselves; the view goes before they do at the thread's end.
struct ThreadSlots {
    std::vector<std::shared_ptr<void>> slots;
    ~ThreadSlots() { t_view = {nullptr, 0}; }
};

std::vector<std::shared_ptr<void>>& threadSlots() {
    thread_local ThreadSlots owner;
    return owner.slots;
}

// A slot not yet in the view: the slots grown to every registered one.
[[gnu::noinline]] std::shared_ptr<void>& grownSlot(std::size_t index) {
    auto& slots = threadSlots();
    if (slots.size() <= index) slots.resize(g_slotCount.load());
    if (slots.size() <= index) slots.resize(index + 1);
    t_view = {slots.data(), slots.size()};
    return slots[index];
}
}  // namespace

std::size_t Apartment::registerSlot() { return g_slotCount.fetch_add(1); }

std::shared_ptr<void>& Apartment::slot(std::size_t index) {
    if (index < t_view.size) return t_view.data[index];
    return grownSlot(index);
}

void Apartment::reset() {
    // Dropped newest first, so a state built on top of another goes first.
    // The view is cleared before any state goes, so a state's destructor
    // that reaches another state builds it in the new, empty slots.
    auto& slots = threadSlots();
    std::vector<std::shared_ptr<void>> old;
    old.swap(slots);
    t_view = {nullptr, 0};
    while (!old.empty()) old.pop_back();
}

}  // namespace bau
