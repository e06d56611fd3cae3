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
        int fps = 25;           // the camera's frame rate; time stamps give each frame's place
        int bitRate = 10000000; // bit/s
        int keyInterval = 100;  // frames between key frames
    };

    // Why a file takes no more frames.
    enum class Fault { None, NoSpace, Io };
    // What became of one frame.
    enum class Outcome { Written, Skipped, Failed };

    virtual ~VideoWriter() = default;

    // Picks the format from the path's extension (".mp4", ".ser", any case)
    // and creates the file; null when the extension is unknown, the options
    // are out of range or the file cannot be made.
    static std::unique_ptr<VideoWriter> create(const std::string& utf8Path, const Options& options);

    // Appends one frame taken at that time (milliseconds, any origin).
    // Skipped when the format has no place for it (it is left out and the
    // file goes on); Failed when it could not be written (full disk...),
    // and after a failure every further write fails too.
    virtual Outcome write(const uint8_t* bottomUpBgr, uint64_t timeStampMs) = 0;

    // Finishes the file; true when it is complete. After a failure the file
    // is cut back to the frames that play, or removed when none do.
    virtual bool finish() = 0;

    // The reason of the first failure, None while there was none.
    virtual Fault fault() const = 0;
    // The fault that a failed system call's errno stands for.
    static Fault faultOf(int error);

    static int rowBytes(int width) { return (24 * width + 31) / 32 * 4; }

    // Accepted sizes and rates: keeps nonsense (negative, gigapixel frames)
    // away from the encoders.
    static bool validOptions(const Options& o);
};

} // namespace kovranam
