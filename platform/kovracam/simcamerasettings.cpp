// Streaming, frame access, geometry, exposure and colour of a simulated camera.
#include "simcamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kovracam {

// Declares "lock" in the calling function and returns from that function on failure, so it must
// stand once, as a full statement, in a function returning int32_t. The getters test their
// pointers before it, so a null pointer yields E_POINTER whatever state the camera is in.
#define KC_LOCK_USABLE()                              \
    std::unique_lock<std::mutex> lock(m_mutex);       \
    if (const int32_t hr_ = usable())                 \
        return hr_;

// Everything the frame thread reads is reset under the lock before m_streaming becomes true, so it
// cannot start on leftovers of an earlier run. Results of the last complete frame rate window are
// kept.
int32_t SimCamera::startPullMode(PKovracamEventCallback cb, void* context)
{
    KC_LOCK_USABLE();
    if (m_streaming)
        return KOVRACAM_E_UNEXPECTED;
    const auto now = Clock::now();
    // A restart after frames were taken keeps the old start time, so scripted faults do not begin
    // again.
    if (m_seq == 0 && m_total == 0)
        m_streamStart = now;   // the fault clock runs from the first start
    m_callback = cb;
    m_callbackContext = context;
    // Clears an earlier stream failure, which would otherwise keep snap() and trigger() refusing.
    m_failed = false;
    m_front.valid = false;
    m_queue.clear();
    m_still.valid = false;
    m_snapRequest = -1;
    // The first frame comes after one frame interval, but at most 200 ms: an interval of 500000
    // microseconds is cut to 200000.
    m_nextFrame = now + std::chrono::microseconds(static_cast<long long>(std::min(frameIntervalUs(), 200000.0)));
    m_nextPulse = now + std::chrono::microseconds(static_cast<long long>(1e6 / m_control.externalTriggerHz));
    m_windowStart = now;
    m_windowFrames = 0;
    m_streaming = true;
    lock.unlock();
    m_cv.notify_all();
    return KOVRACAM_S_OK;
}

// Tests only m_closed, not usable(). A finished still is kept until the next start. When called
// from inside a callback it does not wait for callbacks to end, because that would mean waiting
// for itself.
int32_t SimCamera::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return KOVRACAM_E_HANDLE;
        m_streaming = false;
        m_front.valid = false;
        m_queue.clear();
        m_pending = 0;
        m_burstLeft = 0;
        m_snapRequest = -1;
    }
    // m_mutex is already released here. The white-balance thread takes m_callbackMutex first and
    // m_mutex second, so waiting for callbacks with m_mutex held could deadlock.
    m_cv.notify_all();
    // a callback still running on a library thread ends before stop returns
    if (!onOwnThread())
        std::lock_guard<std::mutex> cb(m_callbackMutex);
    return KOVRACAM_S_OK;
}

// Callers have already limited bits to 24 or 32, and the buffer must hold h padded rows of the
// chosen depth. The bottom-up row order is kept.
static int32_t copyFrame(const std::vector<uint8_t>& data, int w, int h, void* buffer, int bits)
{
    const size_t srcStride = SimRenderer::strideFor(w, 24);
    uint8_t* dst = static_cast<uint8_t*>(buffer);
    // Source and target layouts are the same here, so one copy moves all rows with their padding.
    if (bits == 24) {
        std::memcpy(dst, data.data(), srcStride * h);
        return KOVRACAM_S_OK;
    }
    const size_t dstStride = SimRenderer::strideFor(w, 32);
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = data.data() + y * srcStride;
        uint8_t* d = dst + y * dstStride;
        for (int x = 0; x < w; ++x, s += 3, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // The fourth byte is set to opaque; the source has no alpha.
            d[3] = 0xff;
        }
    }
    return KOVRACAM_S_OK;
}

