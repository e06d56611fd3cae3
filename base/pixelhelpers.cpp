/*
 * Flips, mirrors and recolours 24-bit frames row by row. The public functions check their
 * arguments, work out the row stride and walk the rows. Those that exchange red and blue use SSSE3
 * routines where the processor has them and scalar loops elsewhere, with the same result. The
 * vector routines take 16 pixels at a time and leave the rest of a row to the scalar helpers, so
 * no step reaches into the padding.
 */
#include "base/pixelhelpers.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KV_X86 1
#endif

namespace {

// Exchanges n bytes between two non-overlapping rows through a small stack
// buffer that stays in the first-level cache.
void swapBytes(uchar* a, uchar* b, qsizetype n)
{
    constexpr qsizetype kChunk = 4096;
    alignas(64) uchar scratch[kChunk];
    while (n > 0) {
        // The last chunk is the shorter one: a row of 5760 bytes goes as 4096 and then 1664.
        const qsizetype len = n < kChunk ? n : kChunk;
        std::memcpy(scratch, a, size_t(len));
        std::memcpy(a, b, size_t(len));
        std::memcpy(b, scratch, size_t(len));
        a += len;
        b += len;
        n -= len;
    }
}

void swapRedBlueRowScalar(uchar* p, int width)
{
    for (int j = 0; j < width; ++j, p += 3)
        std::swap(p[0], p[2]);
}

// Exchanges count pixels of two rows, swapping red and blue in both.
void swapPixelPairScalar(uchar* a, uchar* b, int count)
{
    for (int j = 0; j < count; ++j, a += 3, b += 3) {
        // All of a's pixel is saved first, because the next three lines overwrite it before b is
        // written.
        const uchar a0 = a[0], a1 = a[1], a2 = a[2];
        a[0] = b[2];
        a[1] = b[1];
        a[2] = b[0];
        b[0] = a2;
        b[1] = a1;
        b[2] = a0;
    }
}

void swapPixelCopyScalar(const uchar* s, uchar* d, int count)
{
    for (int j = 0; j < count; ++j, s += 3, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
    }
}

#ifdef KV_X86
// 16 pixels (48 bytes) as three vectors; every output byte comes from one of
// the three inputs, so each output is two or three byte shuffles or-ed.
struct SwapMasks
{
    // The digit is the output vector and the letter the input: a for v0, b for v1, c for v2. There
    // is no m0c or m2a because those outputs take nothing from that input.
    __m128i m0a, m0b, m1a, m1b, m1c, m2b, m2c;
};

// An index of -1 makes the shuffle write zero, so or-ing the parts keeps each byte from its one
// source. Pixel 5 covers bytes 15 to 17 and straddles two vectors: output byte 15 is input byte
// 17, which is byte 1 of v1, and output byte 17 is byte 15 of v0.
__attribute__((target("ssse3"))) inline SwapMasks swapMasks()
{
    return { _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, -1),
             _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1),
             _mm_setr_epi8(-1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
             _mm_setr_epi8(0, -1, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, -1, 15),
             _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1),
             _mm_setr_epi8(14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
             _mm_setr_epi8(-1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13) };
}

// Sixteen 24-bit pixels: 48 bytes in three vectors.
struct Pixels16
{
    __m128i v0, v1, v2;
};

inline Pixels16 load48(const uchar* p)
{
    // The unaligned loads matter, since rows are only padded to four bytes and blocks start every
    // 48 bytes.
    return { _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)),
             _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)) };
}

inline void store48(uchar* p, const Pixels16& x)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x.v0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), x.v1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), x.v2);
}

// The sixteen pixels with red and blue exchanged.
__attribute__((target("ssse3"))) inline Pixels16 swapped48(const SwapMasks& m, const Pixels16& x)
{
    return { _mm_or_si128(_mm_shuffle_epi8(x.v0, m.m0a), _mm_shuffle_epi8(x.v1, m.m0b)),
             _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(x.v0, m.m1a), _mm_shuffle_epi8(x.v1, m.m1b)),
                          _mm_shuffle_epi8(x.v2, m.m1c)),
             _mm_or_si128(_mm_shuffle_epi8(x.v1, m.m2b), _mm_shuffle_epi8(x.v2, m.m2c)) };
}

// The target attribute allows SSSE3 code in this function alone, so it may be called only after
// haveSsse3() returned true.
__attribute__((target("ssse3"))) void swapRedBlueRowSsse3(uchar* p, int width)
{
    const SwapMasks m = swapMasks();
    int j = 0;
    // With width 20 one block is done here and 4 pixels are left for the scalar call.
    for (; j + 16 <= width; j += 16, p += 48)
        store48(p, swapped48(m, load48(p)));
    swapRedBlueRowScalar(p, width - j);
}

