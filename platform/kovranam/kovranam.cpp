// Entry points of the simulated network camera library.
#include "kovranam_api.h"

#include <atomic>

namespace {
std::atomic<KovranamEventCallback> g_callback { nullptr };
std::atomic<void*> g_context { nullptr };
} // namespace

extern "C" {

KOVRANAM_API int Kovranam_Init(KovranamEventCallback cb, void* context)
{
    g_context = context;
    g_callback = cb;
    return 0;
}

KOVRANAM_API void Kovranam_Fini(void)
{
    g_callback = nullptr;
    g_context = nullptr;
}

KOVRANAM_API void Kovranam_PriFlag(int, int)
{
}

KOVRANAM_API int Kovranam_Enum(void*, int)
{
    return 0;
}

} // extern "C"
