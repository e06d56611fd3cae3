// OpenCV's pyramid steps taken a band of rows at a time give the rows of
// the whole-image steps, wherever the bands end.

#include "edf/edfbandpyr.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {

// Draws from the caller's generator, so successive images differ while the seed in each test fixes
// the whole sequence. The upper bound is exclusive: 8-bit images take 0 to 255, and any other
// depth takes values from -1 up to 1.
cv::Mat randomImage(cv::Size size, int type, cv::RNG& rng)
{
    cv::Mat m(size, type);
    if (CV_MAT_DEPTH(type) == CV_8U)
        rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    else
        rng.fill(m, cv::RNG::UNIFORM, -1.0, 1.0);
    return m;
}

const int kTypes[] = {CV_32FC3, CV_32FC1, CV_8UC3, CV_8UC1};
const int kHeights[] = {1, 2, 3, 9, 17, 34, 68, 135};
const int kWidths[] = {1, 5, 60, 243};
const int kBands[] = {1, 2, 3, 8, 32};

} // namespace

// Each banded result is compared with one cv::pyrDown of the whole source, and downLevel is held
// to the same image afterwards.
TEST(EdfBandPyr, ReducedBandsAreTheWholeImageRows)
{
    cv::RNG rng(11);
    for (const int type : kTypes) {
        for (const int h : kHeights) {
            for (const int w : kWidths) {
                const cv::Mat src = randomImage(cv::Size(w, h), type, rng);
                cv::Mat whole;
                // Half sizes round up, so a width of 5 gives 3 and a width of 1 stays 1.
                cv::pyrDown(src, whole, cv::Size((w + 1) / 2, (h + 1) / 2), cv::BORDER_REFLECT_101);
                for (const int band : kBands) {
                    // The fill of 77 makes a row that no band writes show up in the comparison.
                    cv::Mat banded(whole.size(), type, cv::Scalar::all(77));
                    for (int first = 0; first < banded.rows; first += band) {
                        const int end = std::min(banded.rows, first + band);
                        const cv::Range r = CEdfBandPyr::downWindow(first, end, h);
                        // The clone holds nothing but the window's rows, so downBand can't find
                        // the neighbouring rows of src around it. The start of the window tells it
                        // where those rows lie in the full height h, which it needs to place them.
                        CEdfBandPyr::downBand(src.rowRange(r).clone(), r.start, h, banded, first, end);
                    }
                    EXPECT_EQ(cv::norm(banded, whole, cv::NORM_INF), 0.0)
                        << "type " << type << ", " << w << " x " << h << ", bands of " << band;
                }
                cv::Mat level;
                CEdfBandPyr::downLevel(src, level);
                EXPECT_EQ(cv::norm(level, whole, cv::NORM_INF), 0.0) << "type " << type << ", " << w << " x " << h;
            }
        }
    }
}

TEST(EdfBandPyr, ExpandedBandsAreTheWholeImageRows)
{
    cv::RNG rng(12);
    for (const int type : kTypes) {
        for (const int h : kHeights) {
            for (const int w : kWidths) {
                // Both sizes that reduce to the source: even and odd.
                for (const int odd : {0, 1}) {
                    // A width of 5 expands to 10 or 9, and both halve back to 5 when rounded up. A
                    // side of 1 is exempt from the odd case and expands to 2 both times.
                    const cv::Size big(2 * w - (w > 1 ? odd : 0), 2 * h - (h > 1 ? odd : 0));
                    const cv::Mat src = randomImage(cv::Size(w, h), type, rng);
                    cv::Mat whole;
                    cv::pyrUp(src, whole, big, cv::BORDER_REFLECT_101);
                    for (const int band : kBands) {
                        cv::Mat banded(big, type, cv::Scalar::all(77));
                        for (int first = 0; first < big.height; first += band) {
                            const int end = std::min(big.height, first + band);
                            const cv::Mat rows = CEdfBandPyr::upBand(src, big, first, end, CEdfBandPyr::eUpFirst);
                            // The copy below needs exactly as many rows as the target range, also
                            // for a last band cut short by the image's end.
                            ASSERT_EQ(rows.rows, end - first);
                            rows.copyTo(banded.rowRange(first, end));
                        }
                        EXPECT_EQ(cv::norm(banded, whole, cv::NORM_INF), 0.0)
                            << "type " << type << ", " << big << ", bands of " << band;
                    }
                }
            }
        }
    }
}
