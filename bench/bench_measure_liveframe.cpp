// A live frame handed to the live page: one block copy into the canvas
// image, side by side with a bare memcpy of the same frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstring>
#include <vector>

#include "measure/kvpresentwidget.h"
#include "measure/kvvideoview.h"

namespace {
// Builds a bottomless-cheap test frame of 24-bit pixels; the caller makes it before the timed
// loop, so filling it costs no measured time.
std::vector<unsigned char> makeFrame(int w, int h)
{
    // Rows are rounded up to a multiple of 4 bytes: a width of 1921 needs 5763 bytes and gets
    // 5764, while 1920 gives 5760 with no padding.
    const size_t stride = (size_t(24) * w + 31) / 32 * 4;
    std::vector<unsigned char> frame(stride * h);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<unsigned char>(i * 31);
    return frame;
}

void BM_UpdateFrame(benchmark::State& state)
{
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    KvVideoView page;
    // Done once with the same w and h that every update passes, so this call stays outside the
    // timing.
    page.resetImage(w, h);
    const std::vector<unsigned char> frame = makeFrame(w, h);
    for (auto _ : state) {
        page.updateFrame(frame.data(), w, h);
        benchmark::DoNotOptimize(page.canvas()->currentImage().constBits());
    }
    // The count includes row padding, as in BM_Memcpy, so the two rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}

void BM_Memcpy(benchmark::State& state)
{
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    const std::vector<unsigned char> frame = makeFrame(w, h);
    std::vector<unsigned char> target(frame.size());
    for (auto _ : state) {
        std::memcpy(target.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(target.data());
        // Makes the copied bytes count as read; otherwise the compiler could drop copies that the
        // next pass overwrites.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
} // namespace

BENCHMARK(BM_UpdateFrame)->Args({ 1920, 1080 })->Args({ 4000, 3000 })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Args({ 1920, 1080 })->Args({ 4000, 3000 })->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin on construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
