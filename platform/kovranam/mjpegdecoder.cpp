/*
 * Keeps one TurboJPEG decompressor for one picture size: create checks the size and makes the
 * handle, and decode reads a picture's header, compares its size and then writes the pixels. The
 * mutex makes decode calls take turns on the shared handle. A failed TurboJPEG call replaces the
 * handle, so that the next picture starts clean.
 */
#include "mjpegdecoder.h"

#include <turbojpeg.h>

namespace kovranam {

std::unique_ptr<MjpegDecoder> MjpegDecoder::create(int width, int height, bool topDown)
{
    // At this limit a frame takes 49152 * 16384 = 805306368 bytes, so the int arithmetic on frame
    // sizes cannot overflow.
    constexpr int kMaxSide = 16384;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    std::unique_ptr<MjpegDecoder> d(new MjpegDecoder);
    d->m_tj = tjInitDecompress();
    if (!d->m_tj)
        return nullptr;
    d->m_width = width;
    d->m_height = height;
    d->m_topDown = topDown;
    return d;
}

MjpegDecoder::~MjpegDecoder()
{
    if (m_tj)
        tjDestroy(m_tj);
}

void MjpegDecoder::reset()
{
    // A failed call can leave the decompressor mid-picture; start afresh.
    tjDestroy(m_tj);
    m_tj = tjInitDecompress();
}

int MjpegDecoder::frameBytes() const
{
    // Rounds a row up to whole 32-bit words: width 5 is 120 bits, (120 + 31) / 32 = 4 words, 16
    // bytes.
    return (24 * m_width + 31) / 32 * 4 * m_height;
}

int MjpegDecoder::decode(const uint8_t* data, long length, uint8_t* out)
{
    if (!data || !out || length <= 0)
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    auto* jpeg = const_cast<unsigned char*>(data);
    // Null when an earlier reset could not get a new decompressor.
    if (!m_tj)
        return -1;
    if (tjDecompressHeader3(m_tj, jpeg, static_cast<unsigned long>(length), &w, &h, &subsamp, &colorspace) != 0) {
        reset();
        return -2;
    }
    // Has to come before the pixels are written, since out has room for the size given to create.
    if (w != m_width || h != m_height)
        return -3;
    const int pitch = (24 * m_width + 31) / 32 * 4;
    // Warnings (a truncated or damaged scan) count as failures: the picture
    // would be partly grey.
    int flags = TJFLAG_STOPONWARNING;
    if (!m_topDown)
        flags |= TJFLAG_BOTTOMUP;
    if (tjDecompress2(m_tj, jpeg, static_cast<unsigned long>(length), out, m_width, pitch, m_height, TJPF_BGR,
                      flags) != 0) {
        reset();
        return -4;
    }
    return pitch * m_height;
}

} // namespace kovranam
