/*
 * Draws a synthetic stained slide from a seed and serves it at several blur levels and
 * resolutions. generateSpecimen sums the optical densities of background, fibres, cells and
 * granules on a float canvas, turns the sum into transmitted light and stretches that to bytes.
 * SimScene keeps the sharp full-resolution picture, read back from the disk cache or generated,
 * and derives blurred and binned copies from it on demand under its mutex. SimScene::shared hands
 * one scene to cameras that ask with equal parameters, so they also share those copies.
 */
#include "simscene.h"

#include "simrandom.h"
#include "simscenecache.h"

#include <algorithm>
#include <cmath>

namespace kovracam {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Smooth value noise in [0, 1) with the given grid spacing.
double valueNoise(uint64_t seed, double x, double y, double spacing)
{
    const double gx = x / spacing, gy = y / spacing;
    // floor, not truncation: the grid stays regular through zero, so the noise is continuous at
    // negative coordinates too. With x = 25 and spacing 10, gx is 2.5, the grid cell is 2 and fx
    // is 0.5.
    const int64_t ix = static_cast<int64_t>(std::floor(gx)), iy = static_cast<int64_t>(std::floor(gy));
    double fx = gx - ix, fy = gy - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const double a = hashUnit(seed, ix, iy), b = hashUnit(seed, ix + 1, iy);
    const double c = hashUnit(seed, ix, iy + 1), d = hashUnit(seed, ix + 1, iy + 1);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

// Working picture: optical density per channel (R, G, B order), summed
// over the absorbing objects; transmission is exp(-density).
struct Canvas
{
    int w, h;
    std::vector<float> od;          // 3 per pixel
    std::vector<uint8_t>* depth;    // optional
    // Densities add where objects overlap because their transmissions multiply. There is no range
    // check here: the callers clip x and y to the canvas first.
    void absorb(int x, int y, const double dens[3], double amount)
    {
        float* p = &od[(static_cast<size_t>(y) * w + x) * 3];
        for (int c = 0; c < 3; ++c)
            p[c] += static_cast<float>(dens[c] * amount);
    }
    // The last writer wins, so the drawing order decides which object sets the height. The clamp
    // comes before the cast because converting an out-of-range double to a byte is undefined.
    void setDepth(int x, int y, double z)
    {
        if (depth)
            (*depth)[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::max(0.0, std::min(255.0, z)));
    }
};

// Optical densities (red, green, blue) of the stains.
const double kOdCytoplasm[3] = {0.13, 0.50, 0.24};   // eosin pink
const double kOdMembrane[3] = {0.25, 0.70, 0.35};
const double kOdNucleus[3] = {0.95, 1.25, 0.45};     // haematoxylin purple
const double kOdFibre[3] = {0.18, 0.75, 0.48};       // collagen pink-red
const double kOdGranule[3] = {1.1, 1.2, 0.8};        // dark debris
const double kOdBlueCell[3] = {0.55, 0.35, 0.12};    // blue-stained cells

// Draws a cell as a rotated ellipse with a wobbly rim and one or two nuclei. The random numbers
// are drawn before the pixel loop and their count is fixed, so clipping at the border does not
// shift the sequence for later objects. The texture comes from hashes of seed and position
// instead.
void drawCell(Canvas& cv, SimRandom& rnd, double cx, double cy, double r, double zCell, uint64_t seed)
{
    const double a = r * rnd.range(0.8, 1.25), b = r * rnd.range(0.75, 1.1);
    const double th = rnd.range(0, kPi), ct = std::cos(th), st = std::sin(th);
    const double w3 = rnd.range(0.02, 0.08), p3 = rnd.range(0, 2 * kPi);
    const double w5 = rnd.range(0.01, 0.05), p5 = rnd.range(0, 2 * kPi);
    const bool blue = rnd.unit() < 0.18;
    const double* cyto = blue ? kOdBlueCell : kOdCytoplasm;
    const double cytoAmount = rnd.range(0.35, 1.0);
    // nucleus: smaller ellipse, offset from the centre
    const double na = a * rnd.range(0.28, 0.45), nb = na * rnd.range(0.7, 1.0);
    const double nth = rnd.range(0, kPi), nct = std::cos(nth), nst = std::sin(nth);
    const double nx = cx + rnd.range(-0.25, 0.25) * a, ny = cy + rnd.range(-0.25, 0.25) * b;
    const bool twoNuclei = rnd.unit() < 0.1;
    const double n2x = cx - (nx - cx) * 1.6, n2y = cy - (ny - cy) * 1.6;
    const double grain = std::max(1.5, r / 14.0);

    // The wobble moves the rim out by at most 0.08 + 0.05 = 13 percent; the factor 1.15 and two
    // more pixels are the margin for that and the soft edge.
    const double ext = std::max(a, b) * 1.15 + 2;
    const int x0 = std::max(0, static_cast<int>(cx - ext)), x1 = std::min(cv.w - 1, static_cast<int>(cx + ext));
    const int y0 = std::max(0, static_cast<int>(cy - ext)), y1 = std::min(cv.h - 1, static_cast<int>(cy + ext));
    const double edge = 1.5 / r;   // soft edge width in normalised units
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double u = (dx * ct + dy * st) / a, v = (-dx * st + dy * ct) / b;
            double d = std::sqrt(u * u + v * v);
            if (d > 1.2)
                continue;
            // The test above drops distant pixels before the costly atan2 and sines. Dividing by
            // the wobble pushes the rim outwards where the sum is positive: with 0.1 it sits at
            // 1.1 times the plain ellipse.
            const double phi = std::atan2(v, u);
            d /= 1.0 + w3 * std::sin(3 * phi + p3) + w5 * std::sin(5 * phi + p5);
            if (d > 1.0 + edge)
                continue;
            // Coverage falls linearly across the rim: 1 at d = 1 - edge, one half at d = 1, 0 at d
            // = 1 + edge.
            const double inside = std::min(1.0, (1.0 + edge - d) / (2 * edge));
            // cytoplasm with a mottled texture, membrane ring at the rim
            const double mottle = 0.75 + 0.5 * valueNoise(seed, x, y, grain * 2.5);
            cv.absorb(x, y, cyto, cytoAmount * mottle * inside);
            const double ring = std::exp(-std::pow((d - 0.95) / (2.2 * edge + 0.03), 2));
            cv.absorb(x, y, kOdMembrane, 0.9 * ring);
            cv.setDepth(x, y, zCell + 18 * (1 - d * d) * inside);
            // nucleus with granular chromatin
            auto nucleus = [&](double ncx, double ncy, double scale) {
                const double ddx = x - ncx, ddy = y - ncy;
                const double nu = (ddx * nct + ddy * nst) / (na * scale), nv = (-ddx * nst + ddy * nct) / (nb * scale);
                const double nd = std::sqrt(nu * nu + nv * nv);
                if (nd > 1.0 + 3 * edge)
                    return;
                const double nin = std::min(1.0, (1.0 + 3 * edge - nd) / (6 * edge));
                const double chroma = 0.55 + 0.7 * valueNoise(seed ^ 0x55, x, y, grain)
                                      + 0.25 * hashUnit(seed ^ 0x77, x, y);
                cv.absorb(x, y, kOdNucleus, chroma * nin * (0.8 + 0.4 * nd));
                // Replaces the dome height written for the cell body, so the nucleus has to be
                // drawn after it.
                cv.setDepth(x, y, zCell + 26 * nin);
            };
            nucleus(nx, ny, 1.0);
            if (twoNuclei)
                nucleus(n2x, n2y, 0.8);
        }
    }
}

