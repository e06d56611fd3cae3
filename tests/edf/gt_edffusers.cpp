// The pyramid fuser in both modes and the focus-stack fuser.

#include "support_focusstack.h"

#include "edf/pyrfuser.h"
#include "edf/stackfuser.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace edftest;

namespace {

// Only the focus-stack mode has a class of its own. Any other value goes on to CPyrFuser, which
// receives the mode.
std::unique_ptr<CEdfFuser> makeFuser(int mode)
{
    if (mode == eEdfFocusStack)
        return std::unique_ptr<CEdfFuser>(new CStackFuser());
    return std::unique_ptr<CEdfFuser>(new CPyrFuser(mode));
}

// An empty kernel size lets OpenCV derive the size from sigma.
cv::Mat blurred(const cv::Mat& m, double sigma)
{
    cv::Mat b;
    cv::GaussianBlur(m, b, cv::Size(), sigma);
    return b;
}

} // namespace

// The second fuse works on the result of the first, so a rounding error that grew from frame to
// frame would show. One grey level of difference is allowed.
TEST(EdfFusers, SameFrameReproducesIt)
{
    const cv::Mat scene = makeScene({160, 120}, 2);
    for (int mode : {eEdfPyramidMax, eEdfPyramidWeighted, eEdfFocusStack}) {
        std::unique_ptr<CEdfFuser> fuser = makeFuser(mode);
        fuser->reset(scene);
        cv::Mat out;
        fuser->fuse(scene, out);
        fuser->fuse(scene, out);
        EXPECT_LE(cv::norm(out, scene, cv::NORM_INF), 1.0) << "mode " << mode;
    }
}

TEST(EdfFusers, FrameOfAnotherSizeFailsWithoutEndingTheProcess)
{
    const cv::Mat first = makeScene({64, 64}, 1);
    const cv::Mat other = makeScene({32, 32}, 1);
    for (int mode : {eEdfPyramidMax, eEdfPyramidWeighted, eEdfFocusStack}) {
        std::unique_ptr<CEdfFuser> fuser = makeFuser(mode);
        fuser->reset(first);
        cv::Mat out;
        // There is no second reset after the failed call, so the size check must leave the stored
        // series as reset made it.
        EXPECT_THROW(fuser->fuse(other, out), cv::Exception) << "mode " << mode;
        // The fuser still works for frames of its series.
        fuser->fuse(first, out);
        EXPECT_LE(cv::norm(out, first, cv::NORM_INF), 1.0) << "mode " << mode;
    }
}

// The expected image is built channel by channel from the two pyramids and then collapsed. It must
// match the fuser's output exactly, so buildPyramid and collapse have to follow the same
// arithmetic as fuse.
TEST(EdfPyrFuser, KeepsTheCoefficientOfLargerMagnitude)
{
    const cv::Mat a = makeScene({96, 80}, 4);
    cv::Mat b = blurred(makeScene({96, 80}, 9), 1.5);
    CPyrFuser fuser(eEdfPyramidMax);
    fuser.reset(a);
    cv::Mat out;
    fuser.fuse(b, out);

    for (int c = 0; c < 3; ++c) {
        CPyrFuser::Pyramid pa, pb, work;
        cv::Mat tmp;
        CPyrFuser::buildPyramid(a, c, pa, tmp);
        CPyrFuser::buildPyramid(b, c, pb, tmp);
        for (int i = 0; i < CPyrFuser::kLevels; ++i) {
            // The comparison gives a mask of 255 where b's coefficient is strictly larger in
            // magnitude. On a tie, the coefficient of a, the stored frame, stays. The copy takes
            // the signed value from pb, not its magnitude.
            cv::Mat keepB = cv::abs(pb[i]) > cv::abs(pa[i]);
            pb[i].copyTo(pa[i], keepB);
        }
        cv::Mat want;
        CPyrFuser::collapse(pa, work, want);
        cv::Mat got;
        cv::extractChannel(out, got, c);
        EXPECT_EQ(cv::norm(got, want, cv::NORM_INF), 0.0) << "channel " << c;
    }
}

