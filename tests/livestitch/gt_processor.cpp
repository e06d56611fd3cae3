// Stitching processor: settings, frame queue, sharpest-frame choice, frame
// conversion, first report, life cycle and failure reports.
#include "support_probe.h"
#include "support_replay.h"

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include "tests/support/kvtestwait.h"

namespace {

// Collects what the two callbacks deliver. Each callback appends under m and then wakes cv. The
// sessions vector takes one entry per callback of either kind, so its indices line up with reports
// or events only while just one kind has arrived. The tests declare the sink ahead of the
// processor that holds its address, so it is destroyed after it.
struct Sink {
    std::mutex m;
    std::condition_variable cv;
    std::vector<replay::Report> reports;
    std::vector<int> events;
    std::vector<std::uint64_t> sessions;
};

// Keeps the canvas position, quality, sharpness and the two flags. The processor position and the
// frame index are filled with zeros here, so tests using this sink must not read them.
void sinkImage(void* ctx, void*, int, int, int, int, int, int, int x, int y, int q, float s, bool u, bool z,
               std::uint64_t session)
{
    Sink* k = static_cast<Sink*>(ctx);
    std::lock_guard<std::mutex> lock(k->m);
    k->reports.push_back(replay::Report{x, y, 0, 0, q, s, u, z, 0});
    k->sessions.push_back(session);
    k->cv.notify_all();
}

void sinkEvent(void* ctx, int e, std::uint64_t session)
{
    Sink* k = static_cast<Sink*>(ctx);
    std::lock_guard<std::mutex> lock(k->m);
    k->events.push_back(e);
    k->sessions.push_back(session);
    k->cv.notify_all();
}

// The counts are totals since the sink was made, not new arrivals: a test waits for 1 after its
// first push and 2 after its second. A callback that came before the call is not missed, because
// the condition is checked before sleeping. The result is false when the time runs out.
bool waitFor(Sink& k, size_t reports, size_t events = 0)
{
    std::unique_lock<std::mutex> lock(k.m);
    return k.cv.wait_for(lock, std::chrono::milliseconds(kvtest::kWaitMs),
                         [&] { return k.reports.size() >= reports && k.events.size() >= events; });
}

// Checkerboard of 20-pixel squares whose contrast sets its sharpness; the
// tag goes into the blue channel of the last pixel.
cv::Mat board(cv::Size size, int contrast, int tag)
{
    cv::Mat m(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            // Contrast 50 gives squares of 78 and 178. It must stay at or below 127, since 128 +
            // 128 would wrap to 0 in a byte.
            const uchar v = uchar(((x / 20 + y / 20) % 2) ? 128 + contrast : 128 - contrast);
            m.at<cv::Vec3b>(y, x) = cv::Vec3b(v, v, v);
        }
    // Only the low eight bits survive, so tags must lie in 0 to 255 to be told apart. tagOf()
    // reads the same channel of the same corner pixel.
    m.at<cv::Vec3b>(size.height - 1, size.width - 1)[2] = uchar(tag);
    return m;
}

int tagOf(const cv::Mat& m)
{
    return m.at<cv::Vec3b>(m.rows - 1, m.cols - 1)[2];
}

} // namespace

TEST(KvProcessor, WindowSidesFollowFrameSize)
{
    // Expected sides for a frame of w by h: l is the template, m the reference window and search
    // the search window. In each row the search side is three times the template side, as in 3 *
    // 190 = 570.
    struct Case { int w, h, l, m, search; };
    const Case cases[] = {{640, 480, 120, 300, 360}, {1920, 1080, 190, 300, 570}, {320, 240, 80, 200, 240},
                          {5440, 3648, 330, 400, 990}};
    for (const Case& c : cases) {
        // A small canvas keeps the test light; the processor enlarges it to
        // hold at least two frames.
        CKvProcessor p(c.w, c.h, 1, 1, nullptr, nullptr, nullptr, eFrameRgb24);
        EXPECT_EQ(p.templateSide(), c.l) << c.w << "x" << c.h;
        EXPECT_EQ(p.referenceSide(), c.m) << c.w << "x" << c.h;
        EXPECT_EQ(p.searchSide(), c.search) << c.w << "x" << c.h;
    }
}

