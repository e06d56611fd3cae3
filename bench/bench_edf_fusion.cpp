// Live EDF speed: fusion per frame for each fuser, the engine's alignment,
// a full engine step, whole focus series at three frame sizes, the goals'
// ratios against enfuse in one run, the fusion's fidelity, and the worker's
// push-to-result latency.
//
// The cores are chosen from outside (taskset -c); OpenCV's pool takes as
// many threads as the process may use. BM_Goals and BM_Enfuse run enfuse
// (Debian package enfuse, not part of the program) pinned to the first of
// those cores.

#include "edf/edfengine.h"
#include "edf/edfprocessor.h"
#include "edf/pyrfuser.h"
#include "edf/stackfuser.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <unistd.h>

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

// A focus series of kSeriesFrames frames: a textured scene cut into as many
// bands of rows, frame k sharp in band k and blurred in band j by how far j
// lies from k; the scene itself is the all-in-focus truth.
constexpr int kSeriesFrames = 9;

struct Series
{
    cv::Mat truth;
    std::vector<cv::Mat> frames;
};

const Series& focusSeries(cv::Size size)
{
    static std::map<std::pair<int, int>, Series> made;
    Series& s = made[{size.width, size.height}];
    if (!s.frames.empty())
        return s;
    s.truth = texturedFrame(size, 0, 1);
    std::vector<cv::Mat> blurred(kSeriesFrames);
    blurred[0] = s.truth;
    for (int d = 1; d < kSeriesFrames; ++d)
        cv::GaussianBlur(s.truth, blurred[d], cv::Size(), 0.8 * d);
    for (int k = 0; k < kSeriesFrames; ++k) {
        cv::Mat f(size, CV_8UC3);
        for (int j = 0; j < kSeriesFrames; ++j) {
            const cv::Range rows(j * size.height / kSeriesFrames, (j + 1) * size.height / kSeriesFrames);
            blurred[std::abs(j - k)].rowRange(rows).copyTo(f.rowRange(rows));
        }
        s.frames.push_back(f);
    }
    return s;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

double psnr(const cv::Mat& a, const cv::Mat& b)
{
    const double e = cv::norm(a, b, cv::NORM_L2SQR) / double(a.total() * a.channels());
    return e > 0 ? 10 * std::log10(255.0 * 255.0 / e) : 99.0;
}

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// One series as the live worker runs it: a new engine starts with the first
// frame, then fuses the others. start: the first frame, first: the second
// (the first fusion), running: the mean of the rest.
struct SeriesTimes
{
    double start = 0, first = 0, running = 0;
};

SeriesTimes runSeries(int mode, const Series& s, cv::Mat* fused = nullptr)
{
    SeriesTimes t;
    CEdfEngine engine(mode);
    cv::Mat frame, out;
    s.frames[0].copyTo(frame);
    auto t0 = Clock::now();
    engine.start(frame);
    t.start = msSince(t0);
    for (size_t k = 1; k < s.frames.size(); ++k) {
        s.frames[k].copyTo(frame);
        t0 = Clock::now();
        engine.fuse(frame, out);
        const double ms = msSince(t0);
        if (k == 1)
            t.first = ms;
        else
            t.running += ms / double(s.frames.size() - 2);
        benchmark::DoNotOptimize(out.data);
    }
    if (fused)
        out.copyTo(*fused);
    return t;
}

// PPM files, which enfuse reads and writes. enfuse gives as the maximum
// value the largest one in its image; the bytes are the values as they are.
void writePpm(const std::string& path, const cv::Mat& rgb)
{
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << rgb.cols << " " << rgb.rows << "\n255\n";
    for (int y = 0; y < rgb.rows; ++y)
        f.write(reinterpret_cast<const char*>(rgb.ptr(y)), std::streamsize(rgb.cols * 3));
}

cv::Mat readPpm(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::string token;
    int values[3] = {0, 0, 0};
    for (int n = 0; n < 4 && f >> token;) {
        if (token[0] == '#') {
            std::getline(f, token);
            continue;
        }
        if (n > 0)
            values[n - 1] = std::atoi(token.c_str());
        ++n;
    }
    f.get();
    cv::Mat m;
    if (!f || values[2] <= 0 || values[2] > 255)
        return m;
    m.create(values[1], values[0], CV_8UC3);
    for (int y = 0; y < m.rows; ++y)
        f.read(reinterpret_cast<char*>(m.ptr(y)), std::streamsize(m.cols * 3));
    return f ? m : cv::Mat();
}

// enfuse on the focus series of that size, pinned to the first core this
// process may use; its settings for focus stacks (contrast alone decides,
// each pixel from one frame). Returns the wall time of the run in ms, or a
// negative value when enfuse cannot run.
struct Enfuse
{
    explicit Enfuse(cv::Size size)
        : series(focusSeries(size))
    {
        char tmpl[] = "/tmp/kv_bench_enfuse_XXXXXX";
        if (!mkdtemp(tmpl))
            return;
        dir = tmpl;
        for (size_t k = 0; k < series.frames.size(); ++k) {
            const std::string name = dir + "/frame" + std::to_string(k) + ".ppm";
            writePpm(name, series.frames[k]);
            inputs += " " + name;
        }
        cpu_set_t set;
        CPU_ZERO(&set);
        int cpu = 0;
        if (sched_getaffinity(0, sizeof(set), &set) == 0) {
            while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &set))
                ++cpu;
        }
        command = "taskset -c " + std::to_string(cpu)
                  + " enfuse --exposure-weight=0 --saturation-weight=0 --contrast-weight=1"
                    " --hard-mask --output=" + dir + "/fused.ppm" + inputs + " >/dev/null 2>&1";
    }
    ~Enfuse()
    {
        if (!dir.empty())
            std::system(("rm -rf " + dir).c_str());
    }
    double run()
    {
        if (dir.empty())
            return -1;
        const auto t0 = Clock::now();
        const int rc = std::system(command.c_str());
        return rc == 0 ? msSince(t0) : -1;
    }
    cv::Mat fused() const { return readPpm(dir + "/fused.ppm"); }

    const Series& series;
    std::string dir;
    std::string inputs;
    std::string command;
};

