// Mosaic canvas: background, position checks, blending queue, growth and
// region copies.
#include "support_probe.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Frame size used throughout; canvas sizes and start positions are given as multiples of it.
const int kW = 320, kH = 240;

// Repeatable blurred noise: the seed alone decides the picture for a given size.
cv::Mat texture(cv::Size size, int seed)
{
    cv::Mat m(size, CV_8UC3);
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(m, m, cv::Size(5, 5), 1.2);
    return m;
}

// Counters filled by countHook. They are atomic so that the hook may run on another thread than
// the test that reads them.
struct HookCount {
    std::atomic<int> blended{0};
    std::atomic<int> failed{0};
};

// ctx is the HookCount handed to the canvas constructor; it is declared before the canvas in each
// test, so it outlives it. Any code other than HookBlended counts as failed.
void countHook(void* ctx, int code)
{
    HookCount* c = static_cast<HookCount*>(ctx);
    (code == CStitchCanvas::HookBlended ? c->blended : c->failed)++;
}

} // namespace

TEST(StitchCanvas, BackgroundCheckerboardCountsBandsFromTheBottom)
{
    cv::Mat img(300, 300, CV_8UC3);
    CStitchCanvas::fillBackground(img);
    // A square is grey (204) when its column band plus its row band, each 128 pixels and counted
    // from the bottom left, is even. Row 0 lies 299 rows above the bottom, 299 / 128 = 2, so it is
    // grey again at column 0.
    const int bottom = img.rows - 1;
    EXPECT_EQ(img.at<cv::Vec3b>(bottom, 0), cv::Vec3b(204, 204, 204));
    EXPECT_EQ(img.at<cv::Vec3b>(bottom, 127), cv::Vec3b(204, 204, 204));
    EXPECT_EQ(img.at<cv::Vec3b>(bottom, 128), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(img.at<cv::Vec3b>(bottom, 256), cv::Vec3b(204, 204, 204));
    EXPECT_EQ(img.at<cv::Vec3b>(bottom - 128, 0), cv::Vec3b(255, 255, 255));
    EXPECT_EQ(img.at<cv::Vec3b>(bottom - 128, 128), cv::Vec3b(204, 204, 204));
    EXPECT_EQ(img.at<cv::Vec3b>(0, 0), cv::Vec3b(204, 204, 204)); // third band from the bottom
}

// Before anything is queued or blended, the bounds are already one frame in size at the start
// position.
TEST(StitchCanvas, BoundsStartAsFrameAtOrigin)
{
    CStitchCanvas c(eFrameRgb24, kW, kH, 4 * kW, 4 * kH, 2 * kW, 2 * kH, nullptr, nullptr);
    ASSERT_TRUE(c.isValid());
    int x, y, w, h;
    c.getBounds(x, y, w, h);
    EXPECT_EQ(cv::Rect(x, y, w, h), cv::Rect(2 * kW, 2 * kH, kW, kH));
    EXPECT_EQ(c.blenderLevels(), 3);
}

TEST(StitchCanvas, StandingStillIsACandidateOnceUntilHalfAFrameOfTravel)
{
    CStitchCanvas c(eFrameRgb24, kW, kH, 4 * kW, 4 * kH, 2 * kW, 2 * kH, nullptr, nullptr);
    struct Step { int x, y; bool candidate; };
    // Processor coordinates; the travel limit is w / 2 = 160.
    const Step steps[] = {{0, 0, true},    {0, 0, false},  {0, 0, false}, {50, 0, false},
                          {100, 0, false}, {100, 0, true}, {100, 0, false}, {161, 0, true}};
    int i = 0;
    for (const Step& s : steps) {
        int x = s.x, y = s.y;
        // Both flags start as true, so the checks below prove that the call writes them. It also
        // turns x and y into canvas coordinates in place.
        bool jump = true, outside = true;
        EXPECT_EQ(c.checkPosition(x, y, jump, outside), s.candidate) << "step " << i;
        EXPECT_EQ(x, s.x + 2 * kW);
        EXPECT_FALSE(jump);
        EXPECT_FALSE(outside);
        ++i;
    }
}

TEST(StitchCanvas, PositionCheckFlagsJumpAndOutside)
{
    CStitchCanvas c(eFrameRgb24, kW, kH, 4 * kW, 4 * kH, 2 * kW, 2 * kH, nullptr, nullptr);
    int x = 0, y = 0;
    bool jump, outside;
    c.checkPosition(x, y, jump, outside);
    cv::Mat f = texture(cv::Size(kW, kH), 1);
    // The queued position, canvas x = 640, is what the jump is measured from below.
    ASSERT_TRUE(c.enqueue(f, x, y));
    // Right edge exactly on the canvas edge: not outside.
    x = 2 * kW - kW;
    // Both coordinates are set anew before each call, since the last one left them in canvas
    // coordinates. Here x = 320 becomes 960, and 960 + 320 = 1280 is exactly the canvas width; one
    // pixel more is both outside and a jump.
    y = 0;
    c.checkPosition(x, y, jump, outside);
    EXPECT_FALSE(outside);
    EXPECT_FALSE(jump); // exactly one frame from the last queued frame
    x = 2 * kW - kW + 1;
    y = 0;
    c.checkPosition(x, y, jump, outside);
    EXPECT_TRUE(outside);
    EXPECT_TRUE(jump);
}

TEST(StitchCanvas, BlendingQueueKeepsNewestElevenInOrder)
{
    CStitchCanvas c(eFrameRgb24, kW, kH, 8 * kW, 8 * kH, 4 * kW, 4 * kH, nullptr, nullptr);
    // Pausing keeps the frames in the queue, so that its limit can be seen.
    c.setPaused(true);
    const cv::Mat f = texture(cv::Size(kW, kH), 2);
    for (int i = 0; i < 12; ++i) {
        int x = 100 + 40 * i, y = 100;
        EXPECT_TRUE(c.enqueue(f, x, y));
    }
    // Too small a move is not queued.
    int x = 100 + 40 * 11 + kW / 10, y = 100;
    // The last queued x is 540, and a move of kW / 10 = 32 is refused, while the steps of 40 above
    // were accepted.
    EXPECT_FALSE(c.enqueue(f, x, y));
    const std::vector<cv::Point> q = KvCanvasProbe::queuedPositions(c);
    // The twelfth frame pushed out the oldest one at x = 100, so the queue runs from 140 to 540.
    ASSERT_EQ(q.size(), 11u);
    for (size_t i = 0; i < q.size(); ++i)
        EXPECT_EQ(q[i], cv::Point(100 + 40 * int(i + 1), 100));
}

TEST(StitchCanvas, GrowingLeftShiftsMosaicAndQueuedFrames)
{
    HookCount hooks;
    CStitchCanvas c(eFrameRgb24, kW, kH, 3 * kW, 3 * kH, kW, kH, &countHook, &hooks);
    // Two views of one scene, the second 100 right and 50 down.
    const cv::Mat scene = texture(cv::Size(2 * kW, 2 * kH), 3);
    const cv::Mat f = scene(cv::Rect(0, 0, kW, kH)).clone();
    const cv::Mat g = scene(cv::Rect(100, 50, kW, kH)).clone();
    int x = kW, y = kH;
    EXPECT_EQ(c.blendedCount(), 0);
    ASSERT_TRUE(c.enqueue(f, x, y));
    // Blending has to be finished before the counters and the snapshot are read.
    c.drain();
    ASSERT_EQ(hooks.blended, 1);
    EXPECT_EQ(c.blendedCount(), 1);
    cv::Mat before, beforeMask;
    ASSERT_TRUE(c.snapshot(before, beforeMask));

    // A second frame waits in the queue while the canvas grows.
    c.setPaused(true);
    int qx = kW + 100, qy = kH + 50;
    ASSERT_TRUE(c.enqueue(g, qx, qy));

    int px = -10 - kW, py = 0; // processor coordinates: canvas x = -10
    bool jump, outside;
    c.checkPosition(px, py, jump, outside);
    ASSERT_EQ(px, -10);
    ASSERT_TRUE(outside);
    // Growing rewrites the position for the larger canvas: 4 * kW = 1280 columns are added on the
    // left, so -10 becomes 1270. The row was inside, so the height stays.
    c.grow(px, py);
    EXPECT_EQ(px, 4 * kW - 10);
    EXPECT_EQ(py, kH);
    EXPECT_EQ(KvCanvasProbe::growthOffset(c), cv::Point(4 * kW, 0));
    EXPECT_EQ(KvCanvasProbe::queuedPositions(c).front(), cv::Point(qx + 4 * kW, qy));

    cv::Mat after, afterMask;
    ASSERT_TRUE(c.snapshot(after, afterMask));
    ASSERT_EQ(after.size(), cv::Size(7 * kW, 3 * kH));
    // The old mosaic must reappear pixel for pixel, 1280 columns further right, and the new strip
    // must count as uncovered.
    EXPECT_EQ(cv::norm(after(cv::Rect(4 * kW, 0, 3 * kW, 3 * kH)), before, cv::NORM_INF), 0);
    EXPECT_EQ(cv::countNonZero(afterMask(cv::Rect(0, 0, 4 * kW, 3 * kH))), 0);

    // The queued frame is blended where it belongs after the growth.
    EXPECT_EQ(c.blendedCount(), 1);
    c.setPaused(false);
    c.drain();
    ASSERT_EQ(hooks.blended, 2);
    EXPECT_EQ(c.blendedCount(), 2);
    ASSERT_TRUE(c.snapshot(after, afterMask));
    EXPECT_EQ(cv::countNonZero(afterMask(cv::Rect(qx + 4 * kW, qy, kW, kH))), kW * kH);
    // Two frames of 320 x 240 less their overlap of 220 x 190: 153600 - 41800 = 111800 covered
    // pixels.
    EXPECT_EQ(cv::countNonZero(afterMask), 2 * kW * kH - (kW - 100) * (kH - 50));

    int bx, by, bw, bh;
    c.getBounds(bx, by, bw, bh);
    // The left bound comes from the position that was checked at -10 and moved by the growth,
    // though no frame was queued there.
    EXPECT_EQ(bx, 4 * kW - 10);
}

TEST(StitchCanvas, FrameOnTheCanvasEdgeIsNotBlended)
{
    HookCount hooks;
    CStitchCanvas c(eFrameRgb24, kW, kH, 3 * kW, 3 * kH, kW, kH, &countHook, &hooks);
    const cv::Mat f = texture(cv::Size(kW, kH), 4);
    int x = 2 * kW, y = kH; // right edge on the canvas edge
    // The queue accepts this position; it is the blending that turns it down, so the failure shows
    // after drain().
    ASSERT_TRUE(c.enqueue(f, x, y));
    c.drain();
    cv::Mat img, mask;
    c.snapshot(img, mask);
    EXPECT_EQ(cv::countNonZero(mask), 0);
    EXPECT_EQ(hooks.blended, 0);
    EXPECT_EQ(c.blendedCount(), 0); // nothing stitched
    EXPECT_TRUE(c.lastBlendFailed());
    // After a failed blend the next frame is queued even without moving.
    EXPECT_TRUE(c.enqueue(f, x, y));
}

TEST(StitchCanvas, GrowthOutOfMemoryLeavesCanvasIntact)
{
    CStitchCanvas c(eFrameRgb24, kW, kH, 3 * kW, 3 * kH, kW, kH, nullptr, nullptr);
    // Reaching this corner takes more than 200000 x 200000 pixels of 3 bytes, about 120 GB. Either
    // exception type may report the failed allocation, and afterwards position, size and growth
    // offset must be as before.
    int x = -200000, y = -200000;
    bool threw = false;
    try {
        c.grow(x, y);
    } catch (const cv::Exception& e) {
        threw = true;
        EXPECT_EQ(e.code, cv::Error::StsNoMem);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    EXPECT_TRUE(threw);
    EXPECT_FALSE(c.isGrowing());
    EXPECT_EQ(x, -200000);
    cv::Mat img, mask;
    ASSERT_TRUE(c.snapshot(img, mask));
    EXPECT_EQ(img.size(), cv::Size(3 * kW, 3 * kH));
    EXPECT_EQ(KvCanvasProbe::growthOffset(c), cv::Point(0, 0));
}

TEST(StitchCanvas, CanvasTooLargeForMemoryIsReportedNotThrown)
{
    // 300000 x 300000 pixels of 3 bytes are 270 GB. The constructor must return with the error
    // recorded, and copyRegion must then refuse instead of reading an absent image.
    CStitchCanvas c(eFrameRgb24, kW, kH, 300000, 300000, 150000, 150000, nullptr, nullptr);
    EXPECT_FALSE(c.isValid());
    EXPECT_TRUE(c.outOfMemory());
    EXPECT_FALSE(c.errorText().empty());
    std::vector<uchar> dst(64 * 48 * 3);
    EXPECT_FALSE(c.copyRegion(dst.data(), 64, 48, 0, 0, 0, 0));
}

TEST(StitchCanvas, RegionCopyUsesPaddedRows)
{
    CStitchCanvas c(eFrameRgb24, kW, kH, 3 * kW, 3 * kH, kW, kH, nullptr, nullptr);
    const cv::Mat f = texture(cv::Size(kW, kH), 5);
    int x = kW, y = kH;
    c.enqueue(f, x, y);
    c.drain();
    cv::Mat img, mask;
    c.snapshot(img, mask);
    // 33 pixels of 3 bytes: rows of 100 bytes, the last byte padding.
    const int dw = 33, dh = 20, stride = 100;
    // The buffer is filled with 7 so that a write into the padding, byte 99 of the first row,
    // would show.
    std::vector<uchar> dst(size_t(stride * dh), 7);
    ASSERT_TRUE(c.copyRegion(dst.data(), dw, dh, kW + 5, kH + 6, dw, dh));
    const cv::Mat got(dh, dw, CV_8UC3, dst.data(), stride);
    EXPECT_EQ(cv::norm(got, img(cv::Rect(kW + 5, kH + 6, dw, dh)), cv::NORM_INF), 0);
    EXPECT_EQ(dst[99], 7);
    // The whole canvas scaled down.
    std::vector<uchar> small(size_t((24 * 96 + 31) / 32 * 4 * 72));
    // A source size of 0 by 0 selects the full 960 x 720 canvas, here reduced ten times. The
    // target rows take 96 * 3 = 288 bytes, already a multiple of 4.
    EXPECT_TRUE(c.copyRegion(small.data(), 96, 72, 0, 0, 0, 0));
}