TEST(KvProcessor, FrameQueueKeepsNewestTwentyOneInOrder)
{
    CKvProcessor p(64, 48, 200, 200, nullptr, nullptr, nullptr, eFrameRgb24);
    // pushFrame() drops frames unless the processor is running. With the flag set and no thread
    // started nothing empties the queue, so its content depends only on the pushes below.
    KvProcessorProbe::setRunningWithoutWorker(p, true);
    for (int i = 0; i < 25; ++i) {
        const cv::Mat f = board(cv::Size(64, 48), 50, i);
        p.pushFrame(f.data, 64, 48, 24, int(f.step));
    }
    const std::deque<cv::Mat> q = KvProcessorProbe::queue(p);
    ASSERT_EQ(q.size(), 21u);
    // Of tags 0 to 24 the queue of 21 has lost the four oldest, 0 to 3, so index 0 holds tag 4 and
    // index 20 holds tag 24.
    for (size_t i = 0; i < q.size(); ++i)
        EXPECT_EQ(tagOf(q[i]), int(i) + 4);
    KvProcessorProbe::setRunningWithoutWorker(p, false);
}

TEST(KvProcessor, WorkerTakesSharpestOfFirstSixAndDropsThoseBefore)
{
    CKvProcessor p(320, 240, 700, 500, nullptr, nullptr, nullptr, eFrameRgb24);
    KvProcessorProbe::setRunningWithoutWorker(p, true);
    // Contrast per queued frame: the sharpest of the first six is the fourth
    // (tag 3); the seventh is sharper still but beyond the six looked at.
    const int contrast[] = {10, 40, 20, 60, 60, 30, 100, 5};
    for (int i = 0; i < 8; ++i) {
        const cv::Mat f = board(cv::Size(320, 240), contrast[i], i);
        // A stride of 0 selects the default row length. At width 320 a row is 960 bytes and needs
        // no padding, so the tightly packed board can be passed as it is.
        p.pushFrame(f.data, 320, 240, 24, 0);
    }
    cv::Mat taken;
    double sharp = 0;
    ASSERT_TRUE(KvProcessorProbe::take(p, taken, sharp));
    EXPECT_EQ(tagOf(taken), 3); // the earlier of two equally sharp frames
    EXPECT_GT(sharp, 0);
    const std::deque<cv::Mat> q = KvProcessorProbe::queue(p);
    // Eight frames went in. Taking tag 3 also removes tags 0, 1 and 2, which leaves tags 4 to 7.
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(tagOf(q.front()), 4);
    KvProcessorProbe::setRunningWithoutWorker(p, false);
}

TEST(KvProcessor, PushConvertsEachFrameFormat)
{
    const int w = 5, h = 2;
    // 24-bit rows padded to 16 bytes.
    std::vector<uchar> rgb(16 * h, 0);
    // Index 16 + 12 is row 1, pixel 4, first channel. Were the 15 bytes of pixels taken as the row
    // length, the value 99 would turn up one byte off.
    rgb[0] = 10, rgb[1] = 20, rgb[2] = 30, rgb[16 + 12] = 99;
    cv::Mat m = frameToImage(rgb.data(), w, h, eFrameRgb24, 0);
    ASSERT_EQ(m.size(), cv::Size(w, h));
    EXPECT_EQ(m.at<cv::Vec3b>(0, 0), cv::Vec3b(10, 20, 30));
    EXPECT_EQ(m.at<cv::Vec3b>(1, 4)[0], 99);
    // 48-bit: values divided by 257.
    std::vector<uint16_t> rgb48(size_t(frameDefaultStride(eFrameRgb48, w) / 2 * h), 0);
    // 257 * 200 comes back as 200, 257 as 1, and the largest value 65535 as 255.
    rgb48[0] = 257 * 200, rgb48[1] = 257, rgb48[2] = 65535;
    m = frameToImage(reinterpret_cast<uchar*>(rgb48.data()), w, h, eFrameRgb48, 0);
    EXPECT_EQ(m.at<cv::Vec3b>(0, 0), cv::Vec3b(200, 1, 255));
    // 32-bit RGBA with an explicit stride: alpha dropped.
    std::vector<uchar> rgba(size_t(24 * h), 0);
    // Five RGBA pixels take 20 bytes and the stride adds 4 more, so index 24 is the first byte of
    // row 1. The 4 at index 27 is the alpha value that must vanish.
    rgba[24] = 1, rgba[25] = 2, rgba[26] = 3, rgba[27] = 4;
    m = frameToImage(rgba.data(), w, h, eFrameRgba32, 24);
    EXPECT_EQ(m.type(), CV_8UC3);
    EXPECT_EQ(m.at<cv::Vec3b>(1, 0), cv::Vec3b(1, 2, 3));
    // Bad input gives no image.
    EXPECT_TRUE(frameToImage(nullptr, w, h, eFrameRgb24, 0).empty());
    // The 9 here is a format the converter does not accept, and the stride of 3 below is shorter
    // than a row of five 3-byte pixels. Both give an empty image instead of an exception.
    EXPECT_TRUE(frameToImage(rgb.data(), w, h, 9, 0).empty());
    EXPECT_TRUE(frameToImage(rgb.data(), w, h, eFrameRgb24, 3).empty());
}

