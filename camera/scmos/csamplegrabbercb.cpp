/*
 * prepare() records the geometry and, for MJPEG, opens a decoder; bufferCB() then fills one reused
 * buffer per sample and passes it on. The buffer is allocated on the first usable sample after
 * prepare(), so its size follows the new geometry. A sample that cannot fill a whole frame is
 * dropped and the graph still gets 0.
 */
#include "camera/scmos/csamplegrabbercb.h"
#include "base/pixelhelpers.h"

#include <cstring>
#include <new>

#include "camera/sdkentrytable.h"
#include "kovranam_api.h"

CSampleGrabberCB::~CSampleGrabberCB()
{
    freeBuffer();
    closeDecoder();
}

int32_t CSampleGrabberCB::sampleCB(double, void*)
{
    return 0;
}

void CSampleGrabberCB::freeBuffer()
{
    delete[] buffer;
    buffer = nullptr;
}

void CSampleGrabberCB::closeDecoder()
{
    if (!decoder)
        return;
    if (auto close = sdkEntry<PMJPGDecoderClose>(&SdkEntryTable::MJPGDecoderClose))
        close(decoder);
    decoder = nullptr;
}

bool CSampleGrabberCB::prepare(int w, int h)
{
    freeBuffer();
    width = w;
    height = h;
    bufferSize = frameStride24(w) * h;
    if (!mjpeg)
        return true;
    // The old decoder was opened for the previous size, so it goes before a new one is opened.
    closeDecoder();
    if (auto open = sdkEntry<PMJPGDecoderOpen>(&SdkEntryTable::MJPGDecoderOpen))
        decoder = open(KOVRANAM_FOURCC_MJPG, w, h);
    return decoder != nullptr;
}

int32_t CSampleGrabberCB::bufferCB(double, uint8_t* sample, long length)
{
    // The product is taken in 64 bits so large sizes cannot overflow; it is zero until prepare()
    // has set a geometry.
    if (!callback || qint64(width) * height == 0 || !sample)
        return 0;
    if (!buffer) {
        buffer = new (std::nothrow) unsigned char[size_t(bufferSize)];
        if (!buffer)
            return 0;
    }
    if (mjpeg) {
        auto decode = sdkEntry<PMJPGDecoderDecode>(&SdkEntryTable::MJPGDecoderDecode);
        if (!decoder || !decode || decode(decoder, sample, int(length), buffer) < 0)
            return 0;
    } else {
        // A shorter sample would make the copy read past its end; a longer one is accepted and its
        // tail ignored.
        if (length < bufferSize)
            return 0;
        std::memcpy(buffer, sample, size_t(bufferSize));
    }
    // The next sample overwrites this buffer, so the callback must copy what it wants to keep.
    callback(user, width, height, buffer);
    return 0;
}
