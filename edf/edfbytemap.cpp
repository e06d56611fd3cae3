/*
 * Replaces each byte of a row by its entry in a table of 256 bytes. The constructor copies the
 * table and settles on one way to apply it: nothing to do, a 16-bit multiplication, a float
 * multiplication or a lookup of two bytes at once. A multiplication is taken only after it has
 * reproduced all 256 entries, so map gives the same bytes whichever way was chosen. map only reads
 * what the constructor stored, so several threads can share one object.
 */
#include "edf/edfbytemap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KV_SSE2 1
#endif

CEdfByteMap::CEdfByteMap(const uchar* table)
{
    std::memcpy(m_table, table, sizeof(m_table));
    bool identity = true;
    for (int i = 0; i < 256; ++i)
        identity = identity && m_table[i] == i;
    if (identity)
        return;
#ifdef KV_SSE2
    if (findFraction()) {
        m_way = Way::eFraction;
        return;
    }
    if (findFactor()) {
        m_way = Way::eFactor;
        return;
    }
#endif
    m_way = Way::ePairs;
    // Entry v maps both bytes of v as they lie in memory.
    m_pairs.resize(65536);
    for (int v = 0; v < 65536; ++v) {
        const uint16_t in = uint16_t(v);
        uchar b[2];
        std::memcpy(b, &in, 2);
        b[0] = m_table[b[0]];
        b[1] = m_table[b[1]];
        std::memcpy(&m_pairs[size_t(v)], b, 2);
    }
}

bool CEdfByteMap::findFraction()
{
    // The fractions f with (i * f) >> 16 == entry i for every entry below
    // the limit, and at least 255 for those at it; the smallest is tried.
    if (m_table[0] != 0)
        return false;
    // Entry i comes out as t when t * 65536 <= i * f < (t + 1) * 65536, so each entry narrows lo
    // and hi. hi keeps f below 2 * 65536, as map can add i only once. For i * 3 / 2, entry 2
    // raises lo to 98304; for i * 2, entry 1 needs 131072 and the search fails.
    long long lo = 0;
    long long hi = 2 * 65536 - 1;
    for (int i = 1; i < 256; ++i) {
        const long long t = m_table[i];
        lo = std::max(lo, (t * 65536 + i - 1) / i);
        // An entry of 255 sets no upper bound, because larger products are limited to 255.
        if (t < 255)
            hi = std::min(hi, ((t + 1) * 65536 - 1) / i);
    }
    if (lo > hi)
        return false;
    for (int i = 0; i < 256; ++i) {
        if (std::min<long long>(255, (i * lo) >> 16) != m_table[i])
            return false;
    }
    m_fraction = int(lo);
    return true;
}

bool CEdfByteMap::findFactor()
{
    // The slope of the table's last entry below the limit, and the
    // single-precision values next to it.
    int top = 255;
    while (top > 0 && m_table[top] == 255)
        --top;
    if (top < 1 || m_table[0] != 0)
        return false;
    // The half puts the slope amid the factors that truncate to this entry. For i * 2, entry 127
    // is 254 and the slope 254.5 / 127.
    const float slope = (float(m_table[top]) + 0.5f) / float(top);
    float f = slope;
    for (int step = 0; step < 64; ++step)
        f = std::nextafter(f, 0.0f);
    for (int step = 0; step < 128; ++step, f = std::nextafter(f, 4.0f)) {
        bool all = true;
        for (int i = 0; i < 256 && all; ++i)
            all = std::min(255, int(float(i) * f)) == m_table[i];
        if (all) {
            m_factor = f;
            return true;
        }
    }
    return false;
}

void CEdfByteMap::map(const uchar* src, uchar* dst, int n) const
{
    if (m_way == Way::eIdentity) {
        // memcpy must not be given overlapping buffers, so mapping in place skips it.
        if (src != dst)
            std::memcpy(dst, src, size_t(n));
        return;
    }
    int k = 0;
#ifdef KV_SSE2
    const __m128i zero = _mm_setzero_si128();
    if (m_way == Way::eFraction) {
        // i * f >> 16 as i * (f - 65536) >> 16 plus i where f is 65536 or more.
        const bool whole = m_fraction >= 65536;
        const __m128i fraction = _mm_set1_epi16(short(uint16_t(m_fraction & 0xffff)));
        for (; k + 16 <= n; k += 16) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
            __m128i lo = _mm_unpacklo_epi8(b, zero);
            __m128i hi = _mm_unpackhi_epi8(b, zero);
            const __m128i flo = _mm_mulhi_epu16(lo, fraction);
            const __m128i fhi = _mm_mulhi_epu16(hi, fraction);
            // A fraction of 98304 leaves 32768 in the low half, so 10 becomes 10 + 5 = 15. Sums
            // reach 509 at most, and the pack limits them to 255.
            lo = whole ? _mm_add_epi16(lo, flo) : flo;
            hi = whole ? _mm_add_epi16(hi, fhi) : fhi;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_packus_epi16(lo, hi));
        }
    } else if (m_way == Way::eFactor) {
        const __m128 factor = _mm_set1_ps(m_factor);
        const auto scaled = [&](__m128i v) {
            return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(v), factor));
        };
        for (; k + 16 <= n; k += 16) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
            const __m128i lo = _mm_unpacklo_epi8(b, zero);
            const __m128i hi = _mm_unpackhi_epi8(b, zero);
            // Truncation matches the int() in findFactor, and the two packs limit large products
            // to 255 as its std::min does.
            const __m128i l = _mm_packs_epi32(scaled(_mm_unpacklo_epi16(lo, zero)), scaled(_mm_unpackhi_epi16(lo, zero)));
            const __m128i h = _mm_packs_epi32(scaled(_mm_unpacklo_epi16(hi, zero)), scaled(_mm_unpackhi_epi16(hi, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_packus_epi16(l, h));
        }
    }
    // m_pairs is empty unless the way is ePairs, so the others finish their tail here.
    if (m_way != Way::ePairs) {
        for (; k < n; ++k)
            dst[k] = m_table[src[k]];
        return;
    }
#endif
    const uint16_t* pairs = m_pairs.data();
    for (; k + 2 <= n; k += 2) {
        uint16_t v;
        std::memcpy(&v, src + k, 2);
        v = pairs[v];
        std::memcpy(dst + k, &v, 2);
    }
    if (k < n)
        dst[k] = m_table[src[k]];
}