// The figure for enfuse on one core when it cannot be run here.
constexpr double kEnfuseFallbackMsPerFrame = 300.0;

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

// Focus series as the live worker runs them: a new engine per series. The
// first series of the program is left out (its buffers are the program's
// first); medians over the iterations.
void BM_Series(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const Series& s = focusSeries(cv::Size(int(state.range(1)), int(state.range(2))));
    runSeries(mode, s);
    std::vector<double> start, first, running;
    for (auto _ : state) {
        const SeriesTimes t = runSeries(mode, s);
        start.push_back(t.start);
        first.push_back(t.first);
        running.push_back(t.running);
    }
    state.counters["start_ms"] = median(start);
    state.counters["first_fuse_ms"] = median(first);
    state.counters["running_ms"] = median(running);
    state.counters["threads"] = cv::getNumThreads();
}

// The goals' ratios in one run: series of 1920x1080 and of 4000x3000 (mode
// 0, on the cores given) and enfuse on one core, in turns; medians.
// x_enfuse: a running 1920x1080 frame against enfuse's time per frame
// (goal <= 0.03); first_x_running: the first fusion against a running one
// (<= 2); uhd_x_hd: a running 4000x3000 frame against a 1920x1080 one
// (<= 4). enfuse_measured is 0 when enfuse could not run and the issue's
// figure of 300 ms a frame stands in.
void BM_Goals(benchmark::State& state)
{
    const Series& hd = focusSeries(cv::Size(1920, 1080));
    const Series& uhd = focusSeries(cv::Size(4000, 3000));
    Enfuse enfuse(cv::Size(1920, 1080));
    runSeries(eEdfPyramidMax, uhd);
    runSeries(eEdfPyramidMax, hd);
    std::vector<double> hdFirst, hdRunning, uhdRunning, enfuseMs;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const SeriesTimes t = runSeries(eEdfPyramidMax, hd);
            hdFirst.push_back(t.first);
            hdRunning.push_back(t.running);
        }
        uhdRunning.push_back(runSeries(eEdfPyramidMax, uhd).running);
        const double e = enfuse.run();
        if (e > 0)
            enfuseMs.push_back(e / double(hd.frames.size()));
    }
    const double perFrame = enfuseMs.empty() ? kEnfuseFallbackMsPerFrame : median(enfuseMs);
    const double running = median(hdRunning);
    state.counters["hd_running_ms"] = running;
    state.counters["hd_first_ms"] = median(hdFirst);
    state.counters["uhd_running_ms"] = median(uhdRunning);
    state.counters["enfuse_ms"] = perFrame;
    state.counters["enfuse_measured"] = enfuseMs.empty() ? 0 : 1;
    state.counters["x_enfuse"] = running / perFrame;
    state.counters["first_x_running"] = median(hdFirst) / running;
    state.counters["uhd_x_hd"] = median(uhdRunning) / running;
    state.counters["threads"] = cv::getNumThreads();
}

