#pragma once
// The file under an MP4 writer: FFmpeg writes through it, front to back
// (the output is not seekable, so the fragmented muxer never goes back),
// and it follows the file's top-level boxes as they pass. It knows where
// the last complete fragment ends, so a file that a full disk stops can be
// cut back to the fragments that play, or removed when none does.

#include "videowriter.h"

#include <cerrno>
#include <cstdint>
#include <string>

struct AVIOContext;

namespace kovranam {

class Mp4FileSink
{
public:
    Mp4FileSink() = default;
    ~Mp4FileSink();
    Mp4FileSink(const Mp4FileSink&) = delete;
    Mp4FileSink& operator=(const Mp4FileSink&) = delete;

    // Creates the file and the context FFmpeg writes through; false when
    // either cannot be made (nothing is left behind then).
    bool open(const std::string& path);
    AVIOContext* io() const { return m_io; }

    // The reason of the first write that failed, None while none did.
    VideoWriter::Fault fault() const { return m_fault; }
    // Something above the file failed (the encoder): it is cut back at
    // the close like after a failed write.
    void markFailed() { fail(EIO); }
    // Complete fragments (header and frames) in the file so far.
    int fragments() const { return m_fragments; }

    // Closes the file. After a failed write it is cut back to the end of
    // its last complete fragment, or removed when it has none. True when
    // every byte reached the file and it was closed cleanly.
    bool close();

private:
    static int writePacket(void* opaque, uint8_t* data, int size);
    bool writeAll(const uint8_t* data, size_t size);
    // Follows the top-level boxes through the bytes just written.
    void follow(const uint8_t* data, size_t size);
    void fail(int error);

    std::string m_path;
    int m_fd = -1;
    AVIOContext* m_io = nullptr;
    VideoWriter::Fault m_fault = VideoWriter::Fault::None;
    bool m_closed = false;

    int64_t m_written = 0;      // bytes in the file
    // The box being read: its header bytes so far, start and end offsets.
    uint8_t m_head[16] = {};
    int m_headBytes = 0;
    int64_t m_boxStart = 0;
    int64_t m_boxEnd = -1;      // -1 while its header is incomplete
    uint32_t m_boxType = 0;
    bool m_open = false;        // a box of unknown length (to the file's end)
    int64_t m_playableEnd = 0;  // end of the last complete fragment
    int m_fragments = 0;
};

} // namespace kovranam
