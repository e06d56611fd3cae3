// The EDF worker: result layout, queue, stop and error reports.

#include "support_focusstack.h"

#include "edf/edfframelayout.h"
#include "edf/edffuser.h"
#include "edf/edfprocessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdint>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>
#include "tests/support/kvtestwait.h"

using namespace edftest;

namespace {

// What a camera would see: every report, with the context it carried.
struct Receiver
{
    // Guards the report lists and the released flag, which the callbacks fill while a test waits.
    // The tests index the lists without it only after stop() has returned, when no callback can
    // run any more.
    std::mutex mutex;
    std::condition_variable changed;
    // Must be set before the first image report, because onImage calls through it without a null
    // check and before taking the mutex.
    CEdfProcessor* processor = nullptr;
    std::vector<void*> imageContexts;
    std::vector<void*> addresses;
    // Image and event reports append here in order of arrival, so an index matches the other lists
    // only until the first event. After a failure, back() is the event's session.
    std::vector<std::uint64_t> sessions;
    std::vector<int> strides;
    std::vector<cv::Size> sizes;
    std::vector<int> types;
    std::vector<std::vector<uchar>> copies;  // results copied in the callback
    std::vector<std::pair<void*, int>> events;
    bool holdFirst = false;  // keep the worker inside the first report
    bool released = false;

    // Both counts are minimums, and a count of 0 is met at once. On a timeout it returns false,
    // which tests use with a short ms to show that nothing more arrives within that time.
    bool waitFor(size_t images, size_t evts = 0, int ms = kvtest::kWaitMs)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            return copies.size() >= images && events.size() >= evts;
        });
    }
    // The flag changes under the mutex, so a worker that has just found it false cannot miss the
    // wake-up before it starts to wait.
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
};

void onImage(void* context, int /*result*/, void* data, int stride, int w, int h, int type,
             std::uint64_t session)
{
    Receiver* r = static_cast<Receiver*>(context);
    std::vector<uchar> copy(size_t(stride) * h);
    // The copy is made inside the callback, while this report's result is current. It needs no
    // lock of the receiver, since the buffer is still local.
    r->processor->copyResult(copy.data(), stride);
    std::unique_lock<std::mutex> lock(r->mutex);
    r->imageContexts.push_back(context);
    r->addresses.push_back(data);
    r->sessions.push_back(session);
    r->strides.push_back(stride);
    r->sizes.push_back(cv::Size(w, h));
    r->types.push_back(type);
    r->copies.push_back(copy);
    r->changed.notify_all();
    // Holds the worker in its first report only. The waiting test has already been notified, and
    // wait() gives up the mutex, so the test can see the report and later call release(). The
    // predicate also covers a release that came earlier.
    if (r->holdFirst && r->copies.size() == 1)
        r->changed.wait(lock, [r] { return r->released; });
}

void onEvent(void* context, int evt, std::uint64_t session)
{
    Receiver* r = static_cast<Receiver*>(context);
    std::lock_guard<std::mutex> lock(r->mutex);
    // Keeps the context beside the event code, so a test can check that the event went to the
    // right receiver.
    r->events.push_back(std::make_pair(context, evt));
    r->sessions.push_back(session);
    r->changed.notify_all();
}

// The camera's form of the callbacks, without the session id.
void onPlainImage(void* context, int result, void* data, int stride, int w, int h, int type)
{
    // Session 0 is only a filler that keeps the lists complete; the test using the plain callbacks
    // does not check sessions.
    onImage(context, result, data, stride, w, h, type, 0);
}

void onPlainEvent(void* context, int evt)
{
    onEvent(context, evt, 0);
}

// A frame in the given format holding the 8-bit image (16-bit channels as
// value times 257, an opaque fourth channel), rows of the default stride.
std::vector<uchar> pack(const cv::Mat& rgb, int format)
{
    cv::Mat storage, view;
    CEdfFrameLayout::toOutput(rgb, format, storage, view);
    // Takes the whole storage with its row padding, because the tests push it with stride 0 and
    // compare it byte for byte with a copy of stride times height bytes.
    return std::vector<uchar>(storage.datastart, storage.dataend);
}

// Wraps the copied bytes without owning them, so the image must not outlive the receiver. The
// reported stride serves as the row step, which skips any padding. The format is fixed, so it
// suits only processors made with the default one.
cv::Mat resultImage(const Receiver& r, size_t i)
{
    // eFrameRgb24 result rows as the receiver reads them.
    return cv::Mat(r.sizes[i], CV_8UC3, const_cast<uchar*>(r.copies[i].data()),
                   size_t(r.strides[i]));
}

} // namespace