TEST(KvProcessor, FirstReportIsPlacedAtCanvasCentreWithWindowSharpness)
{
    const cv::Mat scene = replay::makeScene(cv::Size(800, 600), 3);
    // The clone packs the rows. A plain view would keep the scene's step of 2400 bytes, which does
    // not fit the default stride used in the pushes.
    const cv::Mat f = scene(cv::Rect(100, 100, 320, 240)).clone();
    Sink sink;
    CKvProcessor p(320, 240, 2560, 1920, &sinkImage, &sinkEvent, &sink, eFrameRgb24);
    p.start();
    p.pushFrame(f.data, 320, 240, 24, 0);
    ASSERT_TRUE(waitFor(sink, 1));
    p.pushFrame(f.data, 320, 240, 24, 0);
    ASSERT_TRUE(waitFor(sink, 2));
    p.stop();
    // The sink is read without its lock from here on, which relies on no callback arriving after
    // stop().
    const replay::Report& r = sink.reports[0];
    EXPECT_EQ(r.quality, eStitchPlaced);
    // Half of 2560 by 1920. This is where the frame's top-left corner goes, not its middle, as the
    // mosaic rectangle at the end confirms.
    EXPECT_EQ(cv::Point(r.canvasX, r.canvasY), cv::Point(1280, 960));
    EXPECT_TRUE(r.size);
    // The window is centred: (320 - 200) / 2 = 60 and (240 - 200) / 2 = 20. Its side of 200 is the
    // reference side for this frame size.
    EXPECT_FLOAT_EQ(r.sharpness, float(p.sharpness(f(cv::Rect(60, 20, 200, 200)))));
    // The same frame again: placed on the spot, no size change.
    EXPECT_EQ(sink.reports[1].quality, eStitchPlaced);
    EXPECT_EQ(cv::Point(sink.reports[1].canvasX, sink.reports[1].canvasY), cv::Point(1280, 960));
    EXPECT_FALSE(sink.reports[1].size);
    for (std::uint64_t s : sink.sessions)
        EXPECT_EQ(s, p.sessionId());
    int x, y, w, h;
    p.getMosaicRect(x, y, w, h);
    EXPECT_EQ(cv::Rect(x, y, w, h), cv::Rect(1280, 960, 320, 240));
}

TEST(KvProcessor, IdenticalFrameIsPlacedOnlyWhenSharpEnough)
{
    const cv::Mat scene = replay::makeScene(cv::Size(800, 600), 3);
    // Never started. It only lends its sharpness() to the search for test frames.
    CKvProcessor probe(320, 240, 0, 0, nullptr, nullptr, nullptr, eFrameRgb24);
    // Sharpness as the worker measures it: on the copy shrunk ten times.
    auto shrunkSharpness = [&](const cv::Mat& f) {
        cv::Mat s;
        cv::resize(f, s, cv::Size(32, 24));
        return probe.sharpness(s);
    };
    // Contrast scales that give a sharpness just below and above 0.08.
    cv::Mat dull, crisp;
    // Raises the contrast in small steps until both frames are found. The accepted ranges leave a
    // gap around 0.08, so a tiny difference in measurement cannot move a frame across the limit.
    for (double k = 0.02; k < 1.0 && (dull.empty() || crisp.empty()); k += 0.005) {
        // Declared inside the loop so that each pass gets its own pixels. dull and crisp share the
        // matrix they are assigned, and a reused one would be overwritten by the next pass.
        cv::Mat f;
        // The offset 128 * (1 - k) holds grey 128 in place while other values move towards it:
        // with k = 0.5, 228 becomes 178 and 28 becomes 78.
        scene(cv::Rect(100, 100, 320, 240)).convertTo(f, CV_8U, k, 128 * (1 - k));
        const double s = shrunkSharpness(f);
        if (dull.empty() && s > 0.071 && s <= 0.079)
            dull = f;
        if (crisp.empty() && s > 0.09)
            crisp = f;
    }
    ASSERT_FALSE(dull.empty());
    ASSERT_FALSE(crisp.empty());
    // Loops over addresses so that the check at the end can tell which frame is in use. Each pass
    // has a new sink and processor, so the second report always compares a frame with itself.
    for (const cv::Mat* f : {&dull, &crisp}) {
        Sink sink;
        CKvProcessor p(320, 240, 0, 0, &sinkImage, &sinkEvent, &sink, eFrameRgb24);
        p.start();
        p.pushFrame(f->data, 320, 240, 24, 0);
        ASSERT_TRUE(waitFor(sink, 1));
        p.pushFrame(f->data, 320, 240, 24, 0);
        ASSERT_TRUE(waitFor(sink, 2));
        p.stop();
        EXPECT_EQ(sink.reports[1].quality, f == &dull ? eStitchMatched : eStitchPlaced);
    }
}

