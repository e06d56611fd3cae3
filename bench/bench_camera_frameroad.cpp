// The GUI-thread road of one live frame: the pull's copy out of the SDK,
// the flip and red/blue swap in place, and the live page's block copy into
// its canvas, side by side with one memcpy of the frame.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstring>
#include <memory>
#include <vector>

#include "app/pixelhelpers.h"
#include "camera/frameconvert.h"
#include "measure/kvvideoview.h"

namespace {

struct Frame
{
    Frame(int w, int h) : width(w), height(h), bytes(size_t(frameStride24(w)) * size_t(h)), sdk(bytes), buffer(bytes)
    {
        for (size_t i = 0; i < bytes; ++i)
            sdk[i] = uchar(i * 131 + 7);
    }
    int width, height;
    size_t bytes;
    std::vector<uchar> sdk;    // the frame as the SDK holds it
    std::vector<uchar> buffer; // the camera's frame buffer
};

void setCounters(benchmark::State& state, const Frame& f)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Memcpy(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        std::memcpy(f.buffer.data(), f.sdk.data(), f.bytes);
        benchmark::DoNotOptimize(f.buffer.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
}

void BM_FrameRoad(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    auto page = std::make_unique<KvVideoView>();
    page->resetImage(f.width, f.height);
    for (auto _ : state) {
        std::memcpy(f.buffer.data(), f.sdk.data(), f.bytes);    // pull
        flipSwapRows24(f.buffer.data(), f.width, f.height);     // bottom-up B,G,R to top-down R,G,B
        page->updateFrame(f.buffer.data(), f.width, f.height); // canvas copy
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
}

void BM_CanvasCopy(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    auto page = std::make_unique<KvVideoView>();
    page->resetImage(f.width, f.height);
    for (auto _ : state) {
        page->updateFrame(f.buffer.data(), f.width, f.height);
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
}

void BM_FlipThenSwap(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        flipRows24(f.buffer.data(), f.width, f.height);
        swapRedBlue24(f.buffer.data(), f.width, f.height);
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
}

void BM_FlipSwapFused(benchmark::State& state)
{
    Frame f(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        flipSwapRows24(f.buffer.data(), f.width, f.height);
        benchmark::ClobberMemory();
    }
    setCounters(state, f);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Args({1920, 1080})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Memcpy)->Apply(sizes);
BENCHMARK(BM_FrameRoad)->Apply(sizes);
BENCHMARK(BM_CanvasCopy)->Apply(sizes);
BENCHMARK(BM_FlipThenSwap)->Apply(sizes);
BENCHMARK(BM_FlipSwapFused)->Apply(sizes);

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
