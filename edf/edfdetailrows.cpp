/*
 * Computes detail values and blending weights one row at a time, with SSE2 or OpenCV vector loops
 * for the bulk of a row and scalar loops for the rest. Both kinds of loop must give the same
 * values, so they share their rounding and saturation rules. Doubler keeps state between calls,
 * two enlarged source rows, and the weight table is built once and shared; the other steps depend
 * only on their arguments. weights writes one float a pixel, which mix then applies to all three
 * channels of that pixel.
 */
#include "edf/edfdetailrows.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KV_SSE2 1
#endif

namespace {

template<int cn>
void addLaplacianT(const uchar* up, const uchar* mid, const uchar* down, int width, short* map)
{
    const int n = width * cn;
    // Reflection skips the border pixel itself: pixel -1 reads pixel 1, and pixel width reads
    // width - 2. In a row of one pixel both neighbours are the pixel itself.
    const auto at = [&](const uchar* row, int pixel, int c) {
        return int(row[cv::borderInterpolate(pixel, width, cv::BORDER_REFLECT_101) * cn + c]);
    };
    const auto edge = [&](int pixel) {
        for (int c = 0; c < cn; ++c) {
            const int k = pixel * cn + c;
            const int l = int(up[k]) + int(down[k]) + at(mid, pixel - 1, c) + at(mid, pixel + 1, c) - 4 * int(mid[k]);
            map[k] = cv::saturate_cast<short>(int(map[k]) + std::abs(l));
        }
    };
    edge(0);
    // The only pixel is done; going on to the last edge call would add its Laplacian twice.
    if (width == 1)
        return;
    int k = cn;
#ifdef KV_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (; k + 8 <= n - cn; k += 8) {
        const auto load = [&](const uchar* p) {
            return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
        };
        // Four bytes sum to at most 1020 and four times the centre is at most 1020, so 16 bits
        // hold the result. The loop bound keeps the load of the right neighbour inside the row.
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(load(up + k), load(down + k)),
                                          _mm_add_epi16(load(mid + k - cn), load(mid + k + cn)));
        const __m128i l = _mm_sub_epi16(sum, _mm_slli_epi16(load(mid + k), 2));
        // SSE2 has no 16-bit absolute value, so the larger of l and -l is taken.
        const __m128i a = _mm_max_epi16(l, _mm_sub_epi16(zero, l));
        __m128i* m = reinterpret_cast<__m128i*>(map + k);
        _mm_storeu_si128(m, _mm_adds_epi16(_mm_loadu_si128(m), a));
    }
#endif
    for (; k < n - cn; ++k) {
        const int l = int(up[k]) + int(down[k]) + int(mid[k - cn]) + int(mid[k + cn]) - 4 * int(mid[k]);
        map[k] = cv::saturate_cast<short>(int(map[k]) + std::abs(l));
    }
    edge(width - 1);
}

// Writes 2 * width pixels to d. A row of 0, 4 becomes 0, 1, 3, 4; a row of one pixel becomes that
// pixel twice.
template<int cn>
void enlargeRow(const short* s, int width, float* d)
{
    // Pixel 2i takes a quarter of pixel i - 1 and three quarters of pixel
    // i, pixel 2i + 1 three quarters of i and a quarter of i + 1; the
    // first and the last pixel are the source's own.
    for (int c = 0; c < cn; ++c) {
        d[c] = float(s[c]);
        d[(2 * width - 1) * cn + c] = float(s[(width - 1) * cn + c]);
        if (width > 1)
            d[cn + c] = float(s[c]) * 0.75f + float(s[cn + c]) * 0.25f;
    }
    int i = 1;
#ifdef KV_SSE2
    if (cn == 3) {
        const __m128 quarter = _mm_set1_ps(0.25f);
        const __m128 three = _mm_set1_ps(0.75f);
        const auto load = [](const short* p) {
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            // Pairing each value with itself and shifting right arithmetically widens it to 32
            // bits with its sign kept.
            return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
        };
        // The fourth lane of each store spills into the next pixel, which a
        // later store writes; the last value read is that of pixel i + 2's
        // first channel.
        for (; i <= width - 3; ++i) {
            const __m128 a = load(s + 3 * (i - 1));
            const __m128 b = load(s + 3 * i);
            const __m128 c = load(s + 3 * (i + 1));
            _mm_storeu_ps(d + 6 * i, _mm_add_ps(_mm_mul_ps(a, quarter), _mm_mul_ps(b, three)));
            _mm_storeu_ps(d + 6 * i + 3, _mm_add_ps(_mm_mul_ps(b, three), _mm_mul_ps(c, quarter)));
        }
    }
#endif
    for (; i < width; ++i) {
        for (int c = 0; c < cn; ++c) {
            const float a = float(s[(i - 1) * cn + c]);
            const float b = float(s[i * cn + c]);
            d[(2 * i) * cn + c] = a * 0.25f + b * 0.75f;
            // For the last i, pixel 2i + 1 is the row's last, already set above, and there is no
            // pixel i + 1 to read.
            if (i + 1 < width)
                d[(2 * i + 1) * cn + c] = b * 0.75f + float(s[(i + 1) * cn + c]) * 0.25f;
        }
    }
}

