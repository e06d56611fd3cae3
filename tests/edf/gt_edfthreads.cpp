// The fused image of a focus series does not depend on how many threads
// OpenCV's pool has: every fusion mode, byte for byte, one thread against
// several and many.

#include "support_focusstack.h"

#include "edf/edfengine.h"
#include "edf/edftypes.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <string>
#include <vector>

using namespace edftest;

namespace {

// The library's thread count for the life of a test, then its default.
struct Threads
{
    explicit Threads(int n) { cv::setNumThreads(n); }
    ~Threads() { cv::setNumThreads(-1); }
};

// Every fused image of the series (from the second frame on), the engine
// run as the live worker runs it.
std::vector<cv::Mat> fuseSeries(int mode, const FocusStack& stack, int threads)
{
    const Threads t(threads);
    CEdfEngine engine(mode);
    engine.start(stack.frames[0]);
    std::vector<cv::Mat> fused;
    cv::Mat out;
    for (size_t k = 1; k < stack.frames.size(); ++k) {
        cv::Mat frame = stack.frames[k].clone();
        engine.fuse(frame, out);
        fused.push_back(out.clone());
    }
    return fused;
}

struct Series
{
    const char* name;
    StackOptions options;
};

// Frames that drift and flicker (brightness, alignment and warp all at
// work) and frames that zoom (a scaled warp), of sizes that split into
// bands unevenly.
std::vector<Series> series()
{
    StackOptions drift;
    drift.size = cv::Size(482, 362);
    drift.frames = 5;
    drift.depth = DepthKind::Tilt;
    drift.drift = cv::Point(2, -1);
    drift.flicker = 0.06;
    StackOptions zoom;
    zoom.size = cv::Size(397, 301);
    zoom.frames = 4;
    zoom.depth = DepthKind::Dome;
    zoom.magnification = 0.005;
    return { {"drift", drift}, {"zoom", zoom} };
}

} // namespace

TEST(EdfThreads, FusedImageIsTheSameOnAnyNumberOfThreads)
{
    for (const Series& s : series()) {
        const FocusStack stack = makeFocusStack(s.options);
        for (const int mode : {eEdfPyramidMax, eEdfPyramidWeighted, eEdfFocusStack}) {
            const std::vector<cv::Mat> one = fuseSeries(mode, stack, 1);
            for (const int threads : {3, 16}) {
                const std::vector<cv::Mat> many = fuseSeries(mode, stack, threads);
                ASSERT_EQ(many.size(), one.size());
                for (size_t k = 0; k < one.size(); ++k) {
                    ASSERT_EQ(many[k].size(), one[k].size());
                    EXPECT_EQ(cv::norm(many[k], one[k], cv::NORM_INF), 0.0)
                        << s.name << ", mode " << mode << ", " << threads << " threads, fused frame " << k + 1;
                }
            }
        }
    }
}
