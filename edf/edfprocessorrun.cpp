/*
 * Does the worker thread's part: run() takes queued frames one at a time, has each fused, stores
 * the result and calls back. The first frame starts the series and fixes its size. An exception or
 * an event left by pushFrame() ends the loop and is reported once, as the last thing the thread
 * does.
 */
#include "edf/edfprocessor.h"

#include "edf/edfframelayout.h"

#include <chrono>
#include <new>

namespace {
const std::chrono::milliseconds kIdleWait(20);
}

bool CEdfProcessor::takeFrame(cv::Mat& frame)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    if (m_queue.empty()) {
        // The time limit also covers a wake-up sent just before the wait began, since stop()
        // notifies without the lock; after 20 ms run() tests its flags again.
        m_queueWake.wait_for(lock, kIdleWait, [this] {
            return !m_queue.empty() || !m_running.load() || m_pendingEvent.load() != kNoEvent;
        });
        if (m_queue.empty())
            return false;
    }
    frame = m_queue.front();
    m_queue.pop_front();
    return true;
}

void CEdfProcessor::report(int evt)
{
    try {
        if (m_eventCallback)
            m_eventCallback(m_context, evt, m_session);
        else if (m_plainEventCallback)
            m_plainEventCallback(m_context, evt);
    } catch (...) {
        // A receiver's failure must not end the process.
    }
}

void CEdfProcessor::run()
{
    int failure = kNoEvent;
    if (!m_validConfig)
        failure = eEdfError;
    while (!failure && m_running.load()) {
        failure = m_pendingEvent.exchange(kNoEvent);
        if (failure)
            break;
        cv::Mat frame;
        try {
            if (!takeFrame(frame))
                continue;
            fuseFrame(frame);
        } catch (const cv::Exception& e) {
            failure = e.code == cv::Error::StsNoMem ? eEdfNoMemory : eEdfError;
        } catch (const std::bad_alloc&) {
            failure = eEdfNoMemory;
        } catch (...) {
            failure = eEdfError;
        }
        // Reached after an exception too, so the buffer is handed back either way.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        recycle(frame);
    }
    if (failure) {
        // Cleared before the report, so that the receiver already finds isRunning() false.
        m_running.store(false);
        report(failure);
    }
}

void CEdfProcessor::fuseFrame(cv::Mat& frame)
{
    if (frame.empty())
        return;
    if (m_seriesSize.empty()) {
        m_engine.start(frame);
        m_seriesSize = frame.size();
        std::lock_guard<std::mutex> lock(m_resultMutex);
        CEdfFrameLayout::toOutput(frame, m_format, m_resultStorage, m_result);
        m_resultStride = int(m_resultStorage.step[0]);
    } else {
        // The series keeps the size of its first frame; frames of another
        // size (a resolution change on the way) are left out.
        if (frame.size() != m_seriesSize)
            return;
        m_engine.fuse(frame, m_fused);
        // Fusing is finished before the lock is taken, so copyResult() waits only for the
        // conversion.
        std::lock_guard<std::mutex> lock(m_resultMutex);
        CEdfFrameLayout::toOutput(m_fused, m_format, m_resultStorage, m_result);
    }
    const int type = CEdfFrameLayout::outputType(m_format);
    // The result lock is free again here, so a callback can call copyResult(). An exception it
    // throws is caught in run() and ends the worker.
    if (m_imageCallback) {
        m_imageCallback(m_context, 0, m_result.data, m_resultStride, m_result.cols, m_result.rows,
                        type, m_session);
    } else if (m_plainImageCallback) {
        m_plainImageCallback(m_context, 0, m_result.data, m_resultStride, m_result.cols,
                             m_result.rows, type);
    }
}
