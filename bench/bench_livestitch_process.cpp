// Live stitching speed and memory: per-stage times of one frame at 1080p and
// 4096 x 3000, the whole stitching step of one frame, push-to-report latency
// and the peak memory of a 1080p session. The per-frame benchmarks also
// report the median and the 90th percentile of their frames (p50_ms, p90_ms).
#include "livestitch/kvprocessor.h"

#include <opencv2/imgproc.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Reaches the processor's private stages (a friend of CKvProcessor).
class KvProcessorProbe
{
public:
    static cv::Point coarse(CKvProcessor& p, const cv::Mat& f, const cv::Mat& r) { return p.coarseShift(f, r); }
    static bool features(CKvProcessor& p, const cv::Mat& f, const cv::Mat& r, cv::Point2f& off)
    {
        return p.matchFeatures(f, r, off);
    }
    static double templ(CKvProcessor& p, const cv::Mat& f, const cv::Mat& r, cv::Point tpl, cv::Point search)
    {
        return p.templateShift(f, r, tpl, search).a;
    }
    static void process(CKvProcessor& p, const cv::Mat& frame, double sharp)
    {
        p.m_curSharp = sharp;
        p.processFrame(frame);
    }
};

namespace {

cv::Mat makeScene(cv::Size size, unsigned seed)
{
    cv::RNG rng(seed);
    cv::Mat low(size.height / 16 + 2, size.width / 16 + 2, CV_8UC3), scene;
    rng.fill(low, cv::RNG::UNIFORM, 100, 156);
    cv::resize(low, scene, size, 0, 0, cv::INTER_CUBIC);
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
        const int r = rng.uniform(3, 30);
        if (rng.uniform(0, 2))
            cv::circle(scene, c, r, colour, cv::FILLED, cv::LINE_AA);
        else
            cv::rectangle(scene, c, c + cv::Point(r, rng.uniform(3, 30)), colour, cv::FILLED);
    }
    cv::GaussianBlur(scene, scene, cv::Size(3, 3), 0.7);
    return scene;
}

struct Fixture {
    cv::Size frame;
    cv::Mat scene;
    cv::Mat refRgb, frameRgb, refGrey, frameGrey;
};

const Fixture& fixture(int w, int h)
{
    static std::map<int, Fixture> cache;
    auto it = cache.find(w);
    if (it != cache.end())
        return it->second;
    Fixture f;
    f.frame = cv::Size(w, h);
    f.scene = makeScene(cv::Size(w + 400, h + 400), 5);
    f.refRgb = f.scene(cv::Rect(cv::Point(100, 100), f.frame)).clone();
    f.frameRgb = f.scene(cv::Rect(cv::Point(100 + w / 20, 100 + h / 30), f.frame)).clone();
    for (auto* pair : {&f.refRgb, &f.frameRgb}) {
        cv::Mat g;
        cv::cvtColor(*pair, g, cv::COLOR_RGB2GRAY);
        g.convertTo(g, CV_32F);
        (pair == &f.refRgb ? f.refGrey : f.frameGrey) = g;
    }
    return cache.emplace(w, f).first->second;
}

long long vmHwmKb()
{
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmHWM:") {
            long long kb = 0;
            in >> kb;
            return kb;
        }
        std::getline(in, key);
    }
    return -1;
}

struct Sink {
    std::mutex m;
    std::condition_variable cv;
    int reports = 0;
    bool failed = false;
};

void onImage(void* ctx, void*, int, int, int, int, int, int, int, int, int, float, bool, bool, std::uint64_t)
{
    Sink* s = static_cast<Sink*>(ctx);
    std::lock_guard<std::mutex> lock(s->m);
    ++s->reports;
    s->cv.notify_all();
}

void onEvent(void* ctx, int e, std::uint64_t)
{
    Sink* s = static_cast<Sink*>(ctx);
    std::lock_guard<std::mutex> lock(s->m);
    if (e == eStitchError || e == eStitchNoMemory)
        s->failed = true;
    s->cv.notify_all();
}

// Small canvas for the stage benchmarks: stages do not touch the canvas.
CKvProcessor* stageProcessor(int w, int h)
{
    static std::map<int, CKvProcessor*> cache;
    auto it = cache.find(w);
    if (it == cache.end())
        it = cache.emplace(w, new CKvProcessor(w, h, 0, 0, nullptr, nullptr, nullptr, 0)).first;
    return it->second;
}

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Median and 90th percentile of the frames' times, as counters.
void reportPercentiles(benchmark::State& state, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p90_ms"] = at(0.9);
}

} // namespace

