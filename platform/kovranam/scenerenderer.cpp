/*
 * Draws the simulated camera's picture in two stages. The constructor prepares a tile of stained
 * cells and a buffer of noise, both derived from the seed; render changes neither, so a frame
 * depends only on its arguments and this prepared data. render turns the settings into one lookup
 * table per channel, then takes each pixel through flip, drift, table, mark or noise, and colour.
 * The mean luminance it returns comes from the finished pixels.
 */
#include "scenerenderer.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace kovranam {

namespace {
constexpr int kNoiseLen = 1 << 16;

// Rounds to the nearest byte. The clamp comes first, so the largest sum is 255.5, which the cast
// cuts to 255 instead of overflowing.
uint8_t clampByte(double v)
{
    return uint8_t(std::clamp(v, 0.0, 255.0) + 0.5);
}
} // namespace

SceneRenderer::SceneRenderer(uint32_t seed, int driftPerFrame)
    : m_drift(driftPerFrame)
{
    buildTile(seed);
    std::mt19937 rng(seed ^ 0x9e3779b9u);
    std::normal_distribution<double> n(0.0, 1.0);
    m_noise.resize(kNoiseLen);
    for (int8_t& v : m_noise)
        v = int8_t(std::clamp(std::lround(n(rng) * 2.0), -8L, 8L));
}

void SceneRenderer::buildTile(uint32_t seed)
{
    m_tile.assign(size_t(kTile) * kTile * 3, 0);
    // Background: a lightly uneven bright field (B, G, R).
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            const double shade = 6.0 * std::sin(x * 0.0123) * std::cos(y * 0.0097);
            uint8_t* p = &m_tile[(size_t(y) * kTile + x) * 3];
            p[0] = clampByte(205 + shade);
            p[1] = clampByte(208 + shade);
            p[2] = clampByte(214 + shade);
        }
    }
    // Cells: soft cytoplasm discs with a darker nucleus, wrapped at the
    // tile's edges so the drift shows no seam.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(0.0, kTile), radius(9.0, 26.0), unit(0.0, 1.0);
    const int cells = 420;
    for (int c = 0; c < cells; ++c) {
        const double cx = pos(rng), cy = pos(rng), r = radius(rng);
        const double squash = 0.7 + 0.5 * unit(rng);
        const double nr = r * (0.3 + 0.15 * unit(rng));
        const double ndx = (unit(rng) - 0.5) * r * 0.3, ndy = (unit(rng) - 0.5) * r * 0.3;
        const double stain = 0.6 + 0.4 * unit(rng);
        const int x0 = int(cx - r - 2), x1 = int(cx + r + 2), y0 = int(cy - r - 2), y1 = int(cy + r + 2);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double dx = (x - cx) / squash, dy = y - cy;
                const double d = std::sqrt(dx * dx + dy * dy);
                if (d > r + 1.5)
                    continue;
                // Coverage is 1 up to the radius and falls to 0 one pixel beyond it, which gives a
                // soft rim; the nucleus uses the same ramp.
                const double edge = std::clamp(r + 1.0 - d, 0.0, 1.0);
                const double ndist = std::hypot(x - cx - ndx, y - cy - ndy);
                const double nucleus = std::clamp(nr + 1.0 - ndist, 0.0, 1.0);
                // x and y can be negative or pass 1023. Adding kTile between the two remainders
                // makes -28 land on 996, where a plain remainder would stay negative and index
                // outside the tile.
                uint8_t* p = &m_tile[(size_t((y % kTile + kTile) % kTile) * kTile + size_t((x % kTile + kTile) % kTile)) * 3];
                // Cytoplasm pink, nucleus violet.
                const double a = edge * 0.45 * stain, b = nucleus * 0.8 * stain;
                const double cb = 200, cg = 150, cr = 225;   // cytoplasm
                const double nb = 150, ng = 70, nrd = 110;   // nucleus
                // Cytoplasm goes on first and the nucleus over it. Full cover with stain 1 turns
                // green 208 into 181.9 and then into 92.
                p[0] = clampByte((p[0] * (1 - a) + cb * a) * (1 - b) + nb * b);
                p[1] = clampByte((p[1] * (1 - a) + cg * a) * (1 - b) + ng * b);
                p[2] = clampByte((p[2] * (1 - a) + cr * a) * (1 - b) + nrd * b);
            }
        }
    }
}

