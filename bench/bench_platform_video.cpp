// Frames per second of the network library's video writer at 1920 x 1080,
// for ".mp4" (H.264, or MPEG-4 Part 2 without libx264) and ".ser".
#include "kovranam_api.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Loads the library at run time and looks up its three entry points. If loading or a lookup fails,
// the pointer concerned stays null, so callers must test all three before use. The library is
// never closed, which keeps the pointers valid until the program ends.
struct Writer
{
    PKovranam_OpenVideo open = nullptr;
    PKovranam_WriteVideo write = nullptr;
    PKovranam_CloseVideo close = nullptr;

    Writer()
    {
        std::string dir;
        // KV_BIN_DIR wins when set; otherwise the library is looked for beside the running
        // executable.
        if (const char* env = std::getenv("KV_BIN_DIR")) {
            dir = env;
        } else {
            char self[4096] = {};
            // readlink adds no terminating zero, so the string is built from the returned length.
            const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
            // When the link can't be read, cutting "./x" at its last slash leaves ".", the current
            // folder.
            dir = n > 0 ? std::string(self, size_t(n)) : std::string("./x");
            dir = dir.substr(0, dir.find_last_of('/'));
        }
        void* lib = dlopen((dir + "/libkovranam.so").c_str(), RTLD_NOW);
        if (!lib)
            return;
        open = reinterpret_cast<PKovranam_OpenVideo>(dlsym(lib, "Kovranam_OpenVideo"));
        write = reinterpret_cast<PKovranam_WriteVideo>(dlsym(lib, "Kovranam_WriteVideo"));
        close = reinterpret_cast<PKovranam_CloseVideo>(dlsym(lib, "Kovranam_CloseVideo"));
    }
};

// A few frames of a drifting, textured picture (bottom-up B,G,R, padded).
std::vector<std::vector<uint8_t>> makeFrames(int w, int h, int count)
{
    const int stride = (24 * w + 31) / 32 * 4;
    std::vector<std::vector<uint8_t>> frames(size_t(count), std::vector<uint8_t>(size_t(stride) * size_t(h)));
    uint32_t seed = 7;
    for (int i = 0; i < count; ++i) {
        for (int y = 0; y < h; ++y) {
            uint8_t* row = frames[size_t(i)].data() + size_t(y) * size_t(stride);
            for (int x = 0; x < w; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // The top three bits give 0 to 7.
                const int n = int(seed >> 29); // a little sensor noise
                // Each frame shifts the pattern by 4 pixels across and 2 rows, so successive
                // frames differ by motion as well as noise.
                const int u = x + 4 * i, v = y + 2 * i;
                row[x * 3 + 0] = uint8_t(((u ^ v) & 63) + 120 + n);
                // The product soon passes 255 and wraps in the cast, which gives the green channel
                // its texture.
                row[x * 3 + 1] = uint8_t(((u * v) >> 9) + 90 + n);
                row[x * 3 + 2] = uint8_t((u + v) / 16 + 60 + n);
            }
        }
    }
    return frames;
}

void writeVideo(benchmark::State& state, const char* extension)
{
    // Static, as are the frames below: the benchmark library may call this function several times,
    // and both formats share one copy.
    static Writer writer;
    if (!writer.open || !writer.write || !writer.close) {
        state.SkipWithError("libkovranam.so not found");
        return;
    }
    const int w = 1920, h = 1080;
    static const std::vector<std::vector<uint8_t>> frames = makeFrames(w, h, 8);
    // A writable array, since mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/kvbenchXXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string path = std::string(dir) + "/bench" + extension;
    HKovranamVideo v = writer.open(w, h, 30, 10000000, 100, path.c_str(), 0);
    if (!v) {
        state.SkipWithError("the writer refused the file");
        return;
    }
    unsigned long long stamp = 0;
    size_t i = 0;
    for (auto _ : state) {
        // The eight frames repeat in a cycle, so none is synthesised while timing.
        if (writer.write(v, frames[i++ % frames.size()].data(), stamp) != 0) {
            state.SkipWithError("write failed");
            break;
        }
        stamp += 33;
    }
    // Runs after the loop, when the timer has stopped, so closing is not part of the fps. A failed
    // write also comes through here and is cleaned up.
    writer.close(v); // includes the encoder's flush
    // The file goes first because rmdir removes only an empty folder.
    unlink(path.c_str());
    rmdir(dir);
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_WriteVideoMp4_1080p(benchmark::State& state)
{
    writeVideo(state, ".mp4");
}
void BM_WriteVideoSer_1080p(benchmark::State& state)
{
    writeVideo(state, ".ser");
}

} // namespace

// Wall time is used because CPU time of the calling thread would miss work done on other threads.
BENCHMARK(BM_WriteVideoMp4_1080p)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_WriteVideoSer_1080p)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

BENCHMARK_MAIN();