const float kSteepness[4] = {0.1f, 1.0f, 8.0f, 81.0f};
const int kTableHalf = 2048;

// The weights of differences -kTableHalf .. kTableHalf - 1 at each
// steepness, made by the very function that the other differences use.
const std::vector<float>& weightTable()
{
    // Filled on the first call; C++ makes other threads wait until this initialisation is done.
    static const std::vector<float> table = [] {
        std::vector<float> t(size_t(4 * 2 * kTableHalf));
        for (int s = 0; s < 4; ++s) {
            for (int d = -kTableHalf; d < kTableHalf; ++d)
                t[size_t(s * 2 * kTableHalf + d + kTableHalf)] = CEdfDetailRows::sigmoid(d, s);
        }
        return t;
    }();
    return table;
}

} // namespace

void CEdfDetailRows::addLaplacian(const cv::Mat& g, int y, short* map)
{
    CV_Assert(g.depth() == CV_8U && (g.channels() == 1 || g.channels() == 3));
    // The rows above and below reflect like the columns: row 0 uses row 1 twice, and in an image
    // of one row all three are the same row.
    const uchar* up = g.ptr<uchar>(cv::borderInterpolate(y - 1, g.rows, cv::BORDER_REFLECT_101));
    const uchar* down = g.ptr<uchar>(cv::borderInterpolate(y + 1, g.rows, cv::BORDER_REFLECT_101));
    if (g.channels() == 3)
        addLaplacianT<3>(up, g.ptr<uchar>(y), down, g.cols, map);
    else
        addLaplacianT<1>(up, g.ptr<uchar>(y), down, g.cols, map);
}

// Keeps a reference to src and a pointer to scratch, so both must outlive the Doubler. A tag of -1
// marks an empty slot. Tags are not cleared later, so a source row must have its final values
// before the first output row that reads it.
CEdfDetailRows::Doubler::Doubler(const cv::Mat& src, float* scratch)
    : m_src(src), m_rowFloats(size_t(src.cols) * 2 * src.channels() + 4), m_ring(scratch)
{
    CV_Assert(src.depth() == CV_16S && (src.channels() == 1 || src.channels() == 3));
    m_tag[0] = m_tag[1] = -1;
}

const float* CEdfDetailRows::Doubler::enlarged(int sourceRow)
{
    // Even and odd source rows have a slot each. The returned pointer holds its row only until
    // another row of the same parity is asked for.
    const int slot = sourceRow % 2;
    float* r = m_ring + size_t(slot) * m_rowFloats;
    if (m_tag[slot] != sourceRow) {
        if (m_src.channels() == 3)
            enlargeRow<3>(m_src.ptr<short>(sourceRow), m_src.cols, r);
        else
            enlargeRow<1>(m_src.ptr<short>(sourceRow), m_src.cols, r);
        m_tag[slot] = sourceRow;
    }
    return r;
}

