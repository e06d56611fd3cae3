// Pyramid blender, seam band and patch blending.
#include "livestitch/frameformat.h"
#include "livestitch/pyrblender.h"
#include "livestitch/stitchcanvas.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

// Uniform noise from 0 to 255 (the upper bound 256 is exclusive), then blurred. The generator
// starts from the seed, so the same seed and size repeat the same picture and different seeds give
// images that the tests can tell apart.
cv::Mat texture(cv::Size size, int seed)
{
    cv::Mat m(size, CV_8UC3);
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(m, m, cv::Size(5, 5), 1.2);
    return m;
}

// Largest absolute difference over all pixels and channels, so 0 means identical images. Both must
// have the same size and type, or cv::norm throws.
double maxDiff(const cv::Mat& a, const cv::Mat& b)
{
    return cv::norm(a, b, cv::NORM_INF);
}

} // namespace

// A mask of 255 must return a and a mask of 0 must return b, exactly, once the result is rounded
// back to 8 bits. The count 0 covers blending without any pyramid level.
TEST(PyrBlender, UniformMaskSelectsOneImageAtEveryLevelCount)
{
    const cv::Mat a = texture(cv::Size(160, 120), 1), b = texture(cv::Size(160, 120), 2);
    for (int levels : {0, 1, 3, 4}) {
        for (int maskValue : {255, 0}) {
            cv::Mat mask(a.size(), CV_8UC1, cv::Scalar(maskValue));
            cv::Mat out;
            CPyrBlender(a, b, mask, levels).blend().convertTo(out, CV_8U);
            EXPECT_EQ(maxDiff(out, maskValue == 255 ? a : b), 0) << "levels " << levels << " mask " << maskValue;
        }
    }
}

TEST(PyrBlender, ResidualOnlyIsWeightedAverage)
{
    const cv::Mat a(64, 64, CV_8UC3, cv::Scalar(200, 100, 40)), b(64, 64, CV_8UC3, cv::Scalar(0, 50, 240));
    // The weight of a is 51 / 255 = 0.2, so the channels become 0.2 * 200 + 0.8 * 0 = 40, 0.2 *
    // 100 + 0.8 * 50 = 60 and 0.2 * 40 + 0.8 * 240 = 200.
    cv::Mat mask(a.size(), CV_8UC1, cv::Scalar(51)); // 20 % of a
    cv::Mat out;
    CPyrBlender(a, b, mask, 0).blend().convertTo(out, CV_8U);
    const cv::Vec3b px = out.at<cv::Vec3b>(10, 10);
    EXPECT_NEAR(px[0], 40, 1);
    EXPECT_NEAR(px[1], 60, 1);
    EXPECT_NEAR(px[2], 200, 1);
}

TEST(PyrBlender, HardSeamBecomesGradualWithLevels)
{
    const cv::Mat a(128, 128, CV_8UC3, cv::Scalar::all(200)), b(128, 128, CV_8UC3, cv::Scalar::all(0));
    cv::Mat mask = cv::Mat::zeros(a.size(), CV_8UC1);
    mask(cv::Rect(0, 0, 64, 128)).setTo(255);
    cv::Mat out;
    CPyrBlender(a, b, mask, 4).blend().convertTo(out, CV_8U);
    // Far from the seam each side keeps its image; at the seam the values mix.
    EXPECT_NEAR(out.at<cv::Vec3b>(64, 5)[0], 200, 2);
    EXPECT_NEAR(out.at<cv::Vec3b>(64, 122)[0], 0, 2);
    // Column 64 is the first one the mask gives to b. A plain cut would leave 0 here, so a value
    // between 20 and 180 shows that the levels spread the seam.
    const int atSeam = out.at<cv::Vec3b>(64, 64)[0];
    EXPECT_GT(atSeam, 20);
    EXPECT_LT(atSeam, 180);
}

// Brightness offset and level limit go in, the expected level count comes out.
struct SeamCase {
    int offset;
    int blenderLevels;
    int levels;
};

TEST(SeamBand, TouchingEdgeLevelsFollowBrightnessOffset)
{
    // Covered left part of width 160: u = 160, j = int(log2(160) - 2) = 5.
    cv::Mat mask = cv::Mat::zeros(240, 320, CV_8UC1);
    mask(cv::Rect(0, 0, 161, 240)).setTo(255);
    // The sign of the offset counts: 2 gives 5 levels, -2 gives 4, and a higher limit does not
    // change the latter. The band follows from the levels: 64 for 4, 128 for 5.
    const SeamCase cases[] = {{0, 5, 4}, {1, 5, 4}, {-1, 5, 4}, {2, 5, 5}, {-2, 5, 4}, {-2, 7, 4}, {3, 7, 5}};
    for (const SeamCase& c : cases) {
        const CStitchCanvas::SeamBand s = CStitchCanvas::seamBand(mask, c.offset, c.blenderLevels);
        EXPECT_TRUE(s.touches);
        EXPECT_EQ(s.levels, c.levels) << "offset " << c.offset << " L " << c.blenderLevels;
        EXPECT_EQ(s.band, 1 << (c.levels + 2));
    }
}

// Without an uncovered part there is no seam to measure to, so the shorter side, 240, sets the
// levels. A limit below that result wins: 3 instead of 5.
TEST(SeamBand, FullyCoveredPatchUsesItsSize)
{
    const cv::Mat mask(240, 320, CV_8UC1, cv::Scalar(255));
    const CStitchCanvas::SeamBand s = CStitchCanvas::seamBand(mask, 0, 7);
    EXPECT_FALSE(s.touches);
    EXPECT_EQ(s.levels, 5); // int(log2(240) - 2)
    EXPECT_EQ(s.band, 128);
    EXPECT_EQ(CStitchCanvas::seamBand(mask, 0, 3).levels, 3);
}

