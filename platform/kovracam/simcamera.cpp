// Life cycle and frame thread of a simulated camera.
#include "simcamera.h"

#include "simrandom.h"
#include "simregistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace kovracam {

namespace {

// Xors each byte in before multiplying, with wraparound at 64 bits. Reading the characters as
// unsigned char keeps bytes above 127 from being sign extended. An empty string gives the start
// value.
uint64_t kindHash(const std::string& s)
{
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ULL;
    return h;
}

} // namespace

// Sets every default before the frame thread starts, because that thread reads the same members.
// The noise sequence depends on control.seed alone, while the specimen also depends on the kind:
// two kinds with one seed show different scenes.
SimCamera::SimCamera(const SimModel* model, std::string kind, std::wstring id, const SimControl& control)
    : m_model(model), m_kind(std::move(kind)), m_id(std::move(id)), m_control(control),
      m_noiseState(splitMix64(control.seed ^ 0x5eed))
{
    const int w0 = width(0), h0 = height(0);
    // The scene is the full sensor size times sceneScale, cut down to a multiple of four. A width
    // of 1282 at scale 1.25 gives 1602 and then 1600.
    const int sw = std::max(w0, static_cast<int>(w0 * model->sceneScale)) / 4 * 4;
    const int sh = std::max(h0, static_cast<int>(h0 * model->sceneScale)) / 4 * 4;
    const uint64_t seed = control.seed ^ kindHash(m_kind);

    m_expo = model->expoDef;
    m_gain = model->gainDef;
    m_speed = static_cast<uint16_t>(model->model->maxspeed);
    m_focus = model->af.idef;
    m_light = model->lightDef;
    m_cg = model->has(KOVRACAM_FLAG_CG) ? 1 : 0;
    // The strength sits in the low 16 bits, which are zero here, so the renderer starts with no
    // sharpening.
    m_sharpening = 16 << 16;
    m_fan = model->model->maxfanspeed > 0 ? 1 : 0;
    // The rectangle holds edges, not a size: a 1280 by 960 sensor gives left 320, top 240, right
    // 960, bottom 720, the middle half each way.
    m_aeRect = {w0 / 4, h0 / 4, w0 * 3 / 4, h0 * 3 / 4};
    m_awbRect = m_aeRect;
    // One row of settings per I/O line, and none at all if the model has no lines; code that reads
    // m_io[0] must check for that. A burst count of 1 makes one pulse yield one frame.
    m_io.assign(model->model->ioctrol, {});
    for (auto& line : m_io)
        line[KOVRACAM_IOCONTROL_SET_BURSTCOUNTER] = 1;

    const auto now = Clock::now();
    // The sensor starts just above ambient and warms up: at 22 degrees ambient it goes from 23
    // towards 28.
    m_tempFrom = model->ambient + 1.0;
    m_tempGoal = model->ambient + 6.0;
    m_tempSince = now;
    m_lastHist = now;
    m_windowStart = now;

    // The view starts in the middle of the scene: 1280 pixels in a scene of 1600 start at 160.
    m_stageX = (sw - w0) / 2;
    m_stageY = (sh - h0) / 2;
    if (model->stage == StageKind::Scanner && control.serpentine) {
        const double maxX = sw - w0, maxY = sh - h0;
        // The lower limit of one pixel keeps the division below valid when the overlap reaches 1.
        // With a height of 1000 and an overlap of 0.2 the rows lie 800 apart, so a maxY of 2000
        // gives rows at 0, 800 and 1600.
        const double rowStep = std::max(1.0, h0 * (1.0 - control.stageOverlap));
        int rows = static_cast<int>(maxY / rowStep);
        for (int k = 0; k <= rows; ++k) {
            const double y = std::min(maxY, k * rowStep);
            // Even rows run to the right and odd rows back, so each row starts at the x where the
            // one before ended and the link between them is purely vertical.
            const bool leftToRight = (k % 2) == 0;
            m_path.push_back({leftToRight ? 0.0 : maxX, y});
            m_path.push_back({leftToRight ? maxX : 0.0, y});
        }
        m_stageX = 0;
        m_stageY = 0;
    }
    m_focusNow = m_focus;
    // the specimen is made on the frame thread, so that opening returns at once
    const int channels = model->mono() ? 1 : 3;
    const bool depth = model->focus == FocusKind::Sweeper;
    // The sizes and the seed are captured by value because the constructor's locals are gone when
    // the thread uses them. Capturing this ties the thread to the object's lifetime.
    m_worker = std::thread([this, sw, sh, channels, depth, seed, w0, h0] {
        // Built without the mutex, so calls on the camera are not held up while the specimen is
        // made.
        std::shared_ptr<SimScene> scene = SimScene::shared(sw, sh, channels, depth, seed, w0);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_scene = scene;
            m_renderer.reset(new SimRenderer(scene, w0, h0, seed));
            m_awbRenderer.reset(new SimRenderer(scene, w0, h0, seed));
            if (m_streaming) {
                // started while the specimen was being made: the camera runs from now
                m_streamStart = Clock::now();
                m_nextFrame = m_streamStart;
            }
        }
        m_cv.notify_all();
        worker();
    });
    // Kept apart from the thread object, because close moves m_worker away and onOwnThread must
    // still be able to compare afterwards.
    m_workerId = m_worker.get_id();
}