void CEdfDetailRows::Doubler::row(int y, short* dst)
{
    // Output row 2j takes a quarter of source row j - 1 and three quarters
    // of row j, row 2j + 1 three quarters of j and a quarter of j + 1; rows
    // beyond the source are its first and last.
    const int last = m_src.rows - 1;
    // Row 5 gives sy = 2 with weights 0.75 and 0.25 on rows 2 and 3; row 6 uses the same two rows
    // with the weights swapped. Rising y therefore enlarges each source row once; another order
    // gives the same values but may enlarge rows again. For row 0, sy is -1 and both rows clamp to
    // row 0.
    const int sy = y % 2 == 0 ? y / 2 - 1 : (y - 1) / 2;
    const float b0 = y % 2 == 0 ? 0.25f : 0.75f;
    const float b1 = 1.0f - b0;
    const int ra = std::min(std::max(sy, 0), last);
    const int rb = std::min(std::max(sy + 1, 0), last);
    // The two rows are one or neighbours, so they never share a slot.
    const float* h0 = enlarged(ra);
    const float* h1 = enlarged(rb);
    const int n = 2 * m_src.cols * m_src.channels();
    int k = 0;
#ifdef KV_SSE2
    const __m128 w0 = _mm_set1_ps(b0);
    const __m128 w1 = _mm_set1_ps(b1);
    for (; k + 8 <= n; k += 8) {
        // The sums are multiples of 1/16 of 16-bit values, which a float holds exactly, so only
        // this conversion rounds. It takes halves to the even number, as the saturate_cast below
        // does, and the pack saturates to 16 bits.
        const __m128i lo = _mm_cvtps_epi32(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(h0 + k), w0), _mm_mul_ps(_mm_loadu_ps(h1 + k), w1)));
        const __m128i hi = _mm_cvtps_epi32(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(h0 + k + 4), w0), _mm_mul_ps(_mm_loadu_ps(h1 + k + 4), w1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_packs_epi32(lo, hi));
    }
#endif
    for (; k < n; ++k)
        dst[k] = cv::saturate_cast<short>(h0[k] * b0 + h1[k] * b1);
}

void CEdfDetailRows::channelMax(const short* v, short* out, int pixels)
{
    int x = 0;
#if CV_SIMD128
    for (; x + 8 <= pixels; x += 8) {
        cv::v_int16x8 a, b, c;
        // Splits 24 interleaved values into one register a channel, so that two maxima serve eight
        // pixels.
        cv::v_load_deinterleave(v + 3 * x, a, b, c);
        cv::v_store(out + x, cv::v_max(cv::v_max(a, b), c));
    }
#endif
    for (; x < pixels; ++x)
        out[x] = std::max(std::max(v[3 * x], v[3 * x + 1]), v[3 * x + 2]);
}

float CEdfDetailRows::sigmoid(int difference, int steepness)
{
    // Equal details give 0.5, and the weight falls as the fused image's detail exceeds the
    // frame's. For very large exponents exp becomes infinite and the weight 0; for very negative
    // ones it becomes 1. steepness must be 0 to 3, as it indexes the array unchecked.
    return 1.0f / (1.0f + std::exp(float(difference) * kSteepness[steepness]));
}

int CEdfDetailRows::steepness(int q, int threshold)
{
    // A threshold of 0 or less counts as 1, which avoids a division by zero. With a threshold of
    // 10, q = 4 gives 0, q = 5 gives 1, and q = 15 or more gives 3.
    const int h = (2 * q) / std::max(1, threshold);
    if (h < 1)
        return 0;
    if (h < 3)
        return h;
    return 3;
}

void CEdfDetailRows::weights(const short* fused, const short* fresh, int threshold, float* w, int n)
{
    // Points at difference 0 of steepness 0, so that negative differences index backwards within
    // the table.
    const float* table = weightTable().data() + kTableHalf;
    // 2q / t reaches 1, 2 and 3 where 2q reaches t, 2t and 3t.
    const int t = std::max(1, threshold);
    for (int x = 0; x < n; ++x) {
        const int q2 = 2 * std::max(fused[x], fresh[x]);
        // Counts the limits reached, which gives the result of steepness() without a division.
        // With fused 3, fresh 8 and threshold 10, q2 is 16 and s is 1; d is -5, and the weight is
        // 1 / (1 + exp(-5)), about 0.993.
        const int s = int(q2 >= t) + int(q2 >= 2 * t) + int(q2 >= 3 * t);
        const int d = cv::saturate_cast<short>(int(fused[x]) - int(fresh[x]));
        w[x] = d >= -kTableHalf && d < kTableHalf ? table[s * 2 * kTableHalf + d] : sigmoid(d, s);
    }
}

