/*
 * Turns numbers into texts holding their raw bytes and back by copying memory, with no formatting
 * or parsing. One template serves each direction for all four types.
 */
#include "platform/utility/number_images.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace bau::util {

namespace {
// Files are little-endian and so is every host this tree builds for.
static_assert(std::endian::native == std::endian::little);

template <class T>
std::string image(T value) {
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

template <class T>
T fromImage(std::string_view text) {
    unsigned char raw[sizeof(T)] = {};
    // A short text fills the low-order bytes first, so CVI of the single character \x05 gives 5.
    // An empty view may carry a null data pointer, which memcpy must not be given.
    if (!text.empty()) std::memcpy(raw, text.data(), std::min(text.size(), sizeof(T)));
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
}
}  // namespace

std::string MKI(int16_t value) { return image(value); }
std::string MKL(int32_t value) { return image(value); }
std::string MKS(float value) { return image(value); }
std::string MKD(double value) { return image(value); }

int16_t CVI(std::string_view image) { return fromImage<int16_t>(image); }
int32_t CVL(std::string_view image) { return fromImage<int32_t>(image); }
float CVS(std::string_view image) { return fromImage<float>(image); }
double CVD(std::string_view image) { return fromImage<double>(image); }

}  // namespace bau::util
