// The alignment grid gives the plain cost's sums and counts for any level
// size and mapping.

#include "edf/edfaligngrid.h"
#include "edf/edfengine.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

namespace {

struct Mapping
{
    int dx;
    int dy;
    float s;
};

struct GridCase
{
    cv::Size size;
    Mapping mapping;
};

class EdfAlignGridCost : public ::testing::TestWithParam<GridCase>
{
};

TEST_P(EdfAlignGridCost, EqualsThePlainCost)
{
    const GridCase c = GetParam();
    cv::RNG rng(unsigned(c.size.area()) + 7);
    cv::Mat r(c.size, CV_8UC1);
    cv::Mat f(c.size, CV_8UC1);
    rng.fill(r, cv::RNG::UNIFORM, 0, 256);
    rng.fill(f, cv::RNG::UNIFORM, 0, 256);
    const Mapping& m = c.mapping;
    const CEdfEngine::Cost want = CEdfEngine::alignmentCost(r, f, m.dx, m.dy, m.s);
    const CEdfEngine::Cost got = CEdfAlignGrid(f).cost(r, m.dx, m.dy, m.s);
    EXPECT_EQ(got.sum, want.sum);
    EXPECT_EQ(got.count, want.count);
}

// Sizes on both sides of the grid's change of spacing at 300 pixels, and
// mappings that keep every point inside, push some out, or all of them.
INSTANTIATE_TEST_SUITE_P(
    SizesAndMappings, EdfAlignGridCost,
    ::testing::Values(GridCase{{100, 60}, {0, 0, 1.0f}}, GridCase{{100, 60}, {7, -4, 1.05f}},
                      GridCase{{299, 301}, {-3, 2, 0.97f}}, GridCase{{300, 299}, {1, 1, 1.0f}},
                      GridCase{{640, 480}, {-40, 12, 0.93f}}, GridCase{{640, 480}, {5, -3, 1.02f}},
                      GridCase{{1920, 1080}, {31, 2, 1.0734f}}, GridCase{{1000, 700}, {3000, 0, 1.0f}},
                      GridCase{{64, 3}, {0, 0, 1.0f}}, GridCase{{33, 40}, {0, -90, 1.0f}}));

} // namespace
