/*
 * Checks the in-place operations on 24-bit frames: row stride, red-blue swap, vertical flip and
 * horizontal mirror. Each pixel test fills a frame with pseudo-random bytes, keeps the original,
 * runs the operation on a copy and compares the two through at() and paddingEqual(). The padding
 * after each row's pixels is compared apart from them, since it has to stay in its own row even
 * when the pixels move.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/pixelhelpers.h"

namespace {
// A frame whose every byte differs from its neighbours, padding included.
std::vector<uchar> makeFrame(int w, int h, unsigned seed = 1)
{
    // The generator's sequence for a given seed is fixed by the C++ standard, so a failing case
    // repeats with the same bytes.
    std::vector<uchar> f(size_t(frameStride24(w)) * size_t(h));
    std::mt19937 rng(seed);
    for (auto& b : f)
        b = uchar(rng());
    return f;
}

uchar at(const std::vector<uchar>& f, int w, int x, int y, int c)
{
    // Rows are a stride apart, not 3 * w: for w = 5 the stride is 16, so channel 2 of pixel 4 in
    // row 1 is byte 16 + 12 + 2 = 30.
    return f[size_t(frameStride24(w)) * size_t(y) + size_t(3 * x + c)];
}

bool paddingEqual(const std::vector<uchar>& a, const std::vector<uchar>& b, int w, int h)
{
    // Padding runs from byte 3 * w up to the stride: byte 15 alone for w = 5, nothing for w = 4,
    // where the inner loop does not run and the frames count as equal.
    const qsizetype stride = frameStride24(w);
    for (int y = 0; y < h; ++y)
        for (qsizetype i = 3 * qsizetype(w); i < stride; ++i)
            if (a[size_t(stride * y + i)] != b[size_t(stride * y + i)])
                return false;
    return true;
}
} // namespace

TEST(PixelHelpers, StrideIsPaddedToFourBytes)
{
    // The stride is 3 * w rounded up to a multiple of 4: 1001 pixels take 3003 bytes and get 3004,
    // while 4 pixels fill 12 exactly.
    const struct { int w; qsizetype stride; } cases[] = { { 1, 4 }, { 2, 8 }, { 3, 12 }, { 4, 12 }, { 5, 16 }, { 1001, 3004 }, { 1920, 5760 } };
    for (const auto& c : cases)
        EXPECT_EQ(frameStride24(c.w), c.stride) << c.w;
}

// Widths around the 16-pixel vector blocks, odd and even heights.
class SwapRedBlue : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(SwapRedBlue, ExchangesByteZeroAndTwoAndKeepsPadding)
{
    const auto [w, h] = GetParam();
    const auto orig = makeFrame(w, h, unsigned(w * 7 + h));
    auto f = orig;
    swapRedBlue24(f.data(), w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(at(f, w, x, y, 0), at(orig, w, x, y, 2)) << w << "x" << h << " at " << x << "," << y;
            ASSERT_EQ(at(f, w, x, y, 1), at(orig, w, x, y, 1));
            ASSERT_EQ(at(f, w, x, y, 2), at(orig, w, x, y, 0));
        }
    EXPECT_TRUE(paddingEqual(f, orig, w, h));
    // The swap is its own inverse, so this also covers bytes that the loops above did not look at.
    swapRedBlue24(f.data(), w, h);
    EXPECT_EQ(f, orig) << "a second swap restores the frame";
}

INSTANTIATE_TEST_SUITE_P(Widths, SwapRedBlue,
                         ::testing::Values(std::make_pair(1, 1), std::make_pair(5, 2), std::make_pair(15, 3),
                                           std::make_pair(16, 3), std::make_pair(17, 2), std::make_pair(31, 1),
                                           std::make_pair(33, 4), std::make_pair(47, 5), std::make_pair(1001, 3)));

TEST(PixelHelpers, FlipExchangesRowsAndKeepsMiddleRowAndPadding)
{
    // With an odd height the middle row maps to itself, such as row 1 of 3, and a height of 1
    // moves nothing.
    for (int h : { 1, 2, 3, 4, 7 }) {
        const int w = 1001;
        const auto orig = makeFrame(w, h, unsigned(h));
        auto f = orig;
        flipRows24(f.data(), w, h);
        const qsizetype stride = frameStride24(w);
        for (int y = 0; y < h; ++y)
            ASSERT_TRUE(std::equal(f.begin() + stride * y, f.begin() + stride * y + 3 * w,
                                   orig.begin() + stride * (h - 1 - y)))
                << "height " << h << " row " << y;
        EXPECT_TRUE(paddingEqual(f, orig, w, h));
    }
}

TEST(PixelHelpers, FlipOfRowsLongerThanTheScratchBuffer)
{
    const int w = 4000, h = 3;
    const auto orig = makeFrame(w, h);
    auto f = orig;
    flipRows24(f.data(), w, h);
    flipRows24(f.data(), w, h);
    EXPECT_EQ(f, orig);
    // Two flips cancel out, which would also hold if flipRows24 did nothing. The third leaves the
    // frame flipped, so the corner checks below can show that rows 0 and 2 really changed places.
    flipRows24(f.data(), w, h);
    EXPECT_EQ(at(f, w, 3999, 0, 2), at(orig, w, 3999, 2, 2));
    EXPECT_EQ(at(f, w, 0, 2, 0), at(orig, w, 0, 0, 0));
}

TEST(PixelHelpers, MirrorExchangesWholePixels)
{
    for (int w : { 1, 2, 4, 5, 1001 }) {
        const int h = 2;
        const auto orig = makeFrame(w, h, unsigned(w));
        auto f = orig;
        mirrorRows24(f.data(), w, h);
        // Pixel x comes from w - 1 - x with its channel order kept; reversing the row byte by byte
        // would exchange red and blue as well. For w = 5, pixels 0 and 4 trade places and pixel 2
        // stays.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(at(f, w, x, y, c), at(orig, w, w - 1 - x, y, c)) << w << " " << x;
        EXPECT_TRUE(paddingEqual(f, orig, w, h));
    }
}

TEST(PixelHelpers, DegenerateFramesAreLeftAlone)
{
    EXPECT_NO_FATAL_FAILURE(flipRows24(nullptr, 10, 10));
    EXPECT_NO_FATAL_FAILURE(swapRedBlue24(nullptr, 10, 10));
    EXPECT_NO_FATAL_FAILURE(mirrorRows24(nullptr, 10, 10));
    // Four bytes hold just one row of one pixel. A zero or negative size must return before any
    // row or byte count is worked out from it and used.
    std::vector<uchar> f(4, 7);
    flipRows24(f.data(), 0, 1);
    swapRedBlue24(f.data(), -3, 1);
    mirrorRows24(f.data(), 1, -1);
    EXPECT_EQ(f, std::vector<uchar>(4, 7));
}
