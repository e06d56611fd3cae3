#pragma once
// The video-input layer of this platform: our own small stand-in for the
// operating system's video-capture services that the sCMOS driver
// (camera/scmos) uses. It offers
//   - enumeration of video-input devices (a display name, which is the
//     device path holding "vid_%04x&pid_%04x", and a friendly name),
//   - binding a device path to its source filter,
//   - a capture graph with sample grabbers and a null renderer, run and
//     stopped as a whole; the preview grabber's sink is called on the
//     graph's streaming thread, which stop() joins,
//   - the source's stream formats (RGB24 and MJPG at the same sizes), its
//     still pin, proc-amp and camera-control properties with ranges and
//     capability flags, a power-line control, a topology of nodes and node
//     property requests.
// Results follow the HRESULT convention: 0 success, 1 "false" success,
// negative failure. Objects are shared: dropping the last pointer releases
// them. All objects may be used from the GUI thread while the graph streams.
// The simulated devices behind it are described in platform/README.md.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#define KVVIN_API __attribute__((visibility("default")))

namespace kvvin {

// Results.
constexpr int32_t kOk = 0;
constexpr int32_t kFalse = 1;
constexpr int32_t kNoPreviewPin = 0x0004027E;              // rendered, but through the capture pin
constexpr int32_t kFail = int32_t(0x80004005u);
constexpr int32_t kNotImpl = int32_t(0x80004001u);
constexpr int32_t kNoInterface = int32_t(0x80004002u);
constexpr int32_t kPointer = int32_t(0x80004003u);
constexpr int32_t kInvalidArg = int32_t(0x80070057u);
constexpr int32_t kNotFound = int32_t(0x80070490u);
constexpr int32_t kDeviceGone = int32_t(0x8007048Fu);     // the device was unplugged

// Property numbers of the proc-amp interface.
enum ProcAmpProperty : long
{
    kBrightness = 0, kContrast = 1, kHue = 2, kSaturation = 3, kSharpness = 4, kGamma = 5,
    kColorEnable = 6, kWhiteBalance = 7, kBacklightComp = 8, kGain = 9, kDigitalMultiplier = 10,
    kDigitalMultiplierLimit = 11, kWhiteBalanceComponent = 12, kPowerLineFrequency = 13,
};
// Property numbers of the camera-control interface.
enum CameraControlProperty : long
{
    kPan = 0, kTilt = 1, kRoll = 2, kZoom = 3, kExposure = 4, kIris = 5, kFocus = 6,
};
// Flags of set(), and capability flags of range().
constexpr long kFlagAuto = 1;
constexpr long kFlagManual = 2;

struct Range
{
    long min = 0, max = 0, step = 0, def = 0, caps = 0;
};

class ProcAmp
{
public:
    virtual ~ProcAmp() = default;
    virtual int32_t get(long property, long* value, long* flags) = 0;
    virtual int32_t set(long property, long value, long flags) = 0;
    virtual int32_t range(long property, Range* range) = 0;
};

class CameraControl
{
public:
    virtual ~CameraControl() = default;
    virtual int32_t get(long property, long* value, long* flags) = 0;
    virtual int32_t set(long property, long value, long flags) = 0;
    virtual int32_t range(long property, Range* range) = 0;
    // The same device's proc-amp reached from here; null when it has none.
    virtual std::shared_ptr<ProcAmp> procAmp() = 0;
};

// The kernel-streaming proxy's power-line control.
class PowerLineControl
{
public:
    virtual ~PowerLineControl() = default;
    virtual int32_t powerLineFrequency(long* value) = 0;
    virtual int32_t setPowerLineFrequency(long value, long flags) = 0;
};

enum class NodeType { Other, DeviceSpecific };

class Topology
{
public:
    virtual ~Topology() = default;
    virtual int32_t nodeCount(unsigned* count) = 0;
    virtual int32_t nodeType(unsigned node, NodeType* type) = 0;
};

// A property request addressed to one node of the topology. The unit
// names the property set (the device's two extension units).
struct NodeRequest
{
    uint32_t unit = 0;
    uint32_t selector = 0;
    uint32_t flags = 0;
    uint32_t node = 0;
    uint32_t reserved = 0;
};
constexpr uint32_t kRequestGet = 0x00000001u;
constexpr uint32_t kRequestSet = 0x00000002u;
constexpr uint32_t kRequestTopology = 0x10000000u;
// The two extension units of the maker's cameras.
constexpr uint32_t kUnitControl = 0x4b564331u;  // whole settings
constexpr uint32_t kUnitRegister = 0x4b565231u; // single registers by address

class PropertyControl
{
public:
    virtual ~PropertyControl() = default;
    // Get: fills up to `length` bytes and sets *returned to the count
    // delivered (which may be short). Set: takes `length` bytes.
    virtual int32_t request(const NodeRequest& request, void* data, unsigned long length,
                            unsigned long* returned) = 0;
};

enum class Subtype { None, RGB24, MJPG };

struct VideoFormat
{
    Subtype subtype = Subtype::None;
    int width = 0;
    int height = 0;          // positive: bottom-up rows
    int bitCount = 24;
    long imageSize = 0;
};

class StreamConfig
{
public:
    virtual ~StreamConfig() = default;
    virtual int32_t capabilityCount(int* count) = 0;
    virtual int32_t capability(int index, VideoFormat* format) = 0;
    virtual int32_t format(VideoFormat* format) = 0;
    virtual int32_t setFormat(const VideoFormat& format) = 0;
};

enum class PinCategory { Capture, Preview, Still };

class Filter
{
public:
    virtual ~Filter() = default;
};

class OutputPin
{
public:
    virtual ~OutputPin() = default;
    virtual std::shared_ptr<StreamConfig> streamConfig() = 0;
};

// The still-capture control of a source with a still pin.
class VideoControl
{
public:
    virtual ~VideoControl() = default;
    virtual int32_t capabilities(long* flags) = 0;
};

class SourceFilter : public Filter
{
public:
    // Each is null when the device lacks it.
    virtual std::shared_ptr<CameraControl> cameraControl() = 0;
    virtual std::shared_ptr<ProcAmp> procAmp() = 0;
    virtual std::shared_ptr<PowerLineControl> powerLineControl() = 0;
    virtual std::shared_ptr<Topology> topology() = 0;
    virtual std::shared_ptr<PropertyControl> propertyControl() = 0;
    virtual std::shared_ptr<VideoControl> videoControl() = 0;
    virtual std::shared_ptr<OutputPin> pin(PinCategory category) = 0;
};

// Receives the samples of a sample grabber.
class SampleSink
{
public:
    virtual ~SampleSink() = default;
    virtual int32_t sampleCB(double time, void* sample) = 0;
    virtual int32_t bufferCB(double time, uint8_t* buffer, long length) = 0;
};

class SampleGrabber : public Filter
{
public:
    virtual int32_t setMediaType(Subtype subtype) = 0;
    virtual int32_t setOneShot(bool oneShot) = 0;
    virtual int32_t setBufferSamples(bool buffer) = 0;
    // method 0 calls sampleCB, 1 bufferCB; a null sink stops the calls.
    // The sink must outlive the graph's run or be removed while stopped.
    virtual int32_t setCallback(SampleSink* sink, int method) = 0;
};

class CaptureGraph
{
public:
    virtual ~CaptureGraph() = default;
    virtual int32_t addFilter(std::shared_ptr<Filter> filter, const std::string& name) = 0;
    virtual int32_t removeFilter(Filter* filter) = 0;
    // Connects the source's pin of that category through the optional
    // intermediate filter to the sink. Preview on a source without a preview
    // pin renders from the capture pin and gives kNoPreviewPin.
    virtual int32_t renderStream(PinCategory category, SourceFilter* source, Filter* intermediate,
                                 Filter* sink) = 0;
    // The filters connected downstream of one filter's output pins.
    virtual std::vector<std::shared_ptr<Filter>> downstream(Filter* filter) = 0;
    virtual int32_t disconnect(Filter* upstream, Filter* downstream) = 0;
    virtual int32_t run() = 0;
    // Joins the streaming thread: no sink is called after it returns.
    virtual int32_t stop() = 0;
};

class DeviceMoniker
{
public:
    virtual ~DeviceMoniker() = default;
    virtual int32_t displayName(std::string* path) = 0;
    virtual int32_t friendlyName(std::string* name) = 0;
    virtual int32_t bindSource(std::shared_ptr<SourceFilter>* source) = 0;
};

// The video-input devices present now; kFalse with an empty list when none.
KVVIN_API int32_t enumerateVideoInputs(std::vector<std::shared_ptr<DeviceMoniker>>* devices);
// The device of a path that enumeration gave; kNotFound when none.
KVVIN_API int32_t parseDisplayName(const std::string& path, std::shared_ptr<DeviceMoniker>* moniker);
KVVIN_API std::shared_ptr<CaptureGraph> createCaptureGraph();
KVVIN_API std::shared_ptr<SampleGrabber> createSampleGrabber();
KVVIN_API std::shared_ptr<Filter> createNullRenderer();

// Test and demo control of the simulated devices (not part of the
// operating-system services it stands in for).
namespace sim {
// Re-reads section [kvvideoinput] of the control file; the devices keep
// their state when their list is unchanged.
KVVIN_API void reload();
KVVIN_API int deviceCount();                   // present and absent
// Unplugs or re-plugs device `index` of the list; the device notice follows.
KVVIN_API bool setPresent(int index, bool present);
// Register of a device's register file (-1 when absent), for tests.
KVVIN_API int registerValue(int index, unsigned address);
// Frames its streaming threads delivered so far.
KVVIN_API long long framesDelivered(int index);
// The next `count` register reads of the device deliver fewer bytes than asked.
KVVIN_API bool setShortReads(int index, int count);
// While set, running a graph of the device fails.
KVVIN_API bool setRunFails(int index, bool fails);
// While held, the device's automatic exposure and white balance make no
// step: its settings stay what the program last wrote.
KVVIN_API bool setAutomaticsHeld(int index, bool held);
// The device's log of the property requests it gets, while on (switching
// it on empties it), one line each: "procamp get P", "procamp set P V F",
// "procamp range P", the same with "camera" for the camera control (the
// power-line control is proc-amp property 13), and for the extension
// units "control" or "register", then "get S N" (selector, bytes asked) or
// "set S" and the bytes sent in hex.
KVVIN_API bool setRequestLog(int index, bool on);
KVVIN_API std::vector<std::string> requestLog(int index);
} // namespace sim

// The stand-in for the operating system's device-change notice, as the SDK
// stand-ins' "KovraSim_SetDeviceNotify": fn is called on a thread of the
// layer whenever a device comes or goes; null unregisters, and no call is
// made after that returns.
KVVIN_API void setDeviceNotify(void (*fn)(void*), void* context);

} // namespace kvvin