// Draws a fibre as a chain of overlapping discs, one per pixel of a slowly bending path. The path
// may leave the canvas and come back; steps outside still draw their random numbers, only the
// stamping is clipped.
void drawFibre(Canvas& cv, SimRandom& rnd, double featureScale, double zBase)
{
    double x = rnd.range(0, cv.w), y = rnd.range(0, cv.h);
    double dir = rnd.range(0, 2 * kPi), turn = 0;
    const double len = rnd.range(0.3, 1.1) * featureScale;
    const double thick = rnd.range(1.2, 4.0) * featureScale / 2000.0 + 0.8;
    const double amount = rnd.range(0.4, 1.0);
    const double dz = rnd.range(-0.15, 0.15);
    for (double s = 0; s < len; s += 1.0) {
        turn += rnd.range(-0.004, 0.004);
        // The turn per one-pixel step is held to 0.01 radians, so the path bends no tighter than a
        // radius of about 100 pixels.
        turn = std::max(-0.01, std::min(0.01, turn));
        dir += turn;
        x += std::cos(dir);
        y += std::sin(dir);
        const double r = thick * (0.85 + 0.3 * std::sin(s * 0.05));
        const int ir = static_cast<int>(std::ceil(r + 1));
        const int cxp = static_cast<int>(x), cyp = static_cast<int>(y);
        for (int yy = cyp - ir; yy <= cyp + ir; ++yy) {
            if (yy < 0 || yy >= cv.h)
                continue;
            for (int xx = cxp - ir; xx <= cxp + ir; ++xx) {
                if (xx < 0 || xx >= cv.w)
                    continue;
                const double dd = std::hypot(xx - x, yy - y);
                if (dd > r + 0.5)
                    continue;
                // stamps overlap along the path: a small amount per stamp
                const double cov = std::min(1.0, r + 0.5 - dd);
                cv.absorb(xx, yy, kOdFibre, amount * cov * 0.22);
                cv.setDepth(xx, yy, zBase + dz * s);
            }
        }
    }
}

