// The focus-stack fuser's row steps give what OpenCV's whole-image calls
// and the fuser's own rules give, value for value, on sizes whose rows end
// on and off the vector width.

#include "edf/edfdetailrows.h"
#include "edf/stackfuser.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Three-channel rows hold 3 * w values, so a width that fills whole vectors with one channel may
// leave a rest with three, and the other way round.
const int kWidths[] = {1, 2, 3, 4, 5, 8, 9, 10, 11, 17, 33, 120};
const int kHeights[] = {1, 2, 3, 5, 16};

} // namespace

// The expected map is built from one whole-image cv::Laplacian, while addLaplacian adds to the map
// in place, a row per call, and takes its neighbours from g.
TEST(EdfDetailRows, LaplacianMagnitudeAddsAsOpenCvsLaplacian)
{
    cv::RNG rng(31);
    for (const int type : {CV_8UC3, CV_8UC1}) {
        for (const int w : kWidths) {
            for (const int h : kHeights) {
                cv::Mat g(h, w, type);
                rng.fill(g, cv::RNG::UNIFORM, 0, 256);
                cv::Mat map(h, w, CV_16SC(g.channels()));
                // Near the top of the range too, where the sum saturates.
                rng.fill(map, cv::RNG::UNIFORM, 0, 32768);
                cv::Mat lap;
                // Aperture 1 is the plain kernel of four neighbours minus four times the centre.
                // From 8-bit input it stays within -1020 to 1020, so 16 bits hold it without loss.
                cv::Laplacian(g, lap, CV_16S, 1, 1, 0, cv::BORDER_REFLECT_101);
                cv::Mat want = map.clone();
                for (int y = 0; y < h; ++y) {
                    for (int k = 0; k < w * g.channels(); ++k) {
                        short& v = want.ptr<short>(y)[k];
                        // The sum is formed in int and then limited: 32700 + 200 gives 32767 and
                        // doesn't wrap to a negative value.
                        v = cv::saturate_cast<short>(int(v) + std::abs(int(lap.ptr<short>(y)[k])));
                    }
                }
                for (int y = 0; y < h; ++y)
                    CEdfDetailRows::addLaplacian(g, y, map.ptr<short>(y));
                EXPECT_EQ(cv::norm(map, want, cv::NORM_INF), 0.0) << "type " << type << ", " << w << " x " << h;
            }
        }
    }
}

TEST(EdfDetailRows, DoubledRowsAreOpenCvsBilinearResize)
{
    cv::RNG rng(32);
    for (const int type : {CV_16SC3, CV_16SC1}) {
        for (const int w : kWidths) {
            for (const int h : kHeights) {
                cv::Mat src(h, w, type);
                // Detail maps are not negative, but the rule holds for any value.
                rng.fill(src, cv::RNG::UNIFORM, -32768, 32768);
                const cv::Size big(2 * w, 2 * h);
                // The exact double in both directions is what Doubler is used for here, so the
                // test stops if the size check disagrees.
                ASSERT_TRUE(CEdfDetailRows::doubles(src.size(), big));
                cv::Mat want;
                cv::resize(src, want, big, 0, 0, cv::INTER_LINEAR);
                cv::Mat rows(big, type, cv::Scalar::all(77));
                // The caller owns the scratch memory and the Doubler reports how many floats it
                // needs for this source. One buffer serves all the bands in turn.
                std::vector<float> scratch(CEdfDetailRows::Doubler::scratchFloats(src));
                for (const int band : {1, 3, 64}) {
                    for (int first = 0; first < big.height; first += band) {
                        // Each band starts a new Doubler on scratch that still holds the previous
                        // band's values. Its rows must therefore come out right from any starting
                        // row, without relying on what was left there.
                        CEdfDetailRows::Doubler up(src, scratch.data());
                        for (int y = first; y < std::min(big.height, first + band); ++y)
                            up.row(y, rows.ptr<short>(y));
                    }
                    EXPECT_EQ(cv::norm(rows, want, cv::NORM_INF), 0.0) << "type " << type << ", " << w << " x " << h << ", bands of " << band;
                }
            }
        }
    }
    // The height doubles from 4 to 8, but the width would have to be 10, and one side that fails
    // is enough.
    EXPECT_FALSE(CEdfDetailRows::doubles(cv::Size(5, 4), cv::Size(9, 8)));
}

