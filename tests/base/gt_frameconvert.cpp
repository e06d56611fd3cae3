// The one-pass conversion of a raw frame equals the flip and the colour swap.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/pixelhelpers.h"
#include "base/frameconvert.h"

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

// The converting copy into rows of another length (a canvas image, or a
// destination off any 16-byte boundary) equals the in-place
// conversion; the frame stays as it was and dst's padding is not written.
TEST(FrameConvert, CopyEqualsInPlaceConversion)
{
    struct Case { int w, h, extra, offset; };
    const Case cases[] = {
        {1, 1, 0, 0}, {5, 3, 4, 1}, {17, 7, 8, 3}, {33, 4, 0, 2}, {1921, 9, 12, 5},
        {1400, 1000, 4, 7},
        {4001, 3001, 0, 0},   // in bands on the row pool
    };
    for (const Case& c : cases) {
        const qsizetype stride = frameStride24(c.w);
        std::vector<uchar> raw(size_t(stride) * c.h);
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = uchar(i * 151 + 11);
        const std::vector<uchar> original = raw;
        std::vector<uchar> want = raw;
        flipSwapRows24(want.data(), c.w, c.h);

        const qsizetype dstStride = stride + c.extra;
        std::vector<uchar> store(size_t(dstStride) * c.h + size_t(c.offset), 0xAB);
        uchar* dst = store.data() + c.offset;
        flipSwapCopy24(raw.data(), c.w, c.h, dst, dstStride);
        EXPECT_EQ(raw, original) << c.w << "x" << c.h;
        bool same = true, padding = true;
        for (int y = 0; y < c.h; ++y) {
            same = same && std::equal(want.begin() + stride * y, want.begin() + stride * y + 3 * c.w, dst + dstStride * y);
            for (qsizetype i = 3 * qsizetype(c.w); i < dstStride; ++i)
                padding = padding && dst[dstStride * y + i] == 0xAB;
        }
        EXPECT_TRUE(same) << c.w << "x" << c.h;
        EXPECT_TRUE(padding) << c.w << "x" << c.h;
        for (int i = 0; i < c.offset; ++i)
            EXPECT_EQ(store[size_t(i)], 0xAB);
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
    // Converting the converted frame again turns it back, while copying.
    std::vector<uchar> copy(f.size(), 0);
    flipSwapCopy24(f.data(), w, h, copy.data(), frameStride24(w));
    const size_t lastRow = size_t(frameStride24(w)) * (h - 1);
    EXPECT_EQ(copy[lastRow], 10);
    EXPECT_EQ(copy[lastRow + 2], 30);
    // Refused, no crash and nothing written: no frame, rows too short.
    const std::vector<uchar> before = copy;
    flipSwapCopy24(nullptr, w, h, copy.data(), frameStride24(w));
    flipSwapCopyRows24(f.data(), w, h, copy.data(), 3 * w - 1, 0, h);
    EXPECT_EQ(copy, before);
}