// After an earlier close both thread objects are already moved out, so nothing is joined twice.
SimCamera::~SimCamera()
{
    close();
}

void SimCamera::close()
{
    // The threads are moved out under the mutex, so of two concurrent closes only one gets them.
    // Joining happens after the mutex is released, since the worker needs it to see m_quit and
    // leave its loop.
    std::thread worker, awb;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        m_closed = true;
        m_streaming = false;
        worker = std::move(m_worker);
        awb = std::move(m_awbThread);
    }
    // Without this the worker could stay in its wait without a timeout, and the join below would
    // not return.
    m_cv.notify_all();
    const auto self = std::this_thread::get_id();
    if (worker.joinable()) {
        if (worker.get_id() == self)
            worker.detach();   // closed from its own callback: it ends after the callback
        else
            worker.join();
    }
    if (awb.joinable()) {
        if (awb.get_id() == self)
            awb.detach();
        else
            awb.join();
    }
    // wait for a callback still running on another thread
    std::lock_guard<std::mutex> cb(m_callbackMutex);
}

bool SimCamera::onOwnThread() const
{
    return std::this_thread::get_id() == m_workerId || std::this_thread::get_id() == m_awbId;
}

// A closed camera reports a bad handle even if it was also unplugged, as that test comes first.
int32_t SimCamera::usable() const
{
    if (m_closed)
        return KOVRACAM_E_HANDLE;
    if (m_gone)
        return KOVRACAM_E_GONE;
    return KOVRACAM_S_OK;
}

bool SimCamera::softwareTrigger() const
{
    if (m_triggerMode == 1)
        return true;
    return m_triggerMode == 2 && !m_io.empty()
           && m_io[0][KOVRACAM_IOCONTROL_SET_TRIGGERSOURCE] == KOVRACAM_TRIGGERSOURCE_SOFTWARE;
}

// The slowest of exposure, readout and the model's top rate sets the pace. For 1920 by 1080 at 200
// million pixels a second readout takes 10368 us, so with 5000 us exposure and 60 fps the interval
// is 16667 us. At speed 0 of a maximum of 3 the readout takes four times as long, 41472 us, and
// wins.
double SimCamera::frameIntervalUs() const
{
    const double pixels = static_cast<double>(frameWidth()) * frameHeight();
    const double rate = m_model->pixelRate * (m_speed + 1.0) / (m_model->model->maxspeed + 1.0);
    const double readout = pixels / rate * 1e6;
    return std::max({static_cast<double>(m_expo), readout, 1e6 / m_model->maxFps});
}

// All three gains are 1 at temperature 6503 and tint 1000. A higher temperature raises the first
// and lowers the third; a higher tint lowers the second. Both inputs must be above zero, since
// they are used as divisors.
void SimCamera::wbGains(int temp, int tint, double g[3]) const
{
    g[0] = std::pow(temp / 6503.0, 0.6);
    g[1] = std::pow(1000.0 / tint, 0.4);
    g[2] = std::pow(6503.0 / temp, 0.6);
}

