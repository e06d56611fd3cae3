/*
 * Builds a repeatable random scene, feeds crops of it along a path to a live processor, and
 * measures how far the finished mosaic differs from the scene. run() pushes one frame, sleeps
 * until the callbacks have recorded its report, lets the canvas finish blending and only then goes
 * on. The callbacks run while run() waits, so both sides share a Session guarded by its mutex.
 * compareMosaic() needs the result's canvas origin and the path's first point to line the two
 * pictures up.
 */
#include "support_replay.h"

#include <opencv2/imgproc.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include "tests/support/kvtestwait.h"

namespace replay {

cv::Mat makeScene(cv::Size size, unsigned seed)
{
    // Every later draw depends on those before it, so adding, removing or reordering one changes
    // the whole scene for a given seed.
    cv::RNG rng(seed);
    cv::Mat scene(size, CV_8UC3);
    // Slowly varying background so that no two places look alike.
    cv::Mat low(size.height / 16 + 2, size.width / 16 + 2, CV_8UC3);
    // The upper bound is exclusive, so values run from 100 to 155. One random value per 16 pixels,
    // enlarged smoothly, gives the slow variation.
    rng.fill(low, cv::RNG::UNIFORM, 100, 156);
    cv::resize(low, scene, size, 0, 0, cv::INTER_CUBIC);
    // One shape per 300 pixels of area: a scene of 800 by 600 gets 1600.
    const int shapes = size.area() / 300;
    for (int i = 0; i < shapes; ++i) {
        // Drawn one at a time, last argument first: the order in which a
        // call's arguments are evaluated is the compiler's choice, which gave
        // each compiler a scene of its own.
        const int cy = rng.uniform(0, size.height);
        const int cx = rng.uniform(0, size.width);
        const cv::Point c(cx, cy);
        const int c2 = rng.uniform(0, 256);
        const int c1 = rng.uniform(0, 256);
        const int c0 = rng.uniform(0, 256);
        const cv::Scalar colour(c0, c1, c2);
        const int r = rng.uniform(3, 18);
        switch (rng.uniform(0, 3)) {
        case 0: cv::circle(scene, c, r, colour, cv::FILLED, cv::LINE_AA); break;
        case 1: cv::rectangle(scene, c, c + cv::Point(r, rng.uniform(3, 18)), colour, cv::FILLED); break;
        default: {
            const int dy = rng.uniform(-25, 26);
            const int dx = rng.uniform(-25, 26);
            cv::line(scene, c, c + cv::Point(dx, dy), colour, 2, cv::LINE_AA);
        }
        }
    }
    cv::GaussianBlur(scene, scene, cv::Size(3, 3), 0.7);
    return scene;
}

// Gives n points including the start, so the last is start + step * (n - 1).
std::vector<cv::Point> straight(cv::Point start, cv::Point step, int n)
{
    std::vector<cv::Point> path;
    for (int i = 0; i < n; ++i)
        path.push_back(start + step * i);
    return path;
}

void extend(std::vector<cv::Point>& path, cv::Point step, int n)
{
    // A copy, not a reference, because push_back() may move the points. The path must not be
    // empty. The last point is not repeated: the first one added is a full step further on.
    const cv::Point last = path.back();
    for (int i = 1; i <= n; ++i)
        path.push_back(last + step * i);
}

namespace {

// The callbacks' context. The mutex guards frameIndex, ended and the result while the processor
// runs; proc and result are set before start() and then stay fixed.
struct Session {
    std::mutex mutex;
    std::condition_variable cond;
    CKvProcessor* proc = nullptr;
    Result* result = nullptr;
    int frameIndex = 0;
    bool ended = false;
};

void onImage(void* ctx, void* outData, int, int, int, int, int, int, int posX, int posY, int quality,
             float sharpness, bool update, bool size, std::uint64_t session)
{
    Session* s = static_cast<Session*>(ctx);
    int px = posX, py = posY;
    // Turns the canvas position into one that does not move when the canvas grows, which is what
    // placements are compared with. It is done before locking, so the canvas is not entered with
    // the session's mutex held.
    s->proc->canvas.unmapPosition(px, py);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (session != s->proc->sessionId() || !outData)
        s->result->sessionMismatch = true;
    s->result->reports.push_back(Report{posX, posY, px, py, quality, sharpness, update, size, s->frameIndex});
    s->cond.notify_all();
}

void onEvent(void* ctx, int event, std::uint64_t session)
{
    Session* s = static_cast<Session*>(ctx);
    std::lock_guard<std::mutex> lock(s->mutex);
    if (session != s->proc->sessionId())
        s->result->sessionMismatch = true;
    s->result->events.push_back(event);
    // Stores how many reports came before the event, which is also the index of the next one. An
    // event raised while frame 8 is processed stores 8.
    s->result->eventReport.push_back(s->result->reports.size());
    // Only these two end the run early, since no further report may come. Lost tracking and canvas
    // growth are recorded and the path goes on.
    if (event == eStitchError || event == eStitchNoMemory)
        s->ended = true;
    s->cond.notify_all();
}

} // namespace

Result run(const cv::Mat& scene, const std::vector<cv::Point>& path, cv::Size frame, cv::Size canvas)
{
    // Without a given size the canvas is eight frames each way: 2560 by 1920 for frames of 320 by
    // 240.
    if (canvas.area() == 0)
        canvas = cv::Size(8 * frame.width, 8 * frame.height);
    Result result;
    Session s;
    s.result = &result;
    CKvProcessor proc(frame.width, frame.height, canvas.width, canvas.height, &onImage, &onEvent, &s, eFrameRgb24);
    s.proc = &proc;
    proc.start();
    for (size_t i = 0; i < path.size(); ++i) {
        const cv::Mat crop = scene(cv::Rect(path[i], frame)).clone();
        {
            // Set before the push, because the worker may report the frame before pushFrame() has
            // returned.
            std::lock_guard<std::mutex> lock(s.mutex);
            s.frameIndex = int(i);
        }
        proc.pushFrame(crop.data, crop.cols, crop.rows, 24, int(crop.step));
        std::unique_lock<std::mutex> lock(s.mutex);
        // After frame i there must be i + 1 reports. A fatal event also ends the wait, so a failed
        // run does not sit out the full time.
        if (!s.cond.wait_for(lock, std::chrono::milliseconds(kvtest::kWaitMs),
                             [&] { return result.reports.size() > i || s.ended; })) {
            result.stalled = true;
            break;
        }
        if (s.ended)
            break;
        // Released before draining so that a callback can still take the mutex while this thread
        // waits for the canvas.
        lock.unlock();
        // Each frame is blended before the next comes (the last is left to
        // stop()), so that a run's reports say the same however busy the
        // machine is: the blender's thread can otherwise lag a whole path.
        if (i + 1 < path.size())
            proc.canvas.drain();
    }
    proc.stop();
    result.queuedAfterStop = proc.canvas.queuedCount();
    proc.canvas.snapshot(result.mosaic, result.mask);
    int ox = 0, oy = 0;
    // The processor position of canvas pixel (0, 0). With a canvas of 2560 by 1920 that has not
    // grown it is (-1280, -960), and the sign change gives the first frame's place on the canvas.
    proc.canvas.unmapPosition(ox, oy);
    result.canvasOfOrigin = cv::Point(-ox, -oy);
    return result;
}

MosaicError compareMosaic(const Result& r, const cv::Mat& scene, cv::Point firstFrame)
{
    MosaicError e;
    cv::Mat sceneGrey, mosaicGrey;
    cv::cvtColor(scene, sceneGrey, cv::COLOR_RGB2GRAY);
    cv::cvtColor(r.mosaic, mosaicGrey, cv::COLOR_RGB2GRAY);
    long long over = 0;
    double sum = 0;
    // Canvas pixel (X, Y) shows scene pixel (X, Y) - canvasOfOrigin + firstFrame.
    const cv::Point shift = firstFrame - r.canvasOfOrigin;
    for (int y = 0; y < r.mask.rows; ++y) {
        const uchar* m = r.mask.ptr<uchar>(y);
        const uchar* g = mosaicGrey.ptr<uchar>(y);
        const int sy = y + shift.y;
        for (int x = 0; x < r.mask.cols; ++x) {
            if (!m[x])
                continue;
            ++e.covered;
            const int sx = x + shift.x;
            if (sx < 0 || sy < 0 || sx >= scene.cols || sy >= scene.rows) {
                ++e.outsideScene;
                continue;
            }
            const int d = std::abs(int(g[x]) - int(sceneGrey.at<uchar>(sy, sx)));
            sum += d;
            if (d > 8)
                ++over;
        }
    }
    // With nothing covered the averages keep their initial values, which avoids dividing by zero.
    // Pixels outside the scene count as covered but add no difference, so they pull both averages
    // down; check outsideScene along with them.
    if (e.covered > 0) {
        e.meanAbs = sum / double(e.covered);
        e.over8 = double(over) / double(e.covered);
    }
    return e;
}

} // namespace replay
