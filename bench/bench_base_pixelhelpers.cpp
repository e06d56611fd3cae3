// Frame conversion of every live frame: bottom-up B,G,R rows to top-down
// R,G,B, in place. Compared with one memcpy of the frame and with OpenCV
// doing the same work.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "base/pixelhelpers.h"

namespace {
struct Frame
{
    Frame(int w, int h) : width(w), height(h), stride(frameStride24(w)), data(size_t(stride) * size_t(h))
    {
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uchar(i * 131 + 7);
    }
    int width, height;
    qsizetype stride;
    std::vector<uchar> data;
};

void setCounters(benchmark::State& state, const Frame& f)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.data.size()));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Memcpy(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    std::vector<uchar> dst(f.data.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), f.data.data(), f.data.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
}

void BM_FlipAndSwap(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        flipRows24(f.data.data(), f.width, f.height);
        swapRedBlue24(f.data.data(), f.width, f.height);
        benchmark::DoNotOptimize(f.data.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
}

void BM_FlipOnly(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        flipRows24(f.data.data(), f.width, f.height);
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
}

void BM_SwapOnly(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        swapRedBlue24(f.data.data(), f.width, f.height);
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
}

// OpenCV out of place into buffers made once (in place, cvtColor would copy
// its input into fresh memory on every call).
void BM_OpenCvFlipAndCvtColor(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    cv::setNumThreads(1); // the helpers run on one thread too
    const cv::Mat m(f.height, f.width, CV_8UC3, f.data.data(), size_t(f.stride));
    cv::Mat flipped(f.height, f.width, CV_8UC3), rgb(f.height, f.width, CV_8UC3);
    for (auto _ : state) {
        cv::flip(m, flipped, 0);
        cv::cvtColor(flipped, rgb, cv::COLOR_BGR2RGB);
        benchmark::DoNotOptimize(rgb.data);
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(-1);
    setCounters(state, f);
}

// The converting copy of the live page on one thread: flip and swap while
// the frame is copied.
void BM_FlipSwapCopy(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    std::vector<uchar> dst(f.data.size());
    for (auto _ : state) {
        flipSwapCopyRows24(f.data.data(), f.width, f.height, dst.data(), f.stride, 0, f.height);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
}

#define FRAME_SIZES Args({ 1920, 1080 })->Args({ 4000, 3000 })->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Memcpy)->FRAME_SIZES;
BENCHMARK(BM_FlipAndSwap)->FRAME_SIZES;
BENCHMARK(BM_FlipOnly)->FRAME_SIZES;
BENCHMARK(BM_SwapOnly)->FRAME_SIZES;
BENCHMARK(BM_OpenCvFlipAndCvtColor)->FRAME_SIZES;
BENCHMARK(BM_FlipSwapCopy)->FRAME_SIZES;
} // namespace

BENCHMARK_MAIN();