// Copies all that the renderer needs while m_mutex is held, so rendering can run without it. It
// also advances the noise state, so two calls do not share a noise offset.
RenderSettings SimCamera::settingsLocked(int resIndex, bool still)
{
    RenderSettings s;
    // A still covers the whole image of the requested resolution; the region of interest applies
    // to live frames only.
    if (still) {
        s.width = width(resIndex);
        s.height = height(resIndex);
    } else {
        s.width = frameWidth();
        s.height = frameHeight();
        s.roiX = m_roiW ? m_roiX : 0;
        s.roiY = m_roiH ? m_roiY : 0;
    }
    // Reduction against full resolution by integer division: 3840 over 1920 gives 2.
    s.factor = std::max(1, width(0) / width(resIndex));
    s.skip = m_skip && m_model->has(KOVRACAM_FLAG_BINSKIP);
    s.stageX = m_stageX;
    s.stageY = m_stageY;
    const KovracamAfParam& af = m_model->af;
    switch (m_model->focus) {
    case FocusKind::Motor:
        // Distance from the best position in twelfths of the travel: with a range of 0 to 1200 and
        // the best at 600, position 800 gives 2.0. The lower limit keeps a tiny range from
        // dividing by zero.
        s.defocus = std::fabs(m_focusNow - af.idef) / std::max(1.0, (af.imax - af.imin) / 12.0);
        break;
    case FocusKind::Sweeper:
        s.depthFocus = true;
        s.focusZ = m_focusNow;
        // The specimen's depth fills the middle half of the travel: 300 to 900 for a range of 0 to
        // 1200.
        s.depthZ0 = af.imin + 0.25 * (af.imax - af.imin);
        s.depthZ1 = af.imin + 0.75 * (af.imax - af.imin);
        s.depthOfField = (af.imax - af.imin) / 22.0;
        break;
    case FocusKind::None:
        break;
    }
    // Exposure 1.0 stands for three times the default time at gain 100. With a default of 10000
    // us, 15000 us at gain 200 also gives 1.0.
    const double expoRef = 3.0 * m_model->expoDef;
    double k = m_expo / expoRef * (m_gain / 100.0);
    if (m_model->has(KOVRACAM_FLAG_CG) || m_model->has(KOVRACAM_FLAG_CGHDR))
        k *= m_cg == 1 ? 2.0 : 1.0;
    if (m_model->has(KOVRACAM_FLAG_LIGHTSOURCE))
        k *= static_cast<double>(m_light) / std::max(1, m_model->lightDef);
    s.exposure = k;
    if (!m_model->mono()) {
        double lamp[3], wb[3];
        wbGains(static_cast<int>(m_model->lampTemp), m_model->lampTint, lamp);
        wbGains(m_temp, m_tint, wb);
        // Dividing by the lamp's own gains leaves all channels at 1 when the white balance matches
        // the lamp.
        for (int c = 0; c < 3; ++c)
            s.channelGain[c] = wb[c] / lamp[c];
        s.hue = m_hue;
        s.saturation = m_saturation;
        s.chrome = m_chrome != 0;
    }
    s.hdr = m_cg == 2;
    s.adcBits = m_bitDepth ? m_model->maxBitDepth : 8;
    s.gamma = m_gamma;
    s.contrast = m_contrast;
    s.brightness = m_brightness;
    std::memcpy(s.low, m_low, sizeof s.low);
    std::memcpy(s.high, m_high, sizeof s.high);
    // Models without a temperature reading count as 25 degrees, which makes the factor below
    // exactly 1.
    const double temp = m_model->hasTemperature ? temperatureNow() : 25.0;
    // Gain 100, m_cg 0 and no denoising give 1.1; a denoise value of 65 halves that.
    double sigma = 1.1 * std::sqrt(m_gain / 100.0) * (m_cg == 1 ? 0.6 : 1.0) * (1.0 - m_denoise / 130.0);
    sigma *= 0.75 + 0.01 * std::max(0.0, temp);
    // Binning averages factor times factor pixels, which divides random noise by factor. Skipping
    // averages nothing, so its noise stays.
    if (s.factor > 1 && !s.skip)
        sigma /= s.factor;
    // Rounded to steps of 0.05, so a slight drift in temperature mostly leaves the value as it
    // was.
    s.noiseSigma = std::round(sigma * 20.0) / 20.0;
    s.sharpen = m_sharpening & 0xffff;
    s.hflip = m_hflip != 0;
    s.vflip = m_vflip != 0;
    s.pattern = m_pattern != 0;
    m_noiseState = splitMix64(m_noiseState);
    s.noiseOffset = static_cast<uint32_t>(m_noiseState);
    return s;
}

