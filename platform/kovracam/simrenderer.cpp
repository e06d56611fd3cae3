/*
 * Produces camera frames from a stored scene as B,G,R rows, with the top image row last in memory.
 * For each row, render blends the scene's blur levels, maps the bytes through tone tables, adds
 * the dark pattern and noise, applies a colour matrix if one is needed, and writes the row out
 * with any mirroring. The tone tables, noise and dark pattern stay in the object between frames
 * and are rebuilt by updateTables and updateDark when their settings change, so both must run
 * before the first row. meanGrey and histograms measure a finished frame, while rawBrightMeans
 * goes back to the scene itself.
 */
#include "simrenderer.h"

#include "simrandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kovracam {

namespace {

// Must stay a power of two: render wraps each row's noise offset with a mask of kNoiseSize - 1.
constexpr size_t kNoiseSize = size_t(1) << 20;

// Says how one depth value is blended: level L and level L + 1, mixed by weight. The level stays
// within 0..2 so that L + 1 still exists.
struct DefocusEntry
{
    uint8_t level;   // lower blur level
    uint8_t weight;  // share of the next level, 0..255
};

inline uint8_t clamp8(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Adds the dark pattern and the noise to n tone-mapped bytes, clamped.
void addDarkAndNoise(const uint8_t* t, const int8_t* dark, const int8_t* noise, uint8_t* out, size_t n)
{
    // The vector loop advances this index in blocks of 16, and the scalar loop finishes from
    // there, or does the whole row without SSE2.
    size_t i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dark + i));
        const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(noise + i));
        // The compare yields 0xFF for negative bytes and 0 for the rest. Interleaved as the high
        // byte it extends the sign: -3 is 0xFD and becomes 0xFFFD.
        const __m128i ds = _mm_cmpgt_epi8(zero, dv), ns = _mm_cmpgt_epi8(zero, nv);
        const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(tv, zero),
                                         _mm_add_epi16(_mm_unpacklo_epi8(dv, ds), _mm_unpacklo_epi8(nv, ns)));
        const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(tv, zero),
                                         _mm_add_epi16(_mm_unpackhi_epi8(dv, ds), _mm_unpackhi_epi8(nv, ns)));
        // The sums lie within -256..509, so they fit 16 bits, and the unsigned pack clamps them to
        // 0..255 as clamp8 does.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        out[i] = clamp8(t[i] + dark[i] + noise[i]);
}