void drawGranule(Canvas& cv, SimRandom& rnd, double featureScale, uint8_t z)
{
    const double x = rnd.range(0, cv.w), y = rnd.range(0, cv.h);
    const double r = rnd.range(0.6, 2.2) * std::max(1.0, featureScale / 2000.0);
    const double amount = rnd.range(0.4, 1.3);
    const int ir = static_cast<int>(std::ceil(r + 1));
    for (int yy = static_cast<int>(y) - ir; yy <= static_cast<int>(y) + ir; ++yy)
        for (int xx = static_cast<int>(x) - ir; xx <= static_cast<int>(x) + ir; ++xx) {
            if (xx < 0 || yy < 0 || xx >= cv.w || yy >= cv.h)
                continue;
            const double cov = std::max(0.0, std::min(1.0, r + 0.5 - std::hypot(xx - x, yy - y)));
            if (cov <= 0)
                continue;
            cv.absorb(xx, yy, kOdGranule, amount * cov);
            cv.setDepth(xx, yy, z);
        }
}

} // namespace

// Any change that alters the output for the same parameters must raise
// kSpecimenVersion (simscene.h), or processes read back the old specimens.
void generateSpecimen(int width, int height, int channels, uint64_t seed, int featureWidth,
                      std::vector<uint8_t>* pixels, std::vector<uint8_t>* depth)
{
    const size_t n = static_cast<size_t>(width) * height;
    Canvas cv {width, height, std::vector<float>(n * 3, 0.0f), depth};
    // One generator feeds fibres, cells and granules in turn, so one extra or missing draw changes
    // the objects that come after it.
    SimRandom rnd(seed);
    const double fs = std::max(200, featureWidth);

    // Depth: a gently tilted, wavy section (middle of the range).
    if (depth) {
        // The sum stays below 40 + 120 + 30 = 190, so it fits a byte. This has to come before the
        // fibres and cells: they overwrite the map, and cells also read their height from it.
        depth->assign(n, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                (*depth)[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(
                    40 + 120 * valueNoise(seed ^ 0xde, x, y, fs * 0.35) + 30.0 * x / width);
    }

    // Background: faint mottle of the mounting medium.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double m = 0.05 * valueNoise(seed ^ 0x11, x, y, fs * 0.08) + 0.02 * valueNoise(seed ^ 0x12, x, y, fs * 0.02);
            const double od[3] = {0.25, 0.3, 0.2};
            cv.absorb(x, y, od, m);
        }

    // Fibres below the cells.
    const double areaFields = static_cast<double>(n) / (fs * fs * 0.75);
    const int fibres = static_cast<int>(10 * areaFields) + 2;
    for (int i = 0; i < fibres; ++i)
        drawFibre(cv, rnd, fs, rnd.range(30, 120));

    // Cells: about a third of the area, some in clusters.
    const double rMean = fs * 0.022;
    // A 4000 x 3000 specimen with fs 2000 has rMean 44 and a mean cell of about 6690 pixels, which
    // gives 592 cells. Overlaps are not deducted.
    const int cells = static_cast<int>(0.33 * n / (kPi * rMean * rMean * 1.1)) + 1;
    double clusterX = rnd.range(0, width), clusterY = rnd.range(0, height);
    for (int i = 0; i < cells; ++i) {
        double cx, cy;
        // Some 45 percent of the cells scatter around the current cluster centre, which moves
        // after about every tenth of them. Parts that fall off the canvas are clipped by drawCell.
        if (rnd.unit() < 0.45) {
            cx = clusterX + rnd.gauss() * rMean * 4;
            cy = clusterY + rnd.gauss() * rMean * 4;
            if (rnd.unit() < 0.1) {
                clusterX = rnd.range(0, width);
                clusterY = rnd.range(0, height);
            }
        } else {
            cx = rnd.range(0, width);
            cy = rnd.range(0, height);
        }
        const double r = rMean * rnd.range(0.55, 1.6);
        // The height comes from the map under the cell's centre, clamped since a clustered centre
        // can lie outside. Earlier cells have already written there, so stacked cells build on one
        // another. The offset is drawn only with a depth map, so one seed gives different pictures
        // with and without it.
        const double z = depth ? (*depth)[static_cast<size_t>(std::max(0, std::min(height - 1, static_cast<int>(cy)))) * width
                                          + std::max(0, std::min(width - 1, static_cast<int>(cx)))]
                                   + rnd.range(-40, 60)
                               : 128;
        drawCell(cv, rnd, cx, cy, r, z, seed + i);
    }

    // Granules and debris on top.
    const int granules = static_cast<int>(n / 6000) + 1;
    for (int i = 0; i < granules; ++i)
        drawGranule(cv, rnd, fs, static_cast<uint8_t>(rnd.range(150, 255)));

    // Transmission with a fine texture, then stretch to the full range.
    std::vector<uint16_t> t(n * 3);
    for (size_t i = 0; i < n; ++i) {
        const float f = static_cast<float>(0.97 + 0.06 * hashUnit(seed ^ 0x99, static_cast<int64_t>(i), 7));
        for (int c = 0; c < 3; ++c)
            t[i * 3 + c] = static_cast<uint16_t>(std::min(65535.0f, 65535.0f * f * std::exp(-cv.od[i * 3 + c])));
    }
    // The canvas takes 12 bytes a pixel; it is freed here, before the output is allocated, to keep
    // the peak memory down.
    cv.od.clear();
    cv.od.shrink_to_fit();
    std::vector<uint32_t> hist(256, 0);
    // Every seventh pixel is enough for the percentiles. The weights add up to 256, so the largest
    // index is 65535 * 256 >> 16 = 255 and stays inside the histogram.
    for (size_t i = 0; i < n; i += 7)
        ++hist[(t[i * 3] * 54u + t[i * 3 + 1] * 183u + t[i * 3 + 2] * 19u) >> 16];
    uint32_t total = 0;
    for (uint32_t h : hist)
        total += h;
    int lo = 0, hi = 255;
    // Skips about 0.2 percent of the samples at the dark end, and the next loop does so at the
    // bright end. With fewer than 500 samples the threshold is 0, both stop at once and the range
    // stays 0 to 255.
    for (uint32_t acc = 0; lo < 255 && (acc += hist[lo]) < total / 500; ++lo) {}
    for (uint32_t acc = 0; hi > 0 && (acc += hist[hi]) < total / 500; --hi) {}
    if (hi <= lo)
        hi = lo + 1;
    // Maps lo to 6 and hi to 250. For lo = 40 and hi = 240 the scale is 244 / 51200 and the offset
    // -42.8, so 10240 becomes 6 and 61440 becomes 250; map clamps what lies beyond.
    const double scale = (250.0 - 6.0) / ((hi - lo) * 256.0), offset = 6.0 - lo * 256.0 * scale;

    pixels->resize(n * channels);
    uint8_t* out = pixels->data();
    for (size_t i = 0; i < n; ++i) {
        auto map = [&](uint16_t v) {
            return static_cast<uint8_t>(std::max(0.0, std::min(255.0, v * scale + offset + 0.5)));
        };
        const uint8_t r = map(t[i * 3]), g = map(t[i * 3 + 1]), b = map(t[i * 3 + 2]);
        if (channels == 3) {
            out[i * 3] = b;
            out[i * 3 + 1] = g;
            out[i * 3 + 2] = r;
        } else {
            out[i] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29) >> 8);
        }
    }
}