// Runs under the mutex after each frame that is kept. The stage advances by frames, while the
// focus sweep advances by the seconds passed in.
void SimCamera::stepStageAndFocus(double seconds)
{
    if (!m_path.empty() && m_path.size() >= 2) {
        // serpentine, there and back again, a fixed share of the field a frame
        const double stepX = m_control.stageStep * width(0), stepY = m_control.stageStep * height(0);
        std::vector<double> dur(m_path.size() - 1);
        double total = 0;
        for (size_t i = 0; i + 1 < m_path.size(); ++i) {
            const double dx = std::fabs(m_path[i + 1][0] - m_path[i][0]), dy = std::fabs(m_path[i + 1][1] - m_path[i][1]);
            // Length of a segment in frames, set by the slower axis: 2000 pixels at 100 per frame
            // take 20.
            dur[i] = std::max(dx / stepX, dy / stepY);
            total += dur[i];
        }
        m_pathPos += 1.0;
        // If scene and view are the same size, all points coincide; fmod with zero would give NaN.
        if (total <= 0)
            total = 1;
        // Folds the count into a trip out and back: with a total of 50, position 70 becomes 30 on
        // the way back.
        double t = std::fmod(m_pathPos, 2 * total);
        if (t > total)
            t = 2 * total - t;
        size_t i = 0;
        // Uses up whole segments: with lengths 20, 8 and 20 a t of 30 ends in the third with 2
        // left, a tenth of the way. The bound on i keeps rounding from running past the last
        // segment.
        while (i + 1 < dur.size() && t > dur[i]) {
            t -= dur[i];
            ++i;
        }
        const double f = dur[i] > 0 ? std::min(1.0, t / dur[i]) : 1.0;
        m_stageX = static_cast<int>(std::lround(m_path[i][0] + (m_path[i + 1][0] - m_path[i][0]) * f));
        m_stageY = static_cast<int>(std::lround(m_path[i][1] + (m_path[i + 1][1] - m_path[i][1]) * f));
    }
    if (m_model->focus == FocusKind::Sweeper) {
        if (m_control.focusSweep) {
            m_sweepPhase = std::fmod(m_sweepPhase + seconds / m_control.focusPeriod, 1.0);
            const double tri = m_sweepPhase < 0.5 ? m_sweepPhase * 2 : 2 - m_sweepPhase * 2;   // 0..1..0
            const KovracamAfParam& af = m_model->af;
            // The sweep reaches 0.3 of the travel to either side: on a range of 0 to 1000 around
            // 500 it runs from 200 to 800. Near an end it is clamped and rests at the limit.
            const double amp = 0.3 * (af.imax - af.imin);
            m_focusNow = std::max<double>(af.imin, std::min<double>(af.imax, m_focus - amp + 2 * amp * tri));
        } else {
            m_focusNow = m_focus;
        }
    } else {
        m_focusNow = m_focus;
    }
}

// Approaches the goal exponentially: from 23 towards 28, about 26.2 is reached after one
// coolerTau.
double SimCamera::temperatureNow() const
{
    const double dt = std::chrono::duration<double>(Clock::now() - m_tempSince).count();
    return m_tempGoal + (m_tempFrom - m_tempGoal) * std::exp(-dt / m_control.coolerTau);
}

void SimCamera::retargetCooler()
{
    // The current reading becomes the new start before the goal changes, so the temperature curve
    // has no jump.
    const double now = temperatureNow();
    m_tempFrom = now;
    m_tempSince = Clock::now();
    // A cooler without an on/off switch counts as on.
    if (m_model->has(KOVRACAM_FLAG_TEC) && (m_tec || !m_model->has(KOVRACAM_FLAG_TEC_ONOFF))) {
        const double reach = m_fan > 0 ? 35.0 + 3.0 * m_fan : 15.0;   // degrees below ambient
        // The target is in tenths of a degree and limited by the cooler's reach. At ambient 22
        // with fan 1 the reach is 38, so a target of -200 ends at -16 and not at -20.
        m_tempGoal = std::max(m_tecTarget / 10.0, m_model->ambient - reach);
    } else {
        m_tempGoal = m_model->ambient + 6.0;
    }
}

// Must be called without m_mutex, which it takes itself. m_callbackMutex lets one callback run at
// a time; the function pointer is copied under m_mutex and called after its release, so a slow
// handler does not block the camera's state. Events are dropped once streaming has stopped.
void SimCamera::fire(unsigned event)
{
    std::lock_guard<std::mutex> cb(m_callbackMutex);
    PKovracamEventCallback fn;
    void* ctx;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_streaming || m_quit)
            return;
        fn = m_callback;
        ctx = m_callbackContext;
    }
    if (fn)
        fn(event, ctx);
}

