// Under ThreadSanitizer the tests run OpenCV's parallel loops on threads of
// our own. The library's own pool (TBB here) is not instrumented, so the
// sanitizer cannot see how it hands work to its threads and reports every
// loop body as a race with the code that set it up. With std::thread, whose
// start and join it understands, what it reports are races of ours.
#include <opencv2/core.hpp>
#include <opencv2/core/parallel/parallel_backend.hpp>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

thread_local int t_threadNum = 0;

class ThreadedLoops : public cv::parallel::ParallelForAPI
{
public:
    void parallel_for(int tasks, FN_parallel_for_body_cb_t body, void* data) override
    {
        const int n = std::max(1, std::min(tasks, m_threads));
        std::atomic<int> next { 0 };
        const auto run = [&](int index) {
            t_threadNum = index;
            for (int t = next++; t < tasks; t = next++)
                body(t, t + 1, data);
            t_threadNum = 0;
        };
        std::vector<std::thread> helpers;
        for (int i = 1; i < n; ++i)
            helpers.emplace_back(run, i);
        run(0);
        for (std::thread& h : helpers)
            h.join();
    }
    int getThreadNum() const override { return t_threadNum; }
    int getNumThreads() const override { return m_threads; }
    int setNumThreads(int threads) override
    {
        const int old = m_threads;
        m_threads = threads > 0 ? threads : kDefault;
        return old;
    }
    const char* getName() const override { return "threads"; }

private:
    static constexpr int kDefault = 4;
    int m_threads = kDefault;
};

const bool g_installed = [] {
    cv::parallel::setParallelForBackend(std::make_shared<ThreadedLoops>());
    return true;
}();

} // namespace
