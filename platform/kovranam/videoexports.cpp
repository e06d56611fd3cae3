// Video-writer entries of the library, used for every camera kind.
#include "kovranam_api.h"

#include <algorithm>

#include "calllog.h"
#include "handleregistry.h"
#include "videohandle.h"

namespace kovranam {
HandleRegistry<VideoHandle>& videoHandles()
{
    static HandleRegistry<VideoHandle> registry;
    return registry;
}
} // namespace kovranam

using namespace kovranam;

extern "C" {

KOVRANAM_API HKovranamVideo Kovranam_OpenVideo(int width, int height, int fps, int bitRate, int keyInterval,
                                              const char* utf8Path, int /*reserved*/)
{
    if (!utf8Path)
        return nullptr;
    VideoWriter::Options o;
    o.width = width;
    o.height = height;
    o.fps = fps;
    o.bitRate = bitRate;
    o.keyInterval = keyInterval;
    std::unique_ptr<VideoWriter> writer = VideoWriter::create(utf8Path, o);
    CallLog::instance().line("Kovranam_OpenVideo %dx%d %d fps %s -> %s", width, height, fps, utf8Path,
                             writer ? "ok" : "failed");
    if (!writer)
        return nullptr;
    // Up to about 512 MB of frames wait for the encoder: a couple of seconds
    // of the largest cameras' frames, so that a busy moment costs none.
    const size_t frameBytes = size_t(VideoWriter::rowBytes(width)) * size_t(height);
    const size_t capacity = VideoHandle::capacityFor(frameBytes, size_t(512) << 20, 4, 256);
    try {
        return videoHandles().add(std::make_shared<VideoHandle>(std::move(writer), frameBytes, capacity));
    } catch (const std::exception&) {
        CallLog::instance().line("Kovranam_OpenVideo: no encoder thread");
        return nullptr;
    }
}

KOVRANAM_API int Kovranam_WriteVideo(HKovranamVideo v, const void* frame, unsigned long long timeStampMs)
{
    std::shared_ptr<VideoHandle> h = videoHandles().find(v);
    if (!h || !frame)
        return -1;
    switch (h->write(static_cast<const uint8_t*>(frame), timeStampMs)) {
    case VideoHandle::Queued: return 0;
    case VideoHandle::Dropped: return 1;
    default: return -2;
    }
}

KOVRANAM_API int Kovranam_CloseVideo(HKovranamVideo v)
{
    std::shared_ptr<VideoHandle> h = videoHandles().take(v);
    if (!h)
        return -1;
    const long long dropped = h->finish();
    CallLog::instance().line("Kovranam_CloseVideo -> %s, %lld dropped", dropped >= 0 ? "complete" : "incomplete",
                             dropped);
    if (dropped < 0)
        return -2;
    return int(std::min<long long>(dropped, 0x7fffffff));
}

} // extern "C"
