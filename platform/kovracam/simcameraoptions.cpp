// Options, cooling, trigger and I/O lines of a simulated camera.
#include "simcamera.h"

#include <algorithm>
#include <cmath>

namespace kovracam {

// Shares its field, range and capability check with KOVRACAM_OPTION_TECTARGET in putOption, so a
// change to one entry must be made in the other as well.
int32_t SimCamera::putTemperature(int16_t target)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const int32_t hr = usable())
        return hr;
    if (!m_model->has(KOVRACAM_FLAG_TEC))
        return KOVRACAM_E_NOTIMPL;
    if (target < -300 || target > 400)
        return KOVRACAM_E_INVALIDARG;
    m_tecTarget = target;
    // The new target must be stored before this call, and the lock must still be held.
    retargetCooler();
    return KOVRACAM_S_OK;
}

// The reading is computed at the moment of the call by temperatureNow() and returned as ten times
// that value, rounded: -12.34 gives -123.
int32_t SimCamera::getTemperature(int16_t* temp)
{
    if (!temp)
        return KOVRACAM_E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const int32_t hr = usable())
        return hr;
    // Reading depends on hasTemperature rather than on the TEC flag that putTemperature tests, so
    // reading and cooling are separate capabilities of a model.
    if (!m_model->hasTemperature)
        return KOVRACAM_E_NOTIMPL;
    *temp = static_cast<int16_t>(std::lround(temperatureNow() * 10.0));
    return KOVRACAM_S_OK;
}