// May release and retake the lock, so the caller has to test the camera's state again afterwards.
// An unplug that was asked for ignores the kind filter; the timed faults obey it and each fires
// once per flag.
void SimCamera::checkFaults(Clock::time_point now, std::unique_lock<std::mutex>& lock)
{
    if (m_unplugAsked) {
        m_unplugAsked = false;
        unplugLocked(lock, m_unplugAskedReplug);
        return;
    }
    if (!m_control.faultsHit(m_kind))
        return;
    const double t = std::chrono::duration<double>(now - m_streamStart).count();
    if (m_control.faultSlow >= 0 && !m_slowDone && t >= m_control.faultSlow) {
        m_slowDone = true;
        m_nextFrame = std::max(m_nextFrame, now) + std::chrono::milliseconds(m_control.faultSlowMs);
    }
    if (m_control.faultError >= 0 && !m_errorDone && t >= m_control.faultError) {
        m_errorDone = true;
        // From here on the worker makes no more frames but keeps waking, so a later unplug fault
        // still happens.
        m_failed = true;
        lock.unlock();
        fire(KOVRACAM_EVENT_ERROR);
        lock.lock();
    }
    if (m_control.faultUnplug >= 0 && !m_unplugDone && t >= m_control.faultUnplug) {
        m_unplugDone = true;
        unplugLocked(lock, m_control.faultReplug);
    }
}

void SimCamera::unplugLocked(std::unique_lock<std::mutex>& lock, double replugSeconds)
{
    // Set before the event goes out, so a handler that asks usable already gets the gone status.
    // The lock is released because fire takes it too.
    m_gone = true;
    m_front.valid = false;
    lock.unlock();
    fire(KOVRACAM_EVENT_DISCONNECTED);
    SimRegistry::instance().unplug(m_id, replugSeconds);
    lock.lock();
}

bool SimCamera::idleLocked() const
{
    if (m_working || m_snapRequest >= 0 || m_unplugAsked)
        return false;
    if (!m_streaming || m_gone || m_failed)
        return true;
    if (!triggerMode())
        return false; // live frames come without end
    // A full queue counts as idle even with triggers pending, since no frame is taken until there
    // is room.
    if (m_queue.size() >= KOVRACAM_TRIGGER_QUEUE)
        return true; // waits for a pull to make room
    if (softwareTrigger())
        return m_pending == 0;
    return !m_armed && m_burstLeft == 0;
}

