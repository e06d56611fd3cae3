#pragma once
// A video file being written frame by frame. Frames come in as the cameras
// deliver them: bottom-up B,G,R rows padded to a multiple of 4 bytes.

#include <cstdint>
#include <memory>
#include <string>

namespace kovranam {

class VideoWriter
{
public:
    struct Options
    {
        int width = 0;
        int height = 0;
        int fps = 25;           // nominal rate; time stamps give the real timing
        int bitRate = 10000000; // bit/s
        int keyInterval = 100;  // frames between key frames
    };

    virtual ~VideoWriter() = default;

    // Picks the format from the path's extension (".mp4", ".ser", any case)
    // and creates the file; null when the extension is unknown, the options
    // are out of range or the file cannot be made.
    static std::unique_ptr<VideoWriter> create(const std::string& utf8Path, const Options& options);

    // Appends one frame; false when it could not be written (full disk...).
    // After a failure every further write fails too.
    virtual bool write(const uint8_t* bottomUpBgr, uint64_t timeStampMs) = 0;

    // Finishes the file; true when it is complete. The frames written before
    // a failure stay readable either way.
    virtual bool finish() = 0;

    static int rowBytes(int width) { return (24 * width + 31) / 32 * 4; }

    // Accepted sizes and rates: keeps nonsense (negative, gigapixel frames)
    // away from the encoders.
    static bool validOptions(const Options& o);
};

} // namespace kovranam