// Scene bytes of one row into `out` (w pixels, ch bytes each, contiguous):
// the blur levels blended by focus, sharpened on request.
template <int CH, int MODE, bool SHARP>
void blendRow(const uint8_t* const lvIn[5], int step, const uint8_t* depthRow, const DefocusEntry* dtab, int a,
              int wt, int sharp, uint8_t* __restrict out, int w)
{
    const uint8_t* L[5] = {lvIn[0], lvIn[1], lvIn[2], lvIn[3], lvIn[4]};
    // In modes 0 and 1 this pair holds for the whole row; mode 2 picks a new pair for each pixel.
    const uint8_t* A = L[a];
    const uint8_t* B = L[a + 1];
    const size_t srcStep = static_cast<size_t>(step) * CH;
    // With one weight and contiguous pixels every byte is treated alike, so the row can be blended
    // without regard to channels.
    if (MODE == 1 && !SHARP && step == 1) {
        const size_t n = static_cast<size_t>(w) * CH;
        size_t i = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i wv = _mm_set1_epi16(static_cast<short>(wt));
        for (; i + 16 <= n; i += 16) {
            const __m128i av = _mm_loadu_si128(reinterpret_cast<const __m128i*>(A + i));
            const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(B + i));
            const __m128i aLo = _mm_unpacklo_epi8(av, zero), aHi = _mm_unpackhi_epi8(av, zero);
            const __m128i dLo = _mm_sub_epi16(_mm_unpacklo_epi8(bv, zero), aLo);
            const __m128i dHi = _mm_sub_epi16(_mm_unpackhi_epi8(bv, zero), aHi);
            const __m128i lo = _mm_add_epi16(aLo, _mm_srai_epi16(_mm_mullo_epi16(dLo, wv), 8));
            const __m128i hi = _mm_add_epi16(aHi, _mm_srai_epi16(_mm_mullo_epi16(dHi, wv), 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; i < n; ++i)
            out[i] = static_cast<uint8_t>(A[i] + (((B[i] - A[i]) * wt) >> 8));
        return;
    }
    // The source offset moves by step pixels while out moves by one, so the result is contiguous
    // whatever the step, and later stages read it with step 1.
    size_t off = 0;
    for (int x = 0; x < w; ++x, off += srcStep, out += CH) {
        int lw = wt;
        if (MODE == 2) {
            // The depth row holds one byte per pixel, so its index is x * step without the channel
            // factor that off contains.
            const DefocusEntry e = dtab[depthRow[static_cast<size_t>(x) * step]];
            lw = e.weight;
            A = L[e.level];
            B = L[e.level + 1];
        }
        for (int c = 0; c < CH; ++c) {
            int v = A[off + c];
            const int u = B[off + c];
            // The weight counts in 1/256: v = 100, u = 200 and lw = 128 give 100 + (12800 >> 8) =
            // 150.
            if (MODE != 0)
                v += ((u - v) * lw) >> 8;
            // Unsharp masking: the difference from the next blurrier level is added again, scaled
            // in 1/64. With v = 120, u = 100 and sharp = 64 the result is 140. This can leave the
            // byte range, hence the clamp.
            if (SHARP)
                v = clamp8(v + (((v - u) * sharp) >> 6));
            out[c] = static_cast<uint8_t>(v);
        }
    }
}

#ifdef __SSE2__
// Per-pixel focus blend of a colour row read contiguously (step 1): the
// blend weight and lower level of every pixel are spread to its three bytes
// first, then 16 bytes at a time pick the level pair and blend.
void depthBlendRowSse(const uint8_t* const L[5], const uint8_t* depthRow, const uint32_t* weightPat,
                      const uint32_t* levelPat, uint8_t* wexp, uint8_t* lexp, uint8_t* out, int w)
{
    for (int x = 0; x < w; ++x) {
        const uint8_t d = depthRow[x];
        // Writing four bytes at once saves a loop over the channels. The last pixel spills one
        // byte past 3 * w, so wexp and lexp need room beyond the row; render allocates 16 extra
        // bytes.
        std::memcpy(wexp + 3 * x, &weightPat[d], 4);   // the fourth byte is overwritten next
        std::memcpy(lexp + 3 * x, &levelPat[d], 4);
    }
    const size_t n = static_cast<size_t>(w) * 3;
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1), two = _mm_set1_epi8(2);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i l0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(L[0] + i));
        const __m128i l1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(L[1] + i));
        const __m128i l2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(L[2] + i));
        const __m128i l3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(L[3] + i));
        const __m128i lv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lexp + i));
        const __m128i wv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wexp + i));
        // Levels are only 0, 1 or 2, so exactly one of the three masks is set for each byte. The
        // masks then select level L into a and level L + 1 into b without a branch.
        const __m128i m0 = _mm_cmpeq_epi8(lv, zero), m1 = _mm_cmpeq_epi8(lv, one), m2 = _mm_cmpeq_epi8(lv, two);
        const __m128i a = _mm_or_si128(_mm_or_si128(_mm_and_si128(l0, m0), _mm_and_si128(l1, m1)), _mm_and_si128(l2, m2));
        const __m128i b = _mm_or_si128(_mm_or_si128(_mm_and_si128(l1, m0), _mm_and_si128(l2, m1)), _mm_and_si128(l3, m2));
        const __m128i aLo = _mm_unpacklo_epi8(a, zero), aHi = _mm_unpackhi_epi8(a, zero);
        const __m128i dLo = _mm_sub_epi16(_mm_unpacklo_epi8(b, zero), aLo);
        const __m128i dHi = _mm_sub_epi16(_mm_unpackhi_epi8(b, zero), aHi);
        const __m128i lo = _mm_add_epi16(aLo, _mm_srai_epi16(_mm_mullo_epi16(dLo, _mm_unpacklo_epi8(wv, zero)), 8));
        const __m128i hi = _mm_add_epi16(aHi, _mm_srai_epi16(_mm_mullo_epi16(dHi, _mm_unpackhi_epi8(wv, zero)), 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    // Finishes the bytes left after the last full block of 16, using the same expanded level and
    // weight rows.
    for (; i < n; ++i) {
        const int lvl = lexp[i];
        const int a = L[lvl][i], b = L[lvl + 1][i];
        out[i] = static_cast<uint8_t>(a + (((b - a) * wexp[i]) >> 8));
    }
}
#endif

using BlendFn = void (*)(const uint8_t* const[5], int, const uint8_t*, const DefocusEntry*, int, int, int, uint8_t*,
                         int);

// Chooses the blendRow variant once per frame, so that mode and sharpening are compile-time
// constants inside the pixel loop. Any mode other than 0 and 1 gets the per-pixel depth variant.
template <int CH>
BlendFn pickBlend(int mode, bool sharp)
{
    switch (mode) {
    case 0: return sharp ? &blendRow<CH, 0, true> : &blendRow<CH, 0, false>;
    case 1: return sharp ? &blendRow<CH, 1, true> : &blendRow<CH, 1, false>;
    default: return sharp ? &blendRow<CH, 2, true> : &blendRow<CH, 2, false>;
    }
}

// Tone tables into three planes (blue, green, red) of w bytes each.
void toneRowPlanar(const uint8_t* src, int step, const std::array<std::array<uint8_t, 256>, 3>& lut,
                   uint8_t* __restrict planes, int w)
{
    const uint8_t* l0 = lut[0].data();
    const uint8_t* l1 = lut[1].data();
    const uint8_t* l2 = lut[2].data();
    // The planes lie back to back, w bytes apart, which is the layout matrixPlanar expects.
    uint8_t* p0 = planes;
    uint8_t* p1 = planes + w;
    uint8_t* p2 = planes + 2 * w;
    const size_t srcStep = static_cast<size_t>(step) * 3;
    for (int x = 0; x < w; ++x, src += srcStep) {
        p0[x] = l0[src[0]];
        p1[x] = l1[src[1]];
        p2[x] = l2[src[2]];
    }
}

// The colour matrix (1/1024) on three planes: in -> out.
void matrixPlanar(const uint8_t* in, uint8_t* __restrict out, int w, const int m[3][3])
{
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    __m128i mbg[3], mr[3];
    for (int k = 0; k < 3; ++k) {
        // Coefficients are laid out in pairs for the multiply-add: blue with green here, and red
        // with a constant one below. Multiplying that one by 512 adds the rounding term in the
        // same instruction.
        mbg[k] = _mm_set_epi16(short(m[k][1]), short(m[k][0]), short(m[k][1]), short(m[k][0]), short(m[k][1]),
                               short(m[k][0]), short(m[k][1]), short(m[k][0]));
        mr[k] = _mm_set_epi16(512, short(m[k][2]), 512, short(m[k][2]), 512, short(m[k][2]), 512, short(m[k][2]));
    }
    for (; x + 8 <= w; x += 8) {
        const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + x)), zero);
        const __m128i g = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + w + x)), zero);
        const __m128i r = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 2 * w + x)), zero);
        const __m128i bgLo = _mm_unpacklo_epi16(b, g), bgHi = _mm_unpackhi_epi16(b, g);
        const __m128i r1Lo = _mm_unpacklo_epi16(r, one), r1Hi = _mm_unpackhi_epi16(r, one);
        for (int k = 0; k < 3; ++k) {
            // 512 is half of 1024, so the shift by 10 rounds to nearest: 1600 becomes 2112 >> 10 =
            // 2, while 1500 becomes 2012 >> 10 = 1.
            const __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(bgLo, mbg[k]), _mm_madd_epi16(r1Lo, mr[k])), 10);
            const __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(bgHi, mbg[k]), _mm_madd_epi16(r1Hi, mr[k])), 10);
            // Narrowing goes through signed 16 bits first, so that negative results survive until
            // the unsigned pack turns them into 0.
            const __m128i v = _mm_packs_epi32(lo, hi);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k * w + x), _mm_packus_epi16(v, v));
        }
    }
