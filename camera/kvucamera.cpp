/*
 * Runs one USB camera session through the SDK and moves its settings between the device, the
 * settings store and m_current. open() loads the saved record, sends it to the device, sizes the
 * frame buffer for the resulting image and then starts the stream; close() reverses this, reading
 * the device's values back and saving them while the handle is still valid. A non-null m_handle
 * means the camera is open. The white balance and exposure rectangles are held in image pixels and
 * mirrored on their way to and from the device when a flip is on. SDK callbacks touch no camera
 * state beyond the notice gate and hand their data to the object's own thread by signals.
 */
#include "camera/kvucamera.h"
#include "base/pixelhelpers.h"

#include <QTimerEvent>

#include <cstring>

#include "base/settingsstore.h"
#include "base/texttable.h"
#include "camera/kvdfc.h"
#include "camera/usbsdkcall.h"

namespace {
// Starting white balance pair of the record that loadParamsCfg builds, before saved settings are
// read over it.
constexpr int kDefaultTemp = 6503;
constexpr int kDefaultTint = 1000;
}

KvUCamera::KvUCamera(const UsbDeviceInfo& info)
{
    // A plain byte copy, so UsbDeviceInfo must stay trivially copyable. The model table is copied
    // as a pointer and has to outlive this object.
    std::memcpy(&m_info, &info, sizeof(m_info));
    // Both strings are later read up to their terminating zero, so the last element is forced to
    // zero.
    m_info.displayname[63] = 0;
    m_info.id[63] = 0;
    // Queued by name, so that the slot does not run inside the SDK callback that emits the signal.
    connect(this, &KvUCamera::awbDone, this, &KvUCamera::onAwbResult, Qt::QueuedConnection);
}

KvUCamera::~KvUCamera()
{
    // Must happen here and not in a base destructor: the SDK holds a raw pointer to this object,
    // and close() relies on overrides of this class.
    close();
}

QByteArray KvUCamera::settingsGroup() const
{
    // The key is the display name and not the id, so cameras with the same name share one set of
    // saved settings.
    return QString::fromWCharArray(m_info.displayname).toUtf8();
}

QString KvUCamera::title() const
{
    return textById("ids_video") + QLatin1Char('[') + QString::fromWCharArray(m_info.displayname)
           + QLatin1Char(']');
}

QString KvUCamera::videoInfoText() const
{
    QString text = KvCamera::videoInfoText();
    if (m_triggerType == eTriggerSequence && isSoftwareSource()) {
        const int colon = text.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            // The frames kept: one the window could not write is no progress.
            const QString progress = QStringLiteral("%1 / %2, ")
                                         .arg(qMax(0, m_seqCount - triggerFramesLost()))
                                         .arg(m_current[CameraParam::TriggerNumber].value);
            // Goes in after the colon and the character that follows it. With 7 frames counted, 2
            // lost and 10 wanted, the inserted text is "5 / 10, ". The qMin covers a text that
            // ends in the colon, where colon + 2 would lie past the end.
            text.insert(qMin(text.size(), colon + 2), progress);
        }
    }
    return text;
}

// Tests whether the monochrome switch is supported, not its value: a colour camera showing a grey
// image still counts as colour. loadParamsCfg clears the support flag for monochrome models.
bool KvUCamera::isColor() const
{
    return isOpen() && m_current[CameraParam::MonochromeEnable].supported;
}

// Larger frames get a smaller value. The limits are exclusive: 1920 x 1080 is 2073600 pixels and
// gives 50, while 4000 x 3000 is exactly 12000000 and so gives 25, not 35.
int KvUCamera::bandwidthFor(qint64 pixels)
{
    if (pixels < 4920320)
        return 50;
    if (pixels < 12000000)
        return 35;
    if (pixels < 15200000)
        return 25;
    return 15;
}

// Returns the SDK's result code; a negative one means failure, which is what callers of these
// wrappers test for.
int KvUCamera::putOption(unsigned option, int value)
{
    return USBCALL(put_Option, m_handle, option, value);
}

int KvUCamera::getOption(unsigned option, int* value) const
{
    return USBCALL(get_Option, m_handle, option, value);
}

int KvUCamera::ioControl(unsigned line, unsigned code, int value, int* out)
{
    return USBCALL(IoControl, m_handle, line, code, value, out);
}

