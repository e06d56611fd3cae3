// Fusion quality on synthetic focus series: sharpness per depth band,
// fidelity to the all-in-focus scene, and registration of moving series.

#include "support_focusstack.h"

#include "edf/edfengine.h"
#include "edf/edftypes.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <string>

using namespace edftest;

namespace {

struct Fused
{
    cv::Mat image;
    std::vector<CEdfEngine::Alignment> alignments;  // per frame from the second on
};

Fused fuseStack(int mode, const FocusStack& stack)
{
    CEdfEngine engine(mode);
    Fused f;
    engine.start(stack.frames[0]);
    f.image = stack.frames[0].clone();
    for (size_t k = 1; k < stack.frames.size(); ++k) {
        cv::Mat frame = stack.frames[k].clone();
        engine.fuse(frame, f.image);
        f.alignments.push_back(engine.lastAlignment());
    }
    return f;
}

cv::Mat smoothed(const cv::Mat& m)
{
    cv::Mat b;
    cv::GaussianBlur(m, b, cv::Size(), 1.0);
    return b;
}

cv::Rect shrink(cv::Rect r, int m)
{
    return cv::Rect(r.x + m, r.y + m, r.width - 2 * m, r.height - 2 * m);
}

struct Case
{
    const char* name;
    int mode;
    StackOptions options;
    double minPsnr;
    // eEdfPyramidWeighted blends by weights instead of choosing, so a region keeps a mix
    // of its sharp and blurred frames: it is sharper than any single frame
    // overall, but does not reach 0.9 of the best frame in every band.
    bool everyBand = true;
    // The PSNR this series gave with the fuser written channel by channel,
    // one thread each; a faster fuser keeps it within 0.1 dB.
    double golden = 0;
};

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

StackOptions opts(DepthKind kind, cv::Size size, int frames)
{
    StackOptions o;
    o.depth = kind;
    o.size = size;
    o.frames = frames;
    return o;
}

StackOptions withFlicker(StackOptions o)
{
    o.flicker = 0.06;
    return o;
}

StackOptions withDrift(StackOptions o)
{
    o.drift = cv::Point(2, -1);
    return o;
}

StackOptions withZoom(StackOptions o)
{
    o.magnification = 0.005;
    return o;
}

class FusionQuality : public testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(FusionQuality, SharpEverywhereAndFaithful)
{
    const Case& c = GetParam();
    const FocusStack stack = makeFocusStack(c.options);
    const Fused fused = fuseStack(c.mode, stack);
    const cv::Rect roi = shrink(stack.common, 6);

    // Per band (or per tile where depth varies continuously): at least 0.9
    // of the best input's detail.
    std::vector<cv::Rect> regions;
    if (c.options.depth == DepthKind::Bands) {
        for (const cv::Rect& b : bandRects(c.options)) {
            const cv::Rect r = shrink(b, 3) & roi;
            if (r.area() > 0)
                regions.push_back(r);
        }
    } else {
        regions = tiles(roi, 4, 3);
    }
    for (const cv::Rect& r : regions) {
        if (!c.everyBand)
            break;
        double best = 0;
        for (const cv::Mat& f : stack.frames)
            best = std::max(best, laplacianEnergy(f, r));
        const double got = laplacianEnergy(fused.image, r);
        EXPECT_GE(got, 0.9 * best) << "region " << r;
    }
    const double whole = laplacianEnergy(fused.image, roi);
    for (size_t k = 0; k < stack.frames.size(); ++k)
        EXPECT_GT(whole, laplacianEnergy(stack.frames[k], roi)) << "frame " << k;

    // A zooming series is resampled to nearest pixels on a scale found in
    // steps of a pixel at the border, which moves fine texture by up to a
    // pixel; its fidelity is measured above that scale, against a lower
    // bound (about 25 dB; 17 dB unsmoothed).
    const bool zoom = c.options.magnification != 0;
    const double p = zoom ? psnr(smoothed(fused.image), smoothed(stack.truth), roi)
                          : psnr(fused.image, stack.truth, roi);
    EXPECT_GE(p, c.minPsnr);
    std::printf("[ metrics  ] %s psnr %.2f dB\n", c.name, p);
    EXPECT_NEAR(p, c.golden, 0.1);

    // Moving series stay in the first frame's geometry, everywhere.
    if (c.options.drift != cv::Point() || c.options.magnification != 0) {
        for (const cv::Rect& t : tiles(roi, 3, 2)) {
            const cv::Point2d d = measuredShift(stack.truth, fused.image, t);
            EXPECT_LE(std::hypot(d.x, d.y), 1.0) << "tile " << t << " shifted by " << d;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PyramidMax, FusionQuality,
    testing::Values(
        Case{"BandsPyr0", eEdfPyramidMax, opts(DepthKind::Bands, {320, 240}, 9), 30, true, 33.51},
        Case{"TiltPyr0", eEdfPyramidMax, opts(DepthKind::Tilt, {320, 240}, 10), 30, true, 32.84},
        Case{"DomePyr0", eEdfPyramidMax, opts(DepthKind::Dome, {400, 300}, 10), 30, true, 32.62},
        Case{"FlickerPyr0", eEdfPyramidMax, withFlicker(opts(DepthKind::Bands, {320, 240}, 9)), 30, true, 31.39},
        Case{"LargeBandsPyr0", eEdfPyramidMax, opts(DepthKind::Bands, {640, 480}, 9), 30, true, 34.07},
        Case{"DriftPyr0", eEdfPyramidMax, withDrift(opts(DepthKind::Tilt, {320, 240}, 10)), 30, true, 32.90},
        Case{"ZoomPyr0", eEdfPyramidMax, withZoom(opts(DepthKind::Dome, {320, 240}, 10)), 24, true, 25.25}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    PyramidWeighted, FusionQuality,
    testing::Values(
        Case{"BandsPyr1", eEdfPyramidWeighted, opts(DepthKind::Bands, {320, 240}, 9), 20, false, 22.24},
        Case{"DomePyr1", eEdfPyramidWeighted, opts(DepthKind::Dome, {320, 240}, 10), 20, false, 22.72},
        Case{"DriftPyr1", eEdfPyramidWeighted, withDrift(opts(DepthKind::Bands, {320, 240}, 9)), 20, false, 22.31}),
    caseName);

INSTANTIATE_TEST_SUITE_P(
    Stack, FusionQuality,
    testing::Values(
        Case{"BandsStack", eEdfFocusStack, opts(DepthKind::Bands, {320, 240}, 9), 30, true, 36.85},
        Case{"TiltStack", eEdfFocusStack, opts(DepthKind::Tilt, {320, 240}, 10), 30, true, 35.97},
        Case{"DriftStack", eEdfFocusStack, withDrift(opts(DepthKind::Dome, {320, 240}, 10)), 30, true, 35.90},
        Case{"FlickerStack", eEdfFocusStack, withFlicker(opts(DepthKind::Dome, {320, 240}, 10)), 30, true, 34.58},
        Case{"LargeTiltStack", eEdfFocusStack, opts(DepthKind::Tilt, {640, 480}, 8), 30, true, 31.75}),
    caseName);
