#pragma once
// Per-apartment state.
//
// The server is apartment-threaded: every object lives on the thread that
// created it, and all module state (settings, channel table, project state,
// line tables, the error object) exists once per apartment. Here an apartment
// is a thread. Each module keeps its state in one struct of its own and
// declares one `PerApartment<State>` for it; the struct is created on first
// use in each thread. `Apartment::reset()` drops every state of the calling
// thread so that the next use builds it afresh (tests start every case so).

#include <cstddef>
#include <functional>
#include <memory>

namespace bau {

class Apartment {
public:
    // Drops every per-apartment state of the calling thread.
    static void reset();

    // Internal: slot registration and lookup for PerApartment.
    static std::size_t registerSlot();
    static std::shared_ptr<void>& slot(std::size_t index);
};

template <class T>
class PerApartment {
public:
    PerApartment() : index_(Apartment::registerSlot()) {}
    PerApartment(const PerApartment&) = delete;
    PerApartment& operator=(const PerApartment&) = delete;

    T& get() const {
        std::shared_ptr<void>& s = Apartment::slot(index_);
        if (!s) s = std::make_shared<T>();
        return *static_cast<T*>(s.get());
    }
    T& operator*() const { return get(); }
    T* operator->() const { return &get(); }

private:
    std::size_t index_;
};

}  // namespace bau