int KvUCamera::readIoControl(unsigned line, unsigned code) const
{
    int out = -1;
    if (!m_handle || USBCALL(IoControl, m_handle, line, code, 0, &out) < 0)
        return -1;
    return out;
}

QSize KvUCamera::deviceSize() const
{
    int w = 0, h = 0;
    // Qt regards QSize(0, 0) as valid, so zero sizes are turned into the default QSize here.
    // Callers can then rely on isValid() alone.
    if (USBCALL(get_Size, m_handle, &w, &h) < 0 || w <= 0 || h <= 0)
        return QSize();
    return QSize(w, h);
}

// Answers from m_current, not from the device. Code that mirrors rectangles therefore needs the
// flip values in m_current to be up to date first.
bool KvUCamera::flips(bool* h, bool* v) const
{
    *h = m_current[CameraParam::HFlip].value != 0;
    *v = m_current[CameraParam::VFlip].value != 0;
    return *h || *v;
}

bool KvUCamera::fitFrameBuffer(int width, int height)
{
    // The buffer always holds the largest frame of the model, so that no
    // frame the device delivers can run past it.
    const qint64 need = frameStride24(width) * height;
    // The requested size counts as well as the table's maximum, because the table may be empty or
    // lack the current size.
    return allocateFrame(width, height, qMax(m_maxFrameBytes, need));
}

int KvUCamera::open()
{
    // Reopening without this would overwrite m_handle and leave the earlier handle open.
    close();
    auto openFn = sdkEntry<PKovracam_Open>(&SdkEntryTable::Kovracam_Open);
    if (!openFn || !m_info.model)
        return 1;
    m_handle = openFn(m_info.id);
    if (!m_handle)
        return 1;
    m_maxFrameBytes = 0;
    // Uses the same bound as loadResolutions, so every size offered there is counted. The product
    // is formed in 64 bits to keep large frames from overflowing int.
    for (unsigned i = 0; i < m_info.model->preview && i < 16; ++i) {
        const auto& r = m_info.model->res[i];
        m_maxFrameBytes = qMax(m_maxFrameBytes, frameStride24(r.width) * qint64(r.height));
    }
    // loadParamsCfg hands over a heap object, which the unique_ptr takes. This must precede
    // deviceSize(), because applying the record selects the preview resolution and with it the
    // frame size.
    applyParams(std::unique_ptr<CameraParam>(loadParamsCfg()));
    const QSize size = deviceSize();
    if (!size.isValid() || !fitFrameBuffer(size.width(), size.height())) {
        close();
        return 1;
    }
    putOption(KOVRACAM_OPTION_BANDWIDTH, bandwidthFor(qint64(size.width()) * size.height()));
    m_frameNotices.taken(); // a notice of an earlier stream may have been dropped unseen
    m_frameNotices.passAll(false);
    // The SDK may call back on its own thread before this returns, so the buffer and the notice
    // gate have to be ready by now. The raw this pointer stays in use until the SDK's close call
    // returns.
    const int result = USBCALL(StartPullModeWithCallback, m_handle, &KvUCamera::sdkCallback, static_cast<void*>(this));
    // The unique flag keeps one event from being handled twice. The signal is emitted off this
    // object's thread, so Qt queues it.
    if (result == 0)
        connect(this, &KvCamera::eventOccurred, this, &KvUCamera::onEventCome, Qt::UniqueConnection);
    loadResolutions();
    loadAuxRects();
    m_ownFrames = 0;
    // Frame numbers of an earlier stream mean nothing for this one; lastFrameNumber() returns -1
    // until the flag is set again.
    m_haveSeq = false;
    m_cameraRate.reset();
    startStreamTimer();
    return result;
}

void KvUCamera::sdkCallback(unsigned event, void* context)
{
    // On the SDK's thread: only a signal, queued to the GUI thread; of the
    // frame notices only one waits there at a time.
    auto* self = static_cast<KvUCamera*>(context);
    // The event type is tested first, so admit() is asked for live frame notices alone and other
    // events cannot take the waiting place.
    if (event == KOVRACAM_EVENT_IMAGE && !self->m_frameNotices.admit())
        return;
    emit self->eventOccurred(event, 0);
}

