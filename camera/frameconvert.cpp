#include "camera/frameconvert.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/pixelhelpers.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KV_X86 1
#endif

namespace {

// Exchanges two pixels of two rows, swapping red and blue in both.
inline void swapPixelPair(uchar* a, uchar* b, int count)
{
    for (int j = 0; j < count; ++j, a += 3, b += 3) {
        const uchar a0 = a[0], a1 = a[1], a2 = a[2];
        a[0] = b[2];
        a[1] = b[1];
        a[2] = b[0];
        b[0] = a2;
        b[1] = a1;
        b[2] = a0;
    }
}

inline void swapInRow(uchar* p, int count)
{
    for (int j = 0; j < count; ++j, p += 3)
        std::swap(p[0], p[2]);
}

#ifdef KV_X86
struct Masks
{
    __m128i m0a, m0b, m1a, m1b, m1c, m2b, m2c;
};

__attribute__((target("ssse3"))) inline void shuffle48(const Masks& m, __m128i a, __m128i b, __m128i c,
                                                        __m128i& o0, __m128i& o1, __m128i& o2)
{
    o0 = _mm_or_si128(_mm_shuffle_epi8(a, m.m0a), _mm_shuffle_epi8(b, m.m0b));
    o1 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m.m1a), _mm_shuffle_epi8(b, m.m1b)),
                      _mm_shuffle_epi8(c, m.m1c));
    o2 = _mm_or_si128(_mm_shuffle_epi8(b, m.m2b), _mm_shuffle_epi8(c, m.m2c));
}

// 16 pixels of both rows per step: all six vectors are loaded before any is
// stored, so the rows may be exchanged in place.
__attribute__((target("ssse3"))) void flipSwapPairsSsse3(uchar* data, int width, int height, qsizetype stride,
                                                         int firstPair, int endPair)
{
    const Masks m {_mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, -1),
                   _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1),
                   _mm_setr_epi8(-1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
                   _mm_setr_epi8(0, -1, 4, 3, 2, 7, 6, 5, 10, 9, 8, 13, 12, 11, -1, 15),
                   _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, -1),
                   _mm_setr_epi8(14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
                   _mm_setr_epi8(-1, 3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13)};
    const int blocks = width / 16;
    const int rest = width - blocks * 16;
    uchar* top = data + stride * firstPair;
    uchar* bottom = data + stride * (height - 1 - firstPair);
    for (int i = firstPair; i < endPair; ++i, top += stride, bottom -= stride) {
        uchar* t = top;
        uchar* b = bottom;
        for (int k = 0; k < blocks; ++k, t += 48, b += 48) {
            const __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
            const __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 16));
            const __m128i t2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 32));
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16));
            const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 32));
            __m128i o0, o1, o2, p0, p1, p2;
            shuffle48(m, t0, t1, t2, o0, o1, o2);
            shuffle48(m, b0, b1, b2, p0, p1, p2);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(b), o0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(b + 16), o1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(b + 32), o2);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t), p0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 16), p1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 32), p2);
        }
        swapPixelPair(t, b, rest);
    }
}

bool haveSsse3()
{
    static const bool have = __builtin_cpu_supports("ssse3");
    return have;
}
#endif

} // namespace

namespace {

void flipSwapPairs(uchar* data, int width, int height, qsizetype stride, int firstPair, int endPair)
{
#ifdef KV_X86
    if (haveSsse3()) {
        flipSwapPairsSsse3(data, width, height, stride, firstPair, endPair);
        return;
    }
#endif
    uchar* top = data + stride * firstPair;
    uchar* bottom = data + stride * (height - 1 - firstPair);
    for (int i = firstPair; i < endPair; ++i, top += stride, bottom -= stride)
        swapPixelPair(top, bottom, width);
}

// A few helper threads that share the conversion of large frames: one core
// alone cannot draw the memory bandwidth such a frame needs.
class ConvertPool
{
public:
    static constexpr int kHelpers = 3;

    static ConvertPool& instance()
    {
        static ConvertPool pool;
        return pool;
    }

    // Runs job(part) for part 0..kHelpers, part 0 on the calling thread.
    void run(const std::function<void(int)>& job)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_started)
            start();
        if (m_threads.empty()) {
            lock.unlock();
            for (int p = 0; p <= kHelpers; ++p)
                job(p);
            return;
        }
        m_job = &job;
        m_pending = int(m_threads.size());
        ++m_generation;
        m_wake.notify_all();
        lock.unlock();
        job(0);
        lock.lock();
        m_done.wait(lock, [this] { return m_pending == 0; });
        m_job = nullptr;
    }

    ~ConvertPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
            m_wake.notify_all();
        }
        for (std::thread& t : m_threads)
            t.join();
    }

private:
    void start()
    {
        m_started = true;
        try {
            for (int i = 1; i <= kHelpers; ++i)
                m_threads.emplace_back([this, i] { loop(i); });
        } catch (...) {
            // Without helpers the caller converts alone.
            m_quit = true;
            m_wake.notify_all();
            m_mutex.unlock();
            for (std::thread& t : m_threads)
                t.join();
            m_mutex.lock();
            m_threads.clear();
            m_quit = false;
        }
    }

    void loop(int part)
    {
        unsigned seen = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_quit || m_generation != seen; });
            if (m_quit)
                return;
            seen = m_generation;
            const std::function<void(int)>* job = m_job;
            lock.unlock();
            (*job)(part);
            lock.lock();
            if (--m_pending == 0)
                m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::vector<std::thread> m_threads;
    const std::function<void(int)>* m_job = nullptr;
    unsigned m_generation = 0;
    int m_pending = 0;
    bool m_started = false;
    bool m_quit = false;
};

// Frames below this many bytes are converted on the calling thread alone.
constexpr qsizetype kParallelBytes = qsizetype(8) << 20;

} // namespace

void flipSwapRows24(uchar* data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return;
    const qsizetype stride = frameStride24(width);
    const int pairs = height / 2;
    if (stride * height < kParallelBytes) {
        flipSwapPairs(data, width, height, stride, 0, pairs);
    } else {
        const int parts = ConvertPool::kHelpers + 1;
        ConvertPool::instance().run([=](int part) {
            const int first = int(qint64(pairs) * part / parts);
            const int end = int(qint64(pairs) * (part + 1) / parts);
            flipSwapPairs(data, width, height, stride, first, end);
        });
    }
    if (height % 2)
        swapInRow(data + stride * (height / 2), width);
}

