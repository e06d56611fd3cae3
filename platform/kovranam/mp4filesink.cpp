/*
 * Passes the bytes FFmpeg produces to a file descriptor and parses the same bytes to learn where
 * the file could end and still play. FFmpeg calls writePacket, which writes everything through
 * writeAll and then hands it to follow, which may get a box in pieces and keeps its place in the
 * members between calls. The first error stays in m_fault and stops later writes. On a fault,
 * close uses the fragment count and m_playableEnd to choose between cutting the file and removing
 * it.
 */
#include "mp4filesink.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace kovranam {

namespace {
constexpr int kBufferBytes = 64 * 1024;

// Packs four letters in the order they stand in the file, so the result compares directly with a
// type read by bigEndian.
constexpr uint32_t fourCc(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8
           | uint32_t(uint8_t(s[3]));
}

uint64_t bigEndian(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}
} // namespace

Mp4FileSink::~Mp4FileSink()
{
    close();
}

bool Mp4FileSink::open(const std::string& path)
{
    m_path = path;
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return false;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    if (buffer)
        m_io = avio_alloc_context(buffer, kBufferBytes, 1, this, nullptr, &Mp4FileSink::writePacket, nullptr);
    if (!m_io) {
        // The context was not made, so the buffer still belongs to this function; av_free accepts
        // null.
        av_free(buffer);
        ::close(m_fd);
        m_fd = -1;
        ::unlink(path.c_str());
        return false;
    }
    m_io->seekable = 0;
    return true;
}

int Mp4FileSink::writePacket(void* opaque, uint8_t* data, int size)
{
    auto* self = static_cast<Mp4FileSink*>(opaque);
    if (size <= 0)
        return 0;
    // After a failure nothing more goes in: the file ends where it failed.
    if (self->m_fault != VideoWriter::Fault::None || !self->writeAll(data, size_t(size)))
        return AVERROR(EIO);
    // Runs after writeAll because follow works out its offset from m_written, which must already
    // include these bytes.
    self->follow(data, size_t(size));
    return size;
}

bool Mp4FileSink::writeAll(const uint8_t* data, size_t size)
{
    // A write may take just part of the data, so the loop goes on from where it stopped.
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno, so it is treated as a full disk.
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        size -= size_t(n);
        m_written += n;
    }
    return true;
}

void Mp4FileSink::fail(int error)
{
    // Later errors are often results of the first, so the first one is kept.
    if (m_fault == VideoWriter::Fault::None)
        m_fault = VideoWriter::faultOf(error);
}

void Mp4FileSink::follow(const uint8_t* data, size_t size)
{
    // With 140 bytes in the file after a packet of 40, the packet began at 100.
    int64_t at = m_written - int64_t(size); // file offset of data[0]
    while (size > 0 && !m_open) {
        if (m_boxEnd < 0) {
            // Header: 32-bit size and type, a 64-bit size when the first is 1.
            const int want = m_headBytes < 8 ? 8 : 16;
            const size_t take = std::min(size, size_t(want - m_headBytes));
            std::copy(data, data + take, m_head + m_headBytes);
            m_headBytes += int(take);
            data += take;
            size -= take;
            at += int64_t(take);
            if (m_headBytes < want)
                continue;
            const uint64_t small = bigEndian(m_head, 4);
            // The 8 bytes so far only say that a 64-bit size follows; the next round collects
            // bytes 8 to 15.
            if (small == 1 && m_headBytes < 16)
                continue;
            m_boxType = uint32_t(bigEndian(m_head + 4, 4));
            const uint64_t length = small == 1 ? bigEndian(m_head + 8, 8) : small;
            // The length counts the header too, so one shorter than the header cannot be right.
            if (small == 0 || length < uint64_t(m_headBytes)) {
                m_open = true; // runs to the end of the file, or nonsense: no more boxes to follow
                break;
            }
            m_boxEnd = m_boxStart + int64_t(length);
        }
        // Zero for a box that is just a header; it then counts as complete at once.
        const int64_t body = std::min<int64_t>(int64_t(size), m_boxEnd - at);
        data += body;
        size -= size_t(body);
        at += body;
        if (at < m_boxEnd)
            break;
        // A box is complete: the header, a fragment's frames or the index
        // at the end are places where the file may end and still play.
        if (m_boxType == fourCc("mdat")) {
            // In a fragment the frames (mdat) come after their moof, so the end of mdat completes
            // it. A moov moves the playable end but adds no fragment, so a file with nothing more
            // is removed after a fault.
            ++m_fragments;
            m_playableEnd = m_boxEnd;
        } else if (m_boxType == fourCc("moov") || m_boxType == fourCc("mfra")) {
            m_playableEnd = m_boxEnd;
        }
        m_boxStart = m_boxEnd;
        m_boxEnd = -1;
        m_headBytes = 0;
    }
}

bool Mp4FileSink::close()
{
    // A repeated call, such as the destructor's, touches nothing and reports the fault state.
    if (m_closed)
        return m_fault == VideoWriter::Fault::None;
    m_closed = true;
    bool ok = m_fault == VideoWriter::Fault::None;
    if (m_io) {
        // Sends the bytes still buffered through writePacket, so it must come before the
        // descriptor is cut or closed; a fault may first show here.
        avio_flush(m_io);
        ok = ok && m_io->error >= 0 && m_fault == VideoWriter::Fault::None;
        // avio_context_free does not free the buffer, and FFmpeg may have replaced the one from
        // open, so the current pointer is used.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_fd < 0)
        return false;
    // If the last fragment ended at 5000 and writing stopped at 5600, the file is cut to 5000.
    if (m_fault != VideoWriter::Fault::None && m_fragments > 0 && ::ftruncate(m_fd, off_t(m_playableEnd)) != 0)
        m_fragments = 0; // cannot be cut back: it goes as a whole
    if (::close(m_fd) != 0)
        ok = false;
    m_fd = -1;
    if (m_fault != VideoWriter::Fault::None && m_fragments == 0)
        ::unlink(m_path.c_str());
    return ok;
}

} // namespace kovranam