#endif
    // Handles the last w % 8 pixels, or the whole row without SSE2.
    for (; x < w; ++x) {
        const int b = in[x], g = in[w + x], r = in[2 * w + x];
        for (int k = 0; k < 3; ++k)
            out[k * w + x] = clamp8((m[k][0] * b + m[k][1] * g + m[k][2] * r + 512) >> 10);
    }
}

// Tone tables applied to w pixels read every `step` pixels.
template <int CH>
void toneRow(const uint8_t* src, int step, const std::array<std::array<uint8_t, 256>, 3>& lut, uint8_t* __restrict out,
             int w)
{
    const uint8_t* l0 = lut[0].data();
    const uint8_t* l1 = lut[1].data();
    const uint8_t* l2 = lut[2].data();
    const size_t srcStep = static_cast<size_t>(step) * CH;
    for (int x = 0; x < w; ++x, src += srcStep, out += CH) {
        out[0] = l0[src[0]];
        // CH is a template constant, so a grey row uses only table 0 and never reads past its
        // single byte.
        if (CH == 3) {
            out[1] = l1[src[1]];
            out[2] = l2[src[2]];
        }
    }
}

// Hue rotation, saturation and grey output as one matrix on B,G,R in 1/1024.
bool colourMatrix(int hue, int saturation, bool chrome, int m[3][3])
{
    // These settings change nothing, so m is left unset and the caller must not use it. Returning
    // false lets render take the shorter path without planes.
    if (hue == 0 && saturation == 128 && !chrome)
        return false;
    // Grey output is saturation 0. All three rows of the matrix then become 117, 601, 306, the
    // luma weights times 1024, which add up to 1024 and so keep white at 255.
    const double sat = chrome ? 0.0 : saturation / 128.0;
    const double h = hue * 3.14159265358979 / 180.0, ch = std::cos(h), sh = std::sin(h);
    // columns: the image of unit B, G, R
    for (int col = 0; col < 3; ++col) {
        const double b = col == 0, g = col == 1, r = col == 2;
        const double y = 0.299 * r + 0.587 * g + 0.114 * b;
        const double u = b - y, v = r - y;
        // u and v are the blue and red differences from luma. Turning them as a vector by the hue
        // angle and scaling them leaves y untouched.
        const double u2 = sat * (u * ch - v * sh), v2 = sat * (u * sh + v * ch);
        // Green is solved from the luma equation, so the new colour has the same luma as the old
        // one before rounding and clamping.
        const double r2 = y + v2, b2 = y + u2, g2 = (y - 0.299 * r2 - 0.114 * b2) / 0.587;
        // Rows and columns are both in B,G,R order, matching the plane order in matrixPlanar.
        m[0][col] = static_cast<int>(std::lround(b2 * 1024));
        m[1][col] = static_cast<int>(std::lround(g2 * 1024));
        m[2][col] = static_cast<int>(std::lround(r2 * 1024));
    }
    return true;
}

} // namespace