TEST(EdfProcessor, FirstResultIsTheFirstFrameInTheFormatsLayout)
{
    // Widths of 3-byte pixels not divisible by 4 pad their rows.
    for (int format = eFrameRgb24; format <= eFrameRgba64; ++format) {
        for (int width : {101, 64}) {
            const cv::Mat frame = makeScene({width, 37}, unsigned(format * 100 + width));
            const std::vector<uchar> buffer = pack(frame, format);
            Receiver r;
            CEdfProcessor p(eEdfPyramidMax, onImage, onEvent, &r, format);
            r.processor = &p;
            p.start();
            // Stride 0 stands for the default stride that pack used. One frame is enough, since
            // the first one starts the series and comes back unfused.
            p.pushFrame(buffer.data(), width, 37, 8, 0);
            ASSERT_TRUE(r.waitFor(1)) << format << "/" << width;
            p.stop();
            const int stride = CEdfFrameLayout::defaultStride(format, width);
            EXPECT_EQ(r.imageContexts[0], &r);
            EXPECT_EQ(r.strides[0], stride);
            EXPECT_EQ(r.sizes[0], cv::Size(width, 37));
            EXPECT_EQ(r.types[0], CEdfFrameLayout::outputType(format));
            // Rows and padding exactly as pushed.
            EXPECT_EQ(r.copies[0], buffer) << format << "/" << width;
        }
    }
}

// Both processors run at the same time with separate receivers, so a shared or swapped id would
// show. The ids are still readable after stop().
TEST(EdfProcessor, ReportsCarryTheProcessorsSession)
{
    const cv::Mat frame = makeScene({40, 30}, 9);
    const std::vector<uchar> buffer = pack(frame, 0);
    Receiver first, second;
    CEdfProcessor a(eEdfPyramidMax, onImage, onEvent, &first);
    CEdfProcessor b(eEdfPyramidMax, onImage, onEvent, &second);
    first.processor = &a;
    second.processor = &b;
    EXPECT_NE(a.sessionId(), b.sessionId());
    a.start();
    b.start();
    a.pushFrame(buffer.data(), 40, 30, 8, 0);
    b.pushFrame(buffer.data(), 40, 30, 8, 0);
    ASSERT_TRUE(first.waitFor(1));
    ASSERT_TRUE(second.waitFor(1));
    a.stop();
    b.stop();
    EXPECT_EQ(first.sessions[0], a.sessionId());
    EXPECT_EQ(second.sessions[0], b.sessionId());
}

TEST(EdfProcessor, PlainCallbacksReceiveTheSameReports)
{
    const cv::Mat frame = makeScene({41, 30}, 10);
    const std::vector<uchar> buffer = pack(frame, 0);
    Receiver r;
    CEdfProcessor p(eEdfPyramidMax, onPlainImage, onPlainEvent, &r);
    r.processor = &p;
    p.start();
    p.pushFrame(buffer.data(), 41, 30, 8, 0);
    ASSERT_TRUE(r.waitFor(1));
    p.stop();
    EXPECT_EQ(r.imageContexts[0], &r);
    EXPECT_EQ(r.copies[0], buffer);
    // The mode is not a valid one, so start() alone leads to an event and no frame is pushed. The
    // receiver already holds one image from the first processor, so waiting for (1, 1) really
    // waits for the event.
    CEdfProcessor bad(9, onPlainImage, onPlainEvent, &r);
    bad.start();
    ASSERT_TRUE(r.waitFor(1, 1));
    bad.stop();
    EXPECT_EQ(r.events[0].second, eEdfError);
}

TEST(EdfProcessor, PushedStrideIsHonoured)
{
    const cv::Mat frame = makeScene({50, 20}, 3);
    // A row has 150 bytes of pixels and 17 of filler, 167 in all. Reading with any other stride
    // would shift the rows and bring 0xEE bytes into the image.
    const int stride = 50 * 3 + 17;
    std::vector<uchar> buffer(size_t(stride) * 20, 0xEE);
    for (int y = 0; y < 20; ++y)
        std::memcpy(&buffer[size_t(y) * stride], frame.ptr(y), 150);
    Receiver r;
    CEdfProcessor p(eEdfPyramidMax, onImage, onEvent, &r);
    r.processor = &p;
    p.start();
    p.pushFrame(buffer.data(), 50, 20, 8, stride);
    ASSERT_TRUE(r.waitFor(1));
    p.stop();
    // A largest difference of 0 means every channel of every pixel is equal. Padding is not
    // compared, as the result has a stride of its own.
    EXPECT_EQ(cv::norm(resultImage(r, 0), frame, cv::NORM_INF), 0.0);
}

