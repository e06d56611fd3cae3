// Entry points of the simulated USB camera library.
#include "kovracam_api.h"
#include "kovrasim_api.h"
#include "simcamera.h"
#include "simmodel.h"
#include "simregistry.h"

#include <memory>
#include <sstream>
#include <string>

using kovracam::SimCamera;
using kovracam::SimRegistry;

namespace {

// Turns a wide string into quoted ASCII for the log. Null gives the bare word null, so it can be
// told from a real string that reads "null". Characters below 32 or from 128 upwards become a
// question mark, one per wchar_t, so L"café" is logged as "caf?".
std::string show(const wchar_t* s)
{
    if (!s)
        return "null";
    std::string out = "\"";
    for (; *s; ++s)
        out += (*s < 128 && *s >= 32) ? static_cast<char>(*s) : '?';
    return out + "\"";
}
// Takes arguments whose type is exactly const void*. Callbacks are cast to this type at the call
// sites, because a function pointer sent to a stream converts to bool and would print as 1.
std::string show(const void* p)
{
    if (!p)
        return "null";
    std::ostringstream o;
    o << p;
    return o.str();
}
// Catches numbers and the remaining pointer types, such as void*. The unary plus promotes small
// integers, so a uint8_t of 65 prints as 65 and not as the letter A; it also accepts pointers,
// which then print as addresses.
template <typename T>
std::string show(const T& v)
{
    std::ostringstream o;
    o << +v;
    return o.str();
}

// Ends the recursion below. It has to be declared before the template so that the call with an
// empty pack finds it.
std::string joinArgs() { return {}; }
// Builds the list from the right: for 3, 640, 480 the innermost call gives "480", the next "640,
// 480", the outermost "3, 640, 480". The show overloads must stand above this point, since for
// built-in types lookup finds only what is already declared here.
template <typename A, typename... R>
std::string joinArgs(const A& a, const R&... r)
{
    // An empty rest means that this was the last argument, so no comma follows. This works because
    // show returns at least one character even for null or an empty string.
    std::string rest = joinArgs(r...);
    return show(a) + (rest.empty() ? "" : ", " + rest);
}

template <typename... A>
void logCall(const char* name, int32_t hr, const A&... args)
{
    SimRegistry& reg = SimRegistry::instance();
    // Leaves before any text is built, so calls cost little while logging is off.
    if (!reg.logging())
        return;
    std::ostringstream o;
    // Adds the Kovracam_ prefix itself, so callers pass the name without it. A successful Snap of
    // index 2 reads "Kovracam_Snap(handle, 2) = 0", with the handle's address in the first place.
    o << "Kovracam_" << name << "(" << joinArgs(args...) << ") = " << hr;
    reg.log(o.str());
}

// Runs op on the open camera behind the handle and logs the call.
template <typename Op, typename... A>
int32_t onCamera(const char* name, KovracamHandle h, Op op, const A&... args)
{
    // The shared pointer keeps the camera alive for the whole call, even if another thread closes
    // the handle and the registry drops its reference in the meantime.
    std::shared_ptr<SimCamera> cam = SimRegistry::instance().camera(h);
    // With no camera behind the handle op does not run, so output parameters stay as the caller
    // left them.
    const int32_t hr = cam ? op(*cam) : KOVRACAM_E_HANDLE;
    // Logged after op, because the line carries the result. Events raised while op runs can
    // therefore lead to log lines that come before this one.
    logCall(name, hr, h, args...);
    return hr;
}

using Setting = SimCamera::Setting;

} // namespace

