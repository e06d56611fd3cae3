/*
 * Moves video frames from callers to a VideoWriter through a queue and one worker thread. write
 * copies a frame into a recycled buffer and queues it, run takes the frames in order and encodes
 * them, and finish lets the worker drain the queue before it closes the file. m_mutex guards the
 * queue, the counters and the state flags. The worker uses the writer without that lock, which
 * works because finish touches the writer only after the join.
 */
#include "videohandle.h"

#include "kovranam_api.h"

#include <algorithm>
#include <cstring>

namespace kovranam {

VideoHandle::VideoHandle(std::unique_ptr<VideoWriter> writer, size_t frameBytes, size_t capacity)
    : m_frameBytes(frameBytes)
    , m_capacity(std::max<size_t>(1, capacity))
    , m_writer(std::move(writer))
{
    // Started in the body, when every member is initialised, because run uses the mutex, the queue
    // and the writer straight away.
    m_thread = std::thread(&VideoHandle::run, this);
}

VideoHandle::~VideoHandle()
{
    finish();
}

std::shared_ptr<VideoHandle> VideoHandle::open(const std::string& utf8Path, const VideoWriter::Options& options)
{
    std::unique_ptr<VideoWriter> writer = VideoWriter::create(utf8Path, options);
    if (!writer)
        return nullptr;
    // Up to about 512 MB of frames wait for the encoder: a couple of seconds
    // of the largest cameras' frames, so that a busy moment costs none.
    const size_t frameBytes = size_t(VideoWriter::rowBytes(options.width)) * size_t(options.height);
    const size_t capacity = capacityFor(frameBytes, size_t(512) << 20, 4, 256);
    try {
        return std::make_shared<VideoHandle>(std::move(writer), frameBytes, capacity);
    } catch (const std::exception&) {
        return nullptr; // no encoder thread
    }
}

size_t VideoHandle::capacityFor(size_t frameBytes, size_t budgetBytes, size_t minFrames, size_t maxFrames)
{
    // A 1920x1080 frame has rows of 5760 bytes and takes 6220800 bytes, so open's 512 MB budget
    // fits 86. At 640x480 the 582 that fit are cut to 256, and a frame larger than the budget
    // gives 0, raised to 4. The size test keeps zero out of the division.
    const size_t fit = frameBytes > 0 ? budgetBytes / frameBytes : maxFrames;
    return std::clamp(fit, minFrames, maxFrames);
}

VideoHandle::WriteResult VideoHandle::write(const uint8_t* frame, uint64_t timeStampMs)
{
    if (!frame)
        return Failed;
    std::vector<uint8_t> buffer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_failed || m_closing || !m_writer)
            return Failed;
        if (m_queue.size() >= m_capacity) {
            ++m_dropped;
            return Dropped;
        }
        if (!m_spare.empty()) {
            buffer = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    // The copy is made outside the lock, so the worker never waits for it.
    try {
        buffer.resize(m_frameBytes);
    } catch (const std::bad_alloc&) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_dropped;
        return Dropped;
    }
    std::memcpy(buffer.data(), frame, m_frameBytes);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // finish or a writer failure may have come while the copy was made unlocked; a frame
        // queued now could be left behind by a worker that has ended.
        if (m_failed || m_closing)
            return Failed;
        m_queue.push_back(Frame { std::move(buffer), timeStampMs });
    }
    m_wake.notify_one();
    return Queued;
}

void VideoHandle::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_queue.empty() || m_closing; });
        // m_closing alone does not end the loop: frames still queued are written first.
        if (m_queue.empty())
            break; // closing with nothing left
        Frame f = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        const VideoWriter::Outcome outcome = m_writer->write(f.data.data(), f.timeStampMs);
        const VideoWriter::Fault fault = m_writer->fault();
        lock.lock();
        if (outcome == VideoWriter::Outcome::Written) {
            if (m_written++ == 0)
                m_firstStampMs = f.timeStampMs;
            m_lastStampMs = f.timeStampMs;
        } else if (outcome == VideoWriter::Outcome::Skipped) {
            ++m_dropped;
        } else {
            // A writer that failed takes nothing more; what waits is lost
            // with the file's completeness, which finish reports.
            m_failed = true;
            m_fault = fault == VideoWriter::Fault::None ? VideoWriter::Fault::Io : fault;
            m_queue.clear();
        }
        // The buffer goes back at full size, so the next write that takes it resizes without
        // allocating.
        m_spare.push_back(std::move(f.data));
    }
}

long long VideoHandle::finish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the first call gets the real result; a later one, such as the destructor's, returns
        // here.
        if (m_finished)
            return -1;
        m_finished = true;
        m_closing = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The writer's finish stands before the m_failed test so that it also runs after a failure and
    // can cut the file back to what plays.
    const bool complete = m_writer && m_writer->finish() && !m_failed;
    if (!complete && m_fault == VideoWriter::Fault::None)
        m_fault = m_writer && m_writer->fault() != VideoWriter::Fault::None ? m_writer->fault()
                                                                             : VideoWriter::Fault::Io;
    m_writer.reset();
    m_spare.clear();
    return complete ? m_dropped : -1;
}

VideoWriter::Fault VideoHandle::fault()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fault;
}

long long VideoHandle::written()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_written;
}

long long VideoHandle::spanMs()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stamps 1000, 1040 and 1080 give 80.
    return m_written > 1 ? static_cast<long long>(m_lastStampMs - m_firstStampMs) : 0;
}

} // namespace kovranam

namespace kovranam {

int VideoHandle::faultCode(VideoWriter::Fault fault)
{
    // None also maps to the write error, so the code means something only after a failure.
    return fault == VideoWriter::Fault::NoSpace ? KOVRANAM_VIDEO_E_NOSPACE : KOVRANAM_VIDEO_E_WRITE;
}

} // namespace kovranam
