// Video-writer entries of the library, used for every camera kind.
#include "kovranam_api.h"

#include <algorithm>

#include "calllog.h"
#include "handleregistry.h"
#include "videohandle.h"

namespace kovranam {
// Built on the first call, which the language guards against two threads arriving together, and
// shared by the three entries below.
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
    std::shared_ptr<VideoHandle> handle = VideoHandle::open(utf8Path, o);
    CallLog::instance().line("Kovranam_OpenVideo %dx%d %d fps %s -> %s", width, height, fps, utf8Path,
                             handle ? "ok" : "failed");
    return handle ? videoHandles().add(std::move(handle)) : nullptr;
}

KOVRANAM_API int Kovranam_WriteVideo(HKovranamVideo v, const void* frame, unsigned long long timeStampMs)
{
    // The shared pointer keeps the video alive until this call returns, even if another thread
    // closes it meanwhile. A result of 0 means that the frame was queued, not that it is already
    // in the file.
    std::shared_ptr<VideoHandle> h = videoHandles().find(v);
    if (!h || !frame)
        return KOVRANAM_VIDEO_E_HANDLE;
    switch (h->write(static_cast<const uint8_t*>(frame), timeStampMs)) {
    case VideoHandle::Queued: return 0;
    case VideoHandle::Dropped: return 1;
    default: return VideoHandle::faultCode(h->fault());
    }
}

KOVRANAM_API int Kovranam_CloseVideo(HKovranamVideo v)
{
    std::shared_ptr<VideoHandle> h = videoHandles().take(v);
    if (!h)
        return KOVRANAM_VIDEO_E_HANDLE;
    // finish gives the number of dropped frames, or a negative number when the file is incomplete.
    // A complete file with drops therefore returns their count, not a fault code.
    const long long dropped = h->finish();
    CallLog::instance().line("Kovranam_CloseVideo -> %s, %lld dropped", dropped >= 0 ? "complete" : "incomplete",
                             dropped);
    if (dropped < 0)
        return VideoHandle::faultCode(h->fault());
    // Held to the largest int, since a count such as 3000000000 would otherwise turn negative.
    return int(std::min<long long>(dropped, 0x7fffffff));
}

} // extern "C"
