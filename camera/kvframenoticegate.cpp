/*
 * One atomic exchange both tests and sets the waiting flag, so of several simultaneous callers
 * only one is admitted.
 */
#include "camera/kvframenoticegate.h"

bool KvFrameNoticeGate::admit()
{
    if (m_passAll.load(std::memory_order_acquire))
        return true;
    return !m_waiting.exchange(true, std::memory_order_acq_rel);
}

void KvFrameNoticeGate::taken()
{
    m_waiting.store(false, std::memory_order_release);
}

void KvFrameNoticeGate::passAll(bool on)
{
    m_passAll.store(on, std::memory_order_release);
}
