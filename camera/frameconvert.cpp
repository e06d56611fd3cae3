#include "camera/frameconvert.h"

#include <utility>

#include "app/pixelhelpers.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KV_X86 1
#endif

namespace {

// Exchanges two pixels of two rows, swapping red and blue in both.
inline void swapPixelPair(uchar* a, uchar* b, int count)
{
    for (int j = 0; j < count; ++j, a += 3, b += 3) {
        const uchar a0 = a[0], a1 = a[1], a2 = a[2];
        a[0] = b[2];
        a[1] = b[1];
        a[2] = b[0];
        b[0] = a2;
        b[1] = a1;
        b[2] = a0;
    }
}

inline void swapInRow(uchar* p, int count)
{
    for (int j = 0; j < count; ++j, p += 3)
        std::swap(p[0], p[2]);
}

#ifdef KV_X86
struct Masks
{
    __m128i m0a, m0b, m1a, m1b, m1c, m2b, m2c;
};

__attribute__((target("ssse3"))) inline void shuffle48(const Masks& m, __m128i a, __m128i b, __m128i c,
                                                        __m128i& o0, __m128i& o1, __m128i& o2)
{
    o0 = _mm_or_si128(_mm_shuffle_epi8(a, m.m0a), _mm_shuffle_epi8(b, m.m0b));
    o1 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m.m1a), _mm_shuffle_epi8(b, m.m1b)),
                      _mm_shuffle_epi8(c, m.m1c));
    o2 = _mm_or_si128(_mm_shuffle_epi8(b, m.m2b), _mm_shuffle_epi8(c, m.m2c));
}

// 16 pixels of both rows per step: all six vectors are loaded before any is
// stored, so the rows may be exchanged in place.
__attribute__((target("ssse3"))) void flipSwapSsse3(uchar* data, int width, int height, qsizetype stride)
{
    const Masks m {_mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, -1),
                   _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1),
                   _mm_setr_epi8(-1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
                   _mm_setr_epi8(0, -1, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, -1, 15),
                   _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1),
                   _mm_setr_epi8(14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
                   _mm_setr_epi8(-1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13)};
    const int blocks = width / 16;
    const int rest = width - blocks * 16;
    uchar* top = data;
    uchar* bottom = data + stride * (height - 1);
    for (int i = 0; i < height / 2; ++i, top += stride, bottom -= stride) {
        uchar* t = top;
        uchar* b = bottom;
        for (int k = 0; k < blocks; ++k, t += 48, b += 48) {
            const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
            const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 16));
            const __m128i t2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 32));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16));
            const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 32));
            __m128i o0, o1, o2, p0, p1, p2;
            shuffle48(m, t0, t1, t2, o0, o1, o2);
            shuffle48(m, b0, b1, b2, p0, p1, p2);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(b), o0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(b + 16), o1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(b + 32), o2);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t), p0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 16), p1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 32), p2);
        }
        swapPixelPair(t, b, rest);
    }
    if (height % 2) {
        uchar* mid = data + stride * (height / 2);
        swapRedBlue24(mid, width, 1);
    }
}

bool haveSsse3()
{
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}
#endif

} // namespace

void flipSwapRows24(uchar* data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return;
    const qsizetype stride = frameStride24(width);
#ifdef KV_X86
    if (haveSsse3()) {
        flipSwapSsse3(data, width, height, stride);
        return;
    }
#endif
    uchar* top = data;
    uchar* bottom = data + stride * (height - 1);
    for (int i = 0; i < height / 2; ++i, top += stride, bottom -= stride)
        swapPixelPair(top, bottom, width);
    if (height % 2)
        swapInRow(data + stride * (height / 2), width);
}
