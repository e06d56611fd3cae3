#include "camera/kvframeratemeter.h"

#include <algorithm>
#include <vector>

namespace {
constexpr std::int64_t kWindowMs = 2000;
// Frames over less time than this give no rate yet: the first frames of a
// stream can come in a burst (a receiver that fell behind catches up).
constexpr std::int64_t kLeastSpanMs = 1000;
} // namespace

void KvFrameRateMeter::add(std::uint64_t frameNumber, std::int64_t captureMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A number or time that goes back starts the count again.
    if (!m_samples.empty() && (frameNumber <= m_samples.back().number || captureMs < m_samples.back().ms))
        m_samples.clear();
    m_samples.push_back(Sample {frameNumber, captureMs});
    while (m_samples.size() > 2 && captureMs - m_samples[1].ms >= kWindowMs)
        m_samples.pop_front();
}

double KvFrameRateMeter::rate() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_samples.size() < 2 || m_samples.back().ms - m_samples.front().ms < kLeastSpanMs)
        return 0.0;
    // The median time per frame between neighbouring samples: frames that
    // reached the receiver in a burst, or late, do not move it.
    std::vector<double> perFrame;
    perFrame.reserve(m_samples.size() - 1);
    for (size_t i = 1; i < m_samples.size(); ++i)
        perFrame.push_back(double(m_samples[i].ms - m_samples[i - 1].ms) /
                           double(m_samples[i].number - m_samples[i - 1].number));
    const auto mid = perFrame.begin() + std::ptrdiff_t(perFrame.size() / 2);
    std::nth_element(perFrame.begin(), mid, perFrame.end());
    double median = *mid;
    if (perFrame.size() % 2 == 0)
        median = (median + *std::max_element(perFrame.begin(), mid)) / 2.0;
    return median > 0 ? 1000.0 / median : 0.0;
}

void KvFrameRateMeter::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_samples.clear();
}