TEST(KvProcessor, FramesAreIgnoredUnlessRunningOrOfAnotherSize)
{
    CKvProcessor p(320, 240, 0, 0, nullptr, nullptr, nullptr, eFrameRgb24);
    const cv::Mat f = board(cv::Size(320, 240), 50, 1);
    p.pushFrame(f.data, 320, 240, 24, 0);
    EXPECT_TRUE(KvProcessorProbe::queue(p).empty());
    KvProcessorProbe::setRunningWithoutWorker(p, true);
    // A frame of 160 by 120 does not match the size given at construction, and the next push has
    // the right size but no data. Neither may reach the queue.
    const cv::Mat g = board(cv::Size(160, 120), 50, 1);
    p.pushFrame(g.data, 160, 120, 24, 0);
    p.pushFrame(nullptr, 320, 240, 24, 0);
    EXPECT_TRUE(KvProcessorProbe::queue(p).empty());
    KvProcessorProbe::setRunningWithoutWorker(p, false);
}

TEST(KvProcessor, PushAfterStopIsIgnoredAndStartResumes)
{
    const cv::Mat scene = replay::makeScene(cv::Size(800, 600), 4);
    const cv::Mat f = scene(cv::Rect(50, 50, 320, 240)).clone();
    Sink sink;
    CKvProcessor p(320, 240, 0, 0, &sinkImage, &sinkEvent, &sink, eFrameRgb24);
    p.start();
    p.pushFrame(f.data, 320, 240, 24, 0);
    ASSERT_TRUE(waitFor(sink, 1));
    p.stop();
    EXPECT_FALSE(p.isRunning());
    p.pushFrame(f.data, 320, 240, 24, 0);
    EXPECT_TRUE(KvProcessorProbe::queue(p).empty());
    p.start();
    p.pushFrame(f.data, 320, 240, 24, 0);
    ASSERT_TRUE(waitFor(sink, 2));
    // waitFor() accepts more reports than asked for, so the exact count is checked apart: one
    // report from before the stop, one from after the restart, none for the push between.
    EXPECT_EQ(sink.reports.size(), 2u);
}

TEST(KvProcessor, SmallFramesAreProcessedWithoutError)
{
    // Smaller than the reference window: every window is fitted to the frame.
    const cv::Mat scene = replay::makeScene(cv::Size(600, 600), 5);
    Sink sink;
    CKvProcessor p(150, 150, 0, 0, &sinkImage, &sinkEvent, &sink, eFrameRgb24);
    p.start();
    for (int i = 0; i < 6; ++i) {
        const cv::Mat f = scene(cv::Rect(100 + 8 * i, 100, 150, 150)).clone();
        p.pushFrame(f.data, 150, 150, 24, int(f.step)) /* rows of 450 bytes, unpadded */;
        // Waiting for each report keeps at most one frame queued. Pushed all at once, some frames
        // could be dropped in favour of a sharper later one, and six reports would never come.
        ASSERT_TRUE(waitFor(sink, size_t(i) + 1));
    }
    p.stop();
    EXPECT_TRUE(std::find(sink.events.begin(), sink.events.end(), int(eStitchError)) == sink.events.end());
    EXPECT_TRUE(p.lastError().empty());
}

TEST(KvProcessor, CanvasOutOfMemoryIsReportedAsEventTwo)
{
    Sink sink;
    // At three bytes a pixel this canvas would need 270 GB. The constructor does not throw; it
    // leaves the canvas invalid, and the failure reaches the caller as an event once start() is
    // called.
    CKvProcessor p(320, 240, 300000, 300000, &sinkImage, &sinkEvent, &sink, eFrameRgb24);
    EXPECT_FALSE(p.canvas.isValid());
    p.start();
    ASSERT_TRUE(waitFor(sink, 0, 1));
    EXPECT_EQ(sink.events[0], eStitchNoMemory);
    EXPECT_EQ(sink.sessions[0], p.sessionId());
    EXPECT_FALSE(p.lastError().empty());
    p.stop();
}

TEST(KvProcessor, EachProcessorHasItsOwnSession)
{
    CKvProcessor a(64, 48, 0, 0, nullptr, nullptr, nullptr, eFrameRgb24);
    CKvProcessor b(64, 48, 0, 0, nullptr, nullptr, nullptr, eFrameRgb24);
    EXPECT_NE(a.sessionId(), b.sessionId());
    EXPECT_NE(a.sessionId(), 0u);
}