TEST(EdfPyrFuser, WeightedModeKeepsStoredDetailAgainstAFlatFrame)
{
    const cv::Mat a = makeScene({128, 96}, 6);
    const cv::Mat flat(a.size(), CV_8UC3, cv::Scalar::all(128));
    CPyrFuser fuser(eEdfPyramidWeighted);
    fuser.reset(a);
    cv::Mat out;
    fuser.fuse(flat, out);
    // Only the residual (brightness) may move; the detail stays.
    cv::Mat la, lo;
    // The Laplacian is zero for a constant offset, so a change in overall brightness alone doesn't
    // count as lost detail.
    cv::Laplacian(a, la, CV_16S, 1);
    cv::Laplacian(out, lo, CV_16S, 1);
    // total() counts pixels and not channels, hence the further division by 3. The limit is a mean
    // difference of one per channel value.
    EXPECT_LE(cv::norm(la, lo, cv::NORM_L1) / la.total() / 3, 1.0);
}

// Where brightest over darkest is above 10, the threshold is a tenth of the brightest; otherwise
// it is the darkest, and at least 1. For 4 and 30 the ratio is 7.5, so the result is 4.
TEST(EdfStackFuser, BlockThreshold)
{
    struct Case { int lowMean; int highMean; int want; };
    const Case cases[] = {
        {0, 0, 1},     // nothing anywhere
        {0, 10, 1},    // darkest block counts as 1: 10 / 1 is not above 10
        {0, 50, 5},    // a tenth of the brightest
        {20, 20, 20},  // even detail: the darkest block
        {4, 30, 4},
    };
    for (const Case& c : cases) {
        // One 8 x 8 square, aligned to multiples of 8, gets the high value, and the rest of the
        // map keeps the low one.
        cv::Mat map(64, 64, CV_16SC1, cv::Scalar(c.lowMean));
        map(cv::Rect(8, 8, 8, 8)).setTo(c.highMean);
        EXPECT_EQ(CStackFuser::blockThreshold(map), c.want) << c.lowMean << "/" << c.highMean;
    }
}

// The stored map's value comes first and the new frame's second, and the result is the new frame's
// share. Swapping the two would favour the blurrier image.
TEST(EdfStackFuser, WeightFollowsTheSharperMap)
{
    EXPECT_FLOAT_EQ(CStackFuser::weight(100, 100, 10), 0.5f);
    EXPECT_GT(CStackFuser::weight(10, 400, 10), 0.999f);
    EXPECT_LT(CStackFuser::weight(400, 10, 10), 0.001f);
}

TEST(EdfStackFuser, MuchSharperFrameTakesOver)
{
    const cv::Mat sharp = makeScene({128, 96}, 8);
    const cv::Mat soft = blurred(sharp, 4.0);
    CStackFuser fuser;
    fuser.reset(soft);
    cv::Mat out;
    fuser.fuse(sharp, out);
    // For 8-bit images 35 dB means a root mean square error of about 4.5 grey levels.
    EXPECT_GT(cv::PSNR(out, sharp), 35.0);
}

namespace {

// The stack fuser's steps on whole images, written out.
cv::Mat wholeFocusMap(const cv::Mat& image, int c)
{
    // The map is built from coarse to fine: each level enlarges the sum so far and adds the
    // magnitude of its own Laplacian. Detail at any scale thus ends up in one map of full size.
    cv::Mat channel;
    cv::extractChannel(image, channel, c);
    std::vector<cv::Mat> g;
    // A maximum level of 7 gives eight images, with g[0] the channel itself. A size of 203 x 151
    // shrinks to 102 x 76 and in the end to 2 x 2.
    cv::buildPyramid(channel, g, 7, cv::BORDER_REFLECT_101);
    cv::Mat map = cv::Mat::zeros(g[7].size(), CV_16SC1);
    for (int level = 7; level >= 0; --level) {
        if (level < 7) {
            cv::Mat up;
            // The target is the level's own size, because rounded halves don't always double back:
            // 2 x 2 has to become 4 x 3 here.
            cv::resize(map, up, g[size_t(level)].size(), 0, 0, cv::INTER_LINEAR);
            map = up;
        }
        cv::Mat lap;
        cv::Laplacian(g[size_t(level)], lap, CV_16S, 1, 1, 0, cv::BORDER_REFLECT_101);
        for (int y = 0; y < map.rows; ++y)
            for (int x = 0; x < map.cols; ++x)
                map.at<short>(y, x) = cv::saturate_cast<short>(map.at<short>(y, x) + std::abs(int(lap.at<short>(y, x))));
    }
    return map;
}

cv::Mat wholeMaxFocusMap(const cv::Mat& image)
{
    // Zero is a valid start for the maximum, since sums of magnitudes are never negative.
    cv::Mat m = cv::Mat::zeros(image.size(), CV_16SC1);
    for (int c = 0; c < 3; ++c)
        cv::max(m, wholeFocusMap(image, c), m);
    return m;
}

cv::Mat wholeStackFusion(const cv::Mat& frame, const cv::Mat& fused)
{
    const cv::Mat fn = wholeMaxFocusMap(frame);
    const cv::Mat fc = wholeMaxFocusMap(fused);
    // The threshold comes from the new frame's map alone, and the stored image's map has no part
    // in it.
    const int t = CStackFuser::blockThreshold(fn);
    cv::Mat w(frame.size(), CV_32FC1);
    for (int y = 0; y < w.rows; ++y)
        for (int x = 0; x < w.cols; ++x)
            w.at<float>(y, x) = CStackFuser::weight(fc.at<short>(y, x), fn.at<short>(y, x), t);
    cv::Mat smoothed;
    // The weights are smoothed, not the images, so the choice between the images changes gradually
    // from pixel to pixel.
    cv::GaussianBlur(w, smoothed, cv::Size(3, 3), 1.0, 1.0, cv::BORDER_REFLECT_101);
    cv::Mat out(frame.size(), CV_8UC3);
    for (int y = 0; y < out.rows; ++y) {
        for (int x = 0; x < out.cols; ++x) {
            const float wf = smoothed.at<float>(y, x);
            for (int k = 0; k < 3; ++k) {
                // The shares are rounded one by one, so 255 in both images at weight 0.5 gives 128
                // + 128 = 256, which the limit below brings back to 255.
                const int v = cvRound(frame.at<cv::Vec3b>(y, x)[k] * wf) + cvRound(fused.at<cv::Vec3b>(y, x)[k] * (1.0f - wf));
                out.at<cv::Vec3b>(y, x)[k] = uchar(std::min(255, v));
            }
        }
    }
    return out;
}

} // namespace

