#pragma once
// A keyed file of 300 addresses whose descending sort died with some of its
// records' entries hit, so that the repair finds them nowhere whole and
// takes their slots out; the repair of the next holder of the lock; what a
// key search and DB_NewKey make of the file after; whether a report names a
// record; and the events of the project's event log, deciphered.

#include "base/event_log.h"
#include "layouts/event_log_layout.h"
#include "platform/dialog/scripted_dialog_host.h"
#include "platform/utility/scramble.h"
#include "records/keyed_file.h"
#include "records/shift_journal.h"
#include "records/shift_note_bytes.h"
#include "records/sort_note.h"
#include "tests/keyed/keyed_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>

namespace bau::test {

constexpr int16_t kAddresses = 51;  // "STAMM___.ADR": 896 bytes, data from record 3, key 1-10
constexpr int32_t kLength = 896, kFirst = 3, kCount = 300;
const std::string kName = "STAMM___.ADR";

class LostRecord : public KeyedTest {
protected:
    void SetUp() override {
        KeyedTest::SetUp();
        host_ = std::make_shared<ScriptedDialogHost>();
        setDialogHost(host_);
    }

    static std::string keyOf(int32_t slot) { return "K" + std::to_string(100000 + 10 * slot); }
    // The keys of the records but those of the slots `lost`, in their order.
    static std::vector<std::string> keysBut(const std::vector<int32_t>& lost) {
        std::vector<std::string> out;
        for (int32_t s = 0; s < kCount; ++s)
            if (std::find(lost.begin(), lost.end(), s) == lost.end()) out.push_back(keyOf(s));
        return out;
    }

    // The file in key order, and the note a descending sort of it leaves
    // when it dies after writing the slots `written`: each holds the record
    // the sort sends there, and the record it held is in the note alone
    // where its new slot was not written yet. Then byte `byte` of the
    // entries of the slots `hit` is flipped. The sort numbered `base`
    // where it is given.
    void leaveNote(const std::vector<int32_t>& written, const std::vector<int32_t>& hit, std::size_t byte,
                   int64_t base = -1) {
        DB_CloseAll();
        std::filesystem::remove(dir_.path() / kName);
        std::vector<std::string> keys;
        for (int32_t s = 0; s < kCount; ++s) keys.push_back(keyOf(s));
        makeFile(kName, kAddresses, keys, 'x');
        std::unique_ptr<File> file;
        ASSERT_TRUE(fileSystem().open(at(kName), OpenMode{}, file).ok());
        ASSERT_TRUE(file->lock(0, kWholeFile, LockKind::exclusive, {}).ok());
        std::vector<int32_t> want(kCount);
        std::iota(want.rbegin(), want.rend(), 0);
        int64_t size = 0;
        ASSERT_TRUE(file->size(size).ok());
        {
            SortNote note(*file, kLength, kFirst, kCount);
            ASSERT_TRUE(note.begin(want, {}, size).ok());
            const std::string all = get(kName);
            for (int32_t slot : written) {
                const std::size_t from = std::size_t(kFirst - 1 + want[std::size_t(slot)]) * kLength;
                ASSERT_TRUE(file->writeAt(int64_t(kFirst - 1 + slot) * kLength, all.substr(from, kLength)).ok());
            }
        }
        (void)file->unlock(0, kWholeFile);
        (void)file->close();
        if (base >= 0) renumberNote(uint32_t(base));
        std::string note = get(kName + ".shift");
        for (int32_t slot : hit) note[128 + std::size_t(slot) * (kLength + 20) + byte] ^= 0x20;
        put(kName + ".shift", note);
    }
    void leaveNote(int32_t slot, std::size_t byte) { leaveNote({slot}, {slot}, byte); }