// Decides whether the tone tables can be kept. A setting that influences the tables has to be
// compared here and copied into the key in updateTables, or a change to it would leave old tables
// in use.
bool SimRenderer::ToneKey::operator==(const ToneKey& o) const
{
    return exposure == o.exposure && gain[0] == o.gain[0] && gain[1] == o.gain[1] && gain[2] == o.gain[2]
           && hdr == o.hdr && adcBits == o.adcBits && gamma == o.gamma && contrast == o.contrast
           && brightness == o.brightness && std::memcmp(low, o.low, sizeof low) == 0
           && std::memcmp(high, o.high, sizeof high) == 0;
}

// The channel count is read through m_scene because the parameter has been moved from, so the
// class must declare m_scene before m_channels. No tables are built here; the first render does
// that.
SimRenderer::SimRenderer(std::shared_ptr<SimScene> scene, int sensorWidth, int sensorHeight, uint64_t seed)
    : m_scene(std::move(scene)), m_sensorW(sensorWidth), m_sensorH(sensorHeight), m_channels(m_scene->channels()),
      m_seed(seed)
{
}

SimRenderer::~SimRenderer() = default;

void SimRenderer::updateTables(const RenderSettings& s)
{
    ToneKey key {};
    key.exposure = s.exposure;
    for (int c = 0; c < 3; ++c)
        key.gain[c] = s.channelGain[c];
    key.hdr = s.hdr;
    key.adcBits = s.adcBits;
    key.gamma = s.gamma;
    key.contrast = s.contrast;
    key.brightness = s.brightness;
    std::memcpy(key.low, s.low, sizeof key.low);
    std::memcpy(key.high, s.high, sizeof key.high);
    // The tables cost 768 evaluations with several powers each, so they are rebuilt only when a
    // setting in the key differs.
    if (!m_toneValid || !(key == m_toneKey)) {
        m_toneKey = key;
        m_toneValid = true;
        // Bits are held to 8..16; 8 bits give 255 steps above black.
        const double adcMax = std::pow(2.0, std::max(8, std::min(16, s.adcBits))) - 1;
        // A gamma of 100 is neutral. 50 gives exponent 2, which darkens the mid-tones; the limits
        // 20..180 keep the division finite.
        const double gammaExp = 100.0 / std::max(20, std::min(180, s.gamma));
        // Maps -100..100 to a slope of 0..2, so -100 flattens everything to one level and 0
        // changes nothing.
        const double contrast = 1.0 + std::max(-100, std::min(100, s.contrast)) / 100.0;
        for (int ch = 0; ch < 3; ++ch) {
            // table ch is in B,G,R order; a grey sensor uses table 0 with green's gain
            const int rgb = m_channels == 1 ? 1 : 2 - ch;
            // Gains and levels are indexed in R,G,B order, the reverse of the tables, and index 3
            // of low and high applies to all channels. Table 0 of a colour sensor thus takes gain
            // and levels 2, blue.
            const int levelCh = m_channels == 1 ? 3 : rgb;
            const double k = s.exposure * s.channelGain[rgb];
            // The upper level is kept at least 1 above the lower one, so the stretch below never
            // divides by zero.
            const double lo = s.low[levelCh], hi = std::max<double>(s.low[levelCh] + 1, s.high[levelCh]);
            const double glo = s.low[3], ghi = std::max<double>(s.low[3] + 1, s.high[3]);
            for (int v = 0; v < 256; ++v) {
                // Exposure and gain act on linear light, so the scene byte is linearised first and
                // encoded again below. With k = 2 and everything else neutral, 128 becomes about
                // 175 rather than 256.
                double lin = std::pow(v / 255.0, 2.2) * k;
                // With this curve full white is reached at a linear value of about 2.45, the
                // square root of 6, instead of 1; an input of 1 comes out as 0.583. It has to
                // precede the clip to 1, which would lose the highlights.
                if (s.hdr)
                    lin = lin * (1 + lin / 6.0) / (1 + lin);   // highlights compressed
                lin = std::min(1.0, lin);
                lin = std::round(lin * adcMax) / adcMax;       // converter steps
                double d = std::pow(lin, 1 / 2.2);
                d = std::pow(d, gammaExp);
                // Contrast pivots on mid-grey, so 0.5 stays in place and only brightness shifts
                // it. The result may leave 0..1; the final clamp deals with that after the level
                // stretches.
                d = (d - 0.5) * contrast + 0.5 + s.brightness / 255.0;
                double o = d * 255.0;
                // A colour channel is stretched by its own levels and then by the common ones, a
                // grey sensor only by the common ones. With levels 20 and 220, a value of 120
                // becomes 127.5.
                if (m_channels == 3) {
                    o = (o - lo) * 255.0 / (hi - lo);
                    o = (o - glo) * 255.0 / (ghi - glo);
                } else {
                    o = (o - glo) * 255.0 / (ghi - glo);
                }
                m_lut[ch][v] = clamp8(static_cast<int>(std::lround(o)));
            }
        }
    }
    // Noise depends only on sigma here, so changes to tone settings do not regenerate it.
    if (s.noiseSigma != m_noiseSigma) {
        m_noiseSigma = s.noiseSigma;
        // A row can start at the last masked offset and still read a full sensor row of three
        // channels. The tail beyond kNoiseSize makes that possible without wrapping inside a row.
        m_noise.resize(kNoiseSize + static_cast<size_t>(m_sensorW) * 3 + 64);
        SimRandom rnd(m_seed ^ 0x6e6f697365ULL);
        for (int8_t& n : m_noise)
            n = static_cast<int8_t>(std::max(-127.0, std::min(127.0, std::round(rnd.gauss() * s.noiseSigma))));
    }
}

