#pragma once
// Binary images of numbers as texts of one character per byte, as they lie
// in record fields: little-endian two's complement for Integer and Long,
// IEEE 754 for Single and Double.

#include <cstdint>
#include <string>
#include <string_view>

namespace bau::util {

std::string MKI(int16_t value);  // 2 characters
std::string MKL(int32_t value);  // 4 characters
std::string MKS(float value);    // 4 characters
std::string MKD(double value);   // 8 characters

// The inverse: the first 2, 4 or 8 characters of the text. A shorter text
// reads its missing bytes as zero; nothing beyond its end is read.
int16_t CVI(std::string_view image);
int32_t CVL(std::string_view image);
float CVS(std::string_view image);
double CVD(std::string_view image);

}  // namespace bau::util
