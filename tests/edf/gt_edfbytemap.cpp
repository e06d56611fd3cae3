// Brightness tables applied to rows give cv::LUT's bytes, whether the table
// is a scaling that a fraction gives or any other table; grey rows are
// cv::cvtColor's.

#include "edf/edfbytemap.h"
#include "edf/edfgreyrows.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The const_cast only satisfies the constructor of cv::Mat, which takes writable memory. The clone
// then owns its 256 bytes and doesn't depend on the table's lifetime.
cv::Mat lutOf(const uchar* table)
{
    return cv::Mat(1, 256, CV_8UC1, const_cast<uchar*>(table)).clone();
}

} // namespace

TEST(EdfByteMap, RowsTakeTheirTableEntries)
{
    cv::RNG rng(41);
    std::vector<std::vector<uchar>> tables;
    // The engine's scalings, darker and brighter, from many sums.
    for (int k = 0; k < 200; ++k) {
        const int64_t e = rng.uniform(1000, 5000000);
        const int64_t d = rng.uniform(1000, 5000000);
        // The target lies midway between the two sums, and each entry is i * target / e, truncated
        // and limited to 255. With e = 1000 and d = 3000 the target is 2000, so 100 maps to 200
        // and 128 would give 256 and becomes 255.
        const int64_t target = (d + e) / 2;
        std::vector<uchar> t(256);
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = uchar(std::min<int64_t>(255, i * target / e));
        tables.push_back(t);
    }
    // The identity, and tables that are no scaling at all.
    std::vector<uchar> identity(256), shuffled(256);
    for (int i = 0; i < 256; ++i) {
        identity[size_t(i)] = uchar(i);
        // As 97 is odd, each byte value appears exactly once, but out of order: 2 maps to 207 and
        // 3 to 304 - 256 = 48.
        shuffled[size_t(i)] = uchar((i * 97 + 13) % 256);
    }
    tables.push_back(identity);
    tables.push_back(shuffled);
    for (const int n : {1, 2, 15, 16, 17, 33, 1000}) {
        std::vector<uchar> src(static_cast<size_t>(n));
        for (uchar& v : src)
            v = uchar(rng.uniform(0, 256));
        // Even a row of one byte then looks up the table's last entry.
        src[0] = 255;
        for (const std::vector<uchar>& t : tables) {
            const CEdfByteMap map(t.data());
            std::vector<uchar> out(size_t(n), 7);
            map.map(src.data(), out.data(), n);
            cv::Mat want;
            cv::LUT(cv::Mat(1, n, CV_8UC1, src.data()), lutOf(t.data()), want);
            EXPECT_EQ(cv::norm(cv::Mat(1, n, CV_8UC1, out.data()), want, cv::NORM_INF), 0.0) << "n " << n;
            // Source and destination may be the same memory, and the bytes must not differ from
            // those of the separate output.
            std::vector<uchar> inPlace = src;
            map.map(inPlace.data(), inPlace.data(), n);
            EXPECT_EQ(inPlace, out) << "n " << n;
        }
    }
    EXPECT_TRUE(CEdfByteMap(identity.data()).identity());
    EXPECT_FALSE(CEdfByteMap(shuffled.data()).identity());
}

TEST(EdfGreyRows, GreyIsOpenCvsRgbToGrey)
{
    cv::RNG rng(42);
    for (const int w : {1, 15, 16, 17, 40, 333}) {
        cv::Mat rgb(3, w, CV_8UC3);
        rng.fill(rgb, cv::RNG::UNIFORM, 0, 256);
        // White gives the largest weighted sum of the three channels, and it is present at each
        // width, even 1.
        rgb.at<cv::Vec3b>(0, 0) = cv::Vec3b(255, 255, 255);
        cv::Mat want;
        cv::cvtColor(rgb, want, cv::COLOR_RGB2GRAY);
        cv::Mat grey(rgb.size(), CV_8UC1);
        for (int y = 0; y < rgb.rows; ++y)
            CEdfGreyRows::grey(rgb.ptr<uchar>(y), grey.ptr<uchar>(y), w);
        EXPECT_EQ(cv::norm(grey, want, cv::NORM_INF), 0.0) << "width " << w;
    }
}