void KvUCamera::close()
{
    // Makes close() harmless on a closed camera, which open() and the destructor depend on.
    if (!m_handle)
        return;
    stopTriggerTimer();
    setAutoCapture(false);
    stopRecord();
    stopProcessing();
    deleteDfc();
    // Needs the live handle, since it asks the device for its present values; it must stay ahead
    // of the SDK's close call.
    saveParamsCfg();
    if (auto closeFn = sdkEntry<PKovracam_Close>(&SdkEntryTable::Kovracam_Close))
        closeFn(m_handle); // no SDK callback runs after this returns
    disconnect(this, &KvCamera::eventOccurred, this, &KvUCamera::onEventCome);
    freeFrame();
    m_header.setSize(0, 0);
    // Cleared after the steps above that still use the handle; from here on the other methods see
    // the camera as closed.
    m_handle = nullptr;
    m_totalFrames = 0;
    m_ownFrames = 0;
    // The mode fields return to plain video, so the next session does not inherit a trigger mode.
    m_captureMode = eCaptureVideo;
    m_triggerType = eTriggerStop;
    m_captureRequested = false;
    m_saveRequested = false;
}

// Builds the record in layers: fixed ranges, then what the device reports, then the saved
// settings. An entry with supported set to false is skipped by applyParams. The caller owns the
// returned record; it is null when the camera is closed or has no model.
pCameraParam KvUCamera::loadParamsCfg()
{
    if (!m_handle || !m_info.model)
        return nullptr;
    const KovracamModelV2* model = m_info.model;
    auto* p = new CameraParam;
    CameraParam& r = *p;
    using C = CameraParam;
    // Resolution indexes run from 0 to count - 1.
    r[C::PreviewResolution].set(0, 0, qMax(0, int(model->preview) - 1), true);
    r[C::SnapResolution].set(0, 0, qMax(0, int(model->still) - 1), false);
    r[C::AutoExposureEnable].set(1, 0, 1, true);
    r[C::AutoExposureTarget].set(120, 16, 220, true);
    r[C::ExposureComp].set(0, 0, 2147483647, false);
    // The empty ranges here are placeholders, replaced below if the device reports its own.
    r[C::ExposureTime].set(0, 0, 0, true);
    r[C::ExposureSpare].set(0, 0, 0, true);
    r[C::ExposureAGain].set(0, 0, 0, true);
    r[C::WhiteBalanceTemp].set(kDefaultTemp, 2000, 15000, true);
    r[C::WhiteBalanceTint].set(kDefaultTint, 200, 2500, true);
    r[C::AutoWhiteBalance].set(0, 0, 1, false);
    r[C::WhiteBalanceR].set(0, -127, 127, false);
    r[C::WhiteBalanceG].set(0, -127, 127, false);
    r[C::WhiteBalanceB].set(0, -127, 127, false);
    r[C::Sharpness].set(0, 0, 500, false);
    r[C::Denoise].set(0, 0, 100, false);
    r[C::Saturation].set(128, 0, 255, true);
    r[C::Gamma].set(100, 20, 180, true);
    r[C::Contrast].set(0, -100, 100, true);
    r[C::Hue].set(0, -180, 180, true);
    r[C::Brightness].set(0, -64, 64, true);
    r[C::PowerFrequency].set(2, 0, 2, true);
    r[C::BitDepth].set(0, 0, 1, false);
    r[C::FrameSpeed].set(model->maxspeed, 0, model->maxspeed, true);
    r[C::HFlip].set(0, 0, 1, true);
    r[C::VFlip].set(0, 0, 1, true);
    r[C::MonochromeEnable].set(0, 0, 1, true);
    r[C::BinSkip].set(0, 0, 1, false);
    r[C::TecSwitch].set(0, 0, 1, false);
    r[C::TargetTempture].set(0, -300, 400, false);
    r[C::FanSpeedValue].set(0, 0, 1, false);
    r[C::TriggerSwitch].set(0, 0, 0, false);
    // Models with I/O lines number their trigger sources by the SDK's codes, others by the
    // ePlainSource values. The limit here and the values chosen further down must follow the same
    // numbering.
    r[C::TriggerSource].set(0, 0, ioLines() ? KOVRACAM_TRIGGERSOURCE_SOFTWARE : ePlainSourceExternal, false);
    r[C::TriggerNumber].set(1, 1, 65534, false);
    r[C::IoLines].set(0, 0, 0, ioLines() > 0);
    r[C::ConversionGain].set(0, 0, 0, false);
    r[C::Focus].set(0, 0, 0, false);
    r[C::FocusAux].set(0, 0, 0, false);
    r[C::Light].set(0, 0, 0, false);

    unsigned index = 0;
    if (USBCALL(get_eSize, m_handle, &index) != KOVRACAM_E_NOTIMPL)
        r[C::PreviewResolution].value = index;
    unsigned lo = 0, hi = 0, def = 0;
    // The SDK fills low, high, default, while set() takes value, low, high; the arguments change
    // places on purpose.
    if (USBCALL(get_ExpTimeRange, m_handle, &lo, &hi, &def) >= 0)
        r[C::ExposureTime].set(def, lo, hi, true);
    uint16_t glo = 0, ghi = 0, gdef = 0;
    if (USBCALL(get_ExpoAGainRange, m_handle, &glo, &ghi, &gdef) >= 0)
        r[C::ExposureAGain].set(gdef, glo, ghi, true);
    int v = 0;
    // The strength sits in the low 16 bits. The upper half is masked off here and preserved by
    // applyParams when it writes the option.
    if (getOption(KOVRACAM_OPTION_SHARPENING, &v) >= 0)
        r[C::Sharpness].set(v & 0xffff, 0, 500, true);
    if (getOption(KOVRACAM_OPTION_DENOISE, &v) >= 0)
        r[C::Denoise].set(v, 0, 100, true);
    if (getOption(KOVRACAM_OPTION_BITDEPTH, &v) != KOVRACAM_E_NOTIMPL) {
        const int maxBits = USBCALL(get_MaxBitDepth, m_handle);
        r[C::BitDepth].set(v, 0, maxBits > 0 ? maxBits : 1, true);
    }
    if (USBCALL(get_Chrome, m_handle, &v) >= 0)
        r[C::MonochromeEnable].value = v;
    if (hasFlag(KOVRACAM_FLAG_BINSKIP)) {
        r[C::BinSkip].supported = true;
        if (USBCALL(get_Mode, m_handle, &v) >= 0)
            r[C::BinSkip].value = v;
    }
    // The switch needs both flags. A cooler that cannot be turned off still gets its target
    // temperature below.
    if (hasFlag(KOVRACAM_FLAG_TEC) && hasFlag(KOVRACAM_FLAG_TEC_ONOFF)) {
        getOption(KOVRACAM_OPTION_TEC, &v);
        r[C::TecSwitch].set(v, 0, 1, true);
    }
    if (hasFlag(KOVRACAM_FLAG_TEC)) {
        if (getOption(KOVRACAM_OPTION_TECTARGET, &v) >= 0)
            r[C::TargetTempture].value = v;
        r[C::TargetTempture].supported = true;
    }
    if (hasFlag(KOVRACAM_FLAG_FAN)) {
        getOption(KOVRACAM_OPTION_FAN, &v);
        const int maxFan = USBCALL(get_FanMaxSpeed, m_handle);
        // The speed count is the call's return value, so an error arrives as a negative number;
        // qMax then leaves the range 0 to 1.
        r[C::FanSpeedValue].set(v, 0, qMax(1, maxFan), true);
    }
    const bool sw = hasFlag(KOVRACAM_FLAG_TRIGGER_SOFTWARE), ext = hasFlag(KOVRACAM_FLAG_TRIGGER_EXTERNAL);
    if (sw || ext) {
        unsigned tlo = 0, thi = 0, tdef = 0;
        // TriggerSwitch carries the default and range of the exposure time here, not an on/off
        // value. If the query fails it is still marked supported, with a range of 0 to 0.
        if (USBCALL(get_ExpTimeRange, m_handle, &tlo, &thi, &tdef) >= 0)
            r[C::TriggerSwitch].set(tdef, tlo, thi, true);
        else
            r[C::TriggerSwitch].set(0, 0, 0, true);
    }
    // With one kind of trigger the source is fixed and its entry stays unsupported, so there is
    // nothing to choose. With both kinds the choice is opened and, given I/O lines, starts from
    // the device's current source.
    if (sw && !ext) {
        r[C::TriggerSource].value = ioLines() ? KOVRACAM_TRIGGERSOURCE_SOFTWARE : ePlainSourceSoftware;
    } else if (ext && !sw) {
        r[C::TriggerSource].value = ioLines() ? 0 : ePlainSourceExternal; // the first line
    } else if (sw && ext) {
        r[C::TriggerSource].supported = true;
        int src = 0;
        if (ioLines() && ioControl(0, KOVRACAM_IOCONTROL_GET_TRIGGERSOURCE, 0, &src) >= 0)
            r[C::TriggerSource].value = src;
    }
    // Models with the single flag keep this entry unsupported at its value of 1.
    if (!hasFlag(KOVRACAM_FLAG_TRIGGER_SINGLE))
        r[C::TriggerNumber].supported = true;
    if (hasFlag(KOVRACAM_FLAG_CG))
        r[C::ConversionGain].set(eGainHcg, eGainLcg, eGainHcg, true);
    else if (hasFlag(KOVRACAM_FLAG_CGHDR))
        r[C::ConversionGain].set(eGainLcg, eGainLcg, eGainHdr, true);
    if (hasFlag(KOVRACAM_FLAG_FOCUSMOTOR) || hasFlag(KOVRACAM_FLAG_AUTOFOCUS)) {
        KovracamAfParam af {};
        if (USBCALL(get_AfParam, m_handle, &af) >= 0)
            r[C::Focus].set(af.idef, af.imin, af.imax, true);
    }
    if (hasFlag(KOVRACAM_FLAG_AUTOFOCUS))
        r[C::FocusAux].set(0, 0, 3, true);
    if (hasFlag(KOVRACAM_FLAG_LIGHTSOURCE)) {
        int level = 0, maxLevel = 0;
        getOption(KOVRACAM_OPTION_LIGHT, &level);
        getOption(KOVRACAM_OPTION_LIGHT_MAX, &maxLevel);
        r[C::Light].set(level, 0, maxLevel, true);
    }
    // Has to follow the set() calls above, which mark several of these entries as supported, and
    // precede the copies below, so that m_defaults and m_current agree.
    if (isMonochromeModel()) {
        for (int e : {C::WhiteBalanceTemp, C::WhiteBalanceTint, C::Saturation, C::Hue, C::Brightness,
                      C::MonochromeEnable})
            r[e].supported = false;
    }
    // Taken before the saved settings are read, so the defaults hold the device's and the fixed
    // values rather than the user's last ones.
    m_defaults = r;
    readParamRecord(settingsGroup(), &r);
    m_current = r;
    // In m_current this entry's value carries the model's flag bits; whether there are I/O lines
    // is told by supported. The returned record does not get the bits.
    m_current[C::IoLines].value = qint64(modelFlags());
    // applyParams sends no focus position, so the motor stays where it is, and its real position
    // replaces the saved one.
    if (m_current[C::Focus].supported && getOption(KOVRACAM_OPTION_FOCUSPOS, &v) >= 0)
        m_current[C::Focus].value = v;
    // Compares the number of still sizes with that of preview sizes. With 3 and 3 the still index
    // is kept separately; with 0 and 3 it follows the preview index.
    m_stillMatchesPreview = model->still == model->preview;
    if (!m_stillMatchesPreview)
        m_current[C::SnapResolution].value = m_current[C::PreviewResolution].value;
    return p;
}

