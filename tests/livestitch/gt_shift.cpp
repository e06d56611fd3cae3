// Shift estimation stages of the stitching processor.
#include "support_probe.h"
#include "support_replay.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

namespace {

// Built on the first call and then shared by the tests, so it must not be drawn into. The fixed
// seed gives the same picture on each run.
const cv::Mat& scene()
{
    static const cv::Mat s = replay::makeScene(cv::Size(1600, 1200), 11);
    return s;
}

// Returns float grey pixels of its own, which a test may alter without touching the scene. The
// rectangle must lie inside the 1600 by 1200 scene, or OpenCV throws.
cv::Mat greyAt(cv::Point p, cv::Size size)
{
    cv::Mat g;
    cv::cvtColor(scene()(cv::Rect(p, size)), g, cv::COLOR_RGB2GRAY);
    g.convertTo(g, CV_32F);
    return g;
}

} // namespace

TEST(ShiftEstimate, FrameEqualToReferenceHasNoShift)
{
    CKvProcessor p(640, 480, 0, 0, nullptr, nullptr, nullptr, eFrameRgb24);
    const cv::Mat r = greyAt(cv::Point(300, 300), cv::Size(640, 480));
    const KvProcessorProbe::Shift s = KvProcessorProbe::estimate(p, r, r);
    EXPECT_NEAR(s.dx, 0, 1e-6);
    EXPECT_NEAR(s.dy, 0, 1e-6);
    EXPECT_NEAR(s.a, 1, 1e-3);
    EXPECT_TRUE(s.unambiguous);
}

TEST(ShiftEstimate, KnownShiftsAreMeasuredToHalfAPixel)
{
    struct Case { int w, h, dx, dy; };
    // dx, dy: where the frame's top-left lies in the reference.
    const Case cases[] = {{640, 480, 37, 0},   {640, 480, -52, 21}, {640, 480, 0, -90}, {640, 480, 150, 120},
                          {320, 240, 30, -20}, {320, 240, -60, -45}, {320, 240, 90, 10}};
    for (const Case& c : cases) {
        CKvProcessor p(c.w, c.h, 0, 0, nullptr, nullptr, nullptr, eFrameRgb24);
        // Far enough from the scene's borders for each case: the widest reach is 400 + 150 + 640 =
        // 1190 across and 350 + 120 + 480 = 950 down.
        const cv::Point ref(400, 350);
        const cv::Mat r = greyAt(ref, cv::Size(c.w, c.h));
        // With dx = 37 the frame starts at scene column 437, which is column 37 of the reference,
        // so the expected result has the sign of dx itself.
        const cv::Mat f = greyAt(ref + cv::Point(c.dx, c.dy), cv::Size(c.w, c.h));
        const KvProcessorProbe::Shift s = KvProcessorProbe::estimate(p, f, r);
        EXPECT_NEAR(s.dx, c.dx, 0.5) << c.w << " " << c.dx << "," << c.dy;
        EXPECT_NEAR(s.dy, c.dy, 0.5) << c.w << " " << c.dx << "," << c.dy;
        EXPECT_GT(s.a, 0.9) << c.w << " " << c.dx << "," << c.dy;
    }
}

TEST(ShiftEstimate, BlankFrameFailsFeaturesAndScoresLow)
{
    CKvProcessor p(320, 240, 0, 0, nullptr, nullptr, nullptr, eFrameRgb24);
    const cv::Mat blank(240, 320, CV_32F, cv::Scalar(90));
    const cv::Mat r = greyAt(cv::Point(100, 100), cv::Size(320, 240));
    cv::Point2f off;
    EXPECT_FALSE(KvProcessorProbe::features(p, blank(cv::Rect(0, 0, 200, 200)), r(cv::Rect(0, 0, 200, 200)), off));
    KvProcessorProbe::Shift s{};
    ASSERT_NO_THROW(s = KvProcessorProbe::estimate(p, blank, r));
    EXPECT_LT(s.a, 0.5);
    // Read after estimate(), which sets it. This is where the template ends up for a frame without
    // any features.
    EXPECT_EQ(KvProcessorProbe::templatePos(p), cv::Point(5, 5));
}

TEST(ShiftEstimate, FeatureOffsetBetweenWindows)
{
    CKvProcessor p(640, 480, 0, 0, nullptr, nullptr, nullptr, eFrameRgb24);
    // Both windows see the same scene from different corners: 500 - 488 = 12 and 400 - 417 = -17
    // give the expected offset.
    const cv::Mat f = greyAt(cv::Point(500, 400), cv::Size(300, 300));
    const cv::Mat r = greyAt(cv::Point(488, 417), cv::Size(300, 300));
    cv::Point2f off;
    ASSERT_TRUE(KvProcessorProbe::features(p, f, r, off));
    // A frame point at P lies at P + (12, -17) in the reference window.
    EXPECT_NEAR(off.x, 12, 0.5);
    EXPECT_NEAR(off.y, -17, 0.5);
}

