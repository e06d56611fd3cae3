/*
 * Writes uncompressed frames into a SER file through a plain file descriptor. open lays down a
 * header with a frame count of zero; write appends one frame and remembers its time stamp in
 * memory; finish puts the stamps behind the frames, fills in the count and closes. The number of
 * stamps is the measure of progress: frame offsets, the cut after a failure and the final count
 * are derived from it. The first failure is kept, and later writes are refused.
 */
#include "serwriter.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace kovranam {

namespace {

void put32(uint8_t* p, int32_t v)
{
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(u >> (8 * i));
}

void put64(uint8_t* p, int64_t v)
{
    const uint64_t u = uint64_t(v);
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(u >> (8 * i));
}

int64_t nowUtcMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

std::unique_ptr<VideoWriter> SerWriter::open(const std::string& path, const Options& o)
{
    std::unique_ptr<SerWriter> w(new SerWriter);
    w->m_path = path;
    w->m_width = o.width;
    w->m_height = o.height;
    w->m_frameBytes = size_t(o.width) * size_t(o.height) * 3;
    // The buffer comes before the file, so running out of memory here leaves nothing on disk.
    try {
        w->m_row.resize(w->m_frameBytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }

    const int64_t utcMs = nowUtcMs();
    const time_t secs = time_t(utcMs / 1000);
    struct tm local {};
    localtime_r(&secs, &local);
    w->m_startUtcTicks = kUnixEpochTicks + utcMs * 10000;
    // Milliseconds become ticks times 10000, seconds times 10000000: a zone one hour ahead of UTC
    // adds 36000000000.
    w->m_startLocalTicks = w->m_startUtcTicks + int64_t(local.tm_gmtoff) * 10000000;

    w->m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (w->m_fd < 0)
        return nullptr;

    uint8_t h[kHeaderSize] = {};
    std::memcpy(h, "LUCAM-RECORDER", 14);
    put32(h + 14, 0);                  // LuID
    put32(h + 18, kColorBgr);          // ColorID
    put32(h + 22, 1);                  // LittleEndian (matters for 16-bit data only)
    put32(h + 26, o.width);
    put32(h + 30, o.height);
    put32(h + 34, 8);                  // PixelDepthPerPlane
    put32(h + 38, 0);                  // FrameCount, written at the end
    // Observer (42), Instrument (82), Telescope (122): 40 characters each, empty.
    put64(h + 162, w->m_startLocalTicks);
    put64(h + 170, w->m_startUtcTicks);
    if (!w->writeAll(h, sizeof h, 0)) {
        // closeFile clears the descriptor, so the destructor does not run finish on a file that is
        // about to be removed.
        w->closeFile();
        ::unlink(path.c_str());
        return nullptr;
    }
    return w;
}

SerWriter::~SerWriter()
{
    if (m_fd >= 0)
        finish();
}

// Loops over short writes until everything is stored. Explicit offsets let finish go back to the
// header without seeking. On false, part of the data may already be in the file.
bool SerWriter::writeAll(const void* data, size_t size, int64_t offset)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, p, size, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_lastErrno = n < 0 ? errno : ENOSPC; // nothing written: no room
            return false;
        }
        p += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

void SerWriter::cutBack()
{
    // Drop a partly written frame or trailer.
    const int64_t end = kHeaderSize + int64_t(m_stamps.size()) * int64_t(m_frameBytes);
    if (::ftruncate(m_fd, off_t(end)) != 0) {
        // Nothing more to do: the header's frame count still names only the
        // complete frames, and readers take that count.
    }
}

void SerWriter::fail(int error)
{
    if (!m_failed)
        m_fault = faultOf(error);
    m_failed = true;
}

VideoWriter::Outcome SerWriter::write(const uint8_t* bottomUpBgr, uint64_t timeStampMs)
{
    if (m_fd < 0 || m_failed || !bottomUpBgr)
        return Outcome::Failed;
    // The header holds the count as a signed 32-bit number, so one more frame could not be counted
    // there.
    if (m_stamps.size() >= size_t(INT32_MAX)) {
        fail(EFBIG);
        return Outcome::Failed;
    }
    if (!m_haveFirst) {
        m_haveFirst = true;
        m_firstMs = timeStampMs;
    }
    // SER frames run top-down without padding; the input runs bottom-up.
    const size_t stride = size_t(rowBytes(m_width));
    const size_t line = size_t(m_width) * 3;
    for (int r = 0; r < m_height; ++r)
        std::memcpy(m_row.data() + size_t(r) * line, bottomUpBgr + size_t(m_height - 1 - r) * stride, line);

    const int64_t offset = kHeaderSize + int64_t(m_stamps.size()) * int64_t(m_frameBytes);
    if (!writeAll(m_row.data(), m_frameBytes, offset)) {
        fail(m_lastErrno);
        cutBack();
        return Outcome::Failed;
    }
    // A stamp earlier than the first counts as 0, since the unsigned subtraction would wrap round.
    // A frame 40 ms after the first adds 400000 ticks to the start time.
    const int64_t elapsed = timeStampMs >= m_firstMs ? int64_t(timeStampMs - m_firstMs) : 0;
    m_stamps.push_back(m_startUtcTicks + elapsed * 10000);
    return Outcome::Written;
}

// Does its work once: a second call finds no descriptor and returns false. After a failed write it
// still completes the file for the frames that were stored, but returns false.
bool SerWriter::finish()
{
    if (m_fd < 0)
        return false;
    bool complete = !m_failed;

    const int64_t trailerAt = kHeaderSize + int64_t(m_stamps.size()) * int64_t(m_frameBytes);
    std::vector<uint8_t> trailer(m_stamps.size() * 8);
    for (size_t i = 0; i < m_stamps.size(); ++i)
        put64(trailer.data() + i * 8, m_stamps[i]);
    if (!trailer.empty() && !writeAll(trailer.data(), trailer.size(), trailerAt)) {
        fail(m_lastErrno);
        complete = false;
        cutBack(); // a file without trailer is still a valid SER file
    }

    uint8_t count[4];
    put32(count, int32_t(m_stamps.size()));
    if (!writeAll(count, sizeof count, 38)) {
        fail(m_lastErrno);
        complete = false;
    }
    // close can report a write error that was held back until now, so its result counts.
    if (::close(m_fd) != 0)
        complete = false;
    m_fd = -1;
    // A recording that failed before its first frame leaves no file.
    if (m_failed && m_stamps.empty())
        ::unlink(m_path.c_str());
    return complete;
}

void SerWriter::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace kovranam