// A live frame stays in place, so repeated pulls can return the same picture. A frame taken in
// trigger mode is removed once it has been copied.
int32_t SimCamera::pullImage(void* buffer, int bits, unsigned* width, unsigned* height, KovracamFrameInfoV2* info)
{
    // Zero selects the native 24 bits, which needs no conversion.
    if (bits == 0)
        bits = 24;
    if (bits != 24 && bits != 32)
        return KOVRACAM_E_INVALIDARG;
    KC_LOCK_USABLE();
    // In trigger mode the oldest frame taken, else the latest.
    const bool queued = triggerMode();
    if (queued ? m_queue.empty() : !m_front.valid)
        return KOVRACAM_E_PENDING;
    // This reference points into the queue, so it must not be used after pop_front() below.
    const Frame& f = queued ? m_queue.front() : m_front;
    if (width)
        *width = static_cast<unsigned>(f.width);
    if (height)
        *height = static_cast<unsigned>(f.height);
    if (info) {
        info->width = static_cast<uint32_t>(f.width);
        info->height = static_cast<uint32_t>(f.height);
        info->flag = KOVRACAM_FRAMEINFO_FLAG_SEQ | KOVRACAM_FRAMEINFO_FLAG_TIMESTAMP;
        info->seq = f.seq;
        info->timestamp = f.timestamp;
    }
    // Without a buffer the call is a query for size and frame info, and the frame stays available
    // for the real pull.
    if (!buffer)
        return KOVRACAM_S_OK;
    const int32_t hr = copyFrame(f.data, f.width, f.height, buffer, bits);
    if (queued) {
        m_queue.pop_front();
        lock.unlock();
        m_cv.notify_all(); // room for the next frame
    }
    return hr;
}

// Works like pullImage, except that there is a single still slot and a successful copy empties it.
// A query without a buffer leaves the still in place.
int32_t SimCamera::pullStill(void* buffer, int bits, unsigned* width, unsigned* height, KovracamFrameInfoV2* info)
{
    if (bits == 0)
        bits = 24;
    if (bits != 24 && bits != 32)
        return KOVRACAM_E_INVALIDARG;
    KC_LOCK_USABLE();
    if (!m_still.valid)
        return KOVRACAM_E_PENDING;
    if (width)
        *width = static_cast<unsigned>(m_still.width);
    if (height)
        *height = static_cast<unsigned>(m_still.height);
    if (info) {
        info->width = static_cast<uint32_t>(m_still.width);
        info->height = static_cast<uint32_t>(m_still.height);
        info->flag = KOVRACAM_FRAMEINFO_FLAG_SEQ | KOVRACAM_FRAMEINFO_FLAG_TIMESTAMP | KOVRACAM_FRAMEINFO_FLAG_STILL;
        info->seq = m_still.seq;
        info->timestamp = m_still.timestamp;
    }
    if (!buffer)
        return KOVRACAM_S_OK;
    const int32_t hr = copyFrame(m_still.data, m_still.width, m_still.height, buffer, bits);
    // Resets the valid flag and gives up the pixel memory, so a second pull returns E_PENDING.
    m_still = Frame();
    return hr;
}

int32_t SimCamera::snap(unsigned index)
{
    KC_LOCK_USABLE();
    if (index >= m_model->model->still)
        return KOVRACAM_E_INVALIDARG;
    if (!m_streaming || m_failed)
        return KOVRACAM_E_UNEXPECTED;
    // There is one request slot: a new request replaces one the frame thread has not yet taken.
    m_snapRequest = static_cast<int>(index);
    lock.unlock();
    m_cv.notify_all();
    return KOVRACAM_S_OK;
}

// Keeps both metering rectangles over the same part of the picture when the resolution changes.
// Must be called with the lock held.
void SimCamera::scaleRectsForResolution(int from, int to)
{
    const double fx = static_cast<double>(width(to)) / width(from), fy = static_cast<double>(height(to)) / height(from);
    for (KovracamRect* r : {&m_aeRect, &m_awbRect}) {
        r->left = static_cast<int32_t>(r->left * fx);
        // Going from 4000 to 1000 pixels wide, left 1001 and right 1003 both truncate to 250; the
        // right edge is then raised to 251 so that the rectangle is never empty.
        r->right = std::max(r->left + 1, static_cast<int32_t>(r->right * fx));
        r->top = static_cast<int32_t>(r->top * fy);
        r->bottom = std::max(r->top + 1, static_cast<int32_t>(r->bottom * fy));
    }
}

