#pragma once
// MP4 video files through FFmpeg's libraries: H.264 (libx264) where that
// encoder is present, MPEG-4 Part 2 otherwise. The file is written as
// fragmented MP4 (a fragment at least every second), so that a recording cut
// short by a full disk or a crash still plays up to its last fragment; a
// file that a full disk stops is cut back to that fragment.
//
// The stream runs at the camera's frame rate: its time base is one frame,
// and each frame takes the frame slot nearest its capture time, later than
// the slot of the frame before. Frames the camera skipped leave their slots
// empty; a frame that finds no slot within one frame of its capture time
// (the camera runs faster than the rate it was opened with) is skipped.
// Each frame lasts until the next one, so the file lasts as long as the
// recording.

#include "mp4filesink.h"
#include "videowriter.h"

#include <deque>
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

    Outcome write(const uint8_t* bottomUpBgr, uint64_t timeStampMs) override;
    bool finish() override;
    Fault fault() const override;

    // Name of the encoder that new files get ("libx264" or "mpeg4").
    static const char* encoderName();

private:
    Mp4Writer() = default;
    bool setUp(const std::string& path, const Options& o);
    bool drain(bool flushing);
    void release();
    void setFailed();
    // The frame slots from pts to the next frame's.
    int64_t durationOf(int64_t pts) const;

    AVFormatContext* m_fmt = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVStream* m_stream = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_sws = nullptr;
    Mp4FileSink m_sink;
    int m_fps = 25;
    int m_width = 0;          // input frame size
    int m_height = 0;
    bool m_created = false;
    bool m_headerWritten = false;
    bool m_failed = false;
    bool m_finished = false;
    bool m_haveFirst = false;
    uint64_t m_firstMs = 0;
    int64_t m_lastPts = -1;
    std::deque<int64_t> m_framePts; // slots of the latest frames sent to the encoder, rising
};

} // namespace kovranam