TEST(SeamBand, CoverageAtPatchCornerGivesFiniteBand)
{
    // A covered corner pixel is a boundary point at distance 0 from two edges
    // that does not count as touching them.
    cv::Mat mask = cv::Mat::zeros(120, 160, CV_8UC1);
    mask.at<uchar>(0, 0) = 255;
    // log2(0) is minus infinity, so the distance 0 must not reach the band unchecked. No levels
    // and a band of at most 1 << (0 + 2) = 4 are expected.
    const CStitchCanvas::SeamBand s = CStitchCanvas::seamBand(mask, 0, 3);
    EXPECT_LE(s.levels, 0);
    EXPECT_GE(s.band, 1);
    EXPECT_LE(s.band, 4);

    CStitchCanvas canvas(eFrameRgb24, 160, 120, 400, 300, 200, 150, nullptr, nullptr);
    const cv::Mat patch = texture(mask.size(), 3), frame = texture(mask.size(), 4);
    cv::Mat m = mask.clone(), out;
    ASSERT_NO_THROW(canvas.blendPatch(patch, m, frame, out));
    EXPECT_EQ(out.size(), frame.size());
}

// With no canvas content under the frame nothing may be mixed in, so the match has to be exact.
TEST(BlendPatch, UncoveredPatchTakesTheFrame)
{
    CStitchCanvas canvas(eFrameRgb24, 320, 240, 700, 500, 350, 250, nullptr, nullptr);
    const cv::Mat patch = texture(cv::Size(320, 240), 5), frame = texture(cv::Size(320, 240), 6);
    cv::Mat mask = cv::Mat::zeros(240, 320, CV_8UC1), out;
    canvas.blendPatch(patch, mask, frame, out);
    EXPECT_EQ(maxDiff(out, frame), 0);
}

// On full coverage the patch corner must still continue the surrounding mosaic (250), while the
// centre already shows the new frame (10).
TEST(BlendPatch, CoveredPatchKeepsCanvasBorderAndFrameInside)
{
    CStitchCanvas canvas(eFrameRgb24, 320, 240, 700, 500, 350, 250, nullptr, nullptr);
    const cv::Mat patch(240, 320, CV_8UC3, cv::Scalar::all(250)), frame(240, 320, CV_8UC3, cv::Scalar::all(10));
    cv::Mat mask(240, 320, CV_8UC1, cv::Scalar(255)), out;
    canvas.blendPatch(patch, mask, frame, out);
    EXPECT_NEAR(out.at<cv::Vec3b>(0, 0)[0], 250, 3);
    EXPECT_NEAR(out.at<cv::Vec3b>(120, 160)[0], 10, 3);
}

// A pixel's value is its largest channel, and the offset is frame minus canvas over the covered
// pixels: 120 - 90 = 30, or -30 with the images swapped. An empty mask gives 0, as there is
// nothing to compare.
TEST(BlendPatch, BrightnessOffsetComparesCoveredValues)
{
    const cv::Mat canvasPatch(50, 60, CV_8UC3, cv::Scalar(30, 90, 60)); // value 90
    const cv::Mat frame(50, 60, CV_8UC3, cv::Scalar(120, 20, 20));      // value 120
    cv::Mat mask = cv::Mat::zeros(50, 60, CV_8UC1);
    EXPECT_EQ(CStitchCanvas::brightnessOffset(canvasPatch, frame, mask), 0);
    mask(cv::Rect(0, 0, 10, 10)).setTo(255);
    EXPECT_EQ(CStitchCanvas::brightnessOffset(canvasPatch, frame, mask), 30);
    EXPECT_EQ(CStitchCanvas::brightnessOffset(frame, canvasPatch, mask), -30);
}

TEST(BlendPatch, SeamRegionBlendEqualsWholePatchBlend)
{
    // Canvas covers the left 80 % of the patch: the pyramids run only around
    // the seam, and the result must be that of blending the whole patch.
    const cv::Size size(640, 480);
    CStitchCanvas canvas(eFrameRgb24, size.width, size.height, 1400, 1000, 700, 500, nullptr, nullptr);
    const cv::Mat patch = texture(size, 8), frame = texture(size, 9) * 0.9;
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    mask(cv::Rect(0, 0, 512, 480)).setTo(255);

    // The call gets its own copy of the mask, because the reference below needs the original
    // coverage.
    cv::Mat m = mask.clone(), fast;
    canvas.blendPatch(patch, m, frame, fast);

    const int offset = CStitchCanvas::brightnessOffset(patch, frame, mask);
    const CStitchCanvas::SeamBand seam = CStitchCanvas::seamBand(mask, offset, canvas.blenderLevels());
    ASSERT_TRUE(seam.touches);
    cv::Mat a = cv::Mat::zeros(size, CV_8UC3), full;
    patch.copyTo(a, mask);
    cv::Mat eroded;
    // Erosion pulls the coverage back from the seam by about half the band. The default border
    // value keeps the patch edges from eroding, so the mask shrinks at the seam alone.
    cv::erode(mask, eroded, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(seam.band, seam.band)),
              cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    CPyrBlender(a, frame, eroded, seam.levels).blend().convertTo(full, CV_8U);
    // If the seam region were the whole patch, both results would come from the same area and the
    // comparison would prove nothing.
    ASSERT_LT(CStitchCanvas::seamRegion(eroded, seam.levels).area(), size.area());
    EXPECT_LE(maxDiff(fast, full), 1);
}
