/*
 * Flips frames and swaps their red and blue, either in place or into another buffer. Both
 * functions ignore null buffers and empty sizes, then choose by frame size between one direct call
 * and bands on the row pool.
 */
#include "base/frameconvert.h"

#include "base/pixelhelpers.h"
#include "base/rowpool.h"

namespace {

// Frames below this many bytes are converted on the calling thread alone:
// below it, waking the helpers costs more than they win.
constexpr qsizetype kParallelBytes = qsizetype(8) << 20;

// 1920 x 1080 is 6220800 bytes and stays on the calling thread; 4000 x 3000 is 36000000 and is
// shared.
bool shared(int width, int height)
{
    return frameStride24(width) * height >= kParallelBytes;
}

} // namespace

void flipSwapRows24(uchar* data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return;
    const int pairs = height / 2;
    if (!shared(width, height)) {
        flipSwapRowPairs24(data, width, height, 0, pairs);
    } else {
        RowPool::instance().runBands(pairs, [=](int first, int end) {
            flipSwapRowPairs24(data, width, height, first, end);
        });
    }
    // An odd height leaves the middle row without a partner: of 5 rows, row 2 stays in place and
    // needs only its colours swapped.
    if (height % 2)
        swapRedBlue24(data + frameStride24(width) * (height / 2), width, 1);
}

void flipSwapCopy24(const uchar* src, int width, int height, uchar* dst, qsizetype dstStride)
{
    if (!src || !dst || width <= 0 || height <= 0)
        return;
    if (!shared(width, height)) {
        flipSwapCopyRows24(src, width, height, dst, dstStride, 0, height);
        return;
    }
    RowPool::instance().runBands(height, [=](int first, int end) {
        flipSwapCopyRows24(src, width, height, dst, dstStride, first, end);
    });
}
