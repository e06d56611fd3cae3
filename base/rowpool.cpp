/*
 * Shares a range of rows between the caller and helper threads. runBands() publishes the job, the
 * pending count and a new generation under m_mutex; each loop() then runs the band of its own
 * number, and the last to finish wakes the caller.
 */
#include "base/rowpool.h"

RowPool& RowPool::instance()
{
    static RowPool pool;
    return pool;
}

RowPool::~RowPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_wake.notify_all();
    }
    for (std::thread& t : m_threads)
        t.join();
}

void RowPool::runBands(int rows, const std::function<void(int, int)>& job)
{
    if (rows <= 0)
        return;
    const int parts = kHelpers + 1;
    const std::function<void(int)> band = [&](int part) {
        // Ten rows give the bands 0-2, 2-5, 5-7 and 7-10; long long keeps the product from
        // overflowing.
        const int first = int((long long)rows * part / parts);
        const int end = int((long long)rows * (part + 1) / parts);
        if (first < end)
            job(first, end);
    };
    // Held until the job ends, so a job must not call runBands() itself.
    std::lock_guard<std::mutex> run(m_runMutex);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_started)
        start();
    if (m_threads.empty()) {
        lock.unlock();
        for (int p = 0; p < parts; ++p)
            band(p);
        return;
    }
    m_job = &band;
    m_pending = int(m_threads.size());
    ++m_generation;
    m_wake.notify_all();
    lock.unlock();
    band(0);
    lock.lock();
    // band lives on this stack, so the helpers must finish before returning.
    m_done.wait(lock, [this] { return m_pending == 0; });
    m_job = nullptr;
}

// Called with m_mutex held.
void RowPool::start()
{
    m_started = true;
    try {
        for (int i = 1; i <= kHelpers; ++i)
            m_threads.emplace_back([this, i] { loop(i); });
    } catch (...) {
        // Without helpers the caller works alone.
        m_quit = true;
        m_wake.notify_all();
        // Helpers need the mutex to see m_quit and leave.
        m_mutex.unlock();
        for (std::thread& t : m_threads)
            t.join();
        m_mutex.lock();
        m_threads.clear();
        m_quit = false;
    }
}

void RowPool::loop(int part)
{
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // A helper that starts late still sees the new generation and runs its band.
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