// Running sums add the entering pixel and subtract the leaving one, so the cost hardly depends on
// the radius. Beyond the border the nearest pixel is repeated, which keeps the edges from
// darkening.
void blurImage(const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, int width, int height,
               int channels, int radius)
{
    dst = src;
    if (radius <= 0 || width <= 0 || height <= 0)
        return;
    const int row = width * channels;
    std::vector<uint8_t> tmp(src.size());
    const int win = 2 * radius + 1;
    for (int pass = 0; pass < 2; ++pass) {
        // horizontal: dst -> tmp
        for (int y = 0; y < height; ++y) {
            const uint8_t* s = &dst[static_cast<size_t>(y) * row];
            uint8_t* t = &tmp[static_cast<size_t>(y) * row];
            for (int c = 0; c < channels; ++c) {
                int acc = 0;
                for (int k = -radius; k <= radius; ++k)
                    acc += s[std::max(0, std::min(width - 1, k)) * channels + c];
                for (int x = 0; x < width; ++x) {
                    t[x * channels + c] = static_cast<uint8_t>((acc + win / 2) / win);
                    // Both ends are clamped as in the first sum, so what is subtracted is exactly
                    // what was added earlier and the integer sum does not drift.
                    const int xo = std::max(0, x - radius), xi = std::min(width - 1, x + radius + 1);
                    acc += s[xi * channels + c] - s[xo * channels + c];
                }
            }
        }
        // vertical: tmp -> dst, a running sum per column over whole rows
        std::vector<int> acc(row, 0);
        auto rowPtr = [&](int y) { return &tmp[static_cast<size_t>(std::max(0, std::min(height - 1, y))) * row]; };
        for (int k = -radius; k <= radius; ++k) {
            const uint8_t* r = rowPtr(k);
            for (int i = 0; i < row; ++i)
                acc[i] += r[i];
        }
        for (int y = 0; y < height; ++y) {
            uint8_t* d = &dst[static_cast<size_t>(y) * row];
            for (int i = 0; i < row; ++i)
                d[i] = static_cast<uint8_t>((acc[i] + win / 2) / win);
            const uint8_t* out = rowPtr(y - radius);
            const uint8_t* in = rowPtr(y + radius + 1);
            for (int i = 0; i < row; ++i)
                acc[i] += in[i] - out[i];
        }
    }
}

