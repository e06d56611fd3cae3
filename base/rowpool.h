#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A few threads, made on first use and kept until the program ends, that
// share the rows of large frames with the calling thread: one core alone
// cannot draw the memory bandwidth such a frame needs. The threads sleep
// between jobs; one job runs at a time.
class RowPool
{
public:
    static constexpr int kHelpers = 3;

    static RowPool& instance();
    ~RowPool();
    RowPool(const RowPool&) = delete;
    RowPool& operator=(const RowPool&) = delete;

    // Splits [0, rows) into kHelpers + 1 bands of about equal size and runs
    // job(first, end) for each, one band on the calling thread; returns once
    // every band is done. Without helper threads the caller runs them all.
    void runBands(int rows, const std::function<void(int, int)>& job);

private:
    RowPool() = default;
    void start();
    void loop(int part);

    std::mutex m_runMutex; // one job at a time
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::vector<std::thread> m_threads;
    const std::function<void(int)>* m_job = nullptr;
    unsigned m_generation = 0;
    int m_pending = 0;
    bool m_started = false;
    bool m_quit = false;
};
