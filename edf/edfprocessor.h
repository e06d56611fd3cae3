#pragma once

#include "edf/edfengine.h"
#include "edf/edftypes.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CEdfFuser;

// Live EDF worker: the camera pushes every live frame; one worker thread
// fuses them one after another into an image that is sharp everywhere and
// reports each result through the image callback. The first frame after
// start begins the series and is reported unchanged.
//
// Callbacks run on the worker thread and carry the context given here and
// the processor's session id. Once stop() (or the destructor) has returned,
// no callback runs any more. stop() and the destructor must not be called
// from a callback.
class CEdfProcessor
{
public:
    static constexpr int kMaxQueued = 3;

    // mode: an eEdfMode (0 or 1 pyramid fuser in that mode, 2 focus-stack fuser).
    // frameFormat: an eFrameFormat value. An unsupported mode or format is
    // reported as event 1 once the worker starts.
    CEdfProcessor(int mode, KvEdfImageCallback imageCallback,
                  KvProcessEventCallback eventCallback, void* context, int frameFormat = 0);
    // The same with callbacks that take no session id.
    CEdfProcessor(int mode, KvEdfPlainImageCallback imageCallback,
                  KvPlainProcessEventCallback eventCallback, void* context, int frameFormat = 0);
    // The same with a fuser of the caller's.
    CEdfProcessor(std::unique_ptr<CEdfFuser> fuser, KvEdfImageCallback imageCallback,
                  KvProcessEventCallback eventCallback, void* context, int frameFormat = 0);
    ~CEdfProcessor();
    CEdfProcessor(const CEdfProcessor&) = delete;
    CEdfProcessor& operator=(const CEdfProcessor&) = delete;

    // Starts the worker thread; throws the thread library's error when the
    // thread cannot be created.
    void start();
    // Ends processing and joins the worker.
    void stop();
    bool isRunning() const { return m_running.load(); }
    void* context() const { return m_context; }
    std::uint64_t sessionId() const { return m_session; }
    int frameFormat() const { return m_format; }

    // Copies a frame (stride 0: rows padded to 4 bytes) into the queue;
    // the oldest queued frame is dropped when more than 2 are waiting.
    // Ignored unless running, and for buffers that cannot be read.
    void pushFrame(const uchar* data, int width, int height, int bits, int stride);

    // Copies the latest result row by row, rowBytes bytes a row (the
    // result's own row length at most; a longer row is zero-filled).
    void copyResult(uchar* dst, int rowBytes);
    // The same, refusing (false) when dst of dstBytes bytes cannot take
    // every row of the result, or when there is no result yet.
    bool copyResult(uchar* dst, int rowBytes, size_t dstBytes);

private:
    void run();
    bool takeFrame(cv::Mat& frame);
    void recycle(cv::Mat& frame);
    void fuseFrame(cv::Mat& frame);
    void report(int evt);
    void copyRows(uchar* dst, int rowBytes);

    const std::uint64_t m_session;
    const int m_format;
    const KvEdfImageCallback m_imageCallback;
    const KvProcessEventCallback m_eventCallback;
    const KvEdfPlainImageCallback m_plainImageCallback;
    const KvPlainProcessEventCallback m_plainEventCallback;
    void* const m_context;

    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::deque<cv::Mat> m_queue;
    std::vector<cv::Mat> m_spare;  // frame buffers kept for reuse
    std::atomic<int> m_pendingEvent{0};

    std::mutex m_resultMutex;
    cv::Mat m_resultStorage;  // rows of the output stride
    cv::Mat m_result;         // the result image over m_resultStorage
    int m_resultStride = 0;

    std::thread m_worker;
    std::atomic<bool> m_running{false};

    CEdfEngine m_engine;
    bool m_validConfig;
    cv::Size m_seriesSize;  // empty until the first frame
    cv::Mat m_fused;
};
