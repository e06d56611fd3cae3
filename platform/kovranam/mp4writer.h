#pragma once
// MP4 video files through FFmpeg's libraries: H.264 (libx264) where that
// encoder is present, MPEG-4 Part 2 otherwise. The file is written as
// fragmented MP4 (a fragment at least every second), so that a recording cut
// short by a full disk or a crash still plays up to its last fragment.
// Presentation times come from the frames' millisecond time stamps.

#include "videowriter.h"

#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace kovranam {

class Mp4Writer : public VideoWriter
{
public:
    static std::unique_ptr<VideoWriter> open(const std::string& path, const Options& o);
    ~Mp4Writer() override;

    bool write(const uint8_t* bottomUpBgr, uint64_t timeStampMs) override;
    bool finish() override;

    // Name of the encoder that new files get ("libx264" or "mpeg4").
    static const char* encoderName();

private:
    Mp4Writer() = default;
    bool setUp(const std::string& path, const Options& o);
    bool drain(bool flushing);
    void release();

    AVFormatContext* m_fmt = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVStream* m_stream = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_sws = nullptr;
    int m_width = 0;          // input frame size
    int m_height = 0;
    bool m_created = false;
    bool m_headerWritten = false;
    bool m_failed = false;
    bool m_finished = false;
    bool m_haveFirst = false;
    uint64_t m_firstMs = 0;
    int64_t m_lastPts = -1;
    int64_t m_interval = 40; // latest frame spacing in ms, the duration of each packet
};

} // namespace kovranam