// Unknown options return E_NOTIMPL and the listed read-only ones E_INVALIDARG. Accepted values are
// stored under the lock. Only a trigger mode change and an unplug request wake the frame thread;
// the other options just change the stored state.
int32_t SimCamera::putOption(unsigned option, int v)
{
    // A unique_lock, because the trigger case has to release it before notifying.
    std::unique_lock<std::mutex> lock(m_mutex);
    if (const int32_t hr = usable())
        return hr;
    const SimModel& m = *m_model;
    // Both ends are allowed.
    auto inRange = [&](int lo, int hi) { return v >= lo && v <= hi; };
    switch (option) {
    case KOVRACAM_OPTION_HISTOGRAM:
        m_histOn = v ? 1 : 0;
        return KOVRACAM_S_OK;
    case KOVRACAM_OPTION_BITDEPTH:
        if (!inRange(0, 1))
            return KOVRACAM_E_INVALIDARG;
        m_bitDepth = v;
        return KOVRACAM_S_OK;
    case KOVRACAM_OPTION_FAN:
        if (!m.has(KOVRACAM_FLAG_FAN))
            return KOVRACAM_E_NOTIMPL;
        if (!inRange(0, static_cast<int>(m.model->maxfanspeed)))
            return KOVRACAM_E_INVALIDARG;
        m_fan = v;
        // The fan setting has its own call here because the cooler is retargeted after every
        // change of fan, TEC switch or target.
        retargetCooler();
        return KOVRACAM_S_OK;
    case KOVRACAM_OPTION_TEC:
        if (!m.has(KOVRACAM_FLAG_TEC_ONOFF))
            return KOVRACAM_E_NOTIMPL;
        m_tec = v ? 1 : 0;
        retargetCooler();
        return KOVRACAM_S_OK;
    case KOVRACAM_OPTION_TECTARGET:
        if (!m.has(KOVRACAM_FLAG_TEC))
            return KOVRACAM_E_NOTIMPL;
        if (!inRange(-300, 400))
            return KOVRACAM_E_INVALIDARG;
        m_tecTarget = v;
        retargetCooler();
        return KOVRACAM_S_OK;
    case KOVRACAM_OPTION_TRIGGER: {
        // Mode 1 needs the software trigger flag and mode 2 the external one; mode 0 is accepted
        // on every model.
        if (!inRange(0, 2))
            return KOVRACAM_E_INVALIDARG;
        if ((v == 1 && !m.has(KOVRACAM_FLAG_TRIGGER_SOFTWARE)) || (v == 2 && !m.has(KOVRACAM_FLAG_TRIGGER_EXTERNAL)))
            return KOVRACAM_E_NOTIMPL;
        // Setting the mode already in force changes nothing, so pending and queued frames survive.
        // A real switch drops them.
        if (v == m_triggerMode)
            return KOVRACAM_S_OK;
        const auto now = Clock::now();
        m_triggerMode = v;
        ++m_modeChanges;
        m_pending = 0;
        m_burstLeft = 0;
        // pullImage serves the front of this queue in trigger mode, so frames left from the former
        // mode would otherwise be handed out first.
        m_queue.clear();
        // External mode starts armed without a call to trigger(); trigger(0) disarms it and a
        // non-zero count arms it again.
        m_armed = v == 2;
        // The first simulated pulse comes one full period after the switch: at 4 Hz that is 250000
        // microseconds from now.
        m_nextPulse = now + std::chrono::microseconds(static_cast<long long>(1e6 / m_control.externalTriggerHz));
        m_nextFrame = now;
        // Released first, so that the woken thread does not run straight into a held mutex.
        lock.unlock();
        m_cv.notify_all();
        return KOVRACAM_S_OK;
    }
    case KOVRACAM_OPTION_BANDWIDTH:
        if (!inRange(0, 100))
            return KOVRACAM_E_INVALIDARG;
        m_bandwidth = v;
        return KOVRACAM_S_OK;
    case KOVRACAM_OPTION_CG:
        if (!m.has(KOVRACAM_FLAG_CG) && !m.has(KOVRACAM_FLAG_CGHDR))
            return KOVRACAM_E_NOTIMPL;
        // With the CGHDR flag the values 0 to 2 are valid, with CG alone only 0 and 1.
        if (!inRange(0, m.has(KOVRACAM_FLAG_CGHDR) ? 2 : 1))
            return KOVRACAM_E_INVALIDARG;
        m_cg = v;
        return KOVRACAM_S_OK;
    case KOVRACAM_OPTION_SHARPENING:
        if (m.focus == FocusKind::Sweeper)
            return KOVRACAM_E_NOTIMPL;
        // Only the low 16 bits are limited. The high bits are kept as given and read back
        // unchanged: 0x000201F4 (low part 500) passes, 0x000201F5 is refused.
        if ((v & 0xffff) > 500)
            return KOVRACAM_E_INVALIDARG;
        m_sharpening = v;
        return KOVRACAM_S_OK;
    case KOVRACAM_OPTION_FOCUSPOS:
        if (!m.has(KOVRACAM_FLAG_AUTOFOCUS) && !m.has(KOVRACAM_FLAG_FOCUSMOTOR))
            return KOVRACAM_E_NOTIMPL;
        if (!inRange(m.af.imin, m.af.imax))
            return KOVRACAM_E_INVALIDARG;
        m_focus = v;
        // The current position jumps to the new value at once, except on a sweeper with the sweep
        // enabled, where m_focusNow is left alone. getOption reports m_focusNow, so there it can
        // differ from the value just set.
        if (m.focus != FocusKind::Sweeper || !m_control.focusSweep)
            m_focusNow = v;
        return KOVRACAM_S_OK;
    case KOVRACAM_OPTION_DENOISE:
        if (m.stage == StageKind::Scanner || m.focus == FocusKind::Sweeper)
            return KOVRACAM_E_NOTIMPL;
        if (!inRange(0, 100))
            return KOVRACAM_E_INVALIDARG;
        m_denoise = v;
        return KOVRACAM_S_OK;
    case KOVRACAM_OPTION_LIGHT:
        if (!m.has(KOVRACAM_FLAG_LIGHTSOURCE))
            return KOVRACAM_E_NOTIMPL;
        if (!inRange(0, m.lightMax))
            return KOVRACAM_E_INVALIDARG;
        m_light = v;
        return KOVRACAM_S_OK;
    case KOVRACAM_OPTION_SIM_PATTERN:
        m_pattern = v ? 1 : 0;
        return KOVRACAM_S_OK;
    case KOVRACAM_OPTION_SIM_UNPLUG:
        // Needs a running stream and a camera that is still present, so a second request after the
        // camera has gone is refused.
        if (!m_streaming || m_gone)
            return KOVRACAM_E_UNEXPECTED;
        if (v < 0)
            return KOVRACAM_E_INVALIDARG;
        // the worker unplugs, as for a scripted unplug
        m_unplugAsked = true;
        // The value is the re-plug delay in milliseconds: 1500 becomes 1.5 seconds, while 0
        // becomes -1 and the camera stays unplugged.
        m_unplugAskedReplug = v > 0 ? v / 1000.0 : -1;
        m_cv.notify_all();
        return KOVRACAM_S_OK;
    case KOVRACAM_OPTION_LIGHT_MAX:
    case KOVRACAM_OPTION_SIM_STAGEX:
    case KOVRACAM_OPTION_SIM_STAGEY:
    case KOVRACAM_OPTION_SIM_FOCUS:
    case KOVRACAM_OPTION_SIM_SEQ:
        return KOVRACAM_E_INVALIDARG;   // read only
    default:
        return KOVRACAM_E_NOTIMPL;
    }
}

