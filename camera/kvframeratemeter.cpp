#include "camera/kvframeratemeter.h"

namespace {
constexpr std::int64_t kWindowMs = 2000;
}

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
    if (m_samples.size() < 2)
        return 0.0;
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    if (last.ms <= first.ms)
        return 0.0;
    return double(last.number - first.number) * 1000.0 / double(last.ms - first.ms);
}

void KvFrameRateMeter::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_samples.clear();
}
