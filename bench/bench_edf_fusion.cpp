// Live EDF speed: fusion per frame for each fuser, the engine's alignment,
// a full engine step, and the worker's push-to-result latency.

#include "edf/edfengine.h"
#include "edf/edfprocessor.h"
#include "edf/pyrfuser.h"
#include "edf/stackfuser.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Textured frame; blur selects how far out of focus it is.
cv::Mat texturedFrame(cv::Size size, double blur, unsigned seed)
{
    cv::RNG rng(seed);
    cv::Mat n(size, CV_8UC3);
    rng.fill(n, cv::RNG::UNIFORM, 40, 215);
    cv::GaussianBlur(n, n, cv::Size(), 0.8);
    if (blur > 0)
        cv::GaussianBlur(n, n, cv::Size(), blur);
    return n;
}

std::unique_ptr<CEdfFuser> makeFuser(int mode)
{
    if (mode == 2)
        return std::unique_ptr<CEdfFuser>(new CStackFuser());
    return std::unique_ptr<CEdfFuser>(new CPyrFuser(mode));
}

// Args: fuser mode (0, 1 pyramid; 2 stack), width, height, OpenCV threads
// (0: the library's default).
void applyThreads(int n)
{
    cv::setNumThreads(n == 0 ? -1 : n);
}

void BM_Fuse(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const cv::Size size(int(state.range(1)), int(state.range(2)));
    applyThreads(int(state.range(3)));
    const cv::Mat a = texturedFrame(size, 0, 1);
    const cv::Mat b = texturedFrame(size, 2.0, 2);
    std::unique_ptr<CEdfFuser> fuser = makeFuser(mode);
    fuser->reset(a);
    cv::Mat out;
    fuser->fuse(b, out);  // the series' buffers exist from here on
    for (auto _ : state) {
        fuser->fuse(b, out);
        benchmark::DoNotOptimize(out.data);
    }
    applyThreads(0);
}

// A series as the live worker runs it: a new engine starts with the first
// frame (shown unchanged), then fuses the following ones. Reports the start,
// the first fusion and the mean of the next ones (frames 3 to 6); the first
// series of the program is left out (its buffers are the program's first).
void BM_Series(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const cv::Size size(int(state.range(1)), int(state.range(2)));
    const cv::Mat a = texturedFrame(size, 0, 1);
    const cv::Mat b = texturedFrame(size, 2.0, 2);
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    double start = 0, first = 0, running = 0;
    const auto series = [&](bool count) {
        CEdfEngine engine(mode);
        cv::Mat frame, out;
        b.copyTo(frame);
        const auto t0 = Clock::now();
        engine.start(a);
        const auto t1 = Clock::now();
        engine.fuse(frame, out);
        const auto t2 = Clock::now();
        for (int k = 0; k < 4; ++k) {
            b.copyTo(frame);
            engine.fuse(frame, out);
        }
        const auto t3 = Clock::now();
        if (count) {
            start += ms(t1 - t0);
            first += ms(t2 - t1);
            running += ms(t3 - t2) / 4;
        }
        benchmark::DoNotOptimize(out.data);
    };
    series(false);
    for (auto _ : state)
        series(true);
    const double n = double(state.iterations());
    state.counters["start_ms"] = start / n;
    state.counters["first_fuse_ms"] = first / n;
    state.counters["running_ms"] = running / n;
}

// A whole engine step: brightness, alignment, warp and fusion.
void BM_EngineStep(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const cv::Size size(int(state.range(1)), int(state.range(2)));
    applyThreads(int(state.range(3)));
    const cv::Mat a = texturedFrame(size, 0, 1);
    const cv::Mat b = texturedFrame(size, 2.0, 2);
    CEdfEngine engine(mode);
    engine.start(a);
    cv::Mat frame, out;
    b.copyTo(frame);
    engine.fuse(frame, out);
    for (auto _ : state) {
        b.copyTo(frame);
        engine.fuse(frame, out);
        benchmark::DoNotOptimize(out.data);
    }
    applyThreads(0);
}

void BM_Alignment(benchmark::State& state)
{
    const cv::Size size(int(state.range(0)), int(state.range(1)));
    const cv::Mat ref = texturedFrame(size, 1.0, 3);
    cv::Mat frame;
    const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1.004, 0, 5, 0, 1.004, -3);
    cv::warpAffine(ref, frame, shift, size, cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
    CEdfEngine engine(0);
    for (auto _ : state) {
        const CEdfEngine::Alignment a = engine.searchAlignment(frame, ref);
        benchmark::DoNotOptimize(a);
    }
}

struct Latch
{
    std::mutex mutex;
    std::condition_variable cv;
    int results = 0;
};

void onResult(void* context, int, void*, int, int, int, int)
{
    Latch* l = static_cast<Latch*>(context);
    std::lock_guard<std::mutex> lock(l->mutex);
    ++l->results;
    l->cv.notify_all();
}

void onEvent(void*, int) {}

// From pushing a camera frame to its fused result being reported.
void BM_PushToResult(benchmark::State& state)
{
    const cv::Size size(int(state.range(0)), int(state.range(1)));
    const cv::Mat a = texturedFrame(size, 0, 1);
    const cv::Mat b = texturedFrame(size, 2.0, 2);
    const int stride = int(a.step[0]);
    Latch latch;
    CEdfProcessor processor(0, onResult, onEvent, &latch, 0);
    processor.start();
    auto pushAndWait = [&](const cv::Mat& m) {
        std::unique_lock<std::mutex> lock(latch.mutex);
        const int before = latch.results;
        lock.unlock();
        processor.pushFrame(m.data, size.width, size.height, 8, stride);
        lock.lock();
        latch.cv.wait(lock, [&] { return latch.results > before; });
    };
    pushAndWait(a);
    pushAndWait(b);
    for (auto _ : state)
        pushAndWait(b);
    processor.stop();
}

} // namespace

BENCHMARK(BM_Fuse)
    ->ArgNames({"mode", "w", "h", "cvthreads"})
    ->Args({0, 1920, 1080, 0})
    ->Args({0, 1920, 1080, 1})
    ->Args({1, 1920, 1080, 0})
    ->Args({2, 1920, 1080, 0})
    ->Args({0, 4096, 3000, 0})
    ->Args({1, 4096, 3000, 0})
    ->Args({2, 4096, 3000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EngineStep)
    ->ArgNames({"mode", "w", "h", "cvthreads"})
    ->Args({0, 1920, 1080, 0})
    ->Args({0, 1920, 1080, 1})
    ->Args({2, 1920, 1080, 0})
    ->Args({0, 4096, 3000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Series)
    ->ArgNames({"mode", "w", "h"})
    ->Args({0, 1920, 1080})
    ->Args({1, 1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Alignment)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({4096, 3000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PushToResult)
    ->ArgNames({"w", "h"})
    ->Args({1920, 1080})
    ->Args({4096, 3000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