// The output is written only on success. Options tied to a capability return E_NOTIMPL where the
// model lacks it, even though the field behind them exists.
int32_t SimCamera::getOption(unsigned option, int* v)
{
    if (!v)
        return KOVRACAM_E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const int32_t hr = usable())
        return hr;
    const SimModel& m = *m_model;
    switch (option) {
    case KOVRACAM_OPTION_HISTOGRAM: *v = m_histOn; break;
    case KOVRACAM_OPTION_BITDEPTH: *v = m_bitDepth; break;
    case KOVRACAM_OPTION_FAN:
        if (!m.has(KOVRACAM_FLAG_FAN))
            return KOVRACAM_E_NOTIMPL;
        *v = m_fan;
        break;
    case KOVRACAM_OPTION_TEC:
        if (!m.has(KOVRACAM_FLAG_TEC_ONOFF))
            return KOVRACAM_E_NOTIMPL;
        *v = m_tec;
        break;
    case KOVRACAM_OPTION_TECTARGET:
        if (!m.has(KOVRACAM_FLAG_TEC))
            return KOVRACAM_E_NOTIMPL;
        *v = m_tecTarget;
        break;
    case KOVRACAM_OPTION_TRIGGER:
        // One of the two trigger flags is enough to read the mode; setting a mode needs the flag
        // for that very mode.
        if (!m.has(KOVRACAM_FLAG_TRIGGER_SOFTWARE) && !m.has(KOVRACAM_FLAG_TRIGGER_EXTERNAL))
            return KOVRACAM_E_NOTIMPL;
        *v = m_triggerMode;
        break;
    case KOVRACAM_OPTION_BANDWIDTH: *v = m_bandwidth; break;
    case KOVRACAM_OPTION_CG:
        if (!m.has(KOVRACAM_FLAG_CG) && !m.has(KOVRACAM_FLAG_CGHDR))
            return KOVRACAM_E_NOTIMPL;
        *v = m_cg;
        break;
    case KOVRACAM_OPTION_SHARPENING:
        if (m.focus == FocusKind::Sweeper)
            return KOVRACAM_E_NOTIMPL;
        *v = m_sharpening;
        break;
    // Reports the current position rounded to a whole step, not the last requested one in m_focus.
    case KOVRACAM_OPTION_FOCUSPOS:
        if (!m.has(KOVRACAM_FLAG_AUTOFOCUS) && !m.has(KOVRACAM_FLAG_FOCUSMOTOR))
            return KOVRACAM_E_NOTIMPL;
        *v = static_cast<int>(std::lround(m_focusNow));
        break;
    case KOVRACAM_OPTION_DENOISE:
        if (m.stage == StageKind::Scanner || m.focus == FocusKind::Sweeper)
            return KOVRACAM_E_NOTIMPL;
        *v = m_denoise;
        break;
    case KOVRACAM_OPTION_LIGHT_MAX:
        if (!m.has(KOVRACAM_FLAG_LIGHTSOURCE))
            return KOVRACAM_E_NOTIMPL;
        *v = m.lightMax;
        break;
    case KOVRACAM_OPTION_LIGHT:
        if (!m.has(KOVRACAM_FLAG_LIGHTSOURCE))
            return KOVRACAM_E_NOTIMPL;
        *v = m_light;
        break;
    case KOVRACAM_OPTION_SIM_STAGEX: *v = m_lastStageX; break;
    case KOVRACAM_OPTION_SIM_STAGEY: *v = m_lastStageY; break;
    case KOVRACAM_OPTION_SIM_FOCUS: *v = m_lastFocus; break;
    // Without a valid live frame, as after a stop or a size change, the running counter m_seq is
    // reported instead.
    case KOVRACAM_OPTION_SIM_SEQ: *v = static_cast<int>(m_front.valid ? m_front.seq : m_seq); break;
    case KOVRACAM_OPTION_SIM_IDLE: *v = idleLocked() ? 1 : 0; break;
    case KOVRACAM_OPTION_SIM_PATTERN: *v = m_pattern; break;
    default:
        return KOVRACAM_E_NOTIMPL;
    }
    return KOVRACAM_S_OK;
}

