// Network camera entries of the library (see netsdk.h for the simulated
// cameras and the control file).
#include "kovranam_api.h"
#include "kovrasim_api.h"

#include "netsdk.h"

using kovranam::NetSdk;

extern "C" {

// Passes its arguments on unchanged and returns what NetSdk answers, so checks and result codes
// have to be looked up and changed there, not in this layer.
KOVRANAM_API int Kovranam_Init(KovranamEventCallback cb, void* context)
{
    return NetSdk::instance().init(cb, context);
}

KOVRANAM_API void Kovranam_Fini(void)
{
    NetSdk::instance().fini();
}

KOVRANAM_API void Kovranam_PriFlag(int flag, int value)
{
    NetSdk::instance().setPrivateFlag(flag, value);
}

KOVRANAM_API int Kovranam_Enum(NetDeviceInfo* list, int max)
{
    return NetSdk::instance().enumerate(list, max);
}

KOVRANAM_API HKovranam Kovranam_Open(const NetDeviceInfo* dev)
{
    return NetSdk::instance().open(dev);
}

KOVRANAM_API void Kovranam_Close(HKovranam h)
{
    NetSdk::instance().close(h);
}

// The second parameter has no name because its value goes nowhere: passing a different context per
// camera has no effect.
KOVRANAM_API int Kovranam_StartPullModeWithCallback(HKovranam h, void* /*context*/)
{
    // Frames are announced through the callback of Kovranam_Init, with its
    // context.
    return NetSdk::instance().start(h);
}

KOVRANAM_API int Kovranam_Stop(HKovranam h)
{
    return NetSdk::instance().stop(h);
}

KOVRANAM_API int Kovranam_get_Para(HKovranam h, unsigned id, int* value)
{
    return NetSdk::instance().getPara(h, id, value);
}

KOVRANAM_API int Kovranam_put_Para(HKovranam h, unsigned id, int value)
{
    return NetSdk::instance().putPara(h, id, value);
}

KOVRANAM_API int Kovranam_get_Device(HKovranam h, NetDeviceInfo* dev)
{
    return NetSdk::instance().getDevice(h, dev);
}

KOVRANAM_API int Kovranam_get_Size(HKovranam h, int* width, int* height)
{
    return NetSdk::instance().getSize(h, width, height);
}

// Takes the device record where Kovranam_get_Size takes a handle. No length comes with table, so
// the caller must provide room for all the entries that NetSdk::resolutions fills in.
KOVRANAM_API int Kovranam_get_Resolution(const NetDeviceInfo* dev, int32_t* table)
{
    return NetSdk::instance().resolutions(dev, table);
}

// The buffer's size is not a parameter, so NetSdk cannot be told of a smaller one: the caller has
// to size it for the picture at the given bits.
KOVRANAM_API int Kovranam_PullImage(HKovranam h, void* buffer, int bits, int* width, int* height)
{
    return NetSdk::instance().pullImage(h, buffer, bits, width, height);
}

KOVRANAM_API int Kovranam_Record(HKovranam h, const char* utf8Path)
{
    return NetSdk::instance().record(h, utf8Path);
}

// This callback has its own type and context, separate from the pair given to Kovranam_Init.
KOVRANAM_API void KovraSim_SetDeviceNotify(KovraSimDeviceNotify fn, void* context)
{
    NetSdk::instance().setDeviceNotify(fn, context);
}

} // extern "C"
