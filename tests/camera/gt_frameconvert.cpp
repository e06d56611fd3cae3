// The one-pass conversion of a raw frame equals the flip and the colour swap.
#include <gtest/gtest.h>

#include <vector>

#include "app/pixelhelpers.h"
#include "camera/frameconvert.h"

TEST(FrameConvert, EqualsFlipThenSwapIncludingPadding)
{
    const int sizes[][2] = {{1, 1}, {5, 3}, {16, 2}, {17, 7}, {33, 4}, {648, 486}, {1921, 9}, {2592, 1944}, {4001, 3001}};  // the last two in bands on several threads
    for (const auto& s : sizes) {
        const int w = s[0], h = s[1];
        std::vector<uchar> a(size_t(frameStride24(w)) * h);
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = uchar(i * 151 + 11);
        std::vector<uchar> b = a;
        flipRows24(a.data(), w, h);
        swapRedBlue24(a.data(), w, h);
        flipSwapRows24(b.data(), w, h);
        EXPECT_EQ(a, b) << w << "x" << h;
    }
}

TEST(FrameConvert, TopLeftPixelComesFromTheLastRawRow)
{
    const int w = 2, h = 3;
    std::vector<uchar> f(size_t(frameStride24(w)) * h, 0);
    uchar* last = f.data() + frameStride24(w) * (h - 1);
    last[0] = 10; // blue
    last[1] = 20; // green
    last[2] = 30; // red
    flipSwapRows24(f.data(), w, h);
    EXPECT_EQ(f[0], 30);
    EXPECT_EQ(f[1], 20);
    EXPECT_EQ(f[2], 10);
    flipSwapRows24(nullptr, w, h); // refused, no crash
}