TEST(ShiftEstimate, TemplateStepFindsShiftInItsSearchWindow)
{
    CKvProcessor p(640, 480, 0, 0, nullptr, nullptr, nullptr, eFrameRgb24);
    const cv::Mat r = greyAt(cv::Point(300, 300), cv::Size(640, 480));
    const cv::Mat f = greyAt(cv::Point(323, 289), cv::Size(640, 480));
    // Template of side 120 at (200, 150); search window of side 360 around it.
    const KvProcessorProbe::Shift s = KvProcessorProbe::templ(p, f, r, cv::Point(200, 150), cv::Point(100, 30));
    EXPECT_NEAR(s.dx, 23, 0.3);
    EXPECT_NEAR(s.dy, -11, 0.3);
    EXPECT_GT(s.a, 0.99);
    EXPECT_TRUE(s.unambiguous);
}

TEST(ShiftEstimate, RepeatedPatternIsAmbiguous)
{
    CKvProcessor p(640, 480, 0, 0, nullptr, nullptr, nullptr, eFrameRgb24);
    cv::Mat r = greyAt(cv::Point(300, 300), cv::Size(640, 480)).clone();
    // The template's content also appears 100 pixels to the right, slightly
    // disturbed, so both peaks stay below 0.96 and within 0.12 of each other.
    cv::Mat patch = r(cv::Rect(200, 150, 120, 120)).clone();
    cv::Mat noise(patch.size(), CV_32F);
    cv::randn(noise, 0, 18);
    cv::Mat f = r.clone();
    f(cv::Rect(200, 150, 120, 120)) += noise;
    // Drawn again so that the noise on the second copy differs from that in the frame. With the
    // same noise the copy would match the template perfectly and win outright.
    cv::randn(noise, 0, 18);
    r(cv::Rect(300, 150, 120, 120)) = patch + noise;
    // Starting at column 80, the window reaches column 439 and so holds the original and the whole
    // second copy.
    const KvProcessorProbe::Shift s = KvProcessorProbe::templ(p, f, r, cv::Point(200, 150), cv::Point(80, 30));
    EXPECT_LT(s.a, 0.96);
    EXPECT_FALSE(s.unambiguous);
}

TEST(ShiftEstimate, CentroidOfSymmetricPeakIsThePeak)
{
    cv::Mat s = cv::Mat::zeros(11, 11, CV_32F);
    s.at<float>(5, 5) = 1.0f;
    s.at<float>(5, 4) = s.at<float>(5, 6) = 0.5f;
    s.at<float>(4, 5) = 0.3f;
    s.at<float>(6, 5) = 0.6f;
    const cv::Point2d c = KvProcessorProbe::centroid(s, cv::Point(5, 5));
    EXPECT_NEAR(c.x, 5.0, 1e-6);
    EXPECT_NEAR(c.y, 5.0 + 0.3 / 2.9, 1e-6); // (6 * 0.6 + 4 * 0.3 + 5 * 2) / 2.9
    // At the surface edge the window is limited to the surface.
    const cv::Point2d e = KvProcessorProbe::centroid(s, cv::Point(0, 0));
    EXPECT_GE(e.x, 0);
    EXPECT_GE(e.y, 0);
}

TEST(ShiftEstimate, CentroidRejectsOtherSurfaceTypes)
{
    const cv::Mat s = cv::Mat::zeros(11, 11, CV_64F);
    try {
        KvProcessorProbe::centroid(s, cv::Point(5, 5));
        FAIL() << "no error";
    } catch (const cv::Exception& e) {
        EXPECT_EQ(e.code, cv::Error::StsAssert);
        // The text and function name are compared exactly, so rewording the check or renaming the
        // function breaks this test.
        EXPECT_EQ(e.err, "CV_32FC1 == src.type()");
        EXPECT_EQ(e.func, "CKvProcessor::weightedCentroid");
    }
}

TEST(ShiftEstimate, CornerThresholdStaysInItsRange)
{
    const cv::Mat blank(100, 100, CV_8U, cv::Scalar(77));
    EXPECT_EQ(KvProcessorProbe::fastThreshold(blank), 3);
    cv::Mat noise(100, 100, CV_8U);
    cv::randu(noise, 0, 256);
    EXPECT_EQ(KvProcessorProbe::fastThreshold(noise), 30);
    cv::Mat mid;
    // Copied out first so that the grey conversion in place cannot reach the shared scene.
    scene()(cv::Rect(0, 0, 300, 300)).copyTo(mid);
    cv::cvtColor(mid, mid, cv::COLOR_RGB2GRAY);
    const int t = KvProcessorProbe::fastThreshold(mid);
    EXPECT_GE(t, 3);
    EXPECT_LE(t, 30);
    // An image of 2 by 2 pixels has hardly any neighbours to measure, and must still give the
    // lower limit.
    EXPECT_EQ(KvProcessorProbe::fastThreshold(cv::Mat(2, 2, CV_8U, cv::Scalar(1))), 3);
}