// Peak memory of a 1080p session: the camera's 8 x 8 frame canvas and 40
// frames along a path with blending. Runs first, so the process peak is its own.
static void BM_Session1080pPeakMemory(benchmark::State& state)
{
    const int w = 1920, h = 1080;
    const cv::Mat scene = makeScene(cv::Size(w + 1200, h + 400), 9);
    for (auto _ : state) {
        Sink sink;
        CKvProcessor p(w, h, 8 * w, 8 * h, &onImage, &onEvent, &sink, 0);
        p.start();
        for (int i = 0; i < 40; ++i) {
            const cv::Mat f = scene(cv::Rect(30 * i, 5 * i, w, h)).clone();
            p.pushFrame(f.data, w, h, 24, 0);
            std::unique_lock<std::mutex> lock(sink.m);
            sink.cv.wait_for(lock, std::chrono::seconds(10), [&] { return sink.reports > i || sink.failed; });
        }
        p.stop();
        if (sink.failed)
            state.SkipWithError("stitching failed");
    }
    state.counters["VmHWM_MB"] = double(vmHwmKb()) / 1024.0;
}
BENCHMARK(BM_Session1080pPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_Coarse(benchmark::State& state)
{
    const Fixture& fx = fixture(int(state.range(0)), int(state.range(1)));
    CKvProcessor& p = *stageProcessor(fx.frame.width, fx.frame.height);
    const cv::Size small(fx.frame.width / 10, fx.frame.height / 10);
    for (auto _ : state) {
        cv::Mat f, r;
        cv::resize(fx.refGrey, r, small, 0, 0, cv::INTER_LINEAR);
        cv::resize(fx.frameGrey, f, small, 0, 0, cv::INTER_LINEAR);
        benchmark::DoNotOptimize(KvProcessorProbe::coarse(p, f, r));
    }
}
BENCHMARK(BM_Coarse)->Args({1920, 1080})->Args({4096, 3000})->Unit(benchmark::kMillisecond);

static void BM_Feature(benchmark::State& state)
{
    const Fixture& fx = fixture(int(state.range(0)), int(state.range(1)));
    CKvProcessor& p = *stageProcessor(fx.frame.width, fx.frame.height);
    const int m = p.referenceSide();
    const cv::Point at(fx.frame.width / 3, fx.frame.height / 3);
    const cv::Point d(fx.frame.width / 20, fx.frame.height / 30);
    const cv::Mat fw = fx.frameGrey(cv::Rect(at, cv::Size(m, m)));
    const cv::Mat rw = fx.refGrey(cv::Rect(at + d, cv::Size(m, m)));
    bool ok = true;
    for (auto _ : state) {
        cv::Point2f off;
        ok = KvProcessorProbe::features(p, fw, rw, off) && ok;
    }
    if (!ok)
        state.SkipWithError("features failed");
}
BENCHMARK(BM_Feature)->Args({1920, 1080})->Args({4096, 3000})->Unit(benchmark::kMillisecond);

static void BM_Template(benchmark::State& state)
{
    const Fixture& fx = fixture(int(state.range(0)), int(state.range(1)));
    CKvProcessor& p = *stageProcessor(fx.frame.width, fx.frame.height);
    const int l = p.templateSide();
    const cv::Point tpl(fx.frame.width / 3, fx.frame.height / 3);
    const cv::Point d(fx.frame.width / 20, fx.frame.height / 30);
    const cv::Point search = tpl + d - cv::Point(l, l);
    double a = 1;
    for (auto _ : state)
        a = std::min(a, KvProcessorProbe::templ(p, fx.frameGrey, fx.refGrey, tpl, search));
    if (a < 0.9)
        state.SkipWithError("template did not match");
}
BENCHMARK(BM_Template)->Args({1920, 1080})->Args({4096, 3000})->Unit(benchmark::kMillisecond);

static void BM_Blend(benchmark::State& state)
{
    const Fixture& fx = fixture(int(state.range(0)), int(state.range(1)));
    const int w = fx.frame.width, h = fx.frame.height;
    CStitchCanvas canvas(0, w, h, 3 * w, 3 * h, w, h, nullptr, nullptr);
    // The canvas covers all but the right twentieth of the patch.
    cv::Mat mask = cv::Mat::zeros(h, w, CV_8UC1);
    mask(cv::Rect(0, 0, w - w / 20, h)).setTo(255);
    for (auto _ : state) {
        cv::Mat m = mask.clone(), out;
        canvas.blendPatch(fx.refRgb, m, fx.frameRgb, out);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_Blend)->Args({1920, 1080})->Args({4096, 3000})->Unit(benchmark::kMillisecond);

// The whole stitching step of one frame on the stitching thread (grey
// conversion, shift estimation, classification, placement); blending runs
// on its own thread and is held here.
static void BM_ProcessFrame(benchmark::State& state)
{
    const Fixture& fx = fixture(int(state.range(0)), int(state.range(1)));
    const int w = fx.frame.width, h = fx.frame.height;
    // Room for the frame on every side, so the canvas does not grow.
    CKvProcessor p(w, h, 3 * w, 3 * h, nullptr, nullptr, nullptr, 0);
    p.canvas.setPaused(true);
    KvProcessorProbe::process(p, fx.refRgb, 0.5);
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        KvProcessorProbe::process(p, fx.frameRgb, 0.5);
        times.push_back(msSince(t0));
    }
    reportPercentiles(state, times);
}
BENCHMARK(BM_ProcessFrame)->Args({1920, 1080})->Args({4096, 3000})->Unit(benchmark::kMillisecond);

// From pushFrame to the report callback, frame by frame along a path.
static void BM_PushToReport1080p(benchmark::State& state)
{
    const int w = 1920, h = 1080;
    const Fixture& fx = fixture(w, h);
    Sink sink;
    CKvProcessor p(w, h, 4 * w, 4 * h, &onImage, &onEvent, &sink, 0);
    p.start();
    int i = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const cv::Mat f = fx.scene(cv::Rect((7 * i) % 400, (3 * i) % 400, w, h));
        const cv::Mat c = f.clone();
        const auto t0 = Clock::now();
        p.pushFrame(c.data, w, h, 24, int(c.step));
        std::unique_lock<std::mutex> lock(sink.m);
        sink.cv.wait_for(lock, std::chrono::seconds(10), [&] { return sink.reports > i || sink.failed; });
        const double ms = msSince(t0);
        state.SetIterationTime(ms / 1000.0);
        times.push_back(ms);
        ++i;
    }
    p.stop();
    reportPercentiles(state, times);
    if (sink.failed)
        state.SkipWithError("stitching failed");
}
BENCHMARK(BM_PushToReport1080p)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