void SimRenderer::updateDark(const RenderSettings& s)
{
    // The pattern depends on the binning or skipping mode alone. Moving the window or the stage
    // does not rebuild it, because render indexes into the full-sensor pattern.
    if (m_darkFactor == s.factor && m_darkSkip == s.skip && !m_dark.empty())
        return;
    m_darkFactor = s.factor;
    m_darkSkip = s.skip;
    const int f = std::max(1, s.factor);
    m_darkW = m_sensorW / f;
    m_darkH = m_sensorH / f;
    const int ch = m_channels;
    m_dark.assign(static_cast<size_t>(m_darkW) * m_darkH * ch, 0);
    // black level and fixed pattern (weaker when binned)
    const bool binned = f > 1 && !s.skip;
    // Averaging f * f independent pixels reduces their spread by f, so factor 2 gives 0.45 instead
    // of 0.9. Skipping averages nothing and keeps the full value.
    const double fpn = binned ? 0.9 / f : 0.9;
    SimRandom rnd(m_seed ^ 0x6461726bULL ^ (static_cast<uint64_t>(f) << 40) ^ (s.skip ? 1 : 0));
    for (int8_t& d : m_dark)
        d = static_cast<int8_t>(std::lround(2.0 + fpn * rnd.gauss()));
    // hot pixels at fixed sensor positions
    const int hot = std::max(8, m_sensorW * m_sensorH / 20000);
    // The count is one per 20000 sensor pixels but at least 8; a 1280 x 1024 sensor gets 65.
    for (int i = 0; i < hot; ++i) {
        // Positions come from a hash of the seed and the index, not from rnd, so they do not
        // depend on factor or on how many random values were drawn before.
        const int hx = static_cast<int>(hashUnit(m_seed ^ 0x686f74, i, 1) * m_sensorW);
        const int hy = static_cast<int>(hashUnit(m_seed ^ 0x686f74, i, 2) * m_sensorH);
        const int value = 70 + static_cast<int>(hashUnit(m_seed ^ 0x686f74, i, 3) * 57);
        const int channel = ch == 1 ? 0 : static_cast<int>(hashUnit(m_seed ^ 0x686f74, i, 4) * 3) % 3;
        int x = hx, y = hy, v = value;
        if (f > 1) {
            // When skipping, a hot pixel shows only if it lies on the sampled grid. With f = 2
            // both coordinates must be even.
            if (s.skip) {
                if (hx % f || hy % f)
                    continue;
            } else {
                // When binning, its excess is shared by f * f pixels: 100 at factor 2 becomes 26.
                // The added 1 keeps it above the background at large factors.
                v = value / (f * f) + 1;
            }
            x = hx / f;
            y = hy / f;
        }
        // A sensor size that is not a multiple of f leaves a remainder: width 1001 at factor 2
        // gives m_darkW = 500, and a pixel at 1000 would map to column 500, outside the pattern.
        if (x >= m_darkW || y >= m_darkH)
            continue;
        int8_t& d = m_dark[(static_cast<size_t>(y) * m_darkW + x) * ch + channel];
        // Black level plus hot value, or two hot pixels on one spot, can exceed what a signed byte
        // holds.
        d = static_cast<int8_t>(std::min(127, d + v));
    }
    // the same pattern as planes per row (blue, green, red) for the colour-matrix path
    m_darkPlanar.assign(m_dark.size(), 0);
    // Each row stores its three planes one after the other, m_darkW bytes apart. For a grey sensor
    // the buffer stays zero, since the matrix path needs three channels.
    if (ch == 3)
        for (int y = 0; y < m_darkH; ++y)
            for (int x = 0; x < m_darkW; ++x)
                for (int c = 0; c < 3; ++c)
                    m_darkPlanar[(static_cast<size_t>(y) * 3 + c) * m_darkW + x]
                        = m_dark[(static_cast<size_t>(y) * m_darkW + x) * 3 + c];
}

void SimRenderer::renderPattern(const RenderSettings& s, uint8_t* dst, size_t stride)
{
    for (int y = 0; y < s.height; ++y) {
        // yd applies the requested mirror, then the row address turns the image bottom-up. Without
        // vflip, y = 0 lands in the last row of memory.
        const int yd = s.vflip ? s.height - 1 - y : y;
        uint8_t* row = dst + static_cast<size_t>(s.height - 1 - yd) * stride;
        for (int x = 0; x < s.width; ++x) {
            const int xd = s.hflip ? s.width - 1 - x : x;
            uint8_t* p = row + static_cast<size_t>(xd) * 3;
            // Each pixel encodes its own unmirrored coordinates: low bytes of x and y, then their
            // higher bits in the third byte. At x = 300, y = 700 the bytes are 44, 188 and 0xA1.
            p[0] = static_cast<uint8_t>(x & 255);
            p[1] = static_cast<uint8_t>(y & 255);
            p[2] = static_cast<uint8_t>(0x80 + ((x >> 8) & 0x0f) + (((y >> 8) << 4) & 0x70));
        }
    }
}