// Rows and columns left over by the division are dropped, in step with SimScene::width and height:
// 1001 columns at factor 4 give 250.
void binImage(const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, int width, int height,
              int channels, int factor)
{
    if (factor <= 1) {
        dst = src;
        return;
    }
    const int bw = width / factor, bh = height / factor, area = factor * factor;
    dst.assign(static_cast<size_t>(bw) * bh * channels, 0);
    std::vector<int> acc(static_cast<size_t>(bw) * channels);
    for (int by = 0; by < bh; ++by) {
        std::fill(acc.begin(), acc.end(), 0);
        for (int k = 0; k < factor; ++k) {
            const uint8_t* s = &src[static_cast<size_t>(by * factor + k) * width * channels];
            for (int bx = 0; bx < bw; ++bx)
                for (int j = 0; j < factor; ++j)
                    for (int c = 0; c < channels; ++c)
                        acc[bx * channels + c] += s[(bx * factor + j) * channels + c];
        }
        uint8_t* d = &dst[static_cast<size_t>(by) * bw * channels];
        for (size_t i = 0; i < acc.size(); ++i)
            d[i] = static_cast<uint8_t>((acc[i] + area / 2) / area);
    }
}

SimScene::SimScene(int width, int height, int channels, bool withDepth, uint64_t seed, int featureWidth)
    : m_width(width), m_height(height), m_channels(channels), m_withDepth(withDepth),
      m_featureWidth(featureWidth)
{
    Binned full;
    full.factor = 1;
    // read back from the disk cache when an earlier process made it
    const SimSceneCache cache = SimSceneCache::fromEnvironment();
    const SimSceneCache::Key key {width, height, channels, withDepth, seed, featureWidth};
    // A failed load leaves both vectors empty for the generator. The result of store is not
    // checked: without a file, a later process generates again.
    if (!cache.load(key, full.levels[0], full.depth)) {
        generateSpecimen(width, height, channels, seed, featureWidth, &full.levels[0],
                         withDepth ? &full.depth : nullptr);
        cache.store(key, full.levels[0], full.depth);
    }
    // Must be the first entry: fullLevelLocked and depth take the front as the full resolution.
    m_binned.push_back(std::move(full));
}