int SceneRenderer::render(const SimDevice::Values& v, bool colourSensor, int width, int height, uint64_t frameNo,
                          uint8_t* out) const
{
    // Tone curve per channel from the exposure settings.
    const double expo = v[KOVRANAM_PARA_EXPOTIME] / 10000.0;
    const double gain = std::max(1, v[KOVRANAM_PARA_AGAIN]) / 100.0;
    const double lowLight = v[KOVRANAM_PARA_LOWLIGHT] ? 1.4 : 1.0;
    // At the default settings a tile value of 205 becomes 153.75 and is stored as 154; doubling
    // the gain gives 307.5, which clips to 255.
    const double level = 0.75 * expo * gain * lowLight; // the default settings expose a little dark
    const double contrast = (100 + v[KOVRANAM_PARA_CONTRAST]) / 100.0;
    const double bright = v[KOVRANAM_PARA_BRIGHTNESS] * 2.0;
    // The exponent is the inverse of the setting: 180 gives about 0.56 and lifts the midtones, 20
    // gives 5 and darkens them. The max keeps a zero from dividing.
    const double gamma = 100.0 / std::max(1, v[KOVRANAM_PARA_GAMMA]);
    double mul[3] = { 1.0, 1.0, 1.0 }; // B, G, R
    if (colourSensor) {
        const double temp = std::max(1000, v[KOVRANAM_PARA_WBTEMP]);
        const double tint = std::max(100, v[KOVRANAM_PARA_WBTINT]);
        mul[2] = std::clamp(temp / 6503.0, 0.3, 3.0);
        mul[0] = 1.0 / mul[2];
        mul[1] = std::clamp(tint / 1000.0, 0.3, 3.0);
        const int gains[3] = { v[KOVRANAM_PARA_WBGAIN_B], v[KOVRANAM_PARA_WBGAIN_G], v[KOVRANAM_PARA_WBGAIN_R] };
        for (int c = 0; c < 3; ++c)
            mul[c] *= (256.0 + gains[c]) / 256.0;
    }
    uint8_t lut[3][256];
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            double x = i * level * mul[c];
            x = (x - 128.0) * contrast + 128.0 + bright;
            x = 255.0 * std::pow(std::clamp(x, 0.0, 255.0) / 255.0, gamma);
            lut[c][i] = clampByte(x);
        }
    }
    const bool mono = !colourSensor || v[KOVRANAM_PARA_MONO] != 0;
    const int sat = v[KOVRANAM_PARA_SATURATION];
    const bool resaturate = colourSensor && !mono && sat != 128;
    const bool vflip = v[KOVRANAM_PARA_VFLIP] || v[KOVRANAM_PARA_VFLIP_ALT];
    const bool hflip = v[KOVRANAM_PARA_HFLIP] || v[KOVRANAM_PARA_HFLIP_ALT];
    // A gain of 1 gives a scale of 2, so the noise reaches 16 levels; a denoise of 80 takes off 2
    // and switches it off.
    const int noiseScale = std::max(0, int(gain * 2.0 + 0.5) - v[KOVRANAM_PARA_DENOISE] / 40);

    // Rows are padded to a multiple of 4 bytes: 1366 pixels take 4098 bytes and a stride of 4100.
    // The output buffer must hold height times this.
    const int stride = (24 * width + 31) / 32 * 4;
    const uint64_t moved = frameNo * uint64_t(m_drift);
    const int ox = int(moved % kTile), oy = int((moved / 2) % kTile);
    uint64_t lumaSum = 0;
    for (int py = 0; py < height; ++py) {
        // py counts picture rows from the top; memory rows run bottom-up.
        uint8_t* row = out + size_t(height - 1 - py) * size_t(stride);
        const int sy = vflip ? height - 1 - py : py; // scene row shown at py
        const uint8_t* tileRow = &m_tile[size_t((sy + oy) & (kTile - 1)) * kTile * 3];
        // The start is at most 53247 and the pixel index adds at most 4095, so reads end by 57342,
        // inside the 65536 entries. The multipliers shift the start from row to row and frame to
        // frame.
        const int8_t* noise = &m_noise[size_t((frameNo * 7919 + size_t(py) * 131) % (kNoiseLen - 3 * 4096))];
        for (int px = 0; px < width; ++px) {
            const int sx = hflip ? width - 1 - px : px;
            const uint8_t* t = tileRow + size_t((sx + ox) & (kTile - 1)) * 3;
            int b = lut[0][t[0]], g = lut[1][t[1]], r = lut[2][t[2]];
            // The test uses scene coordinates, so the mark moves with the flips. It skips the
            // table and the noise, but not the mono or saturation step.
            if (sx < kMarkSize && sy < kMarkSize) {
                b = 0;
                g = 0;
                r = 255;
            } else if (noiseScale) {
                const int n = noise[px & 4095] * noiseScale;
                b = std::clamp(b + n, 0, 255);
                g = std::clamp(g + n, 0, 255);
                r = std::clamp(r + n, 0, 255);
            }
            if (mono) {
                b = g = r = (29 * b + 150 * g + 77 * r) >> 8;
            } else if (resaturate) {
                const int y = (29 * b + 150 * g + 77 * r) >> 8;
                // Scales the distance of each channel from the luminance: 0 gives grey, and 128
                // would change nothing, which is why resaturate leaves it out.
                b = std::clamp(y + (b - y) * sat / 128, 0, 255);
                g = std::clamp(y + (g - y) * sat / 128, 0, 255);
                r = std::clamp(y + (r - y) * sat / 128, 0, 255);
            }
            uint8_t* p = row + px * 3;
            p[0] = uint8_t(b);
            p[1] = uint8_t(g);
            p[2] = uint8_t(r);
            if (((px | py) & 7) == 0)
                lumaSum += uint64_t((29 * b + 150 * g + 77 * r) >> 8);
        }
        // Row padding stays zero.
        for (int i = width * 3; i < stride; ++i)
            row[i] = 0;
    }
    // Rounds up because row and column 0 are sampled too: 1280 x 960 gives 160 x 120 samples. An
    // empty picture returns 0.
    const uint64_t samples = uint64_t((width + 7) / 8) * uint64_t((height + 7) / 8);
    return samples ? int(lumaSum / samples) : 0;
}

} // namespace kovranam