// Sends the supported entries of the record to the device and frees the record on return, even
// when the camera is closed. Result codes are ignored, so one refused setting does not hold up the
// rest. m_current is not changed here.
void KvUCamera::applyParams(std::unique_ptr<CameraParam> record)
{
    if (!record)
        return;
    if (m_handle) {
        using C = CameraParam;
        const CameraParam& r = *record;
        auto has = [&](int e) { return r[e].supported; };
        auto val = [&](int e) { return int(r[e].value); };
        if (has(C::PreviewResolution))
            USBCALL(put_eSize, m_handle, unsigned(val(C::PreviewResolution)));
        if (has(C::AutoExposureEnable))
            USBCALL(put_AutoExpoEnable, m_handle, val(C::AutoExposureEnable));
        if (has(C::AutoExposureTarget))
            USBCALL(put_AutoExpoTarget, m_handle, uint16_t(val(C::AutoExposureTarget)));
        if (has(C::ExposureTime))
            USBCALL(put_ExpoTime, m_handle, unsigned(val(C::ExposureTime)));
        if (has(C::ExposureAGain))
            USBCALL(put_ExpoAGain, m_handle, uint16_t(val(C::ExposureAGain)));
        if (has(C::Hue))
            USBCALL(put_Hue, m_handle, val(C::Hue));
        if (has(C::Saturation))
            USBCALL(put_Saturation, m_handle, val(C::Saturation));
        if (has(C::Brightness))
            USBCALL(put_Brightness, m_handle, val(C::Brightness));
        if (has(C::Contrast))
            USBCALL(put_Contrast, m_handle, val(C::Contrast));
        if (has(C::Gamma))
            USBCALL(put_Gamma, m_handle, val(C::Gamma));
        if (has(C::FrameSpeed))
            USBCALL(put_Speed, m_handle, uint16_t(val(C::FrameSpeed)));
        if (has(C::HFlip))
            USBCALL(put_HFlip, m_handle, val(C::HFlip));
        if (has(C::VFlip))
            USBCALL(put_VFlip, m_handle, val(C::VFlip));
        if (has(C::PowerFrequency))
            USBCALL(put_HZ, m_handle, val(C::PowerFrequency));
        if (has(C::BinSkip))
            USBCALL(put_Mode, m_handle, val(C::BinSkip));
        if (has(C::MonochromeEnable))
            USBCALL(put_Chrome, m_handle, val(C::MonochromeEnable));
        if (has(C::BitDepth))
            putOption(KOVRACAM_OPTION_BITDEPTH, val(C::BitDepth));
        if (has(C::TecSwitch))
            putOption(KOVRACAM_OPTION_TEC, val(C::TecSwitch));
        if (has(C::TargetTempture))
            putOption(KOVRACAM_OPTION_TECTARGET, val(C::TargetTempture));
        if (has(C::FanSpeedValue))
            putOption(KOVRACAM_OPTION_FAN, val(C::FanSpeedValue));
        if (has(C::ConversionGain))
            putOption(KOVRACAM_OPTION_CG, val(C::ConversionGain));
        // One SDK call sets both values, so both entries must be supported.
        if (has(C::WhiteBalanceTemp) && has(C::WhiteBalanceTint))
            USBCALL(put_TempTint, m_handle, val(C::WhiteBalanceTemp), val(C::WhiteBalanceTint));
        if (has(C::Sharpness)) {
            int old = 0;
            getOption(KOVRACAM_OPTION_SHARPENING, &old);
            // Replaces the strength and keeps the upper half: an old value of 0x00020064 with a
            // new strength of 50 gives 0x00020032.
            putOption(KOVRACAM_OPTION_SHARPENING, int((uint(old) & 0xffff0000u) | (uint(val(C::Sharpness)) & 0xffffu)));
        }
        if (has(C::Denoise))
            putOption(KOVRACAM_OPTION_DENOISE, val(C::Denoise));
    }
}

