/*
 * Turns bottom-up B,G,R frames into top-down R,G,B in place. Small frames are converted on the
 * calling thread; large ones are cut into four ranges of row pairs, one for the caller and one for
 * each helper of a pool that starts on first use. The call returns only when the last range is
 * done, so the caller gets a finished buffer.
 */
#include "camera/frameconvert.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/pixelhelpers.h"

namespace {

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
        // The helpers get only a pointer to the caller's job, so the wait below must end before
        // this function returns.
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
            // Helpers already started need the mutex to see m_quit and leave, so it is released
            // for the joins. It is taken again because run still counts it as locked.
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
            // The generation tells a new job from a spurious wake-up or a job already done. A
            // helper that starts late still finds 1 against its own 0 and takes its part.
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
        flipSwapRowPairs24(data, width, height, 0, pairs);
    } else {
        const int parts = ConvertPool::kHelpers + 1;
        ConvertPool::instance().run([=](int part) {
            // Ten pairs split into 0-2, 2-5, 5-7 and 7-10, ends excluded, so no pair is missed or
            // done twice.
            const int first = int(qint64(pairs) * part / parts);
            const int end = int(qint64(pairs) * (part + 1) / parts);
            flipSwapRowPairs24(data, width, height, first, end);
        });
    }
    // The middle row of an odd height, row 2 of 5, has no partner and only needs its colours
    // swapped.
    if (height % 2)
        swapRedBlue24(data + stride * (height / 2), width, 1);
}

