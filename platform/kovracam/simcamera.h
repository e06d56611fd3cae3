#pragma once
// One open simulated USB camera: its settings, its frame thread (live
// frames, stills, triggers, auto exposure, histograms, scripted faults) and
// the one-shot white-balance thread. Every public operation is one SDK
// entry and returns its HRESULT-style result. Thread-safe.

#include "kovracam_api.h"
#include "simcontrol.h"
#include "simmodel.h"
#include "simrenderer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kovracam {

class SimCamera
{
public:
    SimCamera(const SimModel* model, std::string kind, std::wstring id, const SimControl& control);
    ~SimCamera();   // same as close()

    // Stops every thread; no callback runs after it returns.
    void close();
    const std::wstring& id() const { return m_id; }
    // True on one of this camera's own threads (inside a callback).
    bool onOwnThread() const;

    int32_t startPullMode(PKovracamEventCallback cb, void* context);
    int32_t stop();
    int32_t pullImage(void* buffer, int bits, unsigned* width, unsigned* height, KovracamFrameInfoV2* info);
    int32_t pullStill(void* buffer, int bits, unsigned* width, unsigned* height, KovracamFrameInfoV2* info);
    int32_t snap(unsigned index);

    int32_t putSize(int width, int height);
    int32_t getSize(int* width, int* height);
    int32_t putESize(unsigned index);
    int32_t getESize(unsigned* index);
    int32_t getResolutionRatio(unsigned index, int* first, int* second);
    int32_t putRoi(unsigned x, unsigned y, unsigned width, unsigned height);
    int32_t getRoi(unsigned* x, unsigned* y, unsigned* width, unsigned* height);

    int32_t getAutoExpoEnable(int* on);
    int32_t putAutoExpoEnable(int on);
    int32_t getAutoExpoTarget(uint16_t* target);
    int32_t putAutoExpoTarget(uint16_t target);
    int32_t getExpoTime(unsigned* us);
    int32_t putExpoTime(unsigned us);
    int32_t getExpTimeRange(unsigned* minimum, unsigned* maximum, unsigned* deflt);
    int32_t getExpoAGain(uint16_t* gain);
    int32_t putExpoAGain(uint16_t gain);
    int32_t getExpoAGainRange(uint16_t* minimum, uint16_t* maximum, uint16_t* deflt);

    int32_t awbOnce(PKovracamTempTintCallback cb, void* context);
    int32_t putTempTint(int temp, int tint);
    int32_t getTempTint(int* temp, int* tint);
    // hue, saturation, brightness, contrast, gamma, chrome, vflip, hflip, hz, mode
    enum class Setting { Hue, Saturation, Brightness, Contrast, Gamma, Chrome, VFlip, HFlip, Hz, Mode };
    int32_t putSetting(Setting which, int value);
    int32_t getSetting(Setting which, int* value);

    int32_t putSpeed(uint16_t speed);
    int32_t getSpeed(uint16_t* speed);
    int32_t maxSpeed();
    int32_t fanMaxSpeed();
    int32_t maxBitDepth();

    int32_t putAuxRect(bool awb, const KovracamRect* rect);
    int32_t getAuxRect(bool awb, KovracamRect* rect);

    int32_t putTemperature(int16_t target);
    int32_t getTemperature(int16_t* temp);

    int32_t putLevelRange(const uint16_t low[4], const uint16_t high[4]);
    int32_t getLevelRange(uint16_t low[4], uint16_t high[4]);
    int32_t levelRangeAuto();
    int32_t getHistogram(PKovracamHistogramCallback cb, void* context);

    int32_t putOption(unsigned option, int value);
    int32_t getOption(unsigned option, int* value);

    int32_t trigger(uint16_t frames);
    int32_t ioControl(unsigned line, unsigned code, int value, int* out);
    int32_t getFrameRate(unsigned* frames, unsigned* ms, unsigned* total);
    int32_t getAfParam(KovracamAfParam* param);

private:
    using Clock = std::chrono::steady_clock;
    struct Frame
    {
        std::vector<uint8_t> data;   // 24-bit bottom-up B,G,R, padded rows
        int width = 0, height = 0;
        uint32_t seq = 0;
        uint64_t timestamp = 0;
        bool valid = false;
    };

