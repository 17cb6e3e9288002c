// The master's by-key writes, through the record layer's by-key routines:
// the whole-file lock held from finding the key to the last byte written,
// so no other user's insert or delete can move the address in between.

#include "addresses/master_by_key.h"

#include "core/automation_error.h"
#include "core/status.h"
#include "records/by_key.h"

#include <chrono>
#include <thread>

namespace bau {

namespace {

constexpr int16_t kKind = 51;

// Another user's insert or delete holds the lock for the time its records
// move; a short, bounded wait lets it finish instead of failing at once.
template <class F>
ByKeyResult patiently(F&& change) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        try {
            return change();
        } catch (const AutomationError& e) {
            if (e.number() != err::kPermissionDenied || std::chrono::steady_clock::now() >= until) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ByKeyOutcome outcomeOf(const ByKeyResult& r, int32_t& record) {
    if (r.outcome == ByKey::Gone) return ByKeyOutcome::KeyGone;
    record = r.position;
    return ByKeyOutcome::Done;
}

}  // namespace

ByKeyOutcome writeAddressByKey(const Kanal& kanal, std::string_view key, int32_t& record, std::string_view bytes) {
    const KeyPlace place = *keyPlaceOf(kKind);
    return outcomeOf(patiently([&] { return writeByKey(kanal, place, key, record, bytes); }), record);
}

ByKeyOutcome deleteAddressByKey(const Kanal& kanal, std::string_view key, int32_t& record, int32_t& count) {
    const KeyPlace place = *keyPlaceOf(kKind);
    const ByKeyOutcome outcome =
        outcomeOf(patiently([&] { return deleteByKey(kanal, place, key, record); }), record);
    DB_GetAnz(count, kanal);
    return outcome;
}

}  // namespace bau