void SimCamera::worker()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Each wait for work is marked, so that SIM_IDLE sees the thread has nothing in hand.
    const auto rest = [&](Clock::time_point until) {
        m_working = false;
        // The wait may end early, so the loop works out everything afresh after each one and
        // trusts nothing from before.
        m_cv.wait_until(lock, until);
        m_working = true;
    };
    while (!m_quit) {
        const auto now = Clock::now();
        if (!m_streaming || m_gone) {
            m_working = false;
            // No timeout here: whatever starts streaming or asks the thread to quit must notify
            // m_cv.
            m_cv.wait(lock);
            m_working = true;
            continue;
        }
        checkFaults(now, lock);
        // Needed because checkFaults may have let the lock go, and a callback or another thread
        // may have stopped the camera.
        if (m_quit || m_gone || !m_streaming)
            continue;
        // next fault still to come
        Clock::time_point deadline = now + std::chrono::milliseconds(200);
        if (m_control.faultsHit(m_kind)) {
            // Only faults still ahead shorten the wait, so one due in 50 ms is not noticed after
            // 200.
            for (double ft : {m_control.faultError, m_control.faultUnplug, m_control.faultSlow}) {
                if (ft < 0)
                    continue;
                const auto at = m_streamStart + std::chrono::microseconds(static_cast<long long>(ft * 1e6));
                if (at > now)
                    deadline = std::min(deadline, at);
            }
        }
        if (m_failed) {
            rest(deadline);
            continue;
        }
        if (m_snapRequest >= 0) {
            const int index = m_snapRequest;
            // Cleared before rendering, because renderStill releases the lock and a request made
            // meanwhile must survive for the next pass.
            m_snapRequest = -1;
            renderStill(lock, index);
            continue;
        }
        bool want = false;
        if (!triggerMode()) {
            want = true;
        } else if (softwareTrigger()) {
            want = m_pending != 0;
        } else {
            if (m_burstLeft > 0) {
                want = true;
            } else if (m_armed) {
                if (now >= m_nextPulse) {
                    // a pulse on the trigger input
                    const int burst = m_io.empty() ? 1 : std::max(1, m_io[0][KOVRACAM_IOCONTROL_SET_BURSTCOUNTER]);
                    m_burstLeft = burst;
                    // Source 0 counts pulses here; source 1 counts finished frames in renderFrame.
                    if (m_io.empty() || m_io[0][KOVRACAM_IOCONTROL_SET_COUNTERSOURCE] == 0)
                        ++m_counter;
                    const int delay = m_io.empty() ? 0 : std::max(0, m_io[0][KOVRACAM_IOCONTROL_SET_TRIGGERDELAY]);
                    // The frame is due when delay and exposure are over: 500 us and 10000 us give
                    // 10500 us after the pulse.
                    m_nextFrame = std::max(m_nextFrame, now + std::chrono::microseconds(delay + m_expo));
                    // Keeps to the pulse grid, 100000 us apart at 10 Hz. If the thread has fallen
                    // behind, the next pulse comes now, and missed ones are not made up in a rush.
                    m_nextPulse = std::max(m_nextPulse + std::chrono::microseconds(static_cast<long long>(1e6 / m_control.externalTriggerHz)), now);
                    continue;
                }
                deadline = std::min(deadline, m_nextPulse);
            }
        }
        // A frame taken in trigger mode waits until it is pulled: with
        // the queue full the camera takes none.
        if (want && triggerMode() && m_queue.size() >= KOVRACAM_TRIGGER_QUEUE) {
            rest(deadline);
            continue;
        }
        if (want) {
            if (now >= m_nextFrame) {
                renderFrame(lock);
                continue;
            }
            deadline = std::min(deadline, m_nextFrame);
        }
        rest(deadline);
    }
}

// Enters and returns with the lock held but drops it while rendering, so all that was read before
// must be tested again afterwards.
void SimCamera::renderFrame(std::unique_lock<std::mutex>& lock)
{
    const RenderSettings s = settingsLocked(m_res, false);
    const double interval = frameIntervalUs();
    const size_t stride = SimRenderer::strideFor(s.width, 24);
    m_back.data.resize(stride * s.height);
    const unsigned modeChanges = m_modeChanges;
    const int readoutMs = m_control.readoutMs;
    lock.unlock();
    m_renderer->render(s, m_back.data.data(), stride);
    if (readoutMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(readoutMs));
    lock.lock();
    const auto now = Clock::now();
    // A frame of a size no longer asked for is thrown away, and its replacement is due at once.
    if (!m_streaming || m_quit || m_gone || s.width != frameWidth() || s.height != frameHeight()) {
        m_nextFrame = now;
        return;
    }
    // A frame begun before the trigger mode changed belongs to neither
    // mode: a triggered series holds only frames taken for it, each after
    // the exposure its trigger started.
    if (modeChanges != m_modeChanges)
        return;
    m_back.width = s.width;
    m_back.height = s.height;
    m_back.seq = ++m_seq;
    m_back.timestamp = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - m_streamStart).count());
    m_back.valid = true;
    // Swapping hands the old front buffer to the next render, which saves an allocation while the
    // size stays the same. The queue below needs a full copy for that reason.
    std::swap(m_front, m_back);
    if (triggerMode())
        m_queue.push_back(m_front);
    ++m_total;
    ++m_windowFrames;
    const auto windowMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_windowStart).count();
    if (windowMs >= 1000) {
        // Stores the raw count and duration, such as 31 frames in 1020 ms, so a rate is the
        // quotient of the two.
        m_lastFrames = m_windowFrames;
        m_lastMs = static_cast<unsigned>(windowMs);
        m_windowFrames = 0;
        m_windowStart = now;
    }
    if (triggerMode()) {
        if (softwareTrigger()) {
            // A trigger is used up only by a frame that was kept; one thrown away above is still
            // owed.
            if (m_pending > 0)
                --m_pending;
        } else if (m_burstLeft > 0) {
            --m_burstLeft;
        }
        if (!m_io.empty() && m_io[0][KOVRACAM_IOCONTROL_SET_COUNTERSOURCE] == 1)
            ++m_counter;
    }
    // Must be noted before the stage and focus move on, so that the values belong to the frame
    // just made.
    m_lastStageX = s.stageX;
    m_lastStageY = s.stageY;
    m_lastFocus = static_cast<int>(std::lround(m_focusNow));
    stepStageAndFocus(interval / 1e6);
    const auto step = std::chrono::microseconds(static_cast<long long>(interval));
    // Adding to the planned time and not to now keeps the average rate steady. A late camera
    // starts again from now and does not catch up.
    m_nextFrame += step;
    if (m_nextFrame < now)
        m_nextFrame = now;
    const unsigned oldExpo = m_expo;
    autoExposure(s, m_front);
    const bool aeChanged = m_expo != oldExpo;
    const bool wantHist = m_histOn && m_histCallback && now - m_lastHist >= std::chrono::milliseconds(100);
    if (wantHist)
        m_lastHist = now;
    lock.unlock();
    // m_front is written by this thread only; reading it here needs no lock
    fire(KOVRACAM_EVENT_IMAGE);
    if (aeChanged)
        fire(KOVRACAM_EVENT_EXPOSURE);
    if (wantHist)
        deliverHistogram(m_front);
    lock.lock();
}

