// MJPEG decoder entries of the library (used for sCMOS cameras that stream
// MJPEG).
#include "kovranam_api.h"

#include "handleregistry.h"
#include "mjpegdecoder.h"

#include <cstdlib>

using namespace kovranam;

namespace {
// Built on first use and shared by the three entries below, so a handle from one is known to the
// others.
HandleRegistry<MjpegDecoder>& decoders()
{
    static HandleRegistry<MjpegDecoder> registry;
    return registry;
}
} // namespace

extern "C" {

KOVRANAM_API HMjpgDecoder MJPGDecoderOpen(uint32_t fourcc, int width, int height)
{
    // INT32_MIN has no positive counterpart in an int, so std::abs below could not take it.
    if (fourcc != KOVRANAM_FOURCC_MJPG || height == INT32_MIN)
        return nullptr;
    // The sign of the height carries the row order: -480 means 480 rows, top-down.
    std::unique_ptr<MjpegDecoder> d = MjpegDecoder::create(width, std::abs(height), height < 0);
    if (!d)
        return nullptr;
    return decoders().add(std::shared_ptr<MjpegDecoder>(std::move(d)));
}

KOVRANAM_API int MJPGDecoderDecode(HMjpgDecoder d, const void* data, int length, void* output)
{
    std::shared_ptr<MjpegDecoder> dec = decoders().find(d);
    if (!dec)
        return -1;
    return dec->decode(static_cast<const uint8_t*>(data), length, static_cast<uint8_t*>(output));
}

KOVRANAM_API void MJPGDecoderClose(HMjpgDecoder d)
{
    // Drops the registry's reference; an unknown handle changes nothing.
    decoders().take(d);
}

} // extern "C"