// Asks the device first, because values such as the gain can change without passing through
// m_current. A failed read keeps the value already there, and entries not queried, such as the
// exposure time, are saved as m_current holds them.
void KvUCamera::saveParamsCfg()
{
    if (!m_handle)
        return;
    using C = CameraParam;
    int v = 0;
    uint16_t u = 0;
    if (USBCALL(get_AutoExpoEnable, m_handle, &v) >= 0)
        m_current[C::AutoExposureEnable].value = v;
    if (USBCALL(get_AutoExpoTarget, m_handle, &u) >= 0)
        m_current[C::AutoExposureTarget].value = u;
    if (USBCALL(get_ExpoAGain, m_handle, &u) >= 0)
        m_current[C::ExposureAGain].value = u;
    int temp = 0, tint = 0;
    if (USBCALL(get_TempTint, m_handle, &temp, &tint) >= 0) {
        m_current[C::WhiteBalanceTemp].value = temp;
        m_current[C::WhiteBalanceTint].value = tint;
    }
    if (USBCALL(get_Hue, m_handle, &v) >= 0)
        m_current[C::Hue].value = v;
    if (USBCALL(get_Saturation, m_handle, &v) >= 0)
        m_current[C::Saturation].value = v;
    if (USBCALL(get_Brightness, m_handle, &v) >= 0)
        m_current[C::Brightness].value = v;
    if (USBCALL(get_Contrast, m_handle, &v) >= 0)
        m_current[C::Contrast].value = v;
    if (USBCALL(get_Gamma, m_handle, &v) >= 0)
        m_current[C::Gamma].value = v;
    if (USBCALL(get_Speed, m_handle, &u) >= 0)
        m_current[C::FrameSpeed].value = u;
    if (USBCALL(get_HZ, m_handle, &v) >= 0)
        m_current[C::PowerFrequency].value = v;
    if (USBCALL(get_VFlip, m_handle, &v) >= 0)
        m_current[C::VFlip].value = v;
    if (USBCALL(get_HFlip, m_handle, &v) >= 0)
        m_current[C::HFlip].value = v;
    if (USBCALL(get_Chrome, m_handle, &v) >= 0)
        m_current[C::MonochromeEnable].value = v;
    if (USBCALL(get_Mode, m_handle, &v) >= 0)
        m_current[C::BinSkip].value = v;
    const QByteArray group = settingsGroup();
    writeParamRecord(group, m_current);
    // Comes after the flips were read back above, because the conversion to image pixels uses
    // them.
    readAuxRects();
    const QSize size = deviceSize();
    if (!size.isValid())
        return;
    // Right and bottom are stored as exclusive edges: a rectangle at left 800 and 320 wide has
    // right() 1119 and is saved as 1120. A null rectangle is skipped, leaving its stored keys as
    // they were.
    auto writeRect = [&](const QRect& r, const char* l, const char* t, const char* rr, const char* b) {
        if (r.isNull())
            return;
        writeSetting(group.constData(), l, r.left());
        writeSetting(group.constData(), t, r.top());
        writeSetting(group.constData(), rr, r.right() + 1);
        writeSetting(group.constData(), b, r.bottom() + 1);
    };
    writeRect(m_wbRect, "WBRectLeftP", "WBRectTopP", "WBRectRightP", "WBRectBottomP");
    writeRect(m_expRect, "ExpRectLeftP", "ExpRectTopP", "ExpRectRightP", "ExpRectBottomP");
}

