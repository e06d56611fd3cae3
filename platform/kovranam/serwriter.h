#pragma once
// SER video files (version 3 layout): a 178-byte little-endian header
// starting "LUCAM-RECORDER", the frames top-down as 8-bit B,G,R pixels
// (colour id 101) without row padding, and a trailer of one 64-bit time
// stamp per frame in .NET ticks (100 ns since 0001-01-01, UTC).
//
// The frame count in the header is written at the end. When a write fails
// (full disk) the file is cut back to the frames written completely, so it
// stays a valid SER file of those frames; with none it is removed.

#include "videowriter.h"

#include <string>
#include <vector>

namespace kovranam {

class SerWriter : public VideoWriter
{
public:
    static constexpr int kHeaderSize = 178;
    static constexpr int kColorBgr = 101;
    static constexpr int64_t kUnixEpochTicks = 621355968000000000LL; // 1970-01-01 in .NET ticks

    static std::unique_ptr<VideoWriter> open(const std::string& path, const Options& o);
    ~SerWriter() override;

    Outcome write(const uint8_t* bottomUpBgr, uint64_t timeStampMs) override;
    bool finish() override;
    Fault fault() const override { return m_fault; }

private:
    SerWriter() = default;
    bool writeAll(const void* data, size_t size, int64_t offset);
    void cutBack();
    void closeFile();
    void fail(int error);

    std::string m_path;
    int m_fd = -1;
    int m_width = 0;
    int m_height = 0;
    size_t m_frameBytes = 0;
    int64_t m_startUtcTicks = 0;
    int64_t m_startLocalTicks = 0;
    bool m_haveFirst = false;
    uint64_t m_firstMs = 0;
    bool m_failed = false;
    Fault m_fault = Fault::None;
    int m_lastErrno = 0;           // of the last write that failed
    std::vector<int64_t> m_stamps; // one per frame written completely
    std::vector<uint8_t> m_row;    // conversion buffer of one frame
};

} // namespace kovranam
