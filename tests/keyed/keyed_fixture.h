#pragma once
// Keyed files made and read directly for the tests: a file of a kind with
// given keys (written through a channel, in the order given), and its keys
// and records as the bytes on disk hold them.

#include "core/apartment.h"
#include "records/channels.h"
#include "records/file_kinds.h"
#include "tests/records/channel_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace bau::test {

class KeyedTest : public ChannelTest {
protected:
    // A new file `name` of the kind holding one record per key, each record
    // filled with `fill` around its key (padded to the key width).
    void makeFile(const std::string& name, int16_t code, const std::vector<std::string>& keys, char fill = '.') {
        const DateiArtInfo& kind = *dateiArtInfo(code);
        Opened o = open(name, access::kRecordsShared);
        ASSERT_GT(o.kanal.nr, 0) << name;
        std::string all;
        for (const std::string& key : keys) {
            std::string rec(std::size_t(kind.recordLength), fill);
            std::string k = key;
            k.resize(std::size_t(kind.key.width), ' ');
            rec.replace(std::size_t(kind.key.pos - 1), k.size(), k);
            all += rec;
        }
        ASSERT_TRUE(writeBytes(o.kanal, int64_t(kind.firstRecord - 1) * kind.recordLength + 1, all).ok());
        DB_PutAnz(kind.firstRecord - 1 + int32_t(keys.size()), o.kanal);
        DB_Close(o.kanal, o.wasOpen);
    }

    // `LetzterSatz` as the header holds it.
    int32_t lastRecord(const std::string& name) const {
        std::string bytes = get(name);
        int32_t n = 0;
        for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes[std::size_t(i)]);
        return n;
    }

    // The data records (first to `LetzterSatz`) as stored.
    std::vector<std::string> records(const std::string& name, int16_t code) const {
        const DateiArtInfo& kind = *dateiArtInfo(code);
        std::string bytes = get(name);
        const int32_t last = lastRecord(name);
        bytes.resize(std::max(bytes.size(), std::size_t(last) * std::size_t(kind.recordLength)), '\0');
        std::vector<std::string> out;
        for (int32_t r = kind.firstRecord; r <= last; ++r)
            out.push_back(bytes.substr(std::size_t(r - 1) * std::size_t(kind.recordLength), std::size_t(kind.recordLength)));
        return out;
    }

    // The keys of the data records, trailing blanks removed.
    std::vector<std::string> keys(const std::string& name, int16_t code) const {
        const DateiArtInfo& kind = *dateiArtInfo(code);
        std::vector<std::string> out;
        for (const std::string& rec : records(name, code)) {
            std::string k = rec.substr(std::size_t(kind.key.pos - 1), std::size_t(kind.key.width));
            k.erase(k.find_last_not_of(' ') + 1);
            out.push_back(k);
        }
        return out;
    }
};

// For a process that is killed at a random moment: in a fresh apartment,
// on a channel of its own, `change` runs for ever with the keys "A100000",
// "A100001" and on. One byte on `started` tells the parent that the
// changes begin, so the kill is timed from there, however slowly this
// process came up. Exits 5 when the byte cannot go, 4 on a failure.
[[noreturn]] inline void changeForEver(const std::string& path, int started,
                                       const std::function<void(Kanal&, int32_t& anz, const std::string& key)>& change) {
    Apartment::reset();
    std::string name = path;
    Kanal kanal;
    int32_t anz = 0;
    bool wasOpen = false;
    DB_Open(name, access::kRecordsShared, kanal, anz, wasOpen);
    const char go = 1;
    if (::write(started, &go, 1) != 1) ::_exit(5);
    try {
        for (int n = 0;; ++n) change(kanal, anz, "A" + std::to_string(100000 + n % 900000));
    } catch (...) {
        ::_exit(4);
    }
}

}  // namespace bau::test