int32_t SimCamera::putESize(unsigned index)
{
    KC_LOCK_USABLE();
    if (index >= m_model->model->preview)
        return KOVRACAM_E_INVALIDARG;
    // Choosing the size already in use leaves the region of interest and the current frame alone.
    if (static_cast<int>(index) == m_res)
        return KOVRACAM_S_OK;
    // Must run before m_res changes, because it needs the old size as well as the new one.
    scaleRectsForResolution(m_res, static_cast<int>(index));
    m_res = static_cast<int>(index);
    // The region is in pixels of the old resolution, so it is dropped and the full frame returns.
    m_roiX = m_roiY = m_roiW = m_roiH = 0;
    // Keeps pullImage from handing out a live frame of the old size.
    m_front.valid = false;
    m_nextFrame = Clock::now();
    lock.unlock();
    m_cv.notify_all();
    return KOVRACAM_S_OK;
}

// Looks for an exact match among the preview sizes. The search runs without the lock because
// putESize takes it, and the mutex is not recursive.
int32_t SimCamera::putSize(int w, int h)
{
    for (unsigned i = 0; i < m_model->model->preview; ++i)
        if (width(static_cast<int>(i)) == w && height(static_cast<int>(i)) == h)
            return putESize(i);
    // No size matched; the lock is taken only so that an unusable camera reports its own error
    // before E_INVALIDARG.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const int32_t hr = usable())
        return hr;
    return KOVRACAM_E_INVALIDARG;
}

// Returns the region's size while one is set, otherwise that of the whole frame.
int32_t SimCamera::getSize(int* w, int* h)
{
    if (!w || !h)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    *w = frameWidth();
    *h = frameHeight();
    return KOVRACAM_S_OK;
}

int32_t SimCamera::getESize(unsigned* index)
{
    if (!index)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    *index = static_cast<unsigned>(m_res);
    return KOVRACAM_S_OK;
}

// The ratio is given as two plain widths, not reduced: 4000 and 2000 mean 2:1.
int32_t SimCamera::getResolutionRatio(unsigned index, int* first, int* second)
{
    if (!first || !second)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    if (index >= m_model->model->preview)
        return KOVRACAM_E_INVALIDARG;
    *first = width(0);
    *second = width(static_cast<int>(index));
    return KOVRACAM_S_OK;
}

int32_t SimCamera::putRoi(unsigned x, unsigned y, unsigned w, unsigned h)
{
    KC_LOCK_USABLE();
    // All zeros mean the full frame. This is accepted on models without hardware regions too.
    if (x == 0 && y == 0 && w == 0 && h == 0) {
        m_roiX = m_roiY = m_roiW = m_roiH = 0;
    } else {
        if (!m_model->has(KOVRACAM_FLAG_ROI_HARDWARE))
            return KOVRACAM_E_NOTIMPL;
        const unsigned rw = static_cast<unsigned>(width(m_res)), rh = static_cast<unsigned>(height(m_res));
        // Combining the four values with OR finds an odd one in a single test. The positions are
        // checked before the subtractions, which could otherwise wrap below zero. With a width of
        // 1920 and x = 1000, w may be 920 but not 922.
        if ((x | y | w | h) & 1 || w < 16 || h < 16 || x > rw || y > rh || w > rw - x || h > rh - y)
            return KOVRACAM_E_INVALIDARG;
        m_roiX = static_cast<int>(x);
        m_roiY = static_cast<int>(y);
        m_roiW = static_cast<int>(w);
        m_roiH = static_cast<int>(h);
    }
    // The old live frame has the wrong size now, so it is discarded and a new one is made due at
    // once.
    m_front.valid = false;
    m_nextFrame = Clock::now();
    lock.unlock();
    m_cv.notify_all();
    return KOVRACAM_S_OK;
}

// Without a region this reports the whole frame at 0, 0, not the four zeros that putRoi takes to
// clear it.
int32_t SimCamera::getRoi(unsigned* x, unsigned* y, unsigned* w, unsigned* h)
{
    if (!x || !y || !w || !h)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    *x = static_cast<unsigned>(m_roiX);
    *y = static_cast<unsigned>(m_roiY);
    *w = static_cast<unsigned>(frameWidth());
    *h = static_cast<unsigned>(frameHeight());
    return KOVRACAM_S_OK;
}

