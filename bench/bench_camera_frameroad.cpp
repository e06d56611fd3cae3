// The GUI-thread road of one live frame: the pull's copy out of the SDK,
// then the flip and red/blue swap made while the live page copies the frame
// into its canvas, side by side with one memcpy of the frame, with the
// earlier road (convert in place, then a plain block copy) and with OpenCV
// doing the same passes out of place into buffers made once.
//
// BM_RoadRatios runs the four roads one after another in every iteration
// (OpenCV on as many threads as the row pool has) and reports the ratios of
// their median times, so that a busy machine slows all of them alike:
// road_x_memcpy and road_x_opencv are the goals' ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "base/frameconvert.h"
#include "base/pixelhelpers.h"
#include "base/rowpool.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvvideoview.h"

namespace {

struct Frame
{
    Frame(int w, int h)
        : width(w), height(h), stride(frameStride24(w)), bytes(size_t(stride) * size_t(h)), sdk(bytes), buffer(bytes)
        , flipped(h, w, CV_8UC3), rgb(h, w, CV_8UC3)
    {
        for (size_t i = 0; i < bytes; ++i)
            sdk[i] = uchar(i * 131 + 7);
        page = std::make_unique<KvVideoView>();
        page->resetImage(w, h);
    }
    int width, height;
    qsizetype stride;
    size_t bytes;
    std::vector<uchar> sdk;    // the frame as the SDK holds it
    std::vector<uchar> buffer; // the camera's frame buffer
    cv::Mat flipped, rgb;      // OpenCV's buffers, made once
    std::unique_ptr<KvVideoView> page;

    void memcpyOnce() { std::memcpy(buffer.data(), sdk.data(), bytes); }
    // Pull, then the converting copy into the canvas.
    void road()
    {
        std::memcpy(buffer.data(), sdk.data(), bytes);
        page->updateRawFrame(buffer.data(), width, height);
    }
    // Pull, convert in place, block copy into the canvas.
    void roadInPlace()
    {
        std::memcpy(buffer.data(), sdk.data(), bytes);
        flipSwapRows24(buffer.data(), width, height);
        page->updateFrame(buffer.data(), width, height);
    }
    // Pull, flip and cvtColor out of place, block copy into the canvas.
    void roadOpenCv()
    {
        std::memcpy(buffer.data(), sdk.data(), bytes);
        const cv::Mat raw(height, width, CV_8UC3, buffer.data(), size_t(stride));
        cv::flip(raw, flipped, 0);
        cv::cvtColor(flipped, rgb, cv::COLOR_BGR2RGB);
        // Both benchmark widths need no row padding, so rgb's rows match.
        page->canvas()->updateFrame(rgb.data, width, height);
    }
};

void setCounters(benchmark::State& state, const Frame& f)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

template<void (Frame::*Step)()>
void BM_Step(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        (f.*Step)();
        benchmark::DoNotOptimize(f.buffer.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

void BM_RoadRatios(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    // OpenCV gets as many threads as the row pool has.
    cv::setNumThreads(RowPool::kHelpers + 1);
    using Clock = std::chrono::steady_clock;
    std::vector<double> t[4];
    void (Frame::*steps[4])() = { &Frame::memcpyOnce, &Frame::road, &Frame::roadInPlace, &Frame::roadOpenCv };
    int turn = 0;
    for (auto _ : state) {
        // The order turns each iteration, so no road always follows another.
        for (int k = 0; k < 4; ++k) {
            const int i = (k + turn) % 4;
            const auto a = Clock::now();
            (f.*steps[i])();
            benchmark::ClobberMemory();
            t[i].push_back(std::chrono::duration<double>(Clock::now() - a).count());
        }
        ++turn;
    }
    // Medians over the iterations: a road that lost its core now and then
    // on a busy machine does not count those turns.
    const double m[4] = { median(t[0]), median(t[1]), median(t[2]), median(t[3]) };
    state.counters["road_x_memcpy"] = m[1] / m[0];
    state.counters["road_x_opencv"] = m[1] / m[3];
    state.counters["inplace_x_memcpy"] = m[2] / m[0];
    state.counters["opencv_x_memcpy"] = m[3] / m[0];
    state.counters["memcpy_ms"] = 1e3 * m[0];
    state.counters["road_ms"] = 1e3 * m[1];
    cv::setNumThreads(-1);
}

// The converting copy alone, on one thread and on the row pool.
void BM_ConvertCopyOneThread(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    QImage img(f.width, f.height, QImage::Format_RGB888);
    img.fill(0); // touched before, as the canvas is
    for (auto _ : state) {
        flipSwapCopyRows24(f.sdk.data(), f.width, f.height, img.bits(), img.bytesPerLine(), 0, f.height);
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
}

void BM_ConvertCopyPool(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    QImage img(f.width, f.height, QImage::Format_RGB888);
    img.fill(0); // touched before, as the canvas is
    for (auto _ : state) {
        flipSwapCopy24(f.sdk.data(), f.width, f.height, img.bits(), img.bytesPerLine());
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Args({ 1920, 1080 })->Args({ 4000, 3000 })->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_RoadRatios)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Step, &Frame::memcpyOnce)->Name("BM_Memcpy")->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Step, &Frame::road)->Name("BM_FrameRoad")->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Step, &Frame::roadInPlace)->Name("BM_FrameRoadInPlace")->Apply(sizes);
BENCHMARK_TEMPLATE(BM_Step, &Frame::roadOpenCv)->Name("BM_FrameRoadOpenCv")->Apply(sizes);
BENCHMARK(BM_ConvertCopyOneThread)->Apply(sizes);
BENCHMARK(BM_ConvertCopyPool)->Apply(sizes);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
