#include "edf/edfpyrrows.h"

#include "edf/edfbandpyr.h"
#include "edf/edfrows.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KV_SSE2 1
#endif

// The library's own formulas, as its code writes them (float arithmetic,
// left to right):
//   expansion, horizontal: interior t0 = s[-1] + s[0]*6 + s[1],
//     t1 = (s[0] + s[1])*4; first pixel t0 = s[0]*6 + s[1]*2,
//     t1 = (s[0] + s[1])*4; last pixel t0 = s[-1] + s[0]*7, t1 = s[0]*8;
//     a one-pixel row t0 = t1 = s[0]*8.
//   expansion, vertical: even rows (6*r1 + r0 + r2) / 64, odd rows
//     (r1 + r2) / 16 in vector lanes and (r1 + r2)*4 / 64 in the tail.
//   reduction, horizontal: vector lanes s0*6 + ((s-1 + s1)*4 + (s-2 + s2)),
//     scalar code and borders s0*6 + (s-1 + s1)*4 + s-2 + s2.
//   reduction, vertical: vector lanes ((r1 + r3 + r2)*4 + (r0 + r4 +
//     (r2 + r2))) / 256, the tail (r2*6 + (r1 + r3)*4 + r0 + r4) / 256.
// "Vector lanes" are the library's 4-lane steps from the row's start; the
// tail is what remains of the row after them.

namespace {

const float kUp = 1.0f / 64.0f;
const float kUpOdd = 1.0f / 16.0f;
const float kDown = 1.0f / 256.0f;

inline float downScalar(float a, float b, float c, float d, float e)
{
    // a, b, c, d, e: the taps at -2, -1, 0, 1, 2.
    return c * 6 + (b + d) * 4 + a + e;
}

inline float downVector(float a, float b, float c, float d, float e)
{
    return c * 6 + ((b + d) * 4 + (a + e));
}

template<int cn>
void expandRowT(const float* src, int w, float* dst)
{
    if (w == 1) {
        for (int c = 0; c < cn; ++c)
            dst[c] = dst[c + cn] = src[c] * 8;
        return;
    }
    int x = 1;
#ifdef KV_SSE2
    const __m128 six = _mm_set1_ps(6.0f);
    const __m128 four = _mm_set1_ps(4.0f);
    if (cn == 3) {
        // One pixel a step; the fourth lane spills into the next pixel,
        // which a later store writes.
        for (; x <= w - 3; ++x) {
            const float* s = src + 3 * x;
            const __m128 a = _mm_loadu_ps(s - 3);
            const __m128 b = _mm_loadu_ps(s);
            const __m128 c = _mm_loadu_ps(s + 3);
            _mm_storeu_ps(dst + 6 * x, _mm_add_ps(_mm_add_ps(a, _mm_mul_ps(b, six)), c));
            _mm_storeu_ps(dst + 6 * x + 3, _mm_mul_ps(_mm_add_ps(b, c), four));
        }
    } else {
        for (; x + 4 <= w - 1; x += 4) {
            const __m128 a = _mm_loadu_ps(src + x - 1);
            const __m128 b = _mm_loadu_ps(src + x);
            const __m128 c = _mm_loadu_ps(src + x + 1);
            const __m128 t0 = _mm_add_ps(_mm_add_ps(a, _mm_mul_ps(b, six)), c);
            const __m128 t1 = _mm_mul_ps(_mm_add_ps(b, c), four);
            _mm_storeu_ps(dst + 2 * x, _mm_unpacklo_ps(t0, t1));
            _mm_storeu_ps(dst + 2 * x + 4, _mm_unpackhi_ps(t0, t1));
        }
    }
#endif
    for (; x < w - 1; ++x) {
        for (int c = 0; c < cn; ++c) {
            const float* s = src + x * cn + c;
            dst[2 * x * cn + c] = s[-cn] + s[0] * 6 + s[cn];
            dst[(2 * x + 1) * cn + c] = (s[0] + s[cn]) * 4;
        }
    }
    for (int c = 0; c < cn; ++c) {
        dst[c] = src[c] * 6 + src[c + cn] * 2;
        dst[c + cn] = (src[c] + src[c + cn]) * 4;
        const int sx = (w - 1) * cn + c;
        const int dx = 2 * (w - 1) * cn + c;
        dst[dx] = src[sx - cn] + src[sx] * 7;
        dst[dx + cn] = src[sx] * 8;
    }
}

template<int cn>
void reduceRowT(const float* src, int sw, float* dst)
{
    const int dw = (sw + 1) / 2;
    const auto at = [&](int pixel, int c) {
        return src[cv::borderInterpolate(pixel, sw, cv::BORDER_REFLECT_101) * cn + c];
    };
    for (int c = 0; c < cn; ++c)
        dst[c] = downScalar(at(-2, c), at(-1, c), at(0, c), at(1, c), at(2, c));
    if (dw == 1)
        return;
    // The library's split of the row: the left pixel above, its vector
    // steps, its scalar steps up to width0, then the right pixels from
    // border tables.
    const int width0 = std::min((sw - 3) / 2 + 1, dw);
    int vectorEnd; // first pixel after the vector steps
    if (cn == 3)
        vectorEnd = 1 + std::max(0, width0 - 2);
    else
        vectorEnd = 1 + (width0 - 1 >= 4 ? ((width0 - 1 - 4) / 4 + 1) * 4 : 0);
    int p = 1;
#ifdef KV_SSE2
    const __m128 six = _mm_set1_ps(6.0f);
    const __m128 four = _mm_set1_ps(4.0f);
    if (cn == 3) {
        for (; p < vectorEnd; ++p) {
            const float* s = src + 6 * p;
            const __m128 a = _mm_loadu_ps(s - 6);
            const __m128 b = _mm_loadu_ps(s - 3);
            const __m128 c = _mm_loadu_ps(s);
            const __m128 d = _mm_loadu_ps(s + 3);
            const __m128 e = _mm_loadu_ps(s + 6);
            const __m128 inner = _mm_add_ps(_mm_mul_ps(_mm_add_ps(b, d), four), _mm_add_ps(a, e));
            _mm_storeu_ps(dst + 3 * p, _mm_add_ps(_mm_mul_ps(c, six), inner));
        }
    }
#endif
    for (; p < vectorEnd; ++p) {
        for (int c = 0; c < cn; ++c) {
            const float* s = src + 2 * p * cn + c;
            dst[p * cn + c] = downVector(s[-2 * cn], s[-cn], s[0], s[cn], s[2 * cn]);
        }
    }
    for (; p < width0; ++p) {
        for (int c = 0; c < cn; ++c) {
            const float* s = src + 2 * p * cn + c;
            dst[p * cn + c] = downScalar(s[-2 * cn], s[-cn], s[0], s[cn], s[2 * cn]);
        }
    }
    // The library's right-hand table: pixel width0 + j reads the pixels
    // around 2 * width0 + j.
    for (int j = 0; p < dw; ++p, ++j) {
        const int centre = 2 * width0 + j;
        for (int c = 0; c < cn; ++c)
            dst[p * cn + c] = downScalar(at(centre - 2, c), at(centre - 1, c), at(centre, c), at(centre + 1, c),
                                         at(centre + 2, c));
    }
}

} // namespace