// In software mode the count is added to the frames still to take, and the next frame is due no
// earlier than one exposure time from now; a later due time already set is kept. In external mode
// a non-zero count only arms the camera.
int32_t SimCamera::trigger(uint16_t frames)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (const int32_t hr = usable())
        return hr;
    if (!triggerMode() || !m_streaming || m_failed)
        return KOVRACAM_E_UNEXPECTED;
    // Zero cancels what is still to be taken. Frames already in m_queue stay there and can be
    // pulled.
    if (frames == 0) {
        m_pending = 0;
        m_burstLeft = 0;
        if (!softwareTrigger())
            m_armed = false;
        return KOVRACAM_S_OK;
    }
    // Tested after the zero case, so single-trigger models can still cancel.
    if (m_model->has(KOVRACAM_FLAG_TRIGGER_SINGLE) && frames != 1)
        return KOVRACAM_E_INVALIDARG;
    if (softwareTrigger()) {
        // An endless run stays endless when further counts arrive. Finite counts add up to a cap
        // of 65534: 65000 pending plus 1000 more gives 65534, so the sum never turns into the
        // endless marker.
        if (frames == KOVRACAM_TRIGGER_INFINITE || m_pending < 0)
            m_pending = -1;
        else
            m_pending = std::min(65534, m_pending + frames);
        if (m_io.empty() || m_io[0][KOVRACAM_IOCONTROL_SET_COUNTERSOURCE] == 0)
            ++m_counter;
        // the exposure starts with the trigger
        m_nextFrame = std::max(m_nextFrame, Clock::now() + std::chrono::microseconds(m_expo));
    } else {
        m_armed = true;
    }
    lock.unlock();
    m_cv.notify_all();
    return KOVRACAM_S_OK;
}

// Odd codes read and even codes write. A setting is stored under its even code, and the odd code
// just below it reads it back. Each line has its own set of values, but the counter is common to
// all lines.
int32_t SimCamera::ioControl(unsigned line, unsigned code, int value, int* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const int32_t hr = usable())
        return hr;
    if (m_io.empty())
        return KOVRACAM_E_NOTIMPL;
    if (code == 0 || code >= KOVRACAM_IOCONTROL_MAXCODE || line >= m_io.size())
        return KOVRACAM_E_INVALIDARG;
    // lines 0 and 1 are opto-isolated (in, out), the others GPIO
    const int supported = line == 0 ? 1 : (line == 1 ? 2 : 3);
    auto& io = m_io[line];
    if (code & 1) {
        // A read needs the output pointer; for a write it is optional and receives the value
        // stored.
        if (!out)
            return KOVRACAM_E_POINTER;
        if (code == KOVRACAM_IOCONTROL_GET_SUPPORTEDMODE)
            *out = supported;
        else if (code == KOVRACAM_IOCONTROL_GET_COUNTERVALUE)
            *out = m_counter;
        else
            *out = io[code + 1];
        return KOVRACAM_S_OK;
    }
    switch (code) {
    case KOVRACAM_IOCONTROL_SET_GPIODIR:
        if ((value ? 2 : 1) & ~supported)
            return KOVRACAM_E_INVALIDARG;
        break;
    case KOVRACAM_IOCONTROL_SET_TRIGGERSOURCE:
        if (value < 0 || value > KOVRACAM_TRIGGERSOURCE_SOFTWARE)
            return KOVRACAM_E_INVALIDARG;
        // Frames still due from the earlier source are dropped, even when the same source is set
        // again. Frames already queued remain.
        m_pending = 0;
        m_burstLeft = 0;
        break;
    case KOVRACAM_IOCONTROL_SET_BURSTCOUNTER:
        if (value < 1 || value > 65535)
            return KOVRACAM_E_INVALIDARG;
        break;
    case KOVRACAM_IOCONTROL_SET_COUNTERVALUE:
        m_counter = value;
        break;
    case KOVRACAM_IOCONTROL_SET_RESETCOUNTER:
        m_counter = 0;
        // The caller's value is ignored; zero is what gets stored and returned.
        value = 0;
        break;
    case KOVRACAM_IOCONTROL_SET_DEBOUNCERTIME:
    case KOVRACAM_IOCONTROL_SET_TRIGGERDELAY:
    case KOVRACAM_IOCONTROL_SET_STROBEDELAYTIME:
    case KOVRACAM_IOCONTROL_SET_STROBEDURATION:
        if (value < 0 || value > 5000000)
            return KOVRACAM_E_INVALIDARG;
        break;
    default:
        break;
    }
    // Reached only after the checks above, so a refused value leaves the earlier one in place.
    io[code] = value;
    if (out)
        *out = value;
    return KOVRACAM_S_OK;
}

} // namespace kovracam
