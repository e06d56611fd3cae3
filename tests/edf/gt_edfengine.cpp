// Brightness equalisation, alignment search and warp of the EDF engine.

#include "support_focusstack.h"

#include "edf/edfengine.h"
#include "edf/edftypes.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

using namespace edftest;

namespace {

// A tilted focus series whose content moves by drift a frame.
FocusStack driftingTiltStack(int frames, cv::Point drift)
{
    StackOptions o;
    o.frames = frames;
    o.depth = DepthKind::Tilt;
    o.drift = drift;
    return makeFocusStack(o);
}

} // namespace

TEST(EdfEngineBrightness, BrightFramesMeetAtTheirCommonMean)
{
    // 199 x 199 frames are sampled at every pixel: the sums times 255 pass
    // 32 bits.
    struct Case { cv::Size size; int frame; int reference; };
    const Case cases[] = {
        {{199, 199}, 250, 240},
        {{640, 480}, 200, 100},
        {{50, 30}, 90, 110},
    };
    for (const Case& c : cases) {
        cv::Mat f(c.size, CV_8UC3, cv::Scalar::all(c.frame));
        cv::Mat r(c.size, CV_8UC3, cv::Scalar::all(c.reference));
        CEdfEngine::equaliseBrightness(f, r);
        const double target = (c.frame + c.reference) / 2.0;
        EXPECT_NEAR(cv::mean(f)[0], target, 1.0) << c.size;
        EXPECT_NEAR(cv::mean(r)[0], target, 1.0) << c.size;
    }
}

TEST(EdfEngineBrightness, EmptyImageLeavesBothAlone)
{
    cv::Mat f(10, 10, CV_8UC3, cv::Scalar::all(100));
    cv::Mat empty;
    CEdfEngine::equaliseBrightness(f, empty);
    EXPECT_EQ(cv::mean(f)[0], 100.0);
}

