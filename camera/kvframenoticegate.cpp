#include "camera/kvframenoticegate.h"

bool KvFrameNoticeGate::admit()
{
    return !m_waiting.exchange(true, std::memory_order_acq_rel);
}

void KvFrameNoticeGate::taken()
{
    m_waiting.store(false, std::memory_order_release);
}