// w weighs f, and its complement weighs c. Each step reads both inputs before it writes the same
// positions, so d may be either of them.
void CEdfDetailRows::mix(const uchar* f, const uchar* c, const float* w, uchar* d, int pixels)
{
    int x = 0;
#ifdef KV_SSE2
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi32(255);
    const __m128i low = _mm_set1_epi16(0xff);
    const __m128 one = _mm_set1_ps(1.0f);
    // Four pixels (12 values) a step.
    const auto load12 = [&](const uchar* p, __m128& v0, __m128& v1, __m128& v2) {
        int tail;
        // Exactly 12 bytes are read, 8 and then 4, so the last step does not run past the row.
        std::memcpy(&tail, p + 8, 4);
        const __m128i b = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_cvtsi32_si128(tail));
        const __m128i lo = _mm_unpacklo_epi8(b, zero);
        const __m128i hi = _mm_unpackhi_epi8(b, zero);
        v0 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero));
        v1 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero));
        v2 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero));
    };
    const auto value = [&](__m128 fv, __m128 fusedv, __m128 wv, __m128 rv) {
        const __m128i v = _mm_add_epi32(_mm_cvtps_epi32(_mm_mul_ps(fv, wv)), _mm_cvtps_epi32(_mm_mul_ps(fusedv, rv)));
        // SSE2 has no 32-bit minimum, so a compare mask selects 255 where the sum is larger.
        const __m128i over = _mm_cmpgt_epi32(v, top);
        return _mm_or_si128(_mm_andnot_si128(over, v), _mm_and_si128(over, top));
    };
    for (; x + 4 <= pixels; x += 4) {
        const __m128 wv = _mm_loadu_ps(w + x);
        const __m128 rv = _mm_sub_ps(one, wv);
        // Each pixel's weight for its three values.
        const __m128 w0 = _mm_shuffle_ps(wv, wv, _MM_SHUFFLE(1, 0, 0, 0));
        const __m128 w1 = _mm_shuffle_ps(wv, wv, _MM_SHUFFLE(2, 2, 1, 1));
        const __m128 w2 = _mm_shuffle_ps(wv, wv, _MM_SHUFFLE(3, 3, 3, 2));
        const __m128 r0 = _mm_shuffle_ps(rv, rv, _MM_SHUFFLE(1, 0, 0, 0));
        const __m128 r1 = _mm_shuffle_ps(rv, rv, _MM_SHUFFLE(2, 2, 1, 1));
        const __m128 r2 = _mm_shuffle_ps(rv, rv, _MM_SHUFFLE(3, 3, 3, 2));
        __m128 f0, f1, f2, c0, c1, c2;
        load12(f + 3 * x, f0, f1, f2);
        load12(c + 3 * x, c0, c1, c2);
        // The mask keeps the low byte, as the cast to uchar in the scalar loop does. Weights from
        // 0 to 1 give values of 0 to 255, which it leaves alone.
        const __m128i v01 = _mm_and_si128(_mm_packs_epi32(value(f0, c0, w0, r0), value(f1, c1, w1, r1)), low);
        const __m128i v2 = _mm_and_si128(_mm_packs_epi32(value(f2, c2, w2, r2), zero), low);
        const __m128i bytes = _mm_packus_epi16(v01, v2);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 3 * x), bytes);
        const int tail = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 8));
        std::memcpy(d + 3 * x + 8, &tail, 4);
    }
#endif
    for (; x < pixels; ++x) {
        const float wf = w[x];
        for (int k = 0; k < 3; ++k) {
            // The products are rounded apart, so their sum can pass 255: two values of 255 at
            // weight 0.5 give 128 + 128 = 256. Rounding once after adding would change results and
            // no longer match the vector loop.
            const int v = cvRound(f[3 * x + k] * wf) + cvRound(c[3 * x + k] * (1.0f - wf));
            d[3 * x + k] = uchar(std::min(255, v));
        }
    }
}
