#include "platform/utility/scramble.h"

#include "core/apartment.h"

#include <cstdint>

namespace bau::util {

namespace {
PerApartment<ScrambleKeys> gKeys;

// The key byte of every position: a stream seeded from the whole key (so
// that keys differing in one character scramble every position differently)
// and mixed with the key character of the position.
class KeyStream {
public:
    explicit KeyStream(std::string_view key) : key_(key) {
        uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the key
        for (char c : key) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        state_ = h ^ key.size();
    }

    unsigned char next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);  // splitmix64 step
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        unsigned char k = key_.empty() ? 0 : static_cast<unsigned char>(key_[pos_++ % key_.size()]);
        return static_cast<unsigned char>((z >> 24) ^ k);
    }

private:
    std::string_view key_;
    uint64_t state_;
    std::size_t pos_ = 0;
};

// Encrypt2 moves every byte other than blank and NUL within the other 254
// byte values. Those are numbered 0..253 and split into blocks of 128, 64,
// 32, 16, 8, 4 and 2; a byte is exchanged with the one whose number within
// its block differs by an XOR with the key byte. Exchanges with different
// key bytes commute and each undoes itself.
constexpr int kBlockBase[] = {0, 128, 192, 224, 240, 248, 252};
constexpr int kBlockSize[] = {128, 64, 32, 16, 8, 4, 2};

unsigned char scrambleByte(unsigned char c, unsigned char key) {
    if (c == 0 || c == ' ') return c;
    int i = c < ' ' ? c - 1 : c - 2;
    int b = 0;
    while (i >= kBlockBase[b] + kBlockSize[b]) ++b;
    i = kBlockBase[b] + ((i - kBlockBase[b]) ^ (key & (kBlockSize[b] - 1)));
    return static_cast<unsigned char>(i < 31 ? i + 1 : i + 2);
}
}  // namespace

void Encrypt(std::string& text, std::string_view key) {
    KeyStream ks(key);
    for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) ^ ks.next());
}

void Encrypt2(std::string& text, std::string_view key) {
    KeyStream ks(key);
    for (char& c : text) c = static_cast<char>(scrambleByte(static_cast<unsigned char>(c), ks.next()));
}

const ScrambleKeys& scrambleKeys() { return gKeys.get(); }

void setScrambleKeys(const ScrambleKeys& keys) {
    const ScrambleKeys defaults;
    ScrambleKeys& k = gKeys.get();
    k.passwordKeyA = keys.passwordKeyA.empty() ? defaults.passwordKeyA : keys.passwordKeyA;
    k.passwordKeyB = keys.passwordKeyB.empty() ? defaults.passwordKeyB : keys.passwordKeyB;
}

}  // namespace bau::util
