#include "simrenderer.h"

#include "simrandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kovracam {

namespace {

constexpr size_t kNoiseSize = size_t(1) << 20;

struct DefocusEntry
{
    uint8_t level;   // lower blur level
    uint8_t weight;  // share of the next level, 0..255
};

inline uint8_t clamp8(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// One row of the frame. lv: blur levels 0..3 (+ a repeat of 3) at the row's
// first source pixel; step: source pixels per frame pixel.
template <int CH, int MODE, bool SHARP>
void renderRow(const uint8_t* const lv[5], int step, const uint8_t* depthRow, const DefocusEntry* dtab, int a,
               int wt, int sharp, const std::array<std::array<uint8_t, 256>, 3>& lut, const int8_t* dark,
               const int8_t* noise, uint8_t* dst, int dstStep, int w)
{
    const uint8_t* A = lv[a];
    const uint8_t* B = lv[a + 1];
    for (int x = 0; x < w; ++x) {
        const size_t off = static_cast<size_t>(x) * step * CH;
        int la = a, lw = wt;
        if (MODE == 2) {
            const DefocusEntry e = dtab[depthRow[static_cast<size_t>(x) * step]];
            la = e.level;
            lw = e.weight;
            A = lv[la];
            B = lv[la + 1];
        }
        int o[CH];
        for (int c = 0; c < CH; ++c) {
            int v = A[off + c];
            const int u = B[off + c];
            if (MODE != 0)
                v += ((u - v) * lw) >> 8;
            if (SHARP)
                v = clamp8(v + (((v - u) * sharp) >> 6));
            o[c] = lut[c][v] + dark[c] + noise[c];
        }
        if (CH == 3) {
            dst[0] = clamp8(o[0]);
            dst[1] = clamp8(o[1]);
            dst[2] = clamp8(o[CH - 1]);
        } else {
            dst[0] = dst[1] = dst[2] = clamp8(o[0]);
        }
        dark += CH;
        noise += CH;
        dst += dstStep;
    }
}

using RowFn = void (*)(const uint8_t* const[5], int, const uint8_t*, const DefocusEntry*, int, int, int,
                       const std::array<std::array<uint8_t, 256>, 3>&, const int8_t*, const int8_t*, uint8_t*,
                       int, int);

template <int CH>
RowFn pickRow(int mode, bool sharp)
{
    switch (mode) {
    case 0: return sharp ? &renderRow<CH, 0, true> : &renderRow<CH, 0, false>;
    case 1: return sharp ? &renderRow<CH, 1, true> : &renderRow<CH, 1, false>;
    default: return sharp ? &renderRow<CH, 2, true> : &renderRow<CH, 2, false>;
    }
}

// Hue rotation, saturation and grey output as one matrix on B,G,R in 1/1024.
bool colourMatrix(int hue, int saturation, bool chrome, int m[3][3])
{
    if (hue == 0 && saturation == 128 && !chrome)
        return false;
    const double sat = chrome ? 0.0 : saturation / 128.0;
    const double h = hue * 3.14159265358979 / 180.0, ch = std::cos(h), sh = std::sin(h);
    // columns: the image of unit B, G, R
    for (int col = 0; col < 3; ++col) {
        const double b = col == 0, g = col == 1, r = col == 2;
        const double y = 0.299 * r + 0.587 * g + 0.114 * b;
        const double u = b - y, v = r - y;
        const double u2 = sat * (u * ch - v * sh), v2 = sat * (u * sh + v * ch);
        const double r2 = y + v2, b2 = y + u2, g2 = (y - 0.299 * r2 - 0.114 * b2) / 0.587;
        m[0][col] = static_cast<int>(std::lround(b2 * 1024));
        m[1][col] = static_cast<int>(std::lround(g2 * 1024));
        m[2][col] = static_cast<int>(std::lround(r2 * 1024));
    }
    return true;
}

void applyMatrix(uint8_t* row, int w, const int m[3][3])
{
    for (int x = 0; x < w; ++x, row += 3) {
        const int b = row[0], g = row[1], r = row[2];
        row[0] = clamp8((m[0][0] * b + m[0][1] * g + m[0][2] * r + 512) >> 10);
        row[1] = clamp8((m[1][0] * b + m[1][1] * g + m[1][2] * r + 512) >> 10);
        row[2] = clamp8((m[2][0] * b + m[2][1] * g + m[2][2] * r + 512) >> 10);
    }
}

} // namespace

bool SimRenderer::ToneKey::operator==(const ToneKey& o) const
{
    return exposure == o.exposure && gain[0] == o.gain[0] && gain[1] == o.gain[1] && gain[2] == o.gain[2]
           && hdr == o.hdr && adcBits == o.adcBits && gamma == o.gamma && contrast == o.contrast
           && brightness == o.brightness && std::memcmp(low, o.low, sizeof low) == 0
           && std::memcmp(high, o.high, sizeof high) == 0;
}

SimRenderer::SimRenderer(std::shared_ptr<SimScene> scene, int sensorWidth, int sensorHeight, uint64_t seed)
    : m_scene(std::move(scene)), m_sensorW(sensorWidth), m_sensorH(sensorHeight), m_channels(m_scene->channels()),
      m_seed(seed)
{
}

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
    if (!m_toneValid || !(key == m_toneKey)) {
        m_toneKey = key;
        m_toneValid = true;
        const double adcMax = std::pow(2.0, std::max(8, std::min(16, s.adcBits))) - 1;
        const double gammaExp = 100.0 / std::max(20, std::min(180, s.gamma));
        const double contrast = 1.0 + std::max(-100, std::min(100, s.contrast)) / 100.0;
        for (int ch = 0; ch < 3; ++ch) {
            // table ch is in B,G,R order; a grey sensor uses table 0 with green's gain
            const int rgb = m_channels == 1 ? 1 : 2 - ch;
            const int levelCh = m_channels == 1 ? 3 : rgb;
            const double k = s.exposure * s.channelGain[rgb];
            const double lo = s.low[levelCh], hi = std::max<double>(s.low[levelCh] + 1, s.high[levelCh]);
            const double glo = s.low[3], ghi = std::max<double>(s.low[3] + 1, s.high[3]);
            for (int v = 0; v < 256; ++v) {
                double lin = std::pow(v / 255.0, 2.2) * k;
                if (s.hdr)
                    lin = lin * (1 + lin / 6.0) / (1 + lin);   // highlights compressed
                lin = std::min(1.0, lin);
                lin = std::round(lin * adcMax) / adcMax;       // converter steps
                double d = std::pow(lin, 1 / 2.2);
                d = std::pow(d, gammaExp);
                d = (d - 0.5) * contrast + 0.5 + s.brightness / 255.0;
                double o = d * 255.0;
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
    if (s.noiseSigma != m_noiseSigma) {
        m_noiseSigma = s.noiseSigma;
        m_noise.resize(kNoiseSize + static_cast<size_t>(m_sensorW) * 3 + 64);
        SimRandom rnd(m_seed ^ 0x6e6f697365ULL);
        for (int8_t& n : m_noise)
            n = static_cast<int8_t>(std::max(-127.0, std::min(127.0, std::round(rnd.gauss() * s.noiseSigma))));
    }
}

void SimRenderer::updateDark(const RenderSettings& s)
{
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
    const double fpn = binned ? 0.9 / f : 0.9;
    SimRandom rnd(m_seed ^ 0x6461726bULL ^ (static_cast<uint64_t>(f) << 40) ^ (s.skip ? 1 : 0));
    for (int8_t& d : m_dark)
        d = static_cast<int8_t>(std::lround(2.0 + fpn * rnd.gauss()));
    // hot pixels at fixed sensor positions
    const int hot = std::max(8, m_sensorW * m_sensorH / 20000);
    for (int i = 0; i < hot; ++i) {
        const int hx = static_cast<int>(hashUnit(m_seed ^ 0x686f74, i, 1) * m_sensorW);
        const int hy = static_cast<int>(hashUnit(m_seed ^ 0x686f74, i, 2) * m_sensorH);
        const int value = 70 + static_cast<int>(hashUnit(m_seed ^ 0x686f74, i, 3) * 57);
        const int channel = ch == 1 ? 0 : static_cast<int>(hashUnit(m_seed ^ 0x686f74, i, 4) * 3) % 3;
        int x = hx, y = hy, v = value;
        if (f > 1) {
            if (s.skip) {
                if (hx % f || hy % f)
                    continue;
            } else {
                v = value / (f * f) + 1;
            }
            x = hx / f;
            y = hy / f;
        }
        if (x >= m_darkW || y >= m_darkH)
            continue;
        int8_t& d = m_dark[(static_cast<size_t>(y) * m_darkW + x) * ch + channel];
        d = static_cast<int8_t>(std::min(127, d + v));
    }
}

void SimRenderer::renderPattern(const RenderSettings& s, uint8_t* dst, size_t stride)
{
    for (int y = 0; y < s.height; ++y) {
        const int yd = s.vflip ? s.height - 1 - y : y;
        uint8_t* row = dst + static_cast<size_t>(s.height - 1 - yd) * stride;
        for (int x = 0; x < s.width; ++x) {
            const int xd = s.hflip ? s.width - 1 - x : x;
            uint8_t* p = row + static_cast<size_t>(xd) * 3;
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
    if (s.pattern) {
        renderPattern(s, dst, stride);
        return;
    }
    updateTables(s);
    updateDark(s);
    const int f = std::max(1, s.factor);
    const bool binned = f > 1 && !s.skip;
    const int lf = binned ? f : 1;            // factor of the scene copy read
    const int step = binned ? 1 : f;          // source pixels per frame pixel
    const int ch = m_channels;
    const int sw = m_scene->width(lf), sh = m_scene->height(lf);
    const int stageX = std::max(0, std::min(m_scene->width() - m_sensorW, s.stageX));
    const int stageY = std::max(0, std::min(m_scene->height() - m_sensorH, s.stageY));
    int x0 = stageX / lf + s.roiX * (binned ? 1 : f), y0 = stageY / lf + s.roiY * (binned ? 1 : f);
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
        for (int d = 0; d < 256; ++d) {
            const double z = s.depthZ0 + d * (s.depthZ1 - s.depthZ0) / 255.0;
            const double l = std::min(3.0, std::fabs(z - s.focusZ) / std::max(1e-6, s.depthOfField));
            dtab[d].level = static_cast<uint8_t>(std::min(2, static_cast<int>(l)));
            dtab[d].weight = static_cast<uint8_t>(std::min(255.0, (l - dtab[d].level) * 256.0));
        }
        for (int i = 0; i < 4; ++i)
            levels[i] = m_scene->level(i, lf);
    } else {
        const double l = std::max(0.0, std::min(3.0, s.defocus));
        a = std::min(2, static_cast<int>(l));
        wt = static_cast<int>((l - a) * 256.0);
        if (wt <= 0 && a == 0 && s.sharpen <= 0) {
            mode = 0;
        } else {
            mode = wt > 0 ? 1 : 0;
        }
        levels[a] = m_scene->level(a, lf);
        if (mode != 0 || s.sharpen > 0)
            levels[a + 1] = m_scene->level(a + 1, lf);
        else
            levels[a + 1] = levels[a];
    }
    levels[4] = levels[3] ? levels[3] : levels[a + 1];
    const bool sharp = s.sharpen > 0;
    const int sharpAmount = std::min(500, s.sharpen) * 64 / 100;   // in 1/64
    const RowFn row = ch == 3 ? pickRow<3>(mode, sharp) : pickRow<1>(mode, sharp);
    int m[3][3];
    const bool matrix = ch == 3 && colourMatrix(s.hue, s.saturation, s.chrome, m);

    const size_t srcRow = static_cast<size_t>(sw) * ch;
    for (int y = 0; y < s.height; ++y) {
        const size_t sy = static_cast<size_t>(y0 + y * step);
        const size_t base = sy * srcRow + static_cast<size_t>(x0) * ch;
        const uint8_t* lv[5];
        for (int i = 0; i < 5; ++i)
            lv[i] = levels[i] ? levels[i] + base : nullptr;
        const uint8_t* depthRow = depth ? depth + sy * sw + x0 : nullptr;
        const int8_t* dark = &m_dark[(static_cast<size_t>(std::min(m_darkH - 1, s.roiY + y)) * m_darkW
                                      + std::min(m_darkW - 1, s.roiX)) * ch];
        const size_t nOff = (s.noiseOffset + static_cast<size_t>(y) * 104729u) & (kNoiseSize - 1);
        const int8_t* noise = &m_noise[nOff];
        const int yd = s.vflip ? s.height - 1 - y : y;
        uint8_t* out = dst + static_cast<size_t>(s.height - 1 - yd) * stride;
        uint8_t* start = s.hflip ? out + static_cast<size_t>(s.width - 1) * 3 : out;
        row(lv, step, depthRow, dtab, a, wt, sharpAmount, m_lut, dark, noise, start, s.hflip ? -3 : 3, s.width);
        if (matrix)
            applyMatrix(out, s.width, m);
    }
}

double SimRenderer::meanGrey(const uint8_t* frame, size_t stride, const RenderSettings& s, int left, int top,
                             int right, int bottom)
{
    left = std::max(0, left);
    top = std::max(0, top);
    right = std::min(s.width, right);
    bottom = std::min(s.height, bottom);
    if (right <= left || bottom <= top)
        return 0;
    const int nx = std::min(48, right - left), ny = std::min(48, bottom - top);
    double sum = 0;
    for (int j = 0; j < ny; ++j) {
        const int y = top + (bottom - top) * j / ny;
        const int yd = s.vflip ? s.height - 1 - y : y;
        const uint8_t* row = frame + static_cast<size_t>(s.height - 1 - yd) * stride;
        for (int i = 0; i < nx; ++i) {
            const int x = left + (right - left) * i / nx;
            const int xd = s.hflip ? s.width - 1 - x : x;
            const uint8_t* p = row + static_cast<size_t>(xd) * 3;
            sum += (p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8;
        }
    }
    return sum / (nx * ny);
}

void SimRenderer::rawBrightMeans(const RenderSettings& s, int left, int top, int right, int bottom, double out[3])
{
    out[0] = out[1] = out[2] = 1.0;
    left = std::max(0, left);
    top = std::max(0, top);
    right = std::min(s.width, right);
    bottom = std::min(s.height, bottom);
    if (right <= left || bottom <= top)
        return;
    const uint8_t* l0 = m_scene->level(0, 1);
    const int sw = m_scene->width(), ch = m_channels;
    const int f = std::max(1, s.factor);
    struct Sample { int luma; double rgb[3]; };
    std::vector<Sample> samples;
    samples.reserve(48 * 48);
    for (int j = 0; j < 48; ++j) {
        const int y = top + (bottom - top) * j / 48;
        for (int i = 0; i < 48; ++i) {
            const int x = left + (right - left) * i / 48;
            const int sx = std::min(sw - 1, s.stageX + (s.roiX + x) * f);
            const int sy = std::min(m_scene->height() - 1, s.stageY + (s.roiY + y) * f);
            const uint8_t* p = l0 + (static_cast<size_t>(sy) * sw + sx) * ch;
            Sample smp;
            const int b = p[0], g = ch == 3 ? p[1] : p[0], r = ch == 3 ? p[2] : p[0];
            smp.luma = r * 77 + g * 150 + b * 29;
            smp.rgb[0] = std::pow(r / 255.0, 2.2);
            smp.rgb[1] = std::pow(g / 255.0, 2.2);
            smp.rgb[2] = std::pow(b / 255.0, 2.2);
            samples.push_back(smp);
        }
    }
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.luma > b.luma; });
    const size_t n = std::max<size_t>(1, samples.size() * 3 / 10);
    double acc[3] = {0, 0, 0};
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            acc[c] += samples[i].rgb[c];
    for (int c = 0; c < 3; ++c)
        out[c] = std::max(1e-6, acc[c] / n);
}

void SimRenderer::histograms(const uint8_t* frame, size_t stride, int width, int height, float out[4][256])
{
    uint32_t h[4][256] = {};
    for (int y = 0; y < height; y += 2) {
        const uint8_t* p = frame + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; x += 2, p += 6) {
            ++h[2][p[0]];
            ++h[1][p[1]];
            ++h[0][p[2]];
            ++h[3][(p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8];
        }
    }
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            out[c][i] = static_cast<float>(h[c][i]);
}

} // namespace kovracam