void KvUCamera::loadResolutions()
{
    m_resolutions.clear();
    if (!m_info.model)
        return;
    // Keeps the table's order, so an index into m_resolutions is also an index into the model's
    // table. No open handle is needed.
    for (unsigned i = 0; i < m_info.model->preview && i < 16; ++i)
        m_resolutions.append(QSize(int(m_info.model->res[i].width), int(m_info.model->res[i].height)));
}

void KvUCamera::loadAuxRects()
{
    const QByteArray group = settingsGroup();
    if (!m_handle || group.isEmpty())
        return;
    const QSize size = deviceSize();
    if (!size.isValid())
        return;
    const int w = size.width(), h = size.height();
    // The default is a centred 320 x 240 area. On a 1920 x 1080 image that is left 800 and top
    // 420, with exclusive edges at 1120 and 660.
    const int left = (w - 320) / 2, top = (h - 240) / 2;
    auto rd = [&](const char* key, int def, int max) {
        return int(readSettingInRange(group.constData(), key, def, 0, max));
    };
    // QRect takes both corner points as inside the rectangle, hence the - 1: a stored 1120 becomes
    // 1119 and the width is 320 again.
    const QRect wb(QPoint(rd("WBRectLeftP", left, w), rd("WBRectTopP", top, h)),
                   QPoint(rd("WBRectRightP", left + 320, w) - 1, rd("WBRectBottomP", top + 240, h) - 1));
    const QRect ex(QPoint(rd("ExpRectLeftP", left, w), rd("ExpRectTopP", top, h)),
                   QPoint(rd("ExpRectRightP", left + 320, w) - 1, rd("ExpRectBottomP", top + 240, h) - 1));
    // Going through the slot both writes the device and sets the member. The flips in m_current
    // must be loaded by then.
    onAuxRectChanged(wb, eAuxRectWhiteBalance);
    onAuxRectChanged(ex, eAuxRectExposure);
}