TEST(EdfEngineBrightness, ImagesInsideLargerOnesChangeOnlyTheirOwnPixels)
{
    // Frame and reference as parts of larger images, large enough to be
    // changed in row bands, rows of an odd number of bytes: the result
    // equals that of standalone copies.
    const cv::Mat frameScene = makeScene({900, 700}, 21) * 0.6;
    const cv::Mat refScene = makeScene({900, 700}, 22);
    const cv::Rect part(51, 40, 799, 600);
    cv::Mat frameBig = frameScene.clone();
    cv::Mat refBig = refScene.clone();
    cv::Mat f = frameBig(part);
    cv::Mat r = refBig(part);
    cv::Mat fAlone = frameScene(part).clone();
    cv::Mat rAlone = refScene(part).clone();
    CEdfEngine::equaliseBrightness(f, r);
    CEdfEngine::equaliseBrightness(fAlone, rAlone);
    EXPECT_GT(cv::norm(fAlone, frameScene(part), cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::norm(f, fAlone, cv::NORM_INF), 0.0);
    EXPECT_EQ(cv::norm(r, rAlone, cv::NORM_INF), 0.0);
    // Each image's change depends on the value alone, wherever the byte
    // lies in its row.
    const auto sameEverywhere = [](const cv::Mat& before, const cv::Mat& after) {
        int map[256];
        std::fill(map, map + 256, -1);
        for (int y = 0; y < before.rows; ++y) {
            const uchar* b = before.ptr<uchar>(y);
            const uchar* a = after.ptr<uchar>(y);
            for (int k = 0; k < before.cols * 3; ++k) {
                if (map[b[k]] < 0)
                    map[b[k]] = a[k];
                else if (map[b[k]] != a[k])
                    return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(sameEverywhere(frameScene(part), f));
    EXPECT_TRUE(sameEverywhere(refScene(part), r));
    cv::Mat outside(frameBig.size(), CV_8U, cv::Scalar(255));
    outside(part).setTo(0);
    EXPECT_EQ(cv::norm(frameBig, frameScene, cv::NORM_INF, outside), 0.0);
    EXPECT_EQ(cv::norm(refBig, refScene, cv::NORM_INF, outside), 0.0);
}

TEST(EdfEngineAlignment, IdenticalFrameStaysAtIdentity)
{
    const cv::Mat scene = makeScene({320, 240}, 3);
    CEdfEngine engine(eEdfPyramidMax);
    const CEdfEngine::Alignment a = engine.searchAlignment(scene, scene.clone());
    EXPECT_EQ(a.dx, 0);
    EXPECT_EQ(a.dy, 0);
    EXPECT_FLOAT_EQ(a.s, 1.0f);
}

TEST(EdfEngineAlignment, RecoversShiftAndScale)
{
    // frame(p) = scene((p - c) / m + c + t): the search reports the mapping
    // of frame points to reference points, shift -t and scale 1/m.
    struct Case { cv::Point2d t; double m; };
    const Case cases[] = {{{5, -3}, 1.0}, {{-12, 7}, 1.0}, {{0, 0}, 1.03}, {{0, 0}, 0.97}, {{4, 2}, 0.99}, {{-3, 5}, 1.015}};
    const cv::Mat scene = makeScene({480, 360}, 11);
    const cv::Point2d c(scene.cols / 2, scene.rows / 2);
    for (const Case& k : cases) {
        const double inv = 1.0 / k.m;
        const cv::Mat a = (cv::Mat_<double>(2, 3) << inv, 0, c.x - c.x * inv + k.t.x,
                           0, inv, c.y - c.y * inv + k.t.y);
        cv::Mat frame;
        cv::warpAffine(scene, frame, a, scene.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                       cv::BORDER_REFLECT_101);
        CEdfEngine engine(eEdfPyramidMax);
        const CEdfEngine::Alignment got = engine.searchAlignment(frame, scene);
        EXPECT_NEAR(got.dx, -k.t.x, 1.0) << k.t << " x" << k.m;
        EXPECT_NEAR(got.dy, -k.t.y, 1.0) << k.t << " x" << k.m;
        EXPECT_NEAR(got.s, 1.0 / k.m, 0.004) << k.t << " x" << k.m;
    }
}

TEST(EdfEngineAlignment, CostComparesByMeanOverPointsInside)
{
    cv::Mat r(100, 100, CV_8UC1, cv::Scalar(10));
    cv::Mat f(100, 100, CV_8UC1, cv::Scalar(13));
    const CEdfEngine::Cost inside = CEdfEngine::alignmentCost(r, f, 0, 0, 1.0f);
    const CEdfEngine::Cost shifted = CEdfEngine::alignmentCost(r, f, 40, 0, 1.0f);
    EXPECT_EQ(inside.sum, 9 * inside.count);
    EXPECT_LT(shifted.count, inside.count);
    // Fewer points inside do not make a mapping better.
    EXPECT_FALSE(shifted.lowerThan(inside));
    EXPECT_FALSE(inside.lowerThan(shifted));
}

TEST(EdfEngineWarp, ShiftTakesSourcePixelsAndFillsUncoveredBorder)
{
    // Small frames are warped on the caller, large ones in row bands.
    struct Case { cv::Size size; int u; int v; };
    const Case cases[] = {{{64, 48}, 3, -2}, {{640, 480}, 3, -2}, {{640, 480}, -7, 5}, {{1281, 723}, 11, 9}};
    for (const Case& c : cases) {
        const cv::Mat scene = makeScene(c.size, 5);
        const cv::Mat fill(scene.size(), CV_8UC3, cv::Scalar(1, 2, 3));
        cv::Mat frame = scene.clone();
        CEdfEngine engine(eEdfPyramidMax);
        engine.warp(frame, float(c.u), float(c.v), 1.0f, fill);
        // Pixel p shows the frame's pixel p - (u, v).
        for (int y = 0; y < frame.rows; ++y) {
            for (int x = 0; x < frame.cols; ++x) {
                const int sx = x - c.u;
                const int sy = y - c.v;
                const bool inside = sx >= 0 && sx < frame.cols && sy >= 0 && sy < frame.rows;
                const cv::Vec3b want = inside ? scene.at<cv::Vec3b>(sy, sx) : fill.at<cv::Vec3b>(y, x);
                ASSERT_EQ(frame.at<cv::Vec3b>(y, x), want) << c.size << " " << x << "," << y;
            }
        }
    }
}

TEST(EdfEngineSeries, SecondFrameIsAlignedToTheFirst)
{
    const FocusStack stack = driftingTiltStack(2, {3, 2});
    CEdfEngine engine(eEdfPyramidMax);
    engine.start(stack.frames[0]);
    cv::Mat frame = stack.frames[1].clone();
    cv::Mat out;
    engine.fuse(frame, out);
    EXPECT_EQ(engine.lastAlignment().dx, -3);
    EXPECT_EQ(engine.lastAlignment().dy, -2);
    EXPECT_EQ(cv::norm(engine.reference(), out, cv::NORM_INF), 0.0);
}

// The reference shares the last result's pixels: a new series takes a
// reference of its own and leaves the result the caller keeps as it was,
// and fusing into the same buffer again gives what a fresh buffer gives.
TEST(EdfEngineSeries, ResultsStayTheCallersOverSeries)
{
    const FocusStack stack = driftingTiltStack(3, {2, 1});
    for (int mode : {eEdfPyramidMax, eEdfPyramidWeighted, eEdfFocusStack}) {
        CEdfEngine reused(mode);
        CEdfEngine fresh(mode);
        reused.start(stack.frames[0]);
        fresh.start(stack.frames[0]);
        cv::Mat out;
        for (size_t k = 1; k < stack.frames.size(); ++k) {
            cv::Mat a = stack.frames[k].clone();
            cv::Mat b = stack.frames[k].clone();
            cv::Mat own;
            reused.fuse(a, out);
            fresh.fuse(b, own);
            ASSERT_EQ(cv::norm(out, own, cv::NORM_INF), 0.0) << "mode " << mode << " frame " << k;
        }
        const cv::Mat kept = out.clone();
        reused.start(stack.frames[1]);
        EXPECT_EQ(cv::norm(out, kept, cv::NORM_INF), 0.0) << "mode " << mode;
        EXPECT_EQ(cv::norm(reused.reference(), stack.frames[1], cv::NORM_INF), 0.0) << "mode " << mode;
    }
}

TEST(EdfEngineSeries, UnsupportedModeFailsWithAnError)
{
    CEdfEngine engine(5);
    EXPECT_FALSE(engine.hasFuser());
    EXPECT_THROW(engine.start(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(0))), cv::Exception);
}