void SimRenderer::render(const RenderSettings& s, uint8_t* dst, size_t stride)
{
    if (s.width <= 0 || s.height <= 0)
        return;
    // The pattern bypasses tone, noise and colour settings, so no tables are touched; only size
    // and flips matter.
    if (s.pattern) {
        renderPattern(s, dst, stride);
        return;
    }
    updateTables(s);
    updateDark(s);
    const int f = std::max(1, s.factor);
    const bool binned = f > 1 && !s.skip;
    // Binning reads a scene copy already reduced by f, pixel by pixel. Skipping reads the
    // full-size scene and takes every f-th pixel.
    const int lf = binned ? f : 1;            // factor of the scene copy read
    const int step = binned ? 1 : f;          // source pixels per frame pixel
    const int ch = m_channels;
    const int sw = m_scene->width(lf), sh = m_scene->height(lf);
    // Keeps the whole sensor inside the scene. The outer max makes the position 0 when the scene
    // is smaller than the sensor.
    const int stageX = std::max(0, std::min(m_scene->width() - m_sensorW, s.stageX));
    const int stageY = std::max(0, std::min(m_scene->height() - m_sensorH, s.stageY));
    // The window is given in frame pixels and the stage in full-size scene pixels. With stageX =
    // 400, roiX = 10 and f = 2, binning starts at 200 + 10 = 210 in the reduced copy, skipping at
    // 400 + 20 = 420.
    int x0 = stageX / lf + s.roiX * (binned ? 1 : f), y0 = stageY / lf + s.roiY * (binned ? 1 : f);
    // Moves the start back so that the last sampled column stays within the scene copy. It cannot
    // shrink the frame, so width * step has to fit beforehand.
    x0 = std::max(0, std::min(sw - 1 - (s.width - 1) * step, x0));
    y0 = std::max(0, std::min(sh - 1 - (s.height - 1) * step, y0));

    // blur levels needed
    int mode = 0, a = 0, wt = 0;
    DefocusEntry dtab[256];
    const uint8_t* levels[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    const uint8_t* depth = nullptr;
    if (s.depthFocus && m_scene->hasDepth()) {
        mode = 2;
        depth = m_scene->depth(lf);
        // Blur is precomputed for all 256 depth bytes, so the pixel loops only look it up.
        for (int d = 0; d < 256; ++d) {
            const double z = s.depthZ0 + d * (s.depthZ1 - s.depthZ0) / 255.0;
            // Blur grows by one level per depthOfField of distance from the focus, up to 3. A
            // distance of 2.5 times that gives level 2 with weight 128; the floor of 1e-6 prevents
            // division by zero.
            const double l = std::min(3.0, std::fabs(z - s.focusZ) / std::max(1e-6, s.depthOfField));
            dtab[d].level = static_cast<uint8_t>(std::min(2, static_cast<int>(l)));
            // At the maximum blur of 3 the level is capped at 2 and the weight would be 256, which
            // does not fit the byte, so it is limited to 255.
            dtab[d].weight = static_cast<uint8_t>(std::min(255.0, (l - dtab[d].level) * 256.0));
        }
        // Neighbouring pixels may need different levels, so all four must be at hand.
        for (int i = 0; i < 4; ++i)
            levels[i] = m_scene->level(i, lf);
    } else {
        const double l = std::max(0.0, std::min(3.0, s.defocus));
        // Splits a uniform blur into level and fraction: 1.25 gives a = 1 and wt = 64.
        a = std::min(2, static_cast<int>(l));
        wt = static_cast<int>((l - a) * 256.0);
        if (wt <= 0 && a == 0 && s.sharpen <= 0) {
            mode = 0;
        } else {
            mode = wt > 0 ? 1 : 0;
        }
        levels[a] = m_scene->level(a, lf);
        // Sharpening compares with the next blurrier level, so that level is fetched even when no
        // blending takes place.
        if (mode != 0 || s.sharpen > 0)
            levels[a + 1] = m_scene->level(a + 1, lf);
        else
            levels[a + 1] = levels[a];
    }
    levels[4] = levels[3] ? levels[3] : levels[a + 1];
    const bool sharp = s.sharpen > 0;
    // 100 percent becomes 64, the full difference in blendRow's 1/64 units; the cap of 500 percent
    // gives 320.
    const int sharpAmount = std::min(500, s.sharpen) * 64 / 100;   // in 1/64
    const bool direct = mode == 0 && !sharp;   // tone tables read the scene itself
    const BlendFn blend = ch == 3 ? pickBlend<3>(mode, sharp) : pickBlend<1>(mode, sharp);
    int m[3][3];
    const bool matrix = ch == 3 && colourMatrix(s.hue, s.saturation, s.chrome, m);
    const size_t rowBytes = static_cast<size_t>(s.width) * ch;
    // One test covers all five buffers, because their sizes grow together while the channel count
    // is fixed. They never shrink, and the extra 16 bytes take the four-byte spill of
    // depthBlendRowSse.
    if (m_blendRow.size() < rowBytes + 16) {
        m_blendRow.resize(rowBytes + 16);
        m_toneRow.resize(rowBytes + 16);
        m_outRow.resize(static_cast<size_t>(s.width) * 3 + 16);
        m_weightRow.resize(rowBytes + 16);
        m_levelRow.resize(rowBytes + 16);
    }
#ifdef __SSE2__
    const bool fastDepth = mode == 2 && !sharp && step == 1 && ch == 3;
#else
    const bool fastDepth = false;
#endif
    uint32_t weightPat[256], levelPat[256];
    if (fastDepth)
        for (int d = 0; d < 256; ++d) {
            // The multiplication repeats a byte three times, once per channel: 0x40 becomes
            // 0x404040.
            weightPat[d] = dtab[d].weight * 0x010101u;
            levelPat[d] = dtab[d].level * 0x010101u;
        }

    const size_t srcRow = static_cast<size_t>(sw) * ch;
    for (int y = 0; y < s.height; ++y) {
        const size_t sy = static_cast<size_t>(y0 + y * step);
        const size_t base = sy * srcRow + static_cast<size_t>(x0) * ch;
        const uint8_t* lv[5];
        for (int i = 0; i < 5; ++i)
            lv[i] = levels[i] ? levels[i] + base : nullptr;
        const uint8_t* depthRow = depth ? depth + sy * sw + x0 : nullptr;
        // Dark rows are addressed by the window and not by the stage, so hot pixels stay at their
        // sensor positions while the scene moves beneath them.
        const int8_t* dark = &m_dark[(static_cast<size_t>(std::min(m_darkH - 1, s.roiY + y)) * m_darkW
                                      + std::min(m_darkW - 1, s.roiX)) * ch];
        // Each row starts elsewhere in the noise buffer, so adjacent rows do not repeat. With
        // noiseOffset 0, row 11 starts at 1152019, which wraps to 103443.
        const size_t nOff = (s.noiseOffset + static_cast<size_t>(y) * 104729u) & (kNoiseSize - 1);
        const int8_t* noise = &m_noise[nOff];
        const int yd = s.vflip ? s.height - 1 - y : y;
        uint8_t* out = dst + static_cast<size_t>(s.height - 1 - yd) * stride;

        // In direct mode the tone step reads the scene with its own step. The blend branches below
        // replace both pointer and step, since their output is contiguous.
        const uint8_t* scene = lv[a];
        int sceneStep = step;
        if (fastDepth) {
#ifdef __SSE2__
            depthBlendRowSse(lv, depthRow, weightPat, levelPat, m_weightRow.data(), m_levelRow.data(),
                             m_blendRow.data(), s.width);
#endif
            scene = m_blendRow.data();
            sceneStep = 1;
        } else if (!direct) {
            blend(lv, step, depthRow, dtab, a, wt, sharpAmount, m_blendRow.data(), s.width);
            scene = m_blendRow.data();
            sceneStep = 1;
        }
        if (matrix) {
            // planes: tone, dark and noise, matrix, then back to B,G,R
            const int w = s.width;
            toneRowPlanar(scene, sceneStep, m_lut, m_toneRow.data(), w);
            const int8_t* darkPlanes = &m_darkPlanar[static_cast<size_t>(std::min(m_darkH - 1, s.roiY + y)) * m_darkW * 3
                                                     + std::min(m_darkW - 1, s.roiX)];
            // Dark and noise are added before the matrix, so hue and saturation act on them too,
            // and grey output has grey noise. m_blendRow can be reused as the target because the
            // tone step has already consumed its contents.
            for (int c = 0; c < 3; ++c)
                addDarkAndNoise(m_toneRow.data() + c * w, darkPlanes + static_cast<size_t>(c) * m_darkW, noise + c * w,
                                m_blendRow.data() + c * w, static_cast<size_t>(w));
            matrixPlanar(m_blendRow.data(), m_outRow.data(), w, m);
            const uint8_t* p0 = m_outRow.data();
            const uint8_t* p1 = p0 + w;
            const uint8_t* p2 = p1 + w;
            if (s.hflip) {
                // Mirroring starts at the last output pixel and walks backwards.
                uint8_t* q = out + static_cast<size_t>(w - 1) * 3;
                for (int x = 0; x < w; ++x, q -= 3) {
                    q[0] = p0[x];
                    q[1] = p1[x];
                    q[2] = p2[x];
                }
            } else {
                uint8_t* q = out;
                for (int x = 0; x < w; ++x, q += 3) {
                    q[0] = p0[x];
                    q[1] = p1[x];
                    q[2] = p2[x];
                }
            }
            continue;
        }
        if (ch == 3)
            toneRow<3>(scene, sceneStep, m_lut, m_toneRow.data(), s.width);
        else
            toneRow<1>(scene, sceneStep, m_lut, m_toneRow.data(), s.width);
        // An unmirrored colour row is already in output format and goes straight into the frame.
        // Other rows pass through m_outRow, as they still have to be widened or reversed.
        const bool straight = ch == 3 && !s.hflip;
        uint8_t* sum = straight ? out : m_outRow.data();
        addDarkAndNoise(m_toneRow.data(), dark, noise, sum, rowBytes);
        if (!straight) {
            // grey to B,G,R, mirrored on request
            const uint8_t* p = sum;
            const int w = s.width;
            if (ch == 1 && !s.hflip) {
                for (int x = 0; x < w; ++x)
                    out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = p[x];
            } else if (ch == 1) {
                for (int x = 0; x < w; ++x) {
                    uint8_t* q = out + static_cast<size_t>(w - 1 - x) * 3;
                    q[0] = q[1] = q[2] = p[x];
                }
            } else {
                for (int x = 0; x < w; ++x, p += 3) {
                    uint8_t* q = out + static_cast<size_t>(w - 1 - x) * 3;
                    q[0] = p[0];
                    q[1] = p[1];
                    q[2] = p[2];
                }
            }
        }
    }
}

double SimRenderer::meanGrey(const uint8_t* frame, size_t stride, const RenderSettings& s, int left, int top,
                             int right, int bottom)
{
    // The rectangle is in unmirrored image coordinates with right and bottom exclusive. It is cut
    // to the frame, and an empty one yields 0.
    left = std::max(0, left);
    top = std::max(0, top);
    right = std::min(s.width, right);
    bottom = std::min(s.height, bottom);
    if (right <= left || bottom <= top)
        return 0;
    // At most 48 x 48 points are read, spread evenly: a height of 480 uses every tenth row.
    // Smaller rectangles are read in full.
    const int nx = std::min(48, right - left), ny = std::min(48, bottom - top);
    double sum = 0;
    for (int j = 0; j < ny; ++j) {
        const int y = top + (bottom - top) * j / ny;
        // Repeats render's row and column mapping, so the same image area is measured whichever
        // flips are set. A change to the layout there must be made here too.
        const int yd = s.vflip ? s.height - 1 - y : y;
        const uint8_t* row = frame + static_cast<size_t>(s.height - 1 - yd) * stride;
        for (int i = 0; i < nx; ++i) {
            const int x = left + (right - left) * i / nx;
            const int xd = s.hflip ? s.width - 1 - x : x;
            const uint8_t* p = row + static_cast<size_t>(xd) * 3;
            // The weights add up to 256, so white gives exactly 255.
            sum += (p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8;
        }
    }
    return sum / (nx * ny);
}

void SimRenderer::rawBrightMeans(const RenderSettings& s, int left, int top, int right, int bottom, double out[3])
{
    // These values remain when the rectangle is empty after clipping.
    out[0] = out[1] = out[2] = 1.0;
    left = std::max(0, left);
    top = std::max(0, top);
    right = std::min(s.width, right);
    bottom = std::min(s.height, bottom);
    if (right <= left || bottom <= top)
        return;
    // Reads the unblurred full-size scene, so exposure, gain, noise and the tone tables do not
    // affect the result.
    const uint8_t* l0 = m_scene->level(0, 1);
    const int sw = m_scene->width(), ch = m_channels;
    const int f = std::max(1, s.factor);
    struct Sample { int luma; double rgb[3]; };
    std::vector<Sample> samples;
    samples.reserve(48 * 48);
    for (int j = 0; j < 48; ++j) {
        // The grid is always 48 x 48, so a smaller rectangle has pixels counted more than once,
        // which keeps the sample count constant.
        const int y = top + (bottom - top) * j / 48;
        for (int i = 0; i < 48; ++i) {
            const int x = left + (right - left) * i / 48;
            const int sx = std::min(sw - 1, s.stageX + (s.roiX + x) * f);
            const int sy = std::min(m_scene->height() - 1, s.stageY + (s.roiY + y) * f);
            const uint8_t* p = l0 + (static_cast<size_t>(sy) * sw + sx) * ch;
            Sample smp;
            const int b = p[0], g = ch == 3 ? p[1] : p[0], r = ch == 3 ? p[2] : p[0];
            smp.luma = r * 77 + g * 150 + b * 29;
            // Results are linear light in R,G,B order, although the scene bytes are B,G,R.
            smp.rgb[0] = std::pow(r / 255.0, 2.2);
            smp.rgb[1] = std::pow(g / 255.0, 2.2);
            smp.rgb[2] = std::pow(b / 255.0, 2.2);
            samples.push_back(smp);
        }
    }
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.luma > b.luma; });
    // Only the brightest 30 percent count: 691 of the 2304 samples.
    const size_t n = std::max<size_t>(1, samples.size() * 3 / 10);
    double acc[3] = {0, 0, 0};
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            acc[c] += samples[i].rgb[c];
    // The floor keeps the means above zero even for a black area.
    for (int c = 0; c < 3; ++c)
        out[c] = std::max(1e-6, acc[c] / n);
}

void SimRenderer::histograms(const uint8_t* frame, size_t stride, int width, int height, float out[4][256])
{
    uint32_t h[4][256] = {};
    // Every second row and column is enough, so a 1280 x 960 frame gives 307200 counts per
    // histogram. Flips need no handling because positions do not matter.
    for (int y = 0; y < height; y += 2) {
        const uint8_t* p = frame + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; x += 2, p += 6) {
            // Slots 0 to 2 are red, green and blue, the reverse of the byte order; slot 3 is grey
            // with the weights used in meanGrey.
            ++h[2][p[0]];
            ++h[1][p[1]];
            ++h[0][p[2]];
            ++h[3][(p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8];
        }
    }
    // The output holds raw counts, not shares of the total.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            out[c][i] = static_cast<float>(h[c][i]);
}

} // namespace kovracam