void KvUCamera::writeAuxRect(const QRect& rect, eAuxRectType type)
{
    const QSize size = deviceSize();
    if (!size.isValid())
        return;
    // Inclusive pixel ranges; a flip mirrors [l, r] to [w - 1 - r, w - 1 - l].
    int l = rect.left(), r = rect.right(), t = rect.top(), b = rect.bottom();
    bool hf = false, vf = false;
    flips(&hf, &vf);
    if (hf) {
        // Both edges are computed before either is assigned, since each needs the other's old
        // value. At width 1920, 100 to 419 becomes 1500 to 1819, sent as 1500 and 1820.
        const int nl = size.width() - 1 - r, nr = size.width() - 1 - l;
        l = nl;
        r = nr;
    }
    if (vf) {
        const int nt = size.height() - 1 - b, nb = size.height() - 1 - t;
        t = nt;
        b = nb;
    }
    const KovracamRect k {l, t, r + 1, b + 1}; // the device's right and bottom are exclusive
    if (type == eAuxRectExposure)
        USBCALL(put_AEAuxRect, m_handle, &k);
    else
        USBCALL(put_AWBAuxRect, m_handle, &k);
}

void KvUCamera::onAuxRectChanged(QRect rect, eAuxRectType type)
{
    // writeAuxRect treats whatever is not exposure as white balance, so other types have to be
    // stopped here.
    if (!m_handle || (type != eAuxRectWhiteBalance && type != eAuxRectExposure))
        return;
    writeAuxRect(rect, type);
    if (type == eAuxRectExposure)
        m_expRect = rect;
    else
        m_wbRect = rect;
}

