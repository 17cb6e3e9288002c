// The master's by-key writes, through the record layer's by-key routines:
// the whole-file lock held from finding the key to the last byte written,
// so no other user's insert or delete can move the address in between;
// while one holds the lock for its shift, the change waits up to 2 s.

#include "addresses/master_by_key.h"

#include "records/by_key.h"

namespace bau {

namespace {

constexpr int16_t kKind = 51;

ByKeyOutcome outcomeOf(const ByKeyResult& r, int32_t& record) {
    if (r.outcome == ByKey::Gone) return ByKeyOutcome::KeyGone;
    record = r.position;
    return ByKeyOutcome::Done;
}

}  // namespace

ByKeyOutcome readAddressByKey(const Kanal& kanal, std::string_view key, int32_t& record, std::string& bytes) {
    const KeyPlace place = *keyPlaceOf(kKind);
    return outcomeOf(waitingForFile([&] { return readByKey(kanal, place, key, record, bytes); }), record);
}

ByKeyOutcome updateAddressByKey(const Kanal& kanal, std::string_view key, int32_t& record,
                                const std::function<void(std::string& bytes)>& edit) {
    const KeyPlace place = *keyPlaceOf(kKind);
    return outcomeOf(waitingForFile([&] { return updateByKey(kanal, place, key, record, edit); }), record);
}

ByKeyOutcome writeAddressByKey(const Kanal& kanal, std::string_view key, int32_t& record, std::string_view bytes) {
    const KeyPlace place = *keyPlaceOf(kKind);
    return outcomeOf(waitingForFile([&] { return writeByKey(kanal, place, key, record, bytes); }), record);
}

ByKeyOutcome deleteAddressByKey(const Kanal& kanal, std::string_view key, int32_t& record, int32_t& count) {
    const KeyPlace place = *keyPlaceOf(kKind);
    const ByKeyOutcome outcome =
        outcomeOf(waitingForFile([&] { return deleteByKey(kanal, place, key, record); }), record);
    readAfterChange([&] { DB_GetAnz(count, kanal); });
    return outcome;
}

}  // namespace bau
