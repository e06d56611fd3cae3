/*
 * Builds reproducible focus stacks whose sharp image and depth are known, and measures images made
 * from them. makeFocusStack draws one scene and one depth map large enough for every drifted
 * frame, blurs the whole scene once per sigma step, and assembles each frame by choosing a blur
 * for each pixel. Drift, zoom and flicker are then applied in that order, while the area common to
 * all frames is narrowed. bandRects works out the same band limits as depthMap, so the two must
 * change together.
 */
#include "support_focusstack.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace edftest {

namespace {

// Sigma between neighbouring blur levels. makeFocusStack builds level j for sigma j * 0.25 and
// composite divides by the same step to find it again.
const float kSigmaStep = 0.25f;

cv::Mat noise(cv::Size size, cv::RNG& rng, double sigma)
{
    cv::Mat n(size, CV_32F);
    rng.fill(n, cv::RNG::NORMAL, 0, 1);
    if (sigma > 0)
        cv::GaussianBlur(n, n, cv::Size(), sigma);
    // Blurring shrinks the deviation, so it is measured afterwards. The result has mean 0 and
    // deviation 1, which lets makeScene use its weights as grey levels. The lower limit avoids a
    // division by zero when the noise is flat, as with a single pixel.
    cv::Scalar mean, dev;
    cv::meanStdDev(n, mean, dev);
    return (n - mean[0]) / std::max(dev[0], 1e-6);
}

cv::Mat depthMap(const StackOptions& o, cv::Size size, cv::Point origin, cv::Size frame)
{
    cv::Mat d(size, CV_32F);
    // Band depths in a shuffled order, so that depth does not follow y.
    const float bandDepth[] = {0.0f, 0.75f, 0.25f, 1.0f, 0.5f, 0.875f, 0.125f, 0.625f, 0.375f};
    const int nb = std::max(1, std::min(o.bands, 9));
    for (int y = 0; y < size.height; ++y) {
        float* row = d.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            // Coordinates in the first frame's geometry.
            const double fx = x - origin.x;
            const double fy = y - origin.y;
            float v = 0;
            switch (o.depth) {
            case DepthKind::Bands: {
                int b = int(std::floor(fy * nb / frame.height));
                // Rows that drift adds above or below the first frame would index outside the
                // table, so they take the depth of the nearest band.
                b = std::max(0, std::min(nb - 1, b));
                v = bandDepth[b] * (nb > 1 ? 1.0f : 0.0f);
                break;
            }
            case DepthKind::Tilt:
                // Runs from 0 at the first frame's top left corner to 1 at its bottom right
                // corner.
                v = float(0.7 * fx / (frame.width - 1) + 0.3 * fy / (frame.height - 1));
                break;
            case DepthKind::Dome: {
                const double cx = (frame.width - 1) / 2.0;
                const double cy = (frame.height - 1) / 2.0;
                // Squared distance from the centre, scaled to reach 1 in the corners. In a 320 by
                // 240 frame the middle of the left edge has r2 = 0.64 and so a depth of 0.36.
                const double r2 = ((fx - cx) * (fx - cx) + (fy - cy) * (fy - cy))
                                  / (cx * cx + cy * cy);
                v = float(1.0 - r2);
                break;
            }
            }
            // Pixels outside the first frame can leave the range: Tilt goes below 0 to the left of
            // it, and Dome does so beyond its corners.
            row[x] = std::min(1.0f, std::max(0.0f, v));
        }
    }
    return d;
}

// One frame: per pixel, the blur level of its sigma, interpolated between
// the two nearest levels.
cv::Mat composite(const std::vector<cv::Mat>& levels, const cv::Mat& depth, float focus,
                  float maxSigma)
{
    cv::Mat out(depth.size(), CV_8UC3);
    const int top = int(levels.size()) - 1;
    for (int y = 0; y < depth.rows; ++y) {
        const float* d = depth.ptr<float>(y);
        uchar* o = out.ptr<uchar>(y);
        for (int x = 0; x < depth.cols; ++x) {
            // Position in levels rather than sigma. With maxSigma 8, depth 0.3 and focus 0.25 the
            // sigma is 0.4 and pos is 1.6, which mixes 40% of level 1 with 60% of level 2.
            const float pos = std::min(float(top), maxSigma * std::fabs(d[x] - focus) / kSigmaStep);
            // At pos == top this gives j = top - 1 and t = 1, so the last level is taken whole
            // without reading past it.
            const int j = std::min(top - 1, int(pos));
            const float t = top == 0 ? 0.f : pos - j;
            const cv::Vec3f a = levels[j].at<cv::Vec3f>(y, x);
            const cv::Vec3f b = levels[std::min(top, j + 1)].at<cv::Vec3f>(y, x);
            for (int c = 0; c < 3; ++c)
                o[3 * x + c] = cv::saturate_cast<uchar>(a[c] * (1 - t) + b[c] * t);
        }
    }
    return out;
}

} // namespace