void KvUCamera::readAuxRects()
{
    if (!m_handle)
        return;
    const QSize size = deviceSize();
    if (!size.isValid())
        return;
    bool hf = false, vf = false;
    flips(&hf, &vf);
    // The reverse of writeAuxRect: mirroring twice restores the range, so device edges 1500 and
    // 1820 at width 1920 come back as 100 to 419.
    auto toImage = [&](const KovracamRect& k) {
        int l = k.left, r = k.right - 1, t = k.top, b = k.bottom - 1;
        if (hf) {
            const int nl = size.width() - 1 - r, nr = size.width() - 1 - l;
            l = nl;
            r = nr;
        }
        if (vf) {
            const int nt = size.height() - 1 - b, nb = size.height() - 1 - t;
            t = nt;
            b = nb;
        }
        return QRect(QPoint(l, t), QPoint(r, b));
    };
    KovracamRect k {};
    // A failed read leaves the rectangle held so far in place.
    if (USBCALL(get_AEAuxRect, m_handle, &k) >= 0)
        m_expRect = toImage(k);
    if (USBCALL(get_AWBAuxRect, m_handle, &k) >= 0)
        m_wbRect = toImage(k);
    emit auxRectChanged();
}

void KvUCamera::getAuxRects(QRect* expRect, QRect* wbRect) const
{
    if (expRect)
        *expRect = m_expRect;
    if (wbRect)
        *wbRect = m_wbRect;
}

double KvUCamera::resolutionRatio(int index) const
{
    int first = 0, second = 0;
    // Gives the second number over the first, so 1 and 2 yield 2.0. A closed camera, a negative
    // index, a failed call or a first number of zero gives the neutral 1.0.
    if (m_handle && index >= 0 && USBCALL(get_ResolutionRatio, m_handle, unsigned(index), &first, &second) >= 0
        && first > 0)
        return double(second) / double(first);
    return 1.0;
}

void KvUCamera::startHistogram(KvHistogramCallback callback, void* context)
{
    if (!m_handle)
        return;
    // A null callback switches the histogram off; it is still passed on to the call below.
    putOption(KOVRACAM_OPTION_HISTOGRAM, callback != nullptr);
    // The cast hides a mismatch from the compiler, so KvHistogramCallback must keep the SDK's
    // parameter list.
    USBCALL(GetHistogram, m_handle, PKovracamHistogramCallback(callback), context);
}

void KvUCamera::setLightOn(const bool* on)
{
    if (!m_handle || !on)
        return;
    // Off sends 0 but leaves the level in m_current, so switching on again restores it. A null
    // pointer changes nothing.
    putOption(KOVRACAM_OPTION_LIGHT, *on ? int(m_current[CameraParam::Light].value) : 0);
}

float KvUCamera::temperature() const
{
    int16_t t = 0;
    // The reading comes in tenths: 253 gives 25.3. A closed camera or a failed read gives -999.
    if (m_handle && USBCALL(get_Temperature, m_handle, &t) >= 0)
        return float(t) / 10.0f;
    return -999.0f;
}

void KvUCamera::awbCallback(int temperature, int tint, void* context)
{
    // On an SDK thread: the values travel to the GUI thread.
    emit static_cast<KvUCamera*>(context)->awbDone(temperature, tint);
}

void KvUCamera::onAwbResult(int temperature, int tint)
{
    // A queued result can still arrive after close(), when no camera is open to take it.
    if (!m_handle)
        return;
    // Stored before the events are sent, so that a receiver reading m_current finds the new pair.
    m_current[CameraParam::WhiteBalanceTemp].value = temperature;
    m_current[CameraParam::WhiteBalanceTint].value = tint;
    emit sendEvent(eEvtTint, tint);
    emit sendEvent(eEvtTemperature, temperature);
}

#include "moc_kvucamera.cpp"