// How a running frame's time grows with the frame: series of five sizes
// (0.5 to 12 megapixels, mode 0, on the cores given) in turns, medians
// over the rounds, and the straight line t = fixed_ms + ms_per_mp * MP
// fitted to them (least squares). uhd_x_hd_line is the ratio of the line
// at 4000x3000 and at 1920x1080. copy_gbs is the memory bandwidth of a
// copy of 256 MiB in bands over the engine's pool (bytes read plus bytes
// written, a second): what the cores given can move at most.
void BM_Scaling(benchmark::State& state)
{
    const std::vector<cv::Size> sizes = {{960, 540}, {1360, 768}, {1920, 1080}, {2720, 1530}, {4000, 3000}};
    for (const cv::Size& size : sizes)
        runSeries(eEdfPyramidMax, focusSeries(size));
    std::vector<std::vector<double>> running(sizes.size());
    std::vector<double> copyGbs;
    cv::Mat src(1 << 14, 1 << 14, CV_8UC1, cv::Scalar(1));
    cv::Mat dst(src.size(), CV_8UC1, cv::Scalar(2));
    for (auto _ : state) {
        for (size_t i = 0; i < sizes.size(); ++i)
            running[i].push_back(runSeries(eEdfPyramidMax, focusSeries(sizes[i])).running);
        const auto t0 = Clock::now();
        cv::parallel_for_(cv::Range(0, src.rows), [&](const cv::Range& r) {
            src.rowRange(r.start, r.end).copyTo(dst.rowRange(r.start, r.end));
        }, 256);
        copyGbs.push_back(2.0 * double(src.total()) / (msSince(t0) * 1e6));
        benchmark::DoNotOptimize(dst.data);
    }
    // The line through the medians.
    const double n = double(sizes.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const double mp = double(sizes[i].area()) / 1e6;
        const double ms = median(running[i]);
        state.counters["ms_" + std::to_string(sizes[i].width)] = ms;
        sx += mp;
        sy += ms;
        sxx += mp * mp;
        sxy += mp * ms;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double fixed = (sy - slope * sx) / n;
    state.counters["ms_per_mp"] = slope;
    state.counters["fixed_ms"] = fixed;
    const auto line = [&](cv::Size size) { return fixed + slope * double(size.area()) / 1e6; };
    state.counters["uhd_x_hd_line"] = line({4000, 3000}) / line({1920, 1080});
    state.counters["copy_gbs"] = median(copyGbs);
    state.counters["threads"] = cv::getNumThreads();
}

// enfuse alone on the 1920x1080 series, on one core: its time per frame and
// the fidelity of its result.
void BM_Enfuse(benchmark::State& state)
{
    Enfuse enfuse(cv::Size(1920, 1080));
    std::vector<double> perFrame;
    for (auto _ : state) {
        const double e = enfuse.run();
        if (e < 0) {
            state.SkipWithError("enfuse cannot run (Debian package enfuse)");
            return;
        }
        perFrame.push_back(e / double(enfuse.series.frames.size()));
    }
    state.counters["ms_per_frame"] = median(perFrame);
    const cv::Mat fused = enfuse.fused();
    if (!fused.empty() && fused.size() == enfuse.series.truth.size())
        state.counters["psnr_db"] = psnr(fused, enfuse.series.truth);
}

// The fused image of the whole 1920x1080 series against the all-in-focus
// truth, per fusion mode.
void BM_Fidelity(benchmark::State& state)
{
    const Series& s = focusSeries(cv::Size(1920, 1080));
    cv::Mat fused;
    for (auto _ : state)
        runSeries(int(state.range(0)), s, &fused);
    state.counters["psnr_db"] = psnr(fused, s.truth);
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
    ->Args({0, 2592, 1944})
    ->Args({0, 4000, 3000})
    ->Args({1, 1920, 1080})
    ->Args({2, 1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Goals)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Scaling)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Enfuse)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fidelity)
    ->ArgNames({"mode"})
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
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