extern "C" {

// Returns a string literal, which lives as long as the library is loaded and must not be freed by
// the caller.
KOVRACAM_API const char* DllPrefix()
{
    return "Kovracam";
}

// Accepts any flag and value, changes nothing and reports success; the log line is the only trace
// of the call.
KOVRACAM_API int32_t DllputPrivateFlag(uint32_t flag, uint32_t value)
{
    logCall("DllputPrivateFlag", 0, flag, value);
    return KOVRACAM_S_OK;
}

KOVRACAM_API void KovraSim_SetDeviceNotify(KovraSimDeviceNotify fn, void* context)
{
    SimRegistry::instance().setDeviceNotify(fn, context);
}

// The size in the parameter is only a hint to the reader, as the array arrives as a pointer. The
// caller must provide room for KOVRACAM_MAX entries, since that is the capacity passed to
// enumerate.
KOVRACAM_API unsigned Kovracam_EnumV2(UsbDeviceInfo devices[KOVRACAM_MAX])
{
    SimRegistry& reg = SimRegistry::instance();
    reg.refresh();
    const unsigned n = reg.enumerate(devices, KOVRACAM_MAX);
    // The result column holds the number of devices here, not a status code: "= 2" means that two
    // were listed.
    logCall("EnumV2", static_cast<int32_t>(n), static_cast<const void*>(devices));
    return n;
}

KOVRACAM_API KovracamHandle Kovracam_Open(const wchar_t* id)
{
    SimRegistry& reg = SimRegistry::instance();
    // The control values returned by this refresh go into the new camera, so the device lookup and
    // the camera's behaviour rest on the same reading.
    const kovracam::SimControl control = reg.refresh();
    kovracam::SimDevice dev;
    KovracamHandle h = nullptr;
    // A device can be opened once at a time: a second Open of the same id gives a null handle
    // until the first is closed. The open check uses the id filled in by findPresent, so it must
    // come second; the short circuit keeps it from reading an unfilled dev.
    if (reg.findPresent(id, &dev) && !reg.isOpen(dev.id))
        h = reg.addCamera(std::make_shared<SimCamera>(dev.model, dev.kind, dev.id, control));
    // An unknown id and a device already in use log the same failure code. The caller sees only
    // the null handle.
    logCall("Open", h ? 0 : KOVRACAM_E_FAIL, id, h);
    return h;
}

KOVRACAM_API void Kovracam_Close(KovracamHandle h)
{
    SimRegistry& reg = SimRegistry::instance();
    // The handle leaves the registry before the camera shuts down, while the local reference keeps
    // the object alive for the steps below.
    std::shared_ptr<SimCamera> cam = reg.removeCamera(h);
    // Logged before close, which can block while it joins the camera's threads.
    logCall("Close", cam ? 0 : KOVRACAM_E_HANDLE, h);
    if (!cam)
        return;
    cam->close();
    if (cam->onOwnThread())
        reg.keepUntilExit(std::move(cam));   // closed from its own callback
}

KOVRACAM_API int32_t Kovracam_StartPullModeWithCallback(KovracamHandle h, PKovracamEventCallback cb, void* context)
{
    // The lambda may capture the parameters by reference because onCamera runs it before returning
    // and does not store it.
    return onCamera("StartPullModeWithCallback", h, [&](SimCamera& c) { return c.startPullMode(cb, context); },
                    reinterpret_cast<const void*>(cb), context);
}

KOVRACAM_API int32_t Kovracam_PullImage(KovracamHandle h, void* buffer, int bits, unsigned* width, unsigned* height)
{
    // Both versions of the call share pullImage. This one asks for width and height and passes
    // null for the frame info; V2 does the reverse.
    return onCamera("PullImage", h, [&](SimCamera& c) { return c.pullImage(buffer, bits, width, height, nullptr); },
                    buffer, bits);
}

KOVRACAM_API int32_t Kovracam_PullImageV2(KovracamHandle h, void* buffer, int bits, KovracamFrameInfoV2* info)
{
    return onCamera("PullImageV2", h, [&](SimCamera& c) { return c.pullImage(buffer, bits, nullptr, nullptr, info); },
                    buffer, bits);
}

KOVRACAM_API int32_t Kovracam_PullStillImage(KovracamHandle h, void* buffer, int bits, unsigned* width, unsigned* height)
{
    // Reads the still image and not the live frame. The camera keeps the two apart, so pulling one
    // leaves the other to its own call.
    return onCamera("PullStillImage", h, [&](SimCamera& c) { return c.pullStill(buffer, bits, width, height, nullptr); },
                    buffer, bits);
}

KOVRACAM_API int32_t Kovracam_PullStillImageV2(KovracamHandle h, void* buffer, int bits, KovracamFrameInfoV2* info)
{
    return onCamera("PullStillImageV2", h, [&](SimCamera& c) { return c.pullStill(buffer, bits, nullptr, nullptr, info); },
                    buffer, bits);
}

KOVRACAM_API int32_t Kovracam_Stop(KovracamHandle h)
{
    // Unlike Kovracam_Close this leaves the handle in the registry, so the camera can still be
    // addressed afterwards.
    return onCamera("Stop", h, [&](SimCamera& c) { return c.stop(); });
}

KOVRACAM_API int32_t Kovracam_Snap(KovracamHandle h, unsigned index)
{
    return onCamera("Snap", h, [&](SimCamera& c) { return c.snap(index); }, index);
}

KOVRACAM_API int32_t Kovracam_put_Size(KovracamHandle h, int width, int height)
{
    return onCamera("put_Size", h, [&](SimCamera& c) { return c.putSize(width, height); }, width, height);
}

KOVRACAM_API int32_t Kovracam_get_Size(KovracamHandle h, int* width, int* height)
{
    // Output pointers are left out of the log arguments, here and in the other getters, so the
    // line shows only the handle and the status.
    return onCamera("get_Size", h, [&](SimCamera& c) { return c.getSize(width, height); });
}

KOVRACAM_API int32_t Kovracam_put_eSize(KovracamHandle h, unsigned index)
{
    return onCamera("put_eSize", h, [&](SimCamera& c) { return c.putESize(index); }, index);
}

KOVRACAM_API int32_t Kovracam_get_eSize(KovracamHandle h, unsigned* index)
{
    return onCamera("get_eSize", h, [&](SimCamera& c) { return c.getESize(index); });
}

KOVRACAM_API int32_t Kovracam_get_ResolutionRatio(KovracamHandle h, unsigned index, int* first, int* second)
{
    return onCamera("get_ResolutionRatio", h, [&](SimCamera& c) { return c.getResolutionRatio(index, first, second); },
                    index);
}

KOVRACAM_API int32_t Kovracam_get_AutoExpoEnable(KovracamHandle h, int* enable)
{
    return onCamera("get_AutoExpoEnable", h, [&](SimCamera& c) { return c.getAutoExpoEnable(enable); });
}

KOVRACAM_API int32_t Kovracam_put_AutoExpoEnable(KovracamHandle h, int enable)
{
    return onCamera("put_AutoExpoEnable", h, [&](SimCamera& c) { return c.putAutoExpoEnable(enable); }, enable);
}

KOVRACAM_API int32_t Kovracam_get_AutoExpoTarget(KovracamHandle h, uint16_t* target)
{
    return onCamera("get_AutoExpoTarget", h, [&](SimCamera& c) { return c.getAutoExpoTarget(target); });
}

KOVRACAM_API int32_t Kovracam_put_AutoExpoTarget(KovracamHandle h, uint16_t target)
{
    return onCamera("put_AutoExpoTarget", h, [&](SimCamera& c) { return c.putAutoExpoTarget(target); }, target);
}

KOVRACAM_API int32_t Kovracam_get_ExpoTime(KovracamHandle h, unsigned* us)
{
    return onCamera("get_ExpoTime", h, [&](SimCamera& c) { return c.getExpoTime(us); });
}

KOVRACAM_API int32_t Kovracam_put_ExpoTime(KovracamHandle h, unsigned us)
{
    return onCamera("put_ExpoTime", h, [&](SimCamera& c) { return c.putExpoTime(us); }, us);
}

KOVRACAM_API int32_t Kovracam_get_ExpTimeRange(KovracamHandle h, unsigned* minimum, unsigned* maximum, unsigned* deflt)
{
    return onCamera("get_ExpTimeRange", h, [&](SimCamera& c) { return c.getExpTimeRange(minimum, maximum, deflt); });
}

KOVRACAM_API int32_t Kovracam_get_ExpoAGain(KovracamHandle h, uint16_t* gain)
{
    return onCamera("get_ExpoAGain", h, [&](SimCamera& c) { return c.getExpoAGain(gain); });
}

KOVRACAM_API int32_t Kovracam_put_ExpoAGain(KovracamHandle h, uint16_t gain)
{
    return onCamera("put_ExpoAGain", h, [&](SimCamera& c) { return c.putExpoAGain(gain); }, gain);
}

KOVRACAM_API int32_t Kovracam_get_ExpoAGainRange(KovracamHandle h, uint16_t* minimum, uint16_t* maximum, uint16_t* deflt)
{
    return onCamera("get_ExpoAGainRange", h, [&](SimCamera& c) { return c.getExpoAGainRange(minimum, maximum, deflt); });
}

KOVRACAM_API int32_t Kovracam_AwbOnce(KovracamHandle h, PKovracamTempTintCallback cb, void* context)
{
    return onCamera("AwbOnce", h, [&](SimCamera& c) { return c.awbOnce(cb, context); },
                    reinterpret_cast<const void*>(cb), context);
}

KOVRACAM_API int32_t Kovracam_put_TempTint(KovracamHandle h, int temperature, int tint)
{
    return onCamera("put_TempTint", h, [&](SimCamera& c) { return c.putTempTint(temperature, tint); }, temperature, tint);
}

KOVRACAM_API int32_t Kovracam_get_TempTint(KovracamHandle h, int* temperature, int* tint)
{
    return onCamera("get_TempTint", h, [&](SimCamera& c) { return c.getTempTint(temperature, tint); });
}

// Defines the exported put and get functions of one integer setting. Name is pasted into the
// function name and turned into text for the log, so changing it changes the library's exported
// interface; Which only selects the value inside SimCamera. KOVRACAM_SETTING(HZ, Setting::Hz)
// gives Kovracam_put_HZ and Kovracam_get_HZ.
#define KOVRACAM_SETTING(Name, Which)                                                               \
    KOVRACAM_API int32_t Kovracam_put_##Name(KovracamHandle h, int value)                           \
    {                                                                                               \
        return onCamera("put_" #Name, h, [&](SimCamera& c) { return c.putSetting(Which, value); }, value); \
    }                                                                                               \
    KOVRACAM_API int32_t Kovracam_get_##Name(KovracamHandle h, int* value)                          \
    {                                                                                               \
        return onCamera("get_" #Name, h, [&](SimCamera& c) { return c.getSetting(Which, value); }); \
    }

// Values pass through unchecked at this level; any range check is up to putSetting.
KOVRACAM_SETTING(Hue, Setting::Hue)
KOVRACAM_SETTING(Saturation, Setting::Saturation)
KOVRACAM_SETTING(Brightness, Setting::Brightness)
KOVRACAM_SETTING(Contrast, Setting::Contrast)
KOVRACAM_SETTING(Gamma, Setting::Gamma)
KOVRACAM_SETTING(Chrome, Setting::Chrome)
KOVRACAM_SETTING(VFlip, Setting::VFlip)
KOVRACAM_SETTING(HFlip, Setting::HFlip)
KOVRACAM_SETTING(HZ, Setting::Hz)
KOVRACAM_SETTING(Mode, Setting::Mode)

KOVRACAM_API int32_t Kovracam_put_Speed(KovracamHandle h, uint16_t speed)
{
    return onCamera("put_Speed", h, [&](SimCamera& c) { return c.putSpeed(speed); }, speed);
}

KOVRACAM_API int32_t Kovracam_get_Speed(KovracamHandle h, uint16_t* speed)
{
    return onCamera("get_Speed", h, [&](SimCamera& c) { return c.getSpeed(speed); });
}

KOVRACAM_API int32_t Kovracam_get_FanMaxSpeed(KovracamHandle h)
{
    // The value itself travels in the return code, as in the next two functions, so a caller must
    // tell a number from KOVRACAM_E_HANDLE.
    return onCamera("get_FanMaxSpeed", h, [&](SimCamera& c) { return c.fanMaxSpeed(); });
}

KOVRACAM_API int32_t Kovracam_get_MaxSpeed(KovracamHandle h)
{
    return onCamera("get_MaxSpeed", h, [&](SimCamera& c) { return c.maxSpeed(); });
}

KOVRACAM_API int32_t Kovracam_get_MaxBitDepth(KovracamHandle h)
{
    return onCamera("get_MaxBitDepth", h, [&](SimCamera& c) { return c.maxBitDepth(); });
}

KOVRACAM_API int32_t Kovracam_put_AWBAuxRect(KovracamHandle h, const KovracamRect* rect)
{
    // The flag picks the rectangle: true for white balance, false for auto exposure. The four
    // AuxRect functions differ only in this flag and in direction.
    return onCamera("put_AWBAuxRect", h, [&](SimCamera& c) { return c.putAuxRect(true, rect); });
}

KOVRACAM_API int32_t Kovracam_get_AWBAuxRect(KovracamHandle h, KovracamRect* rect)
{
    return onCamera("get_AWBAuxRect", h, [&](SimCamera& c) { return c.getAuxRect(true, rect); });
}

KOVRACAM_API int32_t Kovracam_put_AEAuxRect(KovracamHandle h, const KovracamRect* rect)
{
    return onCamera("put_AEAuxRect", h, [&](SimCamera& c) { return c.putAuxRect(false, rect); });
}

KOVRACAM_API int32_t Kovracam_get_AEAuxRect(KovracamHandle h, KovracamRect* rect)
{
    return onCamera("get_AEAuxRect", h, [&](SimCamera& c) { return c.getAuxRect(false, rect); });
}

KOVRACAM_API int32_t Kovracam_put_Temperature(KovracamHandle h, int16_t temperature)
{
    return onCamera("put_Temperature", h, [&](SimCamera& c) { return c.putTemperature(temperature); }, temperature);
}

KOVRACAM_API int32_t Kovracam_get_Temperature(KovracamHandle h, int16_t* temperature)
{
    return onCamera("get_Temperature", h, [&](SimCamera& c) { return c.getTemperature(temperature); });
}

KOVRACAM_API int32_t Kovracam_put_LevelRange(KovracamHandle h, const uint16_t low[4], const uint16_t high[4])
{
    // Both arrays arrive as plain pointers despite the [4], so the compiler does not check that
    // the caller supplies four values. Their contents are not logged.
    return onCamera("put_LevelRange", h, [&](SimCamera& c) { return c.putLevelRange(low, high); });
}

KOVRACAM_API int32_t Kovracam_get_LevelRange(KovracamHandle h, uint16_t low[4], uint16_t high[4])
{
    return onCamera("get_LevelRange", h, [&](SimCamera& c) { return c.getLevelRange(low, high); });
}

KOVRACAM_API int32_t Kovracam_LevelRangeAuto(KovracamHandle h)
{
    return onCamera("LevelRangeAuto", h, [&](SimCamera& c) { return c.levelRangeAuto(); });
}

KOVRACAM_API int32_t Kovracam_GetHistogram(KovracamHandle h, PKovracamHistogramCallback cb, void* context)
{
    return onCamera("GetHistogram", h, [&](SimCamera& c) { return c.getHistogram(cb, context); },
                    reinterpret_cast<const void*>(cb), context);
}

KOVRACAM_API int32_t Kovracam_put_Option(KovracamHandle h, unsigned option, int value)
{
    return onCamera("put_Option", h, [&](SimCamera& c) { return c.putOption(option, value); }, option, value);
}

KOVRACAM_API int32_t Kovracam_get_Option(KovracamHandle h, unsigned option, int* value)
{
    // The option number is logged although its value is not, so that reads of different options
    // can be told apart.
    return onCamera("get_Option", h, [&](SimCamera& c) { return c.getOption(option, value); }, option);
}

KOVRACAM_API int32_t Kovracam_put_Roi(KovracamHandle h, unsigned x, unsigned y, unsigned width, unsigned height)
{
    return onCamera("put_Roi", h, [&](SimCamera& c) { return c.putRoi(x, y, width, height); }, x, y, width, height);
}

KOVRACAM_API int32_t Kovracam_get_Roi(KovracamHandle h, unsigned* x, unsigned* y, unsigned* width, unsigned* height)
{
    return onCamera("get_Roi", h, [&](SimCamera& c) { return c.getRoi(x, y, width, height); });
}

KOVRACAM_API int32_t Kovracam_Trigger(KovracamHandle h, uint16_t frames)
{
    return onCamera("Trigger", h, [&](SimCamera& c) { return c.trigger(frames); }, frames);
}

KOVRACAM_API int32_t Kovracam_IoControl(KovracamHandle h, unsigned line, unsigned code, int value, int* out)
{
    // The input value is logged even for codes that only read; what comes back through out is not.
    return onCamera("IoControl", h, [&](SimCamera& c) { return c.ioControl(line, code, value, out); }, line, code, value);
}

KOVRACAM_API int32_t Kovracam_get_FrameRate(KovracamHandle h, unsigned* frames, unsigned* ms, unsigned* total)
{
    return onCamera("get_FrameRate", h, [&](SimCamera& c) { return c.getFrameRate(frames, ms, total); });
}

KOVRACAM_API int32_t Kovracam_get_AfParam(KovracamHandle h, KovracamAfParam* param)
{
    return onCamera("get_AfParam", h, [&](SimCamera& c) { return c.getAfParam(param); });
}

} // extern "C"