cv::Mat makeScene(cv::Size size, unsigned seed)
{
    cv::RNG rng(seed);
    const cv::Mat fine = noise(size, rng, 0.7);
    const cv::Mat medium = noise(size, rng, 3.0);
    cv::Mat grey = 120 + 38 * fine + 22 * medium;
    cv::Mat scene;
    cv::Mat channels[3] = {grey.clone(), grey.clone(), grey.clone()};
    cv::merge(channels, 3, scene);
    // Coloured shapes with sharp edges over the texture.
    const int n = std::max(8, size.area() / 6000);
    for (int i = 0; i < n; ++i) {
        // Drawn one at a time, last argument first: the order in which a
        // call's arguments are evaluated is the compiler's choice, which gave
        // each compiler a scene of its own.
        const int py = rng.uniform(0, size.height);
        const int px = rng.uniform(0, size.width);
        const cv::Point p(px, py);
        const int c2 = rng.uniform(20, 235);
        const int c1 = rng.uniform(20, 235);
        const int c0 = rng.uniform(20, 235);
        const cv::Scalar colour(c0, c1, c2);
        // The upper bound of uniform is exclusive, so it must stay above 4 for narrow scenes. A
        // width of 320 gives 4 to 19.
        const int r = rng.uniform(4, std::max(5, size.width / 16));
        switch (i % 3) {
        case 0: cv::circle(scene, p, r, colour, 2, cv::LINE_AA); break;
        case 1: cv::rectangle(scene, cv::Rect(p.x, p.y, r, r), colour, cv::FILLED); break;
        default:
            cv::line(scene, p, p + cv::Point(r * 2, r), colour, 1, cv::LINE_AA);
            break;
        }
    }
    // Keep the shapes textured too, so that every region has detail.
    std::vector<cv::Mat> sc;
    cv::split(scene, sc);
    for (auto& c : sc)
        c += 14 * fine;
    cv::merge(sc, scene);
    cv::Mat out;
    // Texture and shapes can add up to values outside 0..255; the conversion saturates them.
    scene.convertTo(out, CV_8UC3);
    return out;
}