void CEdfPyrRows::expandRow(const float* src, int srcWidth, int cn, float* dst)
{
    CV_Assert(cn == 1 || cn == 3);
    if (cn == 3)
        expandRowT<3>(src, srcWidth, dst);
    else
        expandRowT<1>(src, srcWidth, dst);
}

void CEdfPyrRows::reduceRow(const float* src, int srcWidth, int cn, float* dst)
{
    CV_Assert(cn == 1 || cn == 3);
    if (cn == 3)
        reduceRowT<3>(src, srcWidth, dst);
    else
        reduceRowT<1>(src, srcWidth, dst);
}

void CEdfPyrRows::upEven(const float* r0, const float* r1, const float* r2, float* dst, int n)
{
    int x = 0;
#ifdef KV_SSE2
    const __m128 six = _mm_set1_ps(6.0f);
    const __m128 scale = _mm_set1_ps(kUp);
    for (; x + 4 <= n; x += 4) {
        const __m128 t = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(r1 + x), six), _mm_loadu_ps(r0 + x));
        _mm_storeu_ps(dst + x, _mm_mul_ps(_mm_add_ps(t, _mm_loadu_ps(r2 + x)), scale));
    }
#endif
    for (; x < n; ++x)
        dst[x] = (r0[x] + r1[x] * 6 + r2[x]) * kUp;
}

void CEdfPyrRows::upOdd(const float* r1, const float* r2, float* dst, int n)
{
    int x = 0;
#ifdef KV_SSE2
    const __m128 scale = _mm_set1_ps(kUpOdd);
    for (; x + 4 <= n; x += 4)
        _mm_storeu_ps(dst + x, _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(r1 + x), _mm_loadu_ps(r2 + x)), scale));
#endif
    for (; x < n; ++x)
        dst[x] = (r1[x] + r2[x]) * kUpOdd;
}