// 16 pixels of both rows per step: all six vectors are loaded before any is
// stored, so the rows may be exchanged in place.
__attribute__((target("ssse3"))) void flipSwapPairsSsse3(uchar* data, int width, int height, qsizetype stride,
                                                         int firstPair, int endPair)
{
    const SwapMasks m = swapMasks();
    const int blocks = width / 16;
    const int rest = width - blocks * 16;
    uchar* top = data + stride * firstPair;
    // The partner of row i is row height - 1 - i, so the two pointers move towards each other.
    uchar* bottom = data + stride * (height - 1 - firstPair);
    for (int i = firstPair; i < endPair; ++i, top += stride, bottom -= stride) {
        uchar* t = top;
        uchar* b = bottom;
        for (int k = 0; k < blocks; ++k, t += 48, b += 48) {
            const Pixels16 upper = load48(t);
            const Pixels16 lower = load48(b);
            store48(b, swapped48(m, upper));
            store48(t, swapped48(m, lower));
        }
        // t and b now stand behind the last full block: width 50 gives 3 blocks and 2 remaining
        // pixels.
        swapPixelPairScalar(t, b, rest);
    }
}

// Rows of the converting copy. Plain stores: streaming stores measured
// slower here, and the canvas is read again soon for painting.
__attribute__((target("ssse3"))) void flipSwapCopySsse3(const uchar* src, int width, int height, uchar* dst,
                                                        qsizetype dstStride, int firstRow, int endRow)
{
    const SwapMasks m = swapMasks();
    const qsizetype srcStride = frameStride24(width);
    for (int y = firstRow; y < endRow; ++y) {
        // The source is read from its last row upwards: with height 100, destination row 0 takes
        // source row 99.
        const uchar* s = src + srcStride * (height - 1 - y);
        uchar* d = dst + dstStride * y;
        int j = 0;
        for (; j + 16 <= width; j += 16, s += 48, d += 48)
            store48(d, swapped48(m, load48(s)));
        swapPixelCopyScalar(s, d, width - j);
    }
}

bool haveSsse3()
{
    // The processor is asked once; later calls read the stored answer, and the first call may come
    // from several threads at once.
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}
#endif

} // namespace

void flipRows24(uchar* data, int width, int height)
{
    if (!data || width <= 0 || height <= 1)
        return;
    // Width 5 has 15 bytes of pixels and a stride of (24 * 5 + 31) / 32 * 4 = 16.
    const qsizetype stride = frameStride24(width);
    const qsizetype rowBytes = qsizetype(3) * width; // the padding stays put
    uchar* top = data;
    uchar* bottom = data + stride * (height - 1);
    // Half the height, rounded down, leaves the middle row of an odd height in place; going
    // further would exchange the rows back.
    for (int i = 0; i < height / 2; ++i, top += stride, bottom -= stride)
        swapBytes(top, bottom, rowBytes);
}

void mirrorRows24(uchar* data, int width, int height)
{
    if (!data || width <= 1 || height <= 0)
        return;
    const qsizetype stride = frameStride24(width);
    for (int y = 0; y < height; ++y) {
        uchar* row = data + stride * y;
        uchar* l = row;
        // Points at the first byte of the last pixel. Bytes are exchanged with their own position
        // in the other pixel, so the colour order stays.
        uchar* r = row + qsizetype(3) * (width - 1);
        // The middle pixel of an odd width is its own mirror image and is skipped.
        for (int j = 0; j < width / 2; ++j, l += 3, r -= 3) {
            std::swap(l[0], r[0]);
            std::swap(l[1], r[1]);
            std::swap(l[2], r[2]);
        }
    }
}

void swapRedBlue24(uchar* data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return;
    const qsizetype stride = frameStride24(width);
#ifdef KV_X86
    if (haveSsse3()) {
        for (int y = 0; y < height; ++y)
            swapRedBlueRowSsse3(data + stride * y, width);
        return;
    }
#endif
    for (int y = 0; y < height; ++y)
        swapRedBlueRowScalar(data + stride * y, width);
}

// The pair range is used as given, so callers must keep 0 <= firstPair and endPair <= height / 2.
// With height 5 the pairs are 0 and 1, and row 2 is the middle.
void flipSwapRowPairs24(uchar* data, int width, int height, int firstPair, int endPair)
{
    if (!data || width <= 0 || height <= 0)
        return;
    const qsizetype stride = frameStride24(width);
#ifdef KV_X86
    if (haveSsse3()) {
        flipSwapPairsSsse3(data, width, height, stride, firstPair, endPair);
        return;
    }
#endif
    uchar* top = data + stride * firstPair;
    uchar* bottom = data + stride * (height - 1 - firstPair);
    for (int i = firstPair; i < endPair; ++i, top += stride, bottom -= stride)
        swapPixelPairScalar(top, bottom, width);
}

void flipSwapCopyRows24(const uchar* src, int width, int height, uchar* dst, qsizetype dstStride, int firstRow,
                        int endRow)
{
    // A destination stride below the pixel bytes of a row would make rows overwrite each other.
    if (!src || !dst || width <= 0 || height <= 0 || dstStride < qsizetype(3) * width)
        return;
    // The range is cut to the frame: rows 90 to 120 of a height of 100 become 90 to 100.
    firstRow = firstRow < 0 ? 0 : firstRow;
    endRow = endRow > height ? height : endRow;
    if (firstRow >= endRow)
        return;
#ifdef KV_X86
    if (haveSsse3()) {
        flipSwapCopySsse3(src, width, height, dst, dstStride, firstRow, endRow);
        return;
    }
#endif
    const qsizetype srcStride = frameStride24(width);
    for (int y = firstRow; y < endRow; ++y)
        swapPixelCopyScalar(src + srcStride * (height - 1 - y), dst + dstStride * y, width);
}
