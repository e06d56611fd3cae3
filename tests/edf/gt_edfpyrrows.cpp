// The float pyramid rows made one at a time are OpenCV's whole-image
// pyrDown and pyrUp, to the last bit, on sizes whose rows end on and off
// the vector width, for one and three channels, wherever bands start.

#include "edf/edfpyrrows.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The generator is passed by reference and moves on with each call, so the images differ from one
// another, while the fixed seed in each test makes a failure repeatable.
cv::Mat randomImage(cv::Size size, int type, cv::RNG& rng)
{
    cv::Mat m(size, type);
    rng.fill(m, cv::RNG::UNIFORM, -1.0, 1.0);
    return m;
}

// Bitwise equality: the same floats, not only close ones.
bool sameBits(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type())
        return false;
    // Counts only the pixels of a row, since the bytes between rows are undefined. Comparing bytes
    // also tells 0.0 from -0.0, which a float comparison would call equal.
    const size_t bytes = size_t(a.cols) * a.elemSize();
    for (int y = 0; y < a.rows; ++y) {
        if (std::memcmp(a.ptr(y), b.ptr(y), bytes) != 0)
            return false;
    }
    return true;
}

const int kTypes[] = {CV_32FC3, CV_32FC1};
const int kSizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 23, 34, 61, 135, 243, 480};
// Bands of 1 make a new object for every row, 3 starts bands on both even and odd rows, and 16
// takes up to 16 rows with one object.
const int kBands[] = {1, 3, 16};

} // namespace

TEST(EdfPyrRows, ReducedRowsAreOpenCvsPyrDown)
{
    cv::RNG rng(21);
    for (const int type : kTypes) {
        for (const int w : kSizes) {
            for (const int h : {1, 2, 3, 5, 8, 17}) {
                const cv::Mat src = randomImage(cv::Size(w, h), type, rng);
                cv::Mat whole;
                cv::pyrDown(src, whole, cv::Size(), cv::BORDER_REFLECT_101);
                // The rows already lie in memory, so the buffer offered as the second argument is
                // left unused and a pointer into the source is returned.
                const auto sourceRow = [&](int y, float*) { return src.ptr<float>(y); };
                using Down = CEdfPyrRows::Down<decltype(sourceRow)>;
                for (const int band : kBands) {
                    // Source values lie between -1 and 1 and reduction averages them, so a pixel
                    // left at 77 cannot match.
                    cv::Mat rows(whole.size(), type, cv::Scalar::all(77));
                    std::vector<float> scratch(Down::scratchFloats(src.size(), src.channels()));
                    for (int first = 0; first < rows.rows; first += band) {
                        // Each band gets a new object on the same scratch memory, which still
                        // holds the previous band's rows. The result must not depend on them or on
                        // where a band starts: a height of 17 gives 9 rows, so bands of 3 start at
                        // 0, 3 and 6.
                        Down down(src.size(), src.channels(), sourceRow, scratch.data());
                        for (int y = first; y < std::min(rows.rows, first + band); ++y)
                            down.row(y, rows.ptr<float>(y));
                    }
                    EXPECT_TRUE(sameBits(rows, whole)) << "type " << type << ", " << w << " x " << h << ", bands of " << band;
                }
                cv::Mat level;
                CEdfPyrRows::reduceLevel(src, level);
                EXPECT_TRUE(sameBits(level, whole)) << "type " << type << ", " << w << " x " << h;
            }
        }
    }
}

TEST(EdfPyrRows, ExpandedRowsAreOpenCvsPyrUp)
{
    cv::RNG rng(22);
    for (const int type : kTypes) {
        for (const int w : kSizes) {
            for (const int h : {1, 2, 3, 5, 8, 17}) {
                // Both sizes that reduce to the source: even and odd.
                for (const int odd : {0, 1}) {
                    // A width of 5 is expanded to 10 and to 9, which both reduce to 5 again. A
                    // side of 1 becomes 2 in both rounds.
                    const cv::Size big(2 * w - (w > 1 ? odd : 0), 2 * h - (h > 1 ? odd : 0));
                    const cv::Mat src = randomImage(cv::Size(w, h), type, rng);
                    cv::Mat whole;
                    cv::pyrUp(src, whole, big, cv::BORDER_REFLECT_101);
                    const int n = big.width * src.channels();
                    for (const int band : kBands) {
                        cv::Mat rows(big, type, cv::Scalar::all(77));
                        std::vector<float> scratch(CEdfPyrRows::Up::scratchFloats(src));
                        for (int first = 0; first < big.height; first += band) {
                            CEdfPyrRows::Up up(src, big, scratch.data());
                            for (int y = first; y < std::min(big.height, first + band); ++y) {
                                // Chooses the output row that the following get() calls read, so
                                // it must come before them.
                                up.select(y);
                                // In two pieces, as callers take rows in chunks.
                                const int half = n / 2;
                                up.get(0, half, rows.ptr<float>(y));
                                // Ranges count floats, with the end excluded, and output starts at
                                // the given pointer, hence the added half. The cut may fall inside
                                // a pixel: 9 pixels of 3 channels make 27 floats, and half = 13
                                // splits the fifth pixel.
                                up.get(half, n, rows.ptr<float>(y) + half);
                            }
                        }
                        EXPECT_TRUE(sameBits(rows, whole)) << "type " << type << ", " << big << ", bands of " << band;
                    }
                }
            }
        }
    }
}