    int32_t usable() const;                       // common state check (lock held)
    void worker();
    bool triggerMode() const { return m_triggerMode != 0; }
    // Nothing to do until asked: the diagnostic option SIM_IDLE (lock held).
    bool idleLocked() const;
    bool softwareTrigger() const;
    double frameIntervalUs() const;               // lock held
    RenderSettings settingsLocked(int resIndex, bool still);
    void stepStageAndFocus(double seconds);       // lock held
    void renderFrame(std::unique_lock<std::mutex>& lock);
    void renderStill(std::unique_lock<std::mutex>& lock, int index);
    void autoExposure(const RenderSettings& s, const Frame& f);   // lock held
    void deliverHistogram(const Frame& f);
    void fire(unsigned event);
    void checkFaults(Clock::time_point now, std::unique_lock<std::mutex>& lock);
    // The camera goes away (event, device list); re-plug after replugSeconds (< 0: never).
    void unplugLocked(std::unique_lock<std::mutex>& lock, double replugSeconds);
    double temperatureNow() const;                // lock held
    void retargetCooler();                        // lock held
    void scaleRectsForResolution(int from, int to);
    int width(int index) const { return static_cast<int>(m_model->width(index)); }
    int height(int index) const { return static_cast<int>(m_model->height(index)); }
    int frameWidth() const { return m_roiW ? m_roiW : width(m_res); }
    int frameHeight() const { return m_roiH ? m_roiH : height(m_res); }
    void wbGains(int temp, int tint, double g[3]) const;

    const SimModel* m_model;
    const std::string m_kind;
    const std::wstring m_id;
    const SimControl m_control;
    std::shared_ptr<SimScene> m_scene;
    std::unique_ptr<SimRenderer> m_renderer;   // used by the frame thread only; made by it
    std::unique_ptr<SimRenderer> m_awbRenderer;  // used by the white-balance thread

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::mutex m_callbackMutex;                // held while any callback runs
    std::thread m_worker;
    std::thread m_awbThread;
    std::thread::id m_workerId, m_awbId;   // kept after the threads are moved out
    bool m_quit = false;
    bool m_closed = false;
    bool m_working = true;                 // the frame thread is not waiting for work

    // streaming
    std::atomic<bool> m_streaming {false};
    PKovracamEventCallback m_callback = nullptr;
    void* m_callbackContext = nullptr;
    bool m_gone = false, m_failed = false;
    Clock::time_point m_streamStart, m_nextFrame;
    bool m_errorDone = false, m_unplugDone = false, m_slowDone = false;
    // An unplug asked for through the diagnostic option, and its re-plug
    // delay in seconds (< 0: stays unplugged).
    bool m_unplugAsked = false;
    double m_unplugAskedReplug = -1;
    Frame m_front, m_back;
    // Trigger mode: each frame taken waits here until it is pulled.
    std::deque<Frame> m_queue;
    Frame m_still;
    int m_snapRequest = -1;
    uint32_t m_seq = 0, m_total = 0;
    Clock::time_point m_windowStart;
    unsigned m_windowFrames = 0, m_lastFrames = 0, m_lastMs = 0;
    uint64_t m_noiseState;

    // geometry
    int m_res = 0;
    int m_roiX = 0, m_roiY = 0, m_roiW = 0, m_roiH = 0;
    int m_skip = 0;

    // exposure and colour
    int m_aeOn = 1;
    uint16_t m_aeTarget = 120;
    unsigned m_expo;
    uint16_t m_gain;
    int m_temp = 6503, m_tint = 1000;
    int m_hue = 0, m_saturation = 128, m_brightness = 0, m_contrast = 0, m_gamma = 100, m_chrome = 0;
    int m_vflip = 0, m_hflip = 0, m_hz = 2;
    uint16_t m_speed;
    KovracamRect m_aeRect {}, m_awbRect {};
    uint16_t m_low[4] = {0, 0, 0, 0}, m_high[4] = {255, 255, 255, 255};
    PKovracamHistogramCallback m_histCallback = nullptr;
    void* m_histContext = nullptr;
    int m_histOn = 0;
    Clock::time_point m_lastHist;

    // options
    int m_bitDepth = 0, m_fan = 1, m_tec = 0, m_triggerMode = 0, m_tecTarget = -100, m_bandwidth = 0;
    int m_cg = 0, m_sharpening = 0, m_focus = 0, m_denoise = 0, m_light = 0, m_pattern = 0;

    // cooling: temperature moves from m_tempFrom (at m_tempSince) toward m_tempGoal
    double m_tempFrom = 0, m_tempGoal = 0;
    Clock::time_point m_tempSince;

    // trigger and I/O
    int m_pending = 0;                 // frames still to take; -1 without end
    unsigned m_modeChanges = 0;        // trigger-mode changes so far
    bool m_armed = false;              // external trigger accepted
    Clock::time_point m_nextPulse;
    int m_burstLeft = 0;
    std::vector<std::array<int, KOVRACAM_IOCONTROL_MAXCODE>> m_io;   // per line, set codes
    int m_counter = 0;

    // stage and focus of the next frame; those of the last delivered one
    double m_pathPos = 0;
    double m_sweepPhase = 0;
    int m_stageX = 0, m_stageY = 0;
    double m_focusNow = 0;
    int m_lastStageX = 0, m_lastStageY = 0, m_lastFocus = 0;
    std::vector<std::array<double, 2>> m_path;   // serpentine corners, full-resolution pixels
};

} // namespace kovracam
