#pragma once
// One open video file as the library hands it out: the writer and the lock
// that makes the calls on one handle safe from any thread.

#include "videowriter.h"

#include <memory>
#include <mutex>

namespace kovranam {

class VideoHandle
{
public:
    explicit VideoHandle(std::unique_ptr<VideoWriter> writer) : m_writer(std::move(writer)) {}

    bool write(const uint8_t* frame, uint64_t timeStampMs)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_writer && m_writer->write(frame, timeStampMs);
    }

    // Finishes the file; later writes fail.
    bool finish()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_writer)
            return false;
        const bool ok = m_writer->finish();
        m_writer.reset();
        return ok;
    }

private:
    std::mutex m_mutex;
    std::unique_ptr<VideoWriter> m_writer;
};

} // namespace kovranam