void CEdfPyrRows::reduceColumn(const float* const* r, float* dst, int n)
{
    const float* r0 = r[0];
    const float* r1 = r[1];
    const float* r2 = r[2];
    const float* r3 = r[3];
    const float* r4 = r[4];
    const int vectorEnd = n & ~3;
    int x = 0;
#ifdef KV_SSE2
    const __m128 four = _mm_set1_ps(4.0f);
    const __m128 scale = _mm_set1_ps(kDown);
    for (; x < vectorEnd; x += 4) {
        const __m128 c = _mm_loadu_ps(r2 + x);
        const __m128 a = _mm_add_ps(_mm_add_ps(_mm_loadu_ps(r1 + x), _mm_loadu_ps(r3 + x)), c);
        const __m128 b = _mm_add_ps(_mm_add_ps(_mm_loadu_ps(r0 + x), _mm_loadu_ps(r4 + x)), _mm_add_ps(c, c));
        _mm_storeu_ps(dst + x, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(a, four), b), scale));
    }
#endif
    for (; x < vectorEnd; ++x)
        dst[x] = ((r1[x] + r3[x] + r2[x]) * 4 + (r0[x] + r4[x] + (r2[x] + r2[x]))) * kDown;
    for (; x < n; ++x)
        dst[x] = (r2[x] * 6 + (r1[x] + r3[x]) * 4 + r0[x] + r4[x]) * kDown;
}

size_t CEdfPyrRows::Up::scratchFloats(const cv::Mat& src)
{
    return 3 * (size_t(src.cols) * 2 * src.channels() + 4);
}

CEdfPyrRows::Up::Up(const cv::Mat& src, cv::Size dstSize, float* scratch)
    : m_src(src), m_cn(src.channels()), m_srcRows(src.rows),
      m_rowFloats(size_t(src.cols) * 2 * src.channels() + 4), m_ring(scratch)
{
    CV_Assert(src.depth() == CV_32F && (m_cn == 1 || m_cn == 3));
    CV_Assert((dstSize.width + 1) / 2 == src.cols && (dstSize.height + 1) / 2 == src.rows);
    for (int& t : m_tag)
        t = -1000000;
}

const float* CEdfPyrRows::Up::expanded(int virtualRow)
{
    const int slot = (virtualRow + 3) % 3;
    float* r = m_ring + size_t(slot) * m_rowFloats;
    if (m_tag[slot] != virtualRow) {
        // The library's source row for expanded row pair virtualRow.
        const int sy = cv::borderInterpolate(2 * virtualRow, 2 * m_srcRows, cv::BORDER_REFLECT_101) / 2;
        expandRow(m_src.ptr<float>(sy), m_src.cols, m_cn, r);
        m_tag[slot] = virtualRow;
    }
    return r;
}

void CEdfPyrRows::Up::select(int y)
{
    const int j = y / 2;
    m_even = y % 2 == 0;
    if (m_even) {
        m_r0 = expanded(j - 1);
        m_r1 = expanded(j);
        m_r2 = expanded(j + 1);
    } else {
        m_r1 = expanded(j);
        m_r2 = expanded(j + 1);
    }
}

void CEdfPyrRows::Up::get(int from, int to, float* dst) const
{
    if (m_even)
        upEven(m_r0 + from, m_r1 + from, m_r2 + from, dst, to - from);
    else
        upOdd(m_r1 + from, m_r2 + from, dst, to - from);
}

int CEdfPyrRows::bandRows(int rows)
{
    return std::max(4, std::min(16, rows / 48));
}

void CEdfPyrRows::reduceLevel(const cv::Mat& src, cv::Mat& dst)
{
    CV_Assert(src.depth() == CV_32F && (src.channels() == 1 || src.channels() == 3));
    dst.create((src.rows + 1) / 2, (src.cols + 1) / 2, src.type());
    const int cn = src.channels();
    const auto sourceRow = [&](int y, float*) { return src.ptr<float>(y); };
    using Reduce = Down<decltype(sourceRow)>;
    const size_t floats = Reduce::scratchFloats(src.size(), cn);
    edfForBands(EdfBands(dst.rows, bandRows(dst.rows)), src.cols * 2 * cn, [&](int first, int end) {
        Reduce down(src.size(), cn, sourceRow, CEdfBandPyr::scratch(CEdfBandPyr::eWindowFirst, 1, int(floats), CV_32F).ptr<float>());
        for (int y = first; y < end; ++y)
            down.row(y, dst.ptr<float>(y));
    });
}