int32_t SimCamera::getAutoExpoEnable(int* on)
{
    if (!on)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    *on = m_aeOn;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::putAutoExpoEnable(int on)
{
    KC_LOCK_USABLE();
    m_aeOn = on ? 1 : 0;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::getAutoExpoTarget(uint16_t* target)
{
    if (!target)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    *target = m_aeTarget;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::putAutoExpoTarget(uint16_t target)
{
    KC_LOCK_USABLE();
    if (target < 16 || target > 220)
        return KOVRACAM_E_INVALIDARG;
    m_aeTarget = target;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::getExpoTime(unsigned* us)
{
    if (!us)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    *us = m_expo;
    return KOVRACAM_S_OK;
}

// Values outside the model's range are refused, not clamped. Auto exposure is not switched off
// here. In software trigger mode this time also delays the frame after a trigger.
int32_t SimCamera::putExpoTime(unsigned us)
{
    KC_LOCK_USABLE();
    if (us < m_model->expoMin || us > m_model->expoMax)
        return KOVRACAM_E_INVALIDARG;
    m_expo = us;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::getExpTimeRange(unsigned* minimum, unsigned* maximum, unsigned* deflt)
{
    if (!minimum || !maximum || !deflt)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    *minimum = m_model->expoMin;
    *maximum = m_model->expoMax;
    *deflt = m_model->expoDef;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::getExpoAGain(uint16_t* gain)
{
    if (!gain)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    *gain = m_gain;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::putExpoAGain(uint16_t gain)
{
    KC_LOCK_USABLE();
    if (gain < m_model->gainMin || gain > m_model->gainMax)
        return KOVRACAM_E_INVALIDARG;
    m_gain = gain;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::getExpoAGainRange(uint16_t* minimum, uint16_t* maximum, uint16_t* deflt)
{
    if (!minimum || !maximum || !deflt)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    *minimum = m_model->gainMin;
    *maximum = m_model->gainMax;
    *deflt = m_model->gainDef;
    return KOVRACAM_S_OK;
}

// Returns as soon as the measurement is started; the result arrives later through cb and the
// TEMPTINT event. If an earlier measurement is still running, the call first waits for it to
// finish.
int32_t SimCamera::awbOnce(PKovracamTempTintCallback cb, void* context)
{
    std::thread previous;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (const int32_t hr = usable())
            return hr;
        if (m_model->mono())
            return KOVRACAM_E_NOTIMPL;
        // Without this test the white-balance thread could join itself, or the frame thread could
        // wait inside a callback for a thread that needs m_callbackMutex.
        if (onOwnThread())
            return KOVRACAM_E_UNEXPECTED;   // from one of its own callbacks
        // The old thread is moved out under the lock but joined without it, since it needs m_mutex
        // to finish.
        previous = std::move(m_awbThread);
    }
    if (previous.joinable())
        previous.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The camera may have been closed while the lock was released for the join, and then no new
    // thread may start.
    if (m_quit)
        return KOVRACAM_E_HANDLE;
    m_awbThread = std::thread([this, cb, context] {
        std::unique_lock<std::mutex> lk(m_mutex);
        // the camera meters for a few frames first
        if (m_cv.wait_for(lk, std::chrono::milliseconds(250), [this] { return m_quit; }))
            return;
        m_cv.wait(lk, [this] { return m_quit || m_awbRenderer; });   // the specimen is still being made
        if (m_quit)
            return;
        // Settings and rectangle are copied under the lock, so the slow rendering below runs
        // without blocking the camera.
        const RenderSettings s = settingsLocked(m_res, false);
        const KovracamRect r = m_awbRect;
        lk.unlock();
        double raw[3];
        m_awbRenderer->rawBrightMeans(s, r.left, r.top, r.right, r.bottom, raw);
        double lamp[3];
        // The lamp's own gains are divided out, so the result depends on the lamp colour as well
        // as on the specimen.
        wbGains(static_cast<int>(m_model->lampTemp), m_model->lampTint, lamp);
        for (int c = 0; c < 3; ++c)
            raw[c] /= lamp[c];   // as the sensor sees it under the lamp
        // Equal first and third channels give 6503, the default temperature. If the third is twice
        // the first, the factor is 2 to the power 1/1.2, about 1.78, giving roughly 11587.
        const double temp = 6503.0 * std::pow(raw[2] / raw[0], 1.0 / 1.2);
        // Compares the middle channel with the geometric mean of the outer two. A ratio of 1 gives
        // tint 1000; a ratio of 1.1 gives about 788.
        const double gG = std::sqrt(raw[0] * raw[2]) / raw[1];
        const double tint = 1000.0 * std::pow(gG, -2.5);
        // Both results are clamped to the ranges putTempTint accepts.
        const int t = std::max(2000, std::min(15000, static_cast<int>(std::lround(temp))));
        const int n = std::max(200, std::min(2500, static_cast<int>(std::lround(tint))));
        lk.lock();
        // Tested again because the camera may have been closed or unplugged during the rendering.
        if (m_quit || m_gone)
            return;
        m_temp = t;
        m_tint = n;
        lk.unlock();
        {
            std::lock_guard<std::mutex> cbLock(m_callbackMutex);
            bool quit;
            {
                std::lock_guard<std::mutex> l2(m_mutex);
                // Read while m_callbackMutex is held, but m_mutex is released before the call, so
                // the callback can use the camera's other operations without deadlock.
                quit = m_quit;
            }
            if (!quit && cb)
                cb(t, n, context);
        }
        // Fired even when cb is null, and after m_callbackMutex has been released, because that
        // mutex is held while any callback runs.
        fire(KOVRACAM_EVENT_TEMPTINT);
    });
    // The new thread first needs m_mutex, which is held until this function returns, so its id is
    // recorded before it can reach a callback.
    m_awbId = m_awbThread.get_id();
    return KOVRACAM_S_OK;
}

// Both values are checked before either is stored. A white-balance run still in progress is not
// cancelled and will overwrite them when it finishes.
int32_t SimCamera::putTempTint(int temp, int tint)
{
    KC_LOCK_USABLE();
    if (m_model->mono())
        return KOVRACAM_E_NOTIMPL;
    if (temp < 2000 || temp > 15000 || tint < 200 || tint > 2500)
        return KOVRACAM_E_INVALIDARG;
    m_temp = temp;
    m_tint = tint;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::getTempTint(int* temp, int* tint)
{
    if (!temp || !tint)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    if (m_model->mono())
        return KOVRACAM_E_NOTIMPL;
    *temp = m_temp;
    *tint = m_tint;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::putSetting(Setting which, int v)
{
    KC_LOCK_USABLE();
    const bool mono = m_model->mono();
    // Capability is tested before range, so a mono camera answers E_NOTIMPL to a colour setting
    // even when the value is out of range.
    auto set = [&](int& field, int lo, int hi, bool colourOnly) -> int32_t {
        if (colourOnly && mono)
            return KOVRACAM_E_NOTIMPL;
        if (v < lo || v > hi)
            return KOVRACAM_E_INVALIDARG;
        field = v;
        return KOVRACAM_S_OK;
    };
    switch (which) {
    case Setting::Hue: return set(m_hue, -180, 180, true);
    case Setting::Saturation: return set(m_saturation, 0, 255, true);
    // Brightness counts as a colour setting here, unlike contrast and gamma, and is refused on
    // mono cameras.
    case Setting::Brightness: return set(m_brightness, -64, 64, true);
    case Setting::Contrast: return set(m_contrast, -100, 100, false);
    case Setting::Gamma: return set(m_gamma, 20, 180, false);
    case Setting::Chrome:
        if (mono)
            return KOVRACAM_E_NOTIMPL;
        m_chrome = v ? 1 : 0;
        return KOVRACAM_S_OK;
    case Setting::VFlip: m_vflip = v ? 1 : 0; return KOVRACAM_S_OK;
    case Setting::HFlip: m_hflip = v ? 1 : 0; return KOVRACAM_S_OK;
    case Setting::Hz: return set(m_hz, 0, 2, false);
    case Setting::Mode:
        if (!m_model->has(KOVRACAM_FLAG_BINSKIP))
            return KOVRACAM_E_NOTIMPL;
        return set(m_skip, 0, 1, false);
    }
    return KOVRACAM_E_INVALIDARG;
}

int32_t SimCamera::getSetting(Setting which, int* v)
{
    if (!v)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    const bool mono = m_model->mono();
    switch (which) {
    case Setting::Hue: if (mono) return KOVRACAM_E_NOTIMPL; *v = m_hue; break;
    case Setting::Saturation: if (mono) return KOVRACAM_E_NOTIMPL; *v = m_saturation; break;
    case Setting::Brightness: if (mono) return KOVRACAM_E_NOTIMPL; *v = m_brightness; break;
    case Setting::Contrast: *v = m_contrast; break;
    case Setting::Gamma: *v = m_gamma; break;
    // A mono camera always reads as 1, although putSetting refuses to change it.
    case Setting::Chrome: *v = mono ? 1 : m_chrome; break;
    case Setting::VFlip: *v = m_vflip; break;
    case Setting::HFlip: *v = m_hflip; break;
    case Setting::Hz: *v = m_hz; break;
    case Setting::Mode:
        if (!m_model->has(KOVRACAM_FLAG_BINSKIP))
            return KOVRACAM_E_NOTIMPL;
        *v = m_skip;
        break;
    }
    return KOVRACAM_S_OK;
}

int32_t SimCamera::putSpeed(uint16_t speed)
{
    KC_LOCK_USABLE();
    if (speed > m_model->model->maxspeed)
        return KOVRACAM_E_INVALIDARG;
    m_speed = speed;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::getSpeed(uint16_t* speed)
{
    if (!speed)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    *speed = m_speed;
    return KOVRACAM_S_OK;
}

// The result carries the value itself on success and the error code on failure, as in fanMaxSpeed
// and maxBitDepth.
int32_t SimCamera::maxSpeed()
{
    KC_LOCK_USABLE();
    return static_cast<int32_t>(m_model->model->maxspeed);
}

int32_t SimCamera::fanMaxSpeed()
{
    KC_LOCK_USABLE();
    if (!m_model->has(KOVRACAM_FLAG_FAN))
        return KOVRACAM_E_NOTIMPL;
    return static_cast<int32_t>(m_model->model->maxfanspeed);
}

int32_t SimCamera::maxBitDepth()
{
    KC_LOCK_USABLE();
    return m_model->maxBitDepth;
}

// Clips a copy of the rectangle to the current frame, so the caller's structure is not changed.
int32_t SimCamera::putAuxRect(bool awb, const KovracamRect* rect)
{
    if (!rect)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    if (awb && m_model->mono())
        return KOVRACAM_E_NOTIMPL;
    // Limits come from the region of interest while one is set.
    const int w = frameWidth(), h = frameHeight();
    KovracamRect r = *rect;
    r.left = std::max(0, r.left);
    r.top = std::max(0, r.top);
    r.right = std::min(w, r.right);
    r.bottom = std::min(h, r.bottom);
    // Checked after clipping: on a frame 1920 wide, left 1919 and right 2500 leave one column,
    // which is refused.
    if (r.right - r.left < 2 || r.bottom - r.top < 2)
        return KOVRACAM_E_INVALIDARG;
    (awb ? m_awbRect : m_aeRect) = r;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::getAuxRect(bool awb, KovracamRect* rect)
{
    if (!rect)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    if (awb && m_model->mono())
        return KOVRACAM_E_NOTIMPL;
    *rect = awb ? m_awbRect : m_aeRect;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::putLevelRange(const uint16_t low[4], const uint16_t high[4])
{
    if (!low || !high)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    // All four pairs are checked before anything is stored, so a refused call changes nothing. Low
    // stays below high, so no stored range is empty.
    for (int i = 0; i < 4; ++i)
        if (high[i] > 255 || low[i] >= high[i])
            return KOVRACAM_E_INVALIDARG;
    std::memcpy(m_low, low, sizeof m_low);
    std::memcpy(m_high, high, sizeof m_high);
    return KOVRACAM_S_OK;
}

int32_t SimCamera::getLevelRange(uint16_t low[4], uint16_t high[4])
{
    if (!low || !high)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    // The size is taken from the member array; the parameter is only a pointer, whose size would
    // be wrong.
    std::memcpy(low, m_low, sizeof m_low);
    std::memcpy(high, m_high, sizeof m_high);
    return KOVRACAM_S_OK;
}

// Sets the levels from the latest live frame so that the darkest and brightest half percent fall
// outside the range. That frame was made with the old levels in force, so they have to be undone
// first.
int32_t SimCamera::levelRangeAuto()
{
    KC_LOCK_USABLE();
    if (!m_front.valid)
        return KOVRACAM_E_PENDING;
    float hist[4][256];
    SimRenderer::histograms(m_front.data.data(), SimRenderer::strideFor(m_front.width, 24), m_front.width,
                            m_front.height, hist);
    // levels of the delivered picture, mapped back through the range in force
    auto percentile = [&](int c, double share) {
        // Finds the lowest level at which the running sum reaches the given share: with a total of
        // 1000 and a share of 0.005, the first level where the sum is at least 5.
        double total = 0;
        for (float v : hist[c])
            total += v;
        double acc = 0;
        for (int i = 0; i < 256; ++i) {
            acc += hist[c][i];
            if (acc >= total * share)
                return i;
        }
        return 255;
    };
    const bool mono = m_model->mono();
    uint16_t low[4], high[4];
    for (int c = 0; c < 4; ++c) {
        // Mono cameras take every result from the fourth histogram.
        const int src = mono ? 3 : c;
        const double lo = m_low[src == 3 ? 3 : c], hi = m_high[src == 3 ? 3 : c];
        const double glo = m_low[3], ghi = m_high[3];
        // Undoes the common range (index 3) first, then the channel's own. With a common range of
        // 0 to 255 and a channel range of 10 to 210, output 51 maps back to 10 + 51 * 200 / 255 =
        // 50.
        auto back = [&](int out) {
            const double g = glo + out * (ghi - glo) / 255.0;
            return (c == 3 || mono) ? g : lo + g * (hi - lo) / 255.0;
        };
        int l = static_cast<int>(std::lround(back(percentile(src, 0.005))));
        int h = static_cast<int>(std::lround(back(percentile(src, 0.995))));
        // The cap of 253 leaves room for a high level at least 2 above it: a picture entirely at
        // 255 gives 253 and 255.
        l = std::max(0, std::min(253, l));
        h = std::max(l + 2, std::min(255, h));
        low[c] = static_cast<uint16_t>(l);
        high[c] = static_cast<uint16_t>(h);
    }
    // Only one of the two stages keeps the result. Mono cameras use the common range and neutral
    // channels; colour cameras use the channels, which already include the old common range, so
    // that one is set back to 0 to 255.
    if (mono) {
        for (int c = 0; c < 3; ++c) {
            low[c] = 0;
            high[c] = 255;
        }
    } else {
        low[3] = 0;
        high[3] = 255;
    }
    std::memcpy(m_low, low, sizeof m_low);
    std::memcpy(m_high, high, sizeof m_high);
    return KOVRACAM_S_OK;
}

// Only registers the callback, replacing any earlier one; no histogram is computed here.
int32_t SimCamera::getHistogram(PKovracamHistogramCallback cb, void* context)
{
    KC_LOCK_USABLE();
    m_histCallback = cb;
    m_histContext = context;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::getFrameRate(unsigned* frames, unsigned* ms, unsigned* total)
{
    if (!frames || !ms || !total)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    // Prefers the last complete window and falls back to the running one. The rate is frames *
    // 1000 / ms, so 15 frames in 500 ms are 30 per second; in the running window ms can still be
    // 0.
    if (m_lastMs > 0) {
        *frames = m_lastFrames;
        *ms = m_lastMs;
    } else {
        *frames = m_windowFrames;
        *ms = static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_windowStart).count());
    }
    *total = m_total;
    return KOVRACAM_S_OK;
}

int32_t SimCamera::getAfParam(KovracamAfParam* param)
{
    if (!param)
        return KOVRACAM_E_POINTER;
    KC_LOCK_USABLE();
    // The same capability test as for KOVRACAM_OPTION_FOCUSPOS, whose limits imin and imax come
    // from this structure.
    if (!m_model->has(KOVRACAM_FLAG_AUTOFOCUS) && !m_model->has(KOVRACAM_FLAG_FOCUSMOTOR))
        return KOVRACAM_E_NOTIMPL;
    *param = m_model->af;
    return KOVRACAM_S_OK;
}

} // namespace kovracam
