/*
 * Converts RGB rows to grey with integer arithmetic, 16 pixels at a time where 128-bit vectors are
 * available and singly for the rest, both giving the same values.
 */
#include "edf/edfgreyrows.h"

#include <opencv2/core/hal/intrin.hpp>

namespace {

// The library's weights of red, green and blue, in units of 2^-15.
const int kRed = 9798;
const int kGreen = 19235;
const int kBlue = 3735;
// The weights add up to 32768, so white stays 255 and no result leaves the byte range.
const int kShift = 15;

} // namespace

void CEdfGreyRows::grey(const uchar* rgb, uchar* grey, int pixels)
{
    int x = 0;
#if CV_SIMD128
    const cv::v_int16x8 redGreen(kRed, kGreen, kRed, kGreen, kRed, kGreen, kRed, kGreen);
    // The factor 1 goes with the rounding term, so one dot product adds blue and 16384 together.
    const cv::v_int16x8 blueHalf(kBlue, 1, kBlue, 1, kBlue, 1, kBlue, 1);
    const cv::v_int16x8 half = cv::v_setall_s16(short(1 << (kShift - 1)));
    for (; x + 16 <= pixels; x += 16) {
        cv::v_uint8x16 r, g, b;
        cv::v_load_deinterleave(rgb + 3 * x, r, g, b);
        cv::v_uint16x8 r0, r1, g0, g1, b0, b1;
        cv::v_expand(r, r0, r1);
        cv::v_expand(g, g0, g1);
        cv::v_expand(b, b0, b1);
        const auto part = [&](const cv::v_uint16x8& rr, const cv::v_uint16x8& gg, const cv::v_uint16x8& bb,
                              cv::v_uint32x4& lo, cv::v_uint32x4& hi) {
            cv::v_int16x8 rg0, rg1, bh0, bh1;
            cv::v_zip(cv::v_reinterpret_as_s16(rr), cv::v_reinterpret_as_s16(gg), rg0, rg1);
            cv::v_zip(cv::v_reinterpret_as_s16(bb), half, bh0, bh1);
            lo = cv::v_reinterpret_as_u32(cv::v_dotprod(rg0, redGreen) + cv::v_dotprod(bh0, blueHalf)) >> kShift;
            hi = cv::v_reinterpret_as_u32(cv::v_dotprod(rg1, redGreen) + cv::v_dotprod(bh1, blueHalf)) >> kShift;
        };
        cv::v_uint32x4 y00, y01, y10, y11;
        part(r0, g0, b0, y00, y01);
        part(r1, g1, b1, y10, y11);
        cv::v_store(grey + x, cv::v_pack(cv::v_pack(y00, y01), cv::v_pack(y10, y11)));
    }
#endif
    // Takes the pixels after the last full 16, such as 3 of 35, or the whole row without vectors.
    // Pure red gives (2498490 + 16384) >> 15 = 76.
    for (; x < pixels; ++x) {
        const uchar* p = rgb + 3 * x;
        grey[x] = uchar((p[0] * kRed + p[1] * kGreen + p[2] * kBlue + (1 << (kShift - 1))) >> kShift);
    }
}