    // The sort's note renumbered `base`: its entries, its head and its copy
    // sealed anew, the header's word turned to it.
    void renumberNote(uint32_t base) {
        using namespace shift_note;
        std::string note = get(kName + ".shift");
        const std::size_t entry = kLength + 20;
        for (int32_t slot = 0; slot < kCount; ++slot) {
            std::string e = note.substr(128 + std::size_t(slot) * entry, entry - 8);
            putLE(e, checksum(e, uint64_t(base) << 32 | uint32_t(slot)), 8);
            note.replace(128 + std::size_t(slot) * entry, entry, e);
        }
        std::string head = note.substr(0, 28);
        putLE(head, base, 4);
        head += note.substr(32, 24);
        sealHead(head);
        note.replace(0, 128, head + head);
        put(kName + ".shift", note);
        std::string data = get(kName), word;
        putLE(word, uint32_t('V') | base << 8, 4);
        data.replace(60, 4, word);
        put(kName, data);
    }

    // The repair of the next holder of the whole-file lock.
    Status repair() {
        std::unique_ptr<File> file;
        EXPECT_TRUE(fileSystem().open(at(kName), OpenMode{}, file).ok());
        EXPECT_TRUE(file->lock(0, kWholeFile, LockKind::exclusive, {}).ok());
        const Status s = repairNotedShift(*file);
        (void)file->unlock(0, kWholeFile);
        (void)file->close();
        return s;
    }

    // Keys of `expected` that DB_SearchKey does not find at a record that
    // holds them, and those DB_NewKey inserts a second time.
    std::pair<int, int> misled(const std::vector<std::string>& expected) {
        int notFound = 0, insertedAgain = 0;
        Opened o = open(kName, access::kRecordsShared);
        EXPECT_GT(o.kanal.nr, 0);
        const std::vector<std::string> recs = records(kName, kAddresses);
        for (const std::string& k : expected) {
            std::string key = k;
            int32_t position = 0;
            bool found = false;
            DB_SearchKey(key, lastRecord(kName), kAddresses, o.kanal, position, found, false);
            const int32_t i = position - kFirst;
            if (!found || i < 0 || i >= int32_t(recs.size()) || recs[std::size_t(i)].compare(0, k.size(), k) != 0)
                ++notFound;
        }
        for (const std::string& k : expected) {
            std::string key = k;
            int32_t anz = 0, position = 0;
            bool ok = false;
            DB_NewKey(at(kName), key, kAddresses, o.kanal, anz, position, ok);
            insertedAgain += ok;
        }
        DB_Close(o.kanal, o.wasOpen);
        return {notFound, insertedAgain};
    }

    // The events of the project's event log, each as its number, origin and
    // detail deciphered ("710 <origin> | <detail>"), one a line.
    std::string events() const {
        namespace E = layout::EreignisSatz;
        std::ifstream in(projekt_.path() / "PROJEKT.INT", std::ios::binary);
        const std::string file(std::istreambuf_iterator<char>(in), {});
        const std::string key = eventLogKey();
        std::string out;
        for (std::size_t at = std::size_t(E::kLength); at + std::size_t(E::kLength) <= file.size();
             at += std::size_t(E::kLength)) {
            const Record r(file.substr(at, std::size_t(E::kLength)));
            std::string origin = r.text(E::origin), detail = r.text(E::detail);
            util::Encrypt(origin, key);
            util::Encrypt(detail, key);
            out += std::to_string(r.int32(E::eventNumber.pos)) + " " + origin + " | " + detail + "\n";
        }
        return out;
    }

    std::shared_ptr<ScriptedDialogHost> host_;
};

// Whether a report names record `number` in the note's wording: "Satz N "
// alone, or in the list "die Sätze N, M".
inline bool names(const std::string& report, int32_t number) {
    const std::string n = std::to_string(number);
    for (std::size_t at = report.find(n); at != std::string::npos; at = report.find(n, at + 1)) {
        const std::string before = report.substr(0, at);
        const char after = at + n.size() < report.size() ? report[at + n.size()] : ' ';
        const bool listed = before.ends_with("Satz ") || before.ends_with("Sätze ") ||
                            (before.ends_with(", ") && before.find("Sätze ") != std::string::npos);
        if (listed && (after == ' ' || after == ',')) return true;
    }
    return false;
}

}  // namespace bau::test