FocusStack makeFocusStack(const StackOptions& o)
{
    FocusStack s;
    const int n = std::max(1, o.frames);
    const cv::Point drift = o.drift;
    // The scene covers every drifted frame.
    const int mx = std::abs(drift.x) * (n - 1);
    const int my = std::abs(drift.y) * (n - 1);
    const cv::Size big(o.size.width + mx, o.size.height + my);
    // With negative drift the frames move towards 0, so the first one starts at the far side. Ten
    // frames drifting by (-2, 3) need 18 more columns and 27 more rows; the first starts at (18,
    // 0) and the last at (0, 27).
    const cv::Point origin(drift.x < 0 ? mx : 0, drift.y < 0 ? my : 0);
    const cv::Mat scene = makeScene(big, o.seed);
    const cv::Mat depth = depthMap(o, big, origin, o.size);

    std::vector<cv::Mat> levels;
    // Rounded up so that the last level reaches maxSigma: 8 gives 33 levels, 0 to 32.
    const int nl = int(std::ceil(o.maxSigma / kSigmaStep)) + 1;
    cv::Mat sceneF;
    scene.convertTo(sceneF, CV_32FC3);
    for (int j = 0; j < nl; ++j) {
        cv::Mat b;
        const double sigma = j * kSigmaStep;
        // Levels 0 and 1 stay sharp. GaussianBlur cannot derive a kernel size from a sigma of 0.
        if (sigma < 0.3)
            b = sceneF.clone();
        else
            cv::GaussianBlur(sceneF, b, cv::Size(), sigma, sigma, cv::BORDER_REFLECT_101);
        levels.push_back(b);
    }

    const cv::Rect firstRect(origin, o.size);
    s.truth = scene(firstRect).clone();
    s.depth = depth(firstRect).clone();
    s.common = cv::Rect(cv::Point(0, 0), o.size);
    const cv::Point2d centre((o.size.width - 1) / 2.0, (o.size.height - 1) / 2.0);
    for (int k = 0; k < n; ++k) {
        const float focus = n == 1 ? 0.5f : float(k) / float(n - 1);
        s.focus.push_back(focus);
        // The window moves over the scene, so with a drift of (2, 0) a detail at x = 50 in frame 0
        // is at x = 48 in frame 1.
        const cv::Point off = origin + drift * k;
        cv::Mat frame = composite(levels, depth, focus, o.maxSigma)(cv::Rect(off, o.size)).clone();
        // The part of the first frame that this frame shows.
        s.common &= cv::Rect(cv::Point(drift.x * k, drift.y * k), o.size);
        if (o.magnification != 0.0 && k > 0) {
            // The zoom grows by the same factor with each frame. The offsets keep the centre in
            // place, since m * c + c * (1 - m) = c.
            const double m = std::pow(1.0 + o.magnification, k);
            const cv::Mat a = (cv::Mat_<double>(2, 3) << m, 0, centre.x * (1 - m),
                               0, m, centre.y * (1 - m));
            cv::Mat zoomed;
            cv::warpAffine(frame, zoomed, a, frame.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
            frame = zoomed;
            // A zoomed frame shows only 1/m of its width and height, and a one pixel margin is
            // then taken off. At 1% per frame, frame 9 of a 320 wide series has m = 1.094 and
            // keeps columns 14 to 303.
            const cv::Size seen(int(o.size.width / m), int(o.size.height / m));
            s.common &= cv::Rect(int(centre.x - seen.width / 2.0) + 1,
                                 int(centre.y - seen.height / 2.0) + 1,
                                 seen.width - 2, seen.height - 2);
        }
        if (o.flicker != 0.0) {
            // Frame 0 is changed too: a flicker of 0.1 gives it a gain of 1.048, and frame 2 one
            // of 0.9.
            const double gain = 1.0 + o.flicker * std::sin(2.1 * k + 0.5);
            frame.convertTo(frame, CV_8UC3, gain);
        }
        s.frames.push_back(frame);
    }
    return s;
}

std::vector<cv::Rect> bandRects(const StackOptions& o)
{
    std::vector<cv::Rect> r;
    if (o.depth != DepthKind::Bands) {
        r.push_back(cv::Rect(cv::Point(0, 0), o.size));
        return r;
    }
    const int nb = std::max(1, std::min(o.bands, 9));
    for (int b = 0; b < nb; ++b) {
        // Rounding up finds the first row that depthMap puts in band b. For 100 rows and 3 bands
        // the starts are 0, 34 and 67, as 33 * 3 / 100 is still below 1.
        const int y0 = (b * o.size.height + nb - 1) / nb;
        const int y1 = ((b + 1) * o.size.height + nb - 1) / nb;
        r.push_back(cv::Rect(0, y0, o.size.width, y1 - y0));
    }
    return r;
}

std::vector<cv::Rect> tiles(cv::Rect r, int nx, int ny)
{
    // Row by row. All tiles have the same rounded down size and each start is rounded down by
    // itself, so they never overlap: 11 columns in 3 start at 0, 3 and 7, each 3 wide.
    std::vector<cv::Rect> t;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            t.push_back(cv::Rect(r.x + i * r.width / nx, r.y + j * r.height / ny,
                                 r.width / nx, r.height / ny));
    return t;
}

double laplacianEnergy(const cv::Mat& rgb, cv::Rect roi)
{
    cv::Mat grey, lap;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    grey.convertTo(grey, CV_32F);
    cv::Laplacian(grey, lap, CV_32F, 1);
    // Cropped only after filtering, so that pixels at the edge of roi use their real neighbours.
    const cv::Mat part = lap(roi);
    return part.dot(part);
}

double psnr(const cv::Mat& a, const cv::Mat& b, cv::Rect roi)
{
    return cv::PSNR(a(roi), b(roi));
}

cv::Point2d measuredShift(const cv::Mat& a, const cv::Mat& b, cv::Rect roi)
{
    cv::Mat ga, gb;
    cv::cvtColor(a(roi), ga, cv::COLOR_RGB2GRAY);
    cv::cvtColor(b(roi), gb, cv::COLOR_RGB2GRAY);
    ga.convertTo(ga, CV_32F);
    gb.convertTo(gb, CV_32F);
    // The window fades the crop to zero at its borders, where the edges would otherwise disturb
    // the correlation.
    cv::Mat window;
    cv::createHanningWindow(window, ga.size(), CV_32F);
    return cv::phaseCorrelate(ga, gb, window);
}

} // namespace edftest