TEST(EdfProcessor, CopyResultRespectsTheCallersRows)
{
    const cv::Mat frame = makeScene({33, 10}, 4);
    Receiver r;
    CEdfProcessor p(eEdfPyramidMax, onImage, onEvent, &r);
    r.processor = &p;
    std::vector<uchar> small(10);
    EXPECT_FALSE(p.copyResult(small.data(), 100, small.size()));  // nothing yet
    p.start();
    const std::vector<uchar> buffer = pack(frame, 0);
    p.pushFrame(buffer.data(), 33, 10, 8, 0);
    ASSERT_TRUE(r.waitFor(1));
    p.stop();
    const int stride = r.strides[0];
    // Too small a buffer is refused; a longer row is zero-filled.
    std::vector<uchar> tight(size_t(stride) * 10 - 1);
    EXPECT_FALSE(p.copyResult(tight.data(), stride, tight.size()));
    // Eight bytes more than the result's stride, so copyResult has to place each row at the
    // caller's step. The 0xAB fill proves that the zeros checked below were written by the call.
    const int wide = stride + 8;
    std::vector<uchar> big(size_t(wide) * 10, 0xAB);
    ASSERT_TRUE(p.copyResult(big.data(), wide, big.size()));
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(std::memcmp(&big[size_t(y) * wide], frame.ptr(y), 99), 0);
        // Pixels end at byte 33 * 3 = 99. From there on, both the result's own padding and the
        // extra eight bytes must be zero.
        for (int x = 99; x < wide; ++x)
            EXPECT_EQ(big[size_t(y) * wide + x], 0) << x;
    }
}

TEST(EdfProcessor, FullQueueDropsTheOldestFrame)
{
    // Flat frames with a checker patch each at its own place: the fused
    // result shows the patch of every frame that was fused.
    const cv::Size size(200, 120);
    const cv::Rect patches[] = {{10, 10, 24, 24}, {60, 10, 24, 24}, {110, 10, 24, 24},
                                {10, 70, 24, 24}, {60, 70, 24, 24}};
    std::vector<cv::Mat> frames;
    for (const cv::Rect& pr : patches) {
        cv::Mat f(size, CV_8UC3, cv::Scalar::all(100));
        // Cells of 2 x 2 pixels alternate between 40 and 160, whose mean is the background's 100:
        // x = 2, y = 0 gives 1 and so 160, while x = 2, y = 2 gives 2 and so 40. The patch adds
        // strong detail but no change in average brightness.
        for (int y = 0; y < pr.height; ++y)
            for (int x = 0; x < pr.width; ++x)
                f.at<cv::Vec3b>(pr.y + y, pr.x + x) = cv::Vec3b::all(((x / 2 + y / 2) % 2) ? 160 : 40);
        frames.push_back(f);
    }
    Receiver r;
    r.holdFirst = true;
    CEdfProcessor p(eEdfPyramidMax, onImage, onEvent, &r);
    r.processor = &p;
    p.start();
    std::vector<std::vector<uchar>> buffers;
    for (const cv::Mat& f : frames)
        buffers.push_back(pack(f, 0));
    p.pushFrame(buffers[0].data(), size.width, size.height, 8, 0);
    // The first frame must have left the queue before the others are pushed, or it would count
    // among the waiting frames and change which one is dropped.
    ASSERT_TRUE(r.waitFor(1));
    // The worker sits in the first report while four more frames arrive.
    for (int i = 1; i < 5; ++i)
        p.pushFrame(buffers[i].data(), size.width, size.height, 8, 0);
    r.release();
    // One held report plus three queued frames make four. The fourth frame to arrive pushed out
    // the oldest one waiting, which is index 1, and the next wait confirms that no fifth report
    // follows.
    ASSERT_TRUE(r.waitFor(4));
    EXPECT_FALSE(r.waitFor(5, 0, 200));
    p.stop();
    ASSERT_EQ(r.copies.size(), 4u);
    const cv::Mat last = resultImage(r, 3);
    const double shown[] = {1, 0, 1, 1, 1};  // frame 2 was dropped
    for (int i = 0; i < 5; ++i) {
        // Energy is compared with the same patch in its source frame. A fused patch keeps over 0.8
        // of it; the dropped frame's place is flat in all the other frames, so almost nothing may
        // remain there.
        const double detail = laplacianEnergy(last, patches[i]);
        const double full = laplacianEnergy(frames[i], patches[i]);
        if (shown[i])
            EXPECT_GT(detail, 0.8 * full) << "patch " << i;
        else
            EXPECT_LT(detail, 0.05 * full) << "patch " << i;
    }
}