void SimCamera::renderStill(std::unique_lock<std::mutex>& lock, int index)
{
    const RenderSettings s = settingsLocked(index, true);
    const size_t stride = SimRenderer::strideFor(s.width, 24);
    Frame still;
    still.data.resize(stride * s.height);
    lock.unlock();
    m_renderer->render(s, still.data.data(), stride);
    lock.lock();
    if (!m_streaming || m_quit || m_gone)
        return;
    still.width = s.width;
    still.height = s.height;
    // Carries the number of the latest live frame; stills do not advance the sequence.
    still.seq = m_seq;
    still.timestamp = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_streamStart).count());
    still.valid = true;
    // Stored before the event, so a handler finds it ready. A still that was not pulled is
    // overwritten.
    m_still = std::move(still);
    lock.unlock();
    fire(KOVRACAM_EVENT_STILLIMAGE);
    lock.lock();
}

void SimCamera::autoExposure(const RenderSettings& s, const Frame& f)
{
    if (!m_aeOn || triggerMode() || s.pattern)
        return;
    const double mean = SimRenderer::meanGrey(f.data.data(), SimRenderer::strideFor(f.width, 24), s, m_aeRect.left,
                                              m_aeRect.top, m_aeRect.right, m_aeRect.bottom);
    const double target = m_aeTarget;
    // Leaves the exposure alone near the target, which stops it from hunting: for 120 the
    // tolerance is 3.6.
    if (std::fabs(mean - target) <= std::max(2.0, target * 0.03))
        return;
    // A mean of 60 against 120 multiplies the exposure by about 3.5. One step is held between 0.2
    // and 5, and the floor of 1 prevents a division by zero on a black image.
    const double factor = std::max(0.2, std::min(5.0, std::pow(target / std::max(1.0, mean), 1.8)));
    const double aeMax = std::min<double>(m_model->expoMax, 1000000.0);
    double expo = std::max<double>(m_model->expoMin, std::min(aeMax, m_expo * factor));
    if (m_hz != 2) {
        // against mains flicker: whole half periods once longer than one
        const double half = 1e6 / (m_hz == 0 ? 120.0 : 100.0);
        // At 100 flashes a second 23000 us becomes 20000, two whole periods. Shorter exposures
        // than one period are left as they are, since rounding could make them zero.
        if (expo > half)
            expo = std::min(aeMax, std::round(expo / half) * half);
    }
    m_expo = static_cast<unsigned>(std::lround(expo));
}

void SimCamera::deliverHistogram(const Frame& f)
{
    float hist[4][256];
    // Counted before any lock is taken. The arrays live on this stack, so the callback must copy
    // what it wants to keep.
    SimRenderer::histograms(f.data.data(), SimRenderer::strideFor(f.width, 24), f.width, f.height, hist);
    std::lock_guard<std::mutex> cb(m_callbackMutex);
    PKovracamHistogramCallback fn;
    void* ctx;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_streaming || m_quit || !m_histOn)
            return;
        fn = m_histCallback;
        ctx = m_histContext;
    }
    // The planes are passed in reverse order, from index 3 down to 0.
    if (fn)
        fn(hist[3], hist[2], hist[1], hist[0], ctx);
}

} // namespace kovracam
