#pragma once
// One open video file as the library hands it out: the writer, fed by a
// worker thread of its own from a bounded queue of frame copies, so that
// the caller (a camera's frame handler on the GUI thread) never waits for
// the encoder. Calls on one handle are safe from any thread.

#include "videowriter.h"

#include <string>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kovranam {

class VideoHandle
{
public:
    // frameBytes: the size of one frame as write receives it; capacity:
    // the most frames waiting for the encoder at once (at least 1). Starts
    // the worker; throws std::system_error when no thread can be made.
    VideoHandle(std::unique_ptr<VideoWriter> writer, size_t frameBytes, size_t capacity);
    ~VideoHandle();
    // A new file with its writer and a queue of up to about 512 MB of
    // frames; null when the file cannot be made.
    static std::shared_ptr<VideoHandle> open(const std::string& utf8Path, const VideoWriter::Options& options);
    VideoHandle(const VideoHandle&) = delete;
    VideoHandle& operator=(const VideoHandle&) = delete;

    enum WriteResult { Queued = 0, Dropped = 1, Failed = -1 };
    // Copies the frame into the queue. Dropped when the queue is full (the
    // frame is counted and left out), Failed once the writer has failed or
    // the file was finished.
    WriteResult write(const uint8_t* frame, uint64_t timeStampMs);

    // Writes what is queued and finishes the file: the number of frames
    // dropped (0 or more) when the file is complete, -1 when it is not.
    // Later writes fail.
    long long finish();

    // Why the file takes no more frames (None while it does).
    VideoWriter::Fault fault();
    // Frames in the file so far.
    long long written();
    // Milliseconds from the first frame in the file to the last, by their
    // time stamps (0 while it holds fewer than two).
    long long spanMs();
    // The library's failure result (KOVRANAM_VIDEO_E_*) for a fault.
    static int faultCode(VideoWriter::Fault fault);

    // The queue length that keeps about `budgetBytes` of frames, within
    // [minFrames, maxFrames].
    static size_t capacityFor(size_t frameBytes, size_t budgetBytes, size_t minFrames, size_t maxFrames);

private:
    struct Frame
    {
        std::vector<uint8_t> data;
        uint64_t timeStampMs = 0;
    };

    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Frame> m_queue;
    std::vector<std::vector<uint8_t>> m_spare; // buffers of written frames, reused
    size_t m_frameBytes;
    size_t m_capacity;
    long long m_dropped = 0;
    long long m_written = 0;
    uint64_t m_firstStampMs = 0; // of the frames written, once there is one
    uint64_t m_lastStampMs = 0;
    bool m_failed = false;
    VideoWriter::Fault m_fault = VideoWriter::Fault::None;
    bool m_closing = false;
    bool m_finished = false;
    std::unique_ptr<VideoWriter> m_writer; // used by the worker only until it ends
    std::thread m_thread;
};

} // namespace kovranam