TEST(EdfProcessor, NoReportAfterStopReturns)
{
    const cv::Mat frame = makeScene({320, 240}, 5);
    const std::vector<uchar> buffer = pack(frame, 0);
    Receiver r;
    CEdfProcessor p(eEdfPyramidMax, onImage, onEvent, &r);
    r.processor = &p;
    EXPECT_FALSE(p.isRunning());
    p.pushFrame(buffer.data(), 320, 240, 8, 0);  // not started: dropped
    p.start();
    for (int i = 0; i < 6; ++i)
        p.pushFrame(buffer.data(), 320, 240, 8, 0);
    // Waits for one report only, so stop() may come while other frames are still queued or being
    // fused. The number seen afterwards therefore varies and is read rather than assumed.
    ASSERT_TRUE(r.waitFor(1));
    p.stop();
    EXPECT_FALSE(p.isRunning());
    size_t seen;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        seen = r.copies.size();
    }
    p.pushFrame(buffer.data(), 320, 240, 8, 0);
    // Covers both a late report from frames queued before the stop and one from the frame pushed
    // after it.
    EXPECT_FALSE(r.waitFor(seen + 1, 0, 150));
    EXPECT_TRUE(r.events.empty());
}

TEST(EdfProcessor, FramesOfAnotherSizeAreLeftOut)
{
    // The two sizes have the same number of pixels and packed bytes, 64 * 48 * 3 = 9216, so only a
    // comparison of width and height can tell them apart.
    const cv::Mat a = makeScene({64, 48}, 6);
    const cv::Mat b = makeScene({48, 64}, 6);
    const std::vector<uchar> ba = pack(a, 0), bb = pack(b, 0);
    Receiver r;
    CEdfProcessor p(eEdfPyramidMax, onImage, onEvent, &r);
    r.processor = &p;
    p.start();
    p.pushFrame(ba.data(), 64, 48, 8, 0);
    ASSERT_TRUE(r.waitFor(1));
    p.pushFrame(bb.data(), 48, 64, 8, 0);
    p.pushFrame(ba.data(), 64, 48, 8, 0);
    // The second report comes from the third push. It shows that the odd frame neither ended the
    // series nor started a new one in its own size.
    ASSERT_TRUE(r.waitFor(2));
    p.stop();
    for (const cv::Size& s : r.sizes)
        EXPECT_EQ(s, cv::Size(64, 48));
    EXPECT_TRUE(r.events.empty());
}

TEST(EdfProcessor, UnreadableBuffersAreIgnored)
{
    Receiver r;
    CEdfProcessor p(eEdfPyramidMax, onImage, onEvent, &r);
    r.processor = &p;
    p.start();
    // Exactly four rows of 64 * 3 = 192 bytes, so a stride of 100 cannot hold a row.
    std::vector<uchar> buffer(64 * 3 * 4);
    p.pushFrame(nullptr, 64, 4, 8, 0);
    p.pushFrame(buffer.data(), 0, 4, 8, 0);
    p.pushFrame(buffer.data(), 64, -1, 8, 0);
    p.pushFrame(buffer.data(), 64, 4, 8, 100);  // stride below a row
    EXPECT_FALSE(r.waitFor(1, 1, 150));
    EXPECT_TRUE(p.isRunning());
    p.stop();
}