// The caller holds m_mutex. An empty vector means not made yet; level 0 is filled by the
// constructor and returned as it is.
const std::vector<uint8_t>& SimScene::fullLevelLocked(int index)
{
    Binned& full = m_binned.front();
    if (full.levels[index].empty()) {
        // radii grow with the feature size: about 1.5, 4 and 10 pixels at 1920 wide
        static const double kRadius[kLevels] = {0, 1.5, 4.0, 10.0};
        // With a feature width of 3840, level 1 gets 1.5 * 2 = 3 pixels. The minimum of 1 keeps a
        // blur at small feature widths.
        const int r = std::max(1, static_cast<int>(std::lround(kRadius[index] * m_featureWidth / 1920.0)));
        blurImage(full.levels[0], full.levels[index], m_width, m_height, m_channels, r);
    }
    return full.levels[index];
}

// The caller holds m_mutex and fills the vectors of a new entry. References stay valid because
// push_back on a deque does not move its elements.
SimScene::Binned& SimScene::binnedLocked(int factor)
{
    for (Binned& b : m_binned)
        if (b.factor == factor)
            return b;
    Binned b;
    b.factor = factor;
    m_binned.push_back(std::move(b));
    return m_binned.back();
}

// The pointer stays usable after the lock is released, for as long as the scene lives, because a
// finished level is not written again. The lock is held while a level is computed, so a second
// camera waits instead of computing it twice.
const uint8_t* SimScene::level(int index, int factor)
{
    index = std::max(0, std::min(kLevels - 1, index));
    factor = std::max(1, factor);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Binned copies are made from the blurred full picture, so the blur has the same extent on the
    // specimen whatever the factor.
    const std::vector<uint8_t>& full = fullLevelLocked(index);
    if (factor == 1)
        return full.data();
    Binned& b = binnedLocked(factor);
    if (b.levels[index].empty())
        binImage(full, b.levels[index], m_width, m_height, m_channels, factor);
    return b.levels[index].data();
}

// Returns null for a scene without a depth map. The map has one channel and no blur levels.
const uint8_t* SimScene::depth(int factor)
{
    if (!m_withDepth)
        return nullptr;
    factor = std::max(1, factor);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (factor == 1)
        return m_binned.front().depth.data();
    Binned& b = binnedLocked(factor);
    if (b.depth.empty())
        binImage(m_binned.front().depth, b.depth, m_width, m_height, 1, factor);
    return b.depth.data();
}

std::shared_ptr<SimScene> SimScene::shared(int width, int height, int channels, bool withDepth, uint64_t seed,
                                           int featureWidth)
{
    struct Entry
    {
        int w, h, ch;
        bool depth;
        uint64_t seed;
        int fw;
        // Weak, so the list does not keep a scene alive after its last camera has gone.
        std::weak_ptr<SimScene> scene;
    };
    // never destroyed: a camera thread may still ask while the process exits
    static std::mutex& mutex = *new std::mutex;
    static std::vector<Entry>& entries = *new std::vector<Entry>;
    static std::shared_ptr<SimScene>& lastMade = *new std::shared_ptr<SimScene>;
    std::lock_guard<std::mutex> lock(mutex);
    for (Entry& e : entries)
        if (e.w == width && e.h == height && e.ch == channels && e.depth == withDepth && e.seed == seed && e.fw == featureWidth)
            if (auto s = e.scene.lock())
                return s;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.scene.expired(); }),
                  entries.end());
    // Built while the mutex is held: a second camera asking for the same scene waits and then
    // shares it.
    auto scene = std::make_shared<SimScene>(width, height, channels, withDepth, seed, featureWidth);
    entries.push_back({width, height, channels, withDepth, seed, featureWidth, scene});
    lastMade = scene;
    return scene;
}

} // namespace kovracam
