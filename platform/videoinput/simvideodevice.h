#pragma once
// One simulated sCMOS video-input device: its identity (path with the USB
// ids, friendly name, kind of vendor convention), its stream formats, its
// property state behind the proc-amp, camera-control and power-line
// interfaces, the two extension units (a control unit of whole settings and
// a per-model register file), and the frames it streams: a crop of the same
// procedural specimen as the simulated USB cameras under a warm lamp, in
// which every setting of the device's convention acts (exposure, gain,
// white balance, hue, saturation, brightness, contrast, gamma, sharpening,
// denoise, grey and negative output, flips), and whose automatic exposure
// and white balance change the device's own settings from frame to frame.
// Thread-safe: property calls come from the GUI thread while the graph's
// thread renders.

#include "kvvideoinput.h"
#include "simsensormodel.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kovracam {
class SimRenderer;
struct RenderSettings;
}

namespace kvvin {

// How a device carries its settings over the standard interfaces.
enum class Convention { Standard, Selector, Register5, Register6 };

struct SimDeviceSpec
{
    const char* key;          // name in the control file
    const char* friendly;     // friendly name
    uint16_t pid;             // product id (vendor is the maker's)
    Convention convention;
    char model;               // 'A'..'J': extension units with that register file; 0 none
    std::vector<std::pair<int, int>> sizes;
    Subtype initial;          // capture format at plug-in
};

// The table of models the control file may name.
const std::vector<SimDeviceSpec>& simDeviceSpecs();
const SimDeviceSpec* findSimDeviceSpec(const std::string& key);
constexpr uint16_t kMakerVendorId = 0x2ca7;

class SimVideoDevice
{
public:
    SimVideoDevice(const SimDeviceSpec& spec, int index, uint64_t seed);
    ~SimVideoDevice();

    const SimDeviceSpec& spec() const { return m_spec; }
    std::string path() const { return m_path; }
    bool present() const { return m_present; }
    void setPresent(bool on) { m_present = on; }
    void setRunFails(bool on) { m_runFails = on; }
    bool runFails() const { return m_runFails; }
    void setShortReads(int n) { m_shortReads = n; }
    // While held, automatic exposure and white balance make no step.
    void setAutomaticsHeld(bool on) { m_automaticsHeld = on; }
    // The log of the property requests the device gets, one line each
    // (kvvideoinput.h names the form); switching it on empties it.
    void setRequestLog(bool on);
    std::vector<std::string> requestLog() const;

    // Formats.
    std::vector<VideoFormat> capabilities() const;
    VideoFormat format(PinCategory pin) const;
    int32_t setFormat(PinCategory pin, const VideoFormat& f);

    // Standard interfaces.
    int32_t procAmpGet(long p, long* value, long* flags);
    int32_t procAmpSet(long p, long value, long flags);
    int32_t procAmpRange(long p, Range* r);
    int32_t cameraGet(long p, long* value, long* flags);
    int32_t cameraSet(long p, long value, long flags);
    int32_t cameraRange(long p, Range* r);
    int32_t powerLine(long* value);
    int32_t setPowerLine(long value, long flags);

    // Extension units.
    bool hasUnits() const { return m_spec.model != 0; }
    unsigned nodeCount() const { return hasUnits() ? 5u : 3u; }
    NodeType nodeType(unsigned node) const;
    int32_t nodeRequest(const NodeRequest& r, void* data, unsigned long length, unsigned long* returned);
    int registerValue(unsigned address);

    // One sample of the current capture format into `out` (capacity bytes);
    // its length, 0 when the device is gone or the buffer too small.
    long renderSample(uint8_t* out, long capacity);
    long sampleCapacity() const;
    void countFrame() { ++m_frames; }
    long long frames() const { return m_frames; }

private:
    bool alive() const { return m_present; }
    long selectorValue(int selector) const;
    bool knownSelector(int selector) const;
    bool knownRegister(int reg) const;
    void initRegisters();
    bool flipped(bool vertical) const;

    // What the settings make of the picture (simvideodevice_picture.cpp),
    // under m_mutex: the renderer's settings, whether the output is a
    // negative, and the window automatic exposure measures (frame pixels,
    // right and bottom exclusive).
    struct Picture
    {
        bool negative = false;
        int window[4] = {0, 0, 0, 0};
    };
    Picture pictureSettings(const VideoFormat& f, kovracam::RenderSettings* s) const;
    double exposureFactor() const;
    void whiteBalanceGains(double gains[3]) const;
    void colourControls(kovracam::RenderSettings* s) const;
    long pa(long property) const;
    long reg(int number) const;

    // The automatic loops (simvideodevice_auto.cpp): one step for a frame
    // of that mean grey, under m_mutex.
    void autoStep(double meanGrey);
    bool autoExposureOn() const;
    bool autoWhiteBalanceOn() const;
    double exposureTarget() const;
    void exposureStep(double ratio);
    void whiteBalanceStep();
    // Extension units: the red and blue gains that take the lamp's colour
    // out at the green gain in force.
    void unitBalanceTargets(double* red, double* blue) const;
    // Adds a line to the request log while it is on.
    void logLine(const std::string& line);
    void logProperty(const char* interface, const char* op, long p);
    void logProperty(const char* interface, long p, long value, long flags);
    void logNode(const NodeRequest& r, const void* data, unsigned long length);

    SimDeviceSpec m_spec;
    std::string m_path;
    std::atomic<bool> m_present {true};
    std::atomic<bool> m_runFails {false};
    std::atomic<int> m_shortReads {0};
    std::atomic<bool> m_automaticsHeld {false};
    std::atomic<long long> m_frames {0};
    std::atomic<bool> m_logging {false};
    mutable std::mutex m_logMutex;
    std::vector<std::string> m_log;

    mutable std::mutex m_mutex;
    VideoFormat m_capture;
    std::map<long, long> m_procAmp, m_procAmpFlags, m_camera, m_cameraFlags;
    // Vendor conventions: the selected number and how it was selected.
    int m_selected = 0;
    enum class Select { None, Selector, RegisterRead, RegisterWrite } m_selectMode = Select::None;
    std::map<int, long> m_selectors;     // kind 4
    std::map<int, long> m_registers;     // kinds 5 and 6
    // Extension units.
    std::map<int, std::vector<uint8_t>> m_control;
    std::map<unsigned, uint16_t> m_regFile;
    unsigned m_latched8 = 0, m_latched16 = 0;
    SimSensorModel m_sensor;

    uint64_t m_seed;
    std::unique_ptr<kovracam::SimRenderer> m_renderer;
    std::vector<uint8_t> m_rgb;          // RGB24 frame before MJPG encoding
    void* m_jpeg = nullptr;              // TurboJPEG compressor
};

} // namespace kvvin