namespace {

enum class Failure { NoMemory, BadAlloc, LibraryError, StdError, Other };

// Starts a series normally and throws on the first fusion, so a failure comes with the second
// frame. Each case throws, so none falls through to the next.
class FailingFuser : public CEdfFuser
{
public:
    explicit FailingFuser(Failure f) : m_failure(f) {}
    void reset(const cv::Mat&) override {}
    void fuse(const cv::Mat&, cv::Mat&) override
    {
        switch (m_failure) {
        // Has the same exception type as LibraryError and differs only in its code, so the
        // processor must look at the code to report lack of memory.
        case Failure::NoMemory: CV_Error(cv::Error::StsNoMem, "no memory");
        case Failure::BadAlloc: throw std::bad_alloc();
        case Failure::LibraryError: CV_Error(cv::Error::StsBadArg, "bad");
        case Failure::StdError: throw std::runtime_error("broken");
        // Not derived from std::exception, so only a catch-all handler stops it from leaving the
        // worker thread and ending the program.
        case Failure::Other: throw 42;
        }
    }

private:
    Failure m_failure;
};

} // namespace

TEST(EdfProcessor, FailuresEndProcessingWithTheirEvent)
{
    struct Case { Failure failure; int event; };
    const Case cases[] = {{Failure::NoMemory, eEdfNoMemory},
                          {Failure::BadAlloc, eEdfNoMemory},
                          {Failure::LibraryError, eEdfError},
                          {Failure::StdError, eEdfError},
                          {Failure::Other, eEdfError}};
    const cv::Mat frame = makeScene({40, 30}, 7);
    const std::vector<uchar> buffer = pack(frame, 0);
    for (const Case& c : cases) {
        Receiver r;
        CEdfProcessor p(std::unique_ptr<CEdfFuser>(new FailingFuser(c.failure)), onImage, onEvent,
                        &r);
        r.processor = &p;
        p.start();
        p.pushFrame(buffer.data(), 40, 30, 8, 0);  // starts the series
        // The first report must be in before the second push, so that exactly one image precedes
        // the failure.
        ASSERT_TRUE(r.waitFor(1));
        p.pushFrame(buffer.data(), 40, 30, 8, 0);  // fails
        ASSERT_TRUE(r.waitFor(1, 1));
        p.stop();
        ASSERT_EQ(r.events.size(), 1u);
        EXPECT_EQ(r.events[0].first, &r);
        EXPECT_EQ(r.sessions.back(), p.sessionId());
        EXPECT_EQ(r.events[0].second, c.event);
        // The failed fusion adds no image report; the only one is from the frame that started the
        // series.
        EXPECT_EQ(r.copies.size(), 1u);
    }
}

TEST(EdfProcessor, UnsupportedSettingsReportAnError)
{
    struct Case { int mode; int format; };
    // Each row pairs one unsupported value with a supported one, so neither check can hide behind
    // the other.
    const Case cases[] = {{3, eFrameRgb24}, {-1, eFrameRgb24}, {eEdfPyramidMax, 4}, {eEdfFocusStack, -1}};
    for (const Case& c : cases) {
        Receiver r;
        CEdfProcessor p(c.mode, onImage, onEvent, &r, c.format);
        r.processor = &p;
        p.start();
        ASSERT_TRUE(r.waitFor(0, 1)) << c.mode << "/" << c.format;
        p.stop();
        EXPECT_EQ(r.events[0].second, eEdfError);
        EXPECT_FALSE(p.isRunning());
    }
}

TEST(EdfProcessor, FusesALiveSeries)
{
    StackOptions o;
    o.size = {320, 240};
    o.frames = 8;
    o.depth = DepthKind::Dome;
    const FocusStack stack = makeFocusStack(o);
    Receiver r;
    CEdfProcessor p(eEdfPyramidMax, onImage, onEvent, &r);
    r.processor = &p;
    p.start();
    // One frame at a time, as a camera slower than the fusion delivers them.
    for (size_t k = 0; k < stack.frames.size(); ++k) {
        const std::vector<uchar> buffer = pack(stack.frames[k], 0);
        p.pushFrame(buffer.data(), 320, 240, 8, 0);
        // Waiting for every report keeps the queue from overflowing, so all eight frames are fused
        // and report k belongs to frame k.
        ASSERT_TRUE(r.waitFor(k + 1));
    }
    p.stop();
    EXPECT_EQ(cv::norm(resultImage(r, 0), stack.frames[0], cv::NORM_INF), 0.0);
    // The series keeps one result buffer.
    for (void* a : r.addresses)
        EXPECT_EQ(a, r.addresses[0]);
    // Leaves out a border of 6 pixels on each side: 320 - 12 = 308 and 240 - 12 = 228.
    const cv::Rect roi(6, 6, 308, 228);
    EXPECT_GE(psnr(resultImage(r, r.copies.size() - 1), stack.truth, roi), 30.0);
}
