/*
 * Takes frames in on the caller's thread and hands them to a worker thread, which executes run().
 * pushFrame() converts each frame and queues it; used buffers come back through m_spare to be
 * filled again. m_queueMutex guards the queue and the spare buffers, m_resultMutex the latest
 * result, which copyResult() hands out.
 */
#include "edf/edfprocessor.h"

#include "edf/edfbufferpool.h"
#include "edf/edfframelayout.h"
#include "edf/edffuser.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// Starts at 1 and is advanced atomically, so processors made on different threads get different
// ids.
std::atomic<std::uint64_t> g_nextSession{1};

// Frame buffers beyond the queue: the one being fused, the one being filled
// and one dropped on overflow.
const size_t kMaxSpare = 3;
}

CEdfProcessor::CEdfProcessor(int mode, KvEdfImageCallback imageCallback,
                             KvProcessEventCallback eventCallback, void* context, int frameFormat)
    : m_session(g_nextSession++)
    , m_format(frameFormat)
    , m_imageCallback(imageCallback)
    , m_eventCallback(eventCallback)
    , m_plainImageCallback(nullptr)
    , m_plainEventCallback(nullptr)
    , m_context(context)
    , m_engine(mode)
{
    // A bad mode or format does not throw here; run() reports it through the event callback.
    m_validConfig = m_engine.hasFuser() && CEdfFrameLayout::isSupported(frameFormat);
}

CEdfProcessor::CEdfProcessor(int mode, KvEdfPlainImageCallback imageCallback,
                             KvPlainProcessEventCallback eventCallback, void* context,
                             int frameFormat)
    : m_session(g_nextSession++)
    , m_format(frameFormat)
    , m_imageCallback(nullptr)
    , m_eventCallback(nullptr)
    , m_plainImageCallback(imageCallback)
    , m_plainEventCallback(eventCallback)
    , m_context(context)
    , m_engine(mode)
{
    m_validConfig = m_engine.hasFuser() && CEdfFrameLayout::isSupported(frameFormat);
}

CEdfProcessor::CEdfProcessor(std::unique_ptr<CEdfFuser> fuser, KvEdfImageCallback imageCallback,
                             KvProcessEventCallback eventCallback, void* context, int frameFormat)
    : m_session(g_nextSession++)
    , m_format(frameFormat)
    , m_imageCallback(imageCallback)
    , m_eventCallback(eventCallback)
    , m_plainImageCallback(nullptr)
    , m_plainEventCallback(nullptr)
    , m_context(context)
    , m_engine(std::move(fuser))
{
    m_validConfig = m_engine.hasFuser() && CEdfFrameLayout::isSupported(frameFormat);
}

CEdfProcessor::~CEdfProcessor()
{
    // The worker uses m_engine, so it has to be joined first.
    stop();
    m_engine.reset();
}

void CEdfProcessor::start()
{
    if (m_running.load())
        return;
    // After a failure the worker ends by itself but stays joinable, and assigning to a joinable
    // std::thread would terminate the program.
    if (m_worker.joinable())
        m_worker.join();
    // Set before the thread exists, because run() leaves its loop when it finds this false.
    m_running.store(true);
    try {
        m_worker = std::thread(&CEdfProcessor::run, this);
    } catch (...) {
        m_running.store(false);
        throw;
    }
}

void CEdfProcessor::stop()
{
    m_running.store(false);
    m_queueWake.notify_all();
    // A thread cannot join itself, hence the id test.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void CEdfProcessor::pushFrame(const uchar* data, int width, int height, int bits, int stride)
{
    (void)bits;
    if (!m_running.load())
        return;
    cv::Mat frame;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_spare.empty()) {
            // Copying a cv::Mat shares its pixels; removing the entry from the list keeps another
            // push from filling the same buffer.
            frame = m_spare.back();
            m_spare.pop_back();
        }
    }
    CEdfBufferPool::use(frame);
    try {
        if (!CEdfFrameLayout::toRgb8(data, width, height, stride, m_format, frame)) {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            recycle(frame);
            return;
        }
    } catch (const cv::Exception& e) {
        // The worker reports it, so that every callback runs on its thread.
        m_pendingEvent.store(e.code == cv::Error::StsNoMem ? eEdfNoMemory
                                                           : eEdfError);
        m_queueWake.notify_all();
        return;
    } catch (const std::bad_alloc&) {
        m_pendingEvent.store(eEdfNoMemory);
        m_queueWake.notify_all();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // With frames 1, 2 and 3 waiting, frame 4 pushes out 1, whose buffer is kept for reuse if
        // there is room; the queue then holds 2, 3 and 4.
        if (int(m_queue.size()) >= kMaxQueued) {
            recycle(m_queue.front());
            m_queue.pop_front();
        }
        m_queue.push_back(frame);
    }
    m_queueWake.notify_one();
}

// Called with the queue mutex held.
void CEdfProcessor::recycle(cv::Mat& frame)
{
    // A later pushFrame() overwrites a kept buffer, so nothing may still rely on its pixels.
    if (m_spare.size() < kMaxSpare && !frame.empty())
        m_spare.push_back(frame);
    frame.release();
}

void CEdfProcessor::copyRows(uchar* dst, int rowBytes)
{
    // The caller holds m_resultMutex. For result rows of 12 bytes, a rowBytes of 16 copies 12 and
    // clears 4, and a rowBytes of 9 copies 9.
    const size_t n = std::min<size_t>(size_t(rowBytes), size_t(m_resultStride));
    for (int y = 0; y < m_resultStorage.rows; ++y) {
        uchar* d = dst + size_t(y) * size_t(rowBytes);
        std::memcpy(d, m_resultStorage.ptr<uchar>(y), n);
        if (size_t(rowBytes) > n)
            std::memset(d + n, 0, size_t(rowBytes) - n);
    }
}

void CEdfProcessor::copyResult(uchar* dst, int rowBytes)
{
    if (!dst || rowBytes <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_resultMutex);
    copyRows(dst, rowBytes);
}

bool CEdfProcessor::copyResult(uchar* dst, int rowBytes, size_t dstBytes)
{
    if (!dst || rowBytes <= 0)
        return false;
    std::lock_guard<std::mutex> lock(m_resultMutex);
    // Checked under the same lock as the copy, so the row count cannot change in between.
    if (m_resultStorage.empty()
        || size_t(rowBytes) * size_t(m_resultStorage.rows) > dstBytes)
        return false;
    copyRows(dst, rowBytes);
    return true;
}
