/*
 * Reads and writes typed values at 1-based positions of a byte buffer. Each accessor first has
 * `at` turn its position into an offset, which throws before a byte is moved, and then copies the
 * bytes. None of them changes the buffer's length.
 */
#include "core/record.h"

#include "core/automation_error.h"
#include "core/status.h"

#include <bit>
#include <cstring>

namespace bau {

namespace {
// Copies the bytes instead of casting the pointer, because a field may start at an odd offset,
// where a direct read of a double would be misaligned. The offset must come from `at`; nothing is
// checked here.
template <class T>
T load(const std::string& b, std::size_t off) {
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, b.data() + off, sizeof(T));
    // Stored little-endian; the build targets little-endian hosts only.
    static_assert(std::endian::native == std::endian::little);
    T v;
    std::memcpy(&v, raw, sizeof(T));
    return v;
}

template <class T>
void store(std::string& b, std::size_t off, T v) {
    std::memcpy(b.data() + off, &v, sizeof(T));
}
}  // namespace

std::size_t Record::at(int pos, int width) const {
    // The sign tests come first, so no negative value reaches the unsigned casts. In a record of
    // 79 bytes, position 72 with width 8 gives 71 + 8 = 79 and passes; position 73 gives 80 and
    // throws.
    if (pos < 1 || width < 0 || static_cast<std::size_t>(pos - 1) + static_cast<std::size_t>(width) > bytes_.size())
        throw AutomationError(err::kSubscript, "Record",
                              errorText(err::kSubscript));
    return static_cast<std::size_t>(pos - 1);
}

int16_t Record::int16(int pos) const { return load<int16_t>(bytes_, at(pos, 2)); }
int32_t Record::int32(int pos) const { return load<int32_t>(bytes_, at(pos, 4)); }
float Record::single(int pos) const { return load<float>(bytes_, at(pos, 4)); }
double Record::dbl(int pos) const { return load<double>(bytes_, at(pos, 8)); }
// The scaled count is returned as stored: 12.5 is read as 125000.
int64_t Record::currency(int pos) const { return load<int64_t>(bytes_, at(pos, 8)); }

std::string Record::text(int pos, int width) const {
    return bytes_.substr(at(pos, width), static_cast<std::size_t>(width));
}

void Record::setInt16(int pos, int16_t v) { store(bytes_, at(pos, 2), v); }
void Record::setInt32(int pos, int32_t v) { store(bytes_, at(pos, 4), v); }
void Record::setSingle(int pos, float v) { store(bytes_, at(pos, 4), v); }
void Record::setDbl(int pos, double v) { store(bytes_, at(pos, 8), v); }
void Record::setCurrency(int pos, int64_t v) { store(bytes_, at(pos, 8), v); }

void Record::setText(int pos, int width, std::string_view v) {
    std::size_t off = at(pos, width);
    // With width 5, a text of 3 bytes is followed by 2 blanks; of 7 bytes the first 5 are kept and
    // no blank is added.
    std::size_t n = std::min<std::size_t>(v.size(), static_cast<std::size_t>(width));
    std::memcpy(bytes_.data() + off, v.data(), n);
    std::memset(bytes_.data() + off + n, ' ', static_cast<std::size_t>(width) - n);
}

void Record::fill(int pos, int width, char c) {
    std::size_t off = at(pos, width);
    std::memset(bytes_.data() + off, c, static_cast<std::size_t>(width));
}

}  // namespace bau
