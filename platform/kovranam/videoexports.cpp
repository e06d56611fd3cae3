// Video-writer entries of the library, used for every camera kind.
#include "kovranam_api.h"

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
    return videoHandles().add(std::make_shared<VideoHandle>(std::move(writer)));
}

KOVRANAM_API int Kovranam_WriteVideo(HKovranamVideo v, const void* frame, unsigned long long timeStampMs)
{
    std::shared_ptr<VideoHandle> h = videoHandles().find(v);
    if (!h || !frame)
        return -1;
    return h->write(static_cast<const uint8_t*>(frame), timeStampMs) ? 0 : -2;
}

KOVRANAM_API int Kovranam_CloseVideo(HKovranamVideo v)
{
    std::shared_ptr<VideoHandle> h = videoHandles().take(v);
    if (!h)
        return -1;
    const bool ok = h->finish();
    CallLog::instance().line("Kovranam_CloseVideo -> %s", ok ? "complete" : "incomplete");
    return ok ? 0 : -2;
}

} // extern "C"
