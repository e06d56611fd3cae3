#pragma once
// Decoder of MJPEG video samples (one JPEG picture each) through TurboJPEG,
// into the frame layout of the cameras: B,G,R rows padded to a multiple of
// 4 bytes, bottom-up (or top-down when asked for). A sample of another
// picture size or with damaged data is refused; nothing is written outside
// the frame of the decoder's size.

#include <cstdint>
#include <memory>
#include <mutex>

namespace kovranam {

class MjpegDecoder
{
public:
    static std::unique_ptr<MjpegDecoder> create(int width, int height, bool topDown);
    ~MjpegDecoder();

    // Returns the bytes written, negative on failure.
    int decode(const uint8_t* data, long length, uint8_t* out);

    int frameBytes() const;

private:
    MjpegDecoder() = default;
    void reset();

    std::mutex m_mutex;
    void* m_tj = nullptr;
    int m_width = 0;
    int m_height = 0;
    bool m_topDown = false;
};

} // namespace kovranam
