// Frame synthesis of the simulated USB cameras, one frame per iteration, at
// the sizes of the models: the specimen and tables are made before timing,
// as the library makes them when a camera opens.
#include <benchmark/benchmark.h>

// The synthesis sources of the stand-in library, compiled in directly.
#include "platform/kovracam/simrenderer.cpp"
#include "platform/kovracam/simscene.cpp"
#include "platform/kovracam/simscenecache.cpp"

#include <memory>
#include <vector>

using namespace kovracam;

namespace {

struct Setup
{
    std::shared_ptr<SimScene> scene;
    std::unique_ptr<SimRenderer> renderer;
    std::vector<uint8_t> frame;
    RenderSettings s;
};

Setup makeSetup(int w, int h, int channels, bool depth)
{
    Setup st;
    st.scene = std::make_shared<SimScene>(w * 23 / 20 / 4 * 4, h * 23 / 20 / 4 * 4, channels, depth, 1234, w);
    st.renderer.reset(new SimRenderer(st.scene, w, h, 1234));
    st.s.width = w;
    st.s.height = h;
    st.s.stageX = (st.scene->width() - w) / 2;
    st.s.stageY = (st.scene->height() - h) / 2;
    st.s.exposure = 0.4;
    st.s.channelGain[0] = 0.9;
    st.s.channelGain[2] = 1.1;
    st.frame.resize(SimRenderer::strideFor(w, 24) * h);
    return st;
}

void run(benchmark::State& state, Setup& st)
{
    const size_t stride = SimRenderer::strideFor(st.s.width, 24);
    st.renderer->render(st.s, st.frame.data(), stride);   // tables and blur levels made here
    uint32_t n = 0;
    for (auto _ : state) {
        st.s.noiseOffset = (n++) * 2654435761u;
        st.renderer->render(st.s, st.frame.data(), stride);
        benchmark::DoNotOptimize(st.frame.data());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * st.s.width * st.s.height / 1e6,
                                                  benchmark::Counter::kIsRate);
}

// 1920 x 1080 colour, in focus: one blur level.
void BM_Colour1080InFocus(benchmark::State& state)
{
    static Setup st = makeSetup(1920, 1080, 3, false);
    run(state, st);
}

// 1920 x 1080 colour, out of focus: a blend of two levels, hue and saturation.
void BM_Colour1080Defocused(benchmark::State& state)
{
    static Setup st = makeSetup(1920, 1080, 3, false);
    st.s.defocus = 1.4;
    st.s.hue = 10;
    st.s.saturation = 150;
    run(state, st);
}

// 1920 x 1080 focus sweeper: per-pixel defocus from the depth map.
void BM_Sweeper1080Depth(benchmark::State& state)
{
    static Setup st = makeSetup(1920, 1080, 3, true);
    st.s.depthFocus = true;
    st.s.focusZ = 500;
    st.s.depthZ0 = 250;
    st.s.depthZ1 = 750;
    st.s.depthOfField = 45;
    run(state, st);
}

// 4000 x 3000 monochrome.
void BM_Mono4000x3000(benchmark::State& state)
{
    static Setup st = makeSetup(4000, 3000, 1, false);
    run(state, st);
}

// 4000 x 3000 colour, in focus.
void BM_Colour4000x3000(benchmark::State& state)
{
    static Setup st = makeSetup(4000, 3000, 3, false);
    run(state, st);
}

} // namespace

BENCHMARK(BM_Colour1080InFocus)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Colour1080Defocused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sweeper1080Depth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mono4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Colour4000x3000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
