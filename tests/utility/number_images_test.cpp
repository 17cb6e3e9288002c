/*
 * Checks the conversion of numbers to their stored bytes and back: 2 bytes for MKI, 4 for MKL and
 * MKS, 8 for MKD, lowest byte first. The reading side accepts texts of the wrong length as well.
 */
#include "platform/utility/number_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace bau::util {
namespace {

TEST(NumberImages, IntegerAndLongRoundTripAndLieLittleEndian) {
    for (int16_t v : {int16_t{0}, int16_t{1}, int16_t{-1}, int16_t{258}, std::numeric_limits<int16_t>::max(),
                      std::numeric_limits<int16_t>::min()}) {
        ASSERT_EQ(MKI(v).size(), 2u);
        EXPECT_EQ(CVI(MKI(v)), v);
    }
    for (int32_t v : {0, 1, -1, 0x01020304, -123456789, std::numeric_limits<int32_t>::max(),
                      std::numeric_limits<int32_t>::min()}) {
        ASSERT_EQ(MKL(v).size(), 4u);
        EXPECT_EQ(CVL(MKL(v)), v);
    }
    // 258 is 1 * 256 + 2, so the 2 comes first.
    EXPECT_EQ(MKI(258), std::string("\x02\x01", 2));
    EXPECT_EQ(MKL(-2), "\xFE\xFF\xFF\xFF");
}

TEST(NumberImages, DoubleAndSingleRoundTripBitExactly) {
    const double doubles[] = {0.0, -0.0, 1.0, -1.5, 0.1, -123456.789, 1e16,
                              std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                              std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity()};
    for (double v : doubles) {
        std::string img = MKD(v);
        ASSERT_EQ(img.size(), 8u);
        double back = CVD(img);
        // Compares bytes because == takes -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&back, &v, 8), 0) << v;
    }
    for (float v : {0.0f, -2.5f, 3.14159f, std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()}) {
        ASSERT_EQ(MKS(v).size(), 4u);
        EXPECT_EQ(CVS(MKS(v)), v);
    }
    // The explicit length keeps the leading NUL bytes, at which a plain literal would end.
    EXPECT_EQ(MKD(1.0), std::string("\0\0\0\0\0\0\xF0\x3F", 8));
}

TEST(NumberImages, ShortTextReadsMissingBytesAsZeroAndLongTextOnlyItsStart) {
    EXPECT_EQ(CVI(""), 0);
    EXPECT_EQ(CVI("\x05"), 5);
    EXPECT_EQ(CVL(std::string("\x01\x02", 2)), 0x0201);
    EXPECT_EQ(CVL(std::string("\xFF\xFF\xFF", 3)), 0x00FFFFFF);  // not sign-extended
    // 2.0 is stored as seven zero bytes and a final \x40; without that last byte only zeros
    // remain.
    EXPECT_EQ(CVD(MKD(2.0).substr(0, 7)), 0.0);  // the exponent byte is missing
    EXPECT_EQ(CVD(""), 0.0);
    EXPECT_EQ(CVI(MKI(-7) + "rest"), -7);
    // The first eight bytes make the number, and what follows is ignored.
    EXPECT_EQ(CVD(MKD(-0.25) + "\xFF\xFF"), -0.25);
}

}  // namespace
}  // namespace bau::util