TEST(EdfDetailRows, ChannelMaxTakesEachPixelsLargest)
{
    cv::RNG rng(33);
    for (const int w : kWidths) {
        cv::Mat v(1, w, CV_16SC3);
        // Negative values matter here: the largest of -5, -9 and -7 is -5, not 0.
        rng.fill(v, cv::RNG::UNIFORM, -32768, 32768);
        std::vector<short> out(static_cast<size_t>(w));
        CEdfDetailRows::channelMax(v.ptr<short>(), out.data(), w);
        for (int x = 0; x < w; ++x) {
            const cv::Vec3s p = v.at<cv::Vec3s>(0, x);
            EXPECT_EQ(out[size_t(x)], std::max(std::max(p[0], p[1]), p[2])) << "width " << w << ", pixel " << x;
        }
    }
}

TEST(EdfDetailRows, WeightsAreTheFusersWeight)
{
    cv::RNG rng(34);
    const int n = 4096;
    std::vector<short> fused(n), fresh(n);
    std::vector<float> w(n);
    // The thresholds run from 0 up to 65535, the largest difference that two 16-bit values can
    // have.
    for (const int threshold : {0, 1, 7, 300, 65535}) {
        for (int k = 0; k < n; ++k) {
            // Small differences (the table) and large ones, negatives and
            // both ends of the range.
            const int base = rng.uniform(-32768, 32768);
            // Every third pair may lie up to 40000 apart and the others up to 3000, before
            // saturation pulls the fresh value back into range.
            const int spread = k % 3 == 0 ? 40000 : 3000;
            fused[size_t(k)] = cv::saturate_cast<short>(base);
            fresh[size_t(k)] = cv::saturate_cast<short>(base + rng.uniform(-spread, spread));
        }
        // These two pairs differ by 65535 in either direction, which doesn't fit a short, so the
        // difference has to be taken in a wider type.
        fused[0] = 32767;
        fresh[0] = -32768;
        fused[1] = -32768;
        fresh[1] = 32767;
        CEdfDetailRows::weights(fused.data(), fresh.data(), threshold, w.data(), n);
        for (int k = 0; k < n; ++k) {
            const float want = CStackFuser::weight(fused[size_t(k)], fresh[size_t(k)], threshold);
            // Equality is exact, with no tolerance: the row version must give the same float as
            // the single-value function.
            ASSERT_EQ(w[size_t(k)], want) << fused[size_t(k)] << " / " << fresh[size_t(k)] << ", threshold " << threshold;
        }
    }
}

TEST(EdfDetailRows, MixRoundsEachShareAndSaturates)
{
    cv::RNG rng(35);
    // There are three bytes but one weight to a pixel, so each weight has to be spread over three
    // neighbouring values.
    for (const int pixels : {1, 3, 4, 5, 8, 13, 64}) {
        std::vector<uchar> f(size_t(3 * pixels)), c(size_t(3 * pixels)), out(size_t(3 * pixels));
        std::vector<float> w(static_cast<size_t>(pixels));
        for (int k = 0; k < 3 * pixels; ++k) {
            f[size_t(k)] = uchar(rng.uniform(0, 256));
            c[size_t(k)] = uchar(rng.uniform(0, 256));
        }
        // Pixel 0 has a weight of exactly 0.5 at every length, which the saturating case below
        // depends on.
        for (int x = 0; x < pixels; ++x)
            w[size_t(x)] = x % 4 == 0 ? 0.5f : float(rng.uniform(0.0, 1.0));
        // Halves that round up on both sides: 255 * 0.5 twice gives 256.
        f[0] = c[0] = 255;
        CEdfDetailRows::mix(f.data(), c.data(), w.data(), out.data(), pixels);
        for (int k = 0; k < 3 * pixels; ++k) {
            const float wf = w[size_t(k / 3)];
            // cvRound takes halves to the even number, and each share is rounded before the sum.
            // Two values of 1 at weight 0.5 thus give 0 + 0 = 0, where rounding the sum would give
            // 1.
            const int v = cvRound(f[size_t(k)] * wf) + cvRound(c[size_t(k)] * (1.0f - wf));
            EXPECT_EQ(int(out[size_t(k)]), std::min(255, v)) << pixels << " pixels, value " << k;
        }
    }
}