// The fuser's passes in bands of rows give what the steps on whole images
// give, frame after frame, on a size whose bands end unevenly.
TEST(EdfStackFuser, BandsGiveTheWholeImageSteps)
{
    const cv::Mat sharp = makeScene({203, 151}, 3);
    const cv::Mat frames[] = {blurred(sharp, 3.0), sharp, blurred(makeScene({203, 151}, 5), 1.0)};
    CStackFuser fuser;
    fuser.reset(frames[0]);
    cv::Mat fused = frames[0].clone();
    for (size_t k = 1; k < 3; ++k) {
        cv::Mat out;
        fuser.fuse(frames[k], out);
        const cv::Mat want = wholeStackFusion(frames[k], fused);
        EXPECT_EQ(cv::norm(out, want, cv::NORM_INF), 0.0) << "frame " << k;
        // The next round builds on the expected image and not on the fuser's output, so the
        // reference series never takes over an error of the fuser.
        fused = want;
    }
}

// The vectorised merge of eEdfPyramidMax against the rule written out, on runs that
// end off the vector width, with ties, signs and the residual (no u).
TEST(EdfPyrFuser, MergeMaxKeepsLargerMagnitudeTiesStored)
{
    // The runs include lengths below, on and past multiples of four, so values after the last full
    // vector are checked too.
    const int lengths[] = {1, 3, 4, 7, 16, 37};
    cv::RNG rng(5);
    for (const int n : lengths) {
        for (const bool expanded : {true, false}) {
            std::vector<float> g(n), u(n), d(n);
            for (int k = 0; k < n; ++k) {
                // The integers -4 to 4 become quarters from -1 to 1. Floats hold these and their
                // differences exactly, so the results can be compared for equality.
                g[k] = float(rng.uniform(-4, 5)) * 0.25f;
                u[k] = expanded ? float(rng.uniform(-4, 5)) * 0.25f : 0.0f;
                d[k] = float(rng.uniform(-4, 5)) * 0.25f; // quarters: many ties
            }
            // The expected values start from a copy because mergeMax overwrites d in place.
            std::vector<float> want = d;
            for (int k = 0; k < n; ++k) {
                const float v = g[k] - u[k];
                // The comparison is strict and ignores the sign: against a stored 0.5, a new -0.5
                // changes nothing, while -0.75 replaces it and keeps its minus.
                if (std::fabs(v) > std::fabs(want[k]))
                    want[k] = v;
            }
            // A null u stands for nothing to subtract, which matches the zeros used for the
            // expected values.
            CPyrFuser::mergeMax(g.data(), expanded ? u.data() : nullptr, d.data(), n);
            EXPECT_EQ(d, want) << "n " << n << (expanded ? " expanded" : " residual");
        }
    }
}
