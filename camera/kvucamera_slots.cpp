// The panel slots of a USB camera, each mapped onto SDK calls.
#include "camera/kvucamera.h"

#include "camera/kvcamerahost.h"
#include "camera/usbsdkcall.h"
#include "measure/kvview.h"

using C = CameraParam;

// Carries panel changes to the camera and keeps the stored parameters and the panel in step with
// them. A typical slot returns if the camera is closed, makes the SDK call, stores the value in
// m_current and emits an event with it. The stored value is what other code reads back later, for
// example when video mode is restored or a still is requested. Slots for settings that share one
// SDK call or option first read the part they must not change. The default slots take their values
// from m_defaults.
void KvUCamera::onLevelChanged(ushort* low, ushort* high)
{
    if (m_handle && low && high)
        USBCALL(put_LevelRange, m_handle, static_cast<const uint16_t*>(low), static_cast<const uint16_t*>(high));
}

void KvUCamera::onCurHistChanneltIndexChanged(int index)
{
    if (!m_handle || index < 0)
        return;
    int mono = 0;
    USBCALL(get_Chrome, m_handle, &mono);
    // Channel 4 is sent for a monochrome picture whatever the panel chose, because separate colour
    // channels mean nothing there.
    emit sendEvent(eEvtHistChannel, (mono || isMonochromeModel()) ? 4 : index);
}

void KvUCamera::onHistDftClicked(bool)
{
    if (!m_handle)
        return;
    ushort low[4] = {0, 0, 0, 0};
    ushort high[4] = {255, 255, 255, 255};
    // The arrays live on this stack frame, so a receiver must use or copy them while the signal is
    // being delivered.
    emit histLevelChanged(low, high);
    USBCALL(put_LevelRange, m_handle, static_cast<const uint16_t*>(low), static_cast<const uint16_t*>(high));
}

void KvUCamera::onHistAutoClicked(bool)
{
    if (!m_handle)
        return;
    // The camera works out the levels itself, so they are read back afterwards to show the panel
    // what it chose. The full range 0 to 255 is preset in case the read leaves the arrays
    // unwritten.
    USBCALL(LevelRangeAuto, m_handle);
    ushort low[4] = {0, 0, 0, 0};
    ushort high[4] = {255, 255, 255, 255};
    USBCALL(get_LevelRange, m_handle, static_cast<uint16_t*>(low), static_cast<uint16_t*>(high));
    emit histLevelChanged(low, high);
}

void KvUCamera::onExpTimeValueChanged(int value)
{
    if (!m_handle)
        return;
    USBCALL(put_ExpoTime, m_handle, unsigned(value));
    // Holds the value asked for, not one read back from the camera. Video mode puts this time back
    // after trigger mode has used its own.
    m_current[C::ExposureTime].value = value;
    emit sendEvent(eEvtExposureTime, value);
}

void KvUCamera::onFocusValueChanged(int value)
{
    const ParamItem& f = m_current[C::Focus];
    // A position outside the stored range is ignored, not clamped: with a range of 0 to 100, a
    // value of 101 leaves both camera and stored value as they were.
    if (!m_handle || value < f.min || value > f.max)
        return;
    putOption(KOVRACAM_OPTION_FOCUSPOS, value);
    m_current[C::Focus].value = value;
}

void KvUCamera::onLightValueChanged(int value)
{
    // The range is the one stored with the parameter, and values outside it are dropped as in
    // onFocusValueChanged.
    const ParamItem& l = m_current[C::Light];
    if (!m_handle || value < l.min || value > l.max)
        return;
    putOption(KOVRACAM_OPTION_LIGHT, value);
    m_current[C::Light].value = value;
}

void KvUCamera::onRecordVideoClicked(bool)
{
    if (!m_handle)
        return;
    // The recording takes the device's present frame size, and for that reason a preview
    // resolution change stops it.
    const QSize size = deviceSize();
    startRecord(size.width(), size.height());
    emit sendEvent(eEvtRepaintPanel, eRepaintCapture);
}

void KvUCamera::onAutoExpStateChanged(int state)
{
    if (!m_handle)
        return;
    // Only the fully checked state counts as on; a partially checked box counts as off.
    const bool on = state == Qt::Checked;
    USBCALL(put_AutoExpoEnable, m_handle, on ? 1 : 0);
    m_current[C::AutoExposureEnable].value = on;
    if (!on && m_captureMode == eCaptureVideo) {
        // The camera keeps the time and gain automatic exposure reached,
        // also a step whose notice is still on its way (and is then not
        // read): they are the ones in force, and the panel shows them.
        unsigned us = 0;
        // The comparison keeps the panel from getting an event for a time it already shows; the
        // gain below is treated alike.
        if (USBCALL(get_ExpoTime, m_handle, &us) >= 0 && qint64(us) != m_current[C::ExposureTime].value) {
            m_current[C::ExposureTime].value = us;
            emit sendEvent(eEvtExposureReported, int(us));
        }
        uint16_t gain = 0;
        if (USBCALL(get_ExpoAGain, m_handle, &gain) >= 0 && gain != m_current[C::ExposureAGain].value) {
            m_current[C::ExposureAGain].value = gain;
            emit sendEvent(eEvtGainReported, gain);
        }
    }
    KvView* page = KvCameraHost::instance()->currentPage();
    if (page && page->viewType() == eVideoView)
        page->setAuxRectVisible(eAuxRectExposure, !on);
}

void KvUCamera::onExpTgtValueChanged(int value)
{
    if (!m_handle)
        return;
    USBCALL(put_AutoExpoTarget, m_handle, uint16_t(value));
    m_current[C::AutoExposureTarget].value = value;
    // Reports the target back so that whoever listens to sendEvent can follow it.
    emit sendEvent(eEvtExposureTarget, value);
}

void KvUCamera::onExpGainValueChanged(int value)
{
    if (!m_handle)
        return;
    USBCALL(put_ExpoAGain, m_handle, uint16_t(value));
    m_current[C::ExposureAGain].value = value;
    // This event marks a gain chosen by the user; eEvtGainReported is used for a gain read from
    // the camera.
    emit sendEvent(eEvtGainSet, value);
}

void KvUCamera::onPanelHideStatusChanged(int type)
{
    // Only the exposure and white balance panels lead to a fresh read of the rectangles; other
    // panel types are ignored.
    if (m_handle && (type == eHideExposure || type == eHideWhiteBalance))
        readAuxRects();
}

void KvUCamera::onWBClicked(bool)
{
    // Runs white balance once. The outcome comes later through awbCallback, which gets this object
    // as its context, so the object must still exist then.
    if (m_handle)
        USBCALL(AwbOnce, m_handle, &KvUCamera::awbCallback, static_cast<void*>(this));
}

void KvUCamera::onWBDftClicked(bool)
{
    if (!m_handle)
        return;
    const int temp = int(m_defaults[C::WhiteBalanceTemp].value);
    const int tint = int(m_defaults[C::WhiteBalanceTint].value);
    // Temperature and tint go out in one call, so both defaults are applied together.
    USBCALL(put_TempTint, m_handle, temp, tint);
    emit sendEvent(eEvtTint, tint);
    emit sendEvent(eEvtTemperature, temp);
    emit sendEvent(eEvtRepaintPanel, eRepaintWhiteBalance);
}

void KvUCamera::onWBTempValueChanged(int value)
{
    if (!m_handle)
        return;
    int temp = 0, tint = int(m_current[C::WhiteBalanceTint].value);
    // The SDK sets temperature and tint as a pair, so the camera's present tint is read and
    // written back with the new temperature. The stored tint is the fallback if the read leaves it
    // unwritten.
    USBCALL(get_TempTint, m_handle, &temp, &tint);
    USBCALL(put_TempTint, m_handle, value, tint);
    m_current[C::WhiteBalanceTemp].value = value;
    emit sendEvent(eEvtTemperature, value);
}

// Mirror of onWBTempValueChanged: here the temperature is read and kept while the tint changes.
void KvUCamera::onWBTintValueChanged(int value)
{
    if (!m_handle)
        return;
    int temp = int(m_current[C::WhiteBalanceTemp].value), tint = 0;
    USBCALL(get_TempTint, m_handle, &temp, &tint);
    USBCALL(put_TempTint, m_handle, temp, value);
    m_current[C::WhiteBalanceTint].value = value;
    emit sendEvent(eEvtTint, value);
}

void KvUCamera::onColorDftClicked(bool)
{
    if (!m_handle)
        return;
    const int hue = int(m_defaults[C::Hue].value), sat = int(m_defaults[C::Saturation].value);
    const int bri = int(m_defaults[C::Brightness].value), con = int(m_defaults[C::Contrast].value);
    const int gam = int(m_defaults[C::Gamma].value);
    USBCALL(put_Hue, m_handle, hue);
    USBCALL(put_Saturation, m_handle, sat);
    USBCALL(put_Brightness, m_handle, bri);
    USBCALL(put_Contrast, m_handle, con);
    USBCALL(put_Gamma, m_handle, gam);
    emit sendEvent(eEvtHue, hue);
    emit sendEvent(eEvtSaturation, sat);
    emit sendEvent(eEvtBrightness, bri);
    emit sendEvent(eEvtContrast, con);
    emit sendEvent(eEvtGamma, gam);
    // The repaint comes last, after each of the five values has been announced.
    emit sendEvent(eEvtRepaintPanel, eRepaintColor);
}

void KvUCamera::onHueValueChanged(int value)
{
    if (!m_handle)
        return;
    USBCALL(put_Hue, m_handle, value);
    m_current[C::Hue].value = value;
    emit sendEvent(eEvtHue, value);
}

void KvUCamera::onSatValueChanged(int value)
{
    if (!m_handle)
        return;
    USBCALL(put_Saturation, m_handle, value);
    m_current[C::Saturation].value = value;
    emit sendEvent(eEvtSaturation, value);
}

void KvUCamera::onBriValueChanged(int value)
{
    if (!m_handle)
        return;
    USBCALL(put_Brightness, m_handle, value);
    m_current[C::Brightness].value = value;
    emit sendEvent(eEvtBrightness, value);
}

void KvUCamera::onContrastValueChanged(int value)
{
    if (!m_handle)
        return;
    USBCALL(put_Contrast, m_handle, value);
    m_current[C::Contrast].value = value;
    emit sendEvent(eEvtContrast, value);
}

void KvUCamera::onGammaValueChanged(int value)
{
    if (!m_handle)
        return;
    USBCALL(put_Gamma, m_handle, value);
    m_current[C::Gamma].value = value;
    emit sendEvent(eEvtGamma, value);
}

void KvUCamera::onLightFrequencyClicked(int index, bool)
{
    // The panel's index is the SDK's code: 0 AC 60 Hz, 1 AC 50 Hz, 2 DC. It
    // is stored and re-applied as it stands.
    if (!m_handle || index < 0 || index > m_current[C::PowerFrequency].max)
        return;
    USBCALL(put_HZ, m_handle, index);
    m_current[C::PowerFrequency].value = index;
}

void KvUCamera::onFrameSpeedLevelChanged(int value)
{
    if (!m_handle)
        return;
    USBCALL(put_Speed, m_handle, uint16_t(value));
    // The stored level is the value as given, while the camera gets it as 16 bits.
    m_current[C::FrameSpeed].value = value;
}

void KvUCamera::onColorModeClicked(int, bool checked)
{
    if (!m_handle)
        return;
    // The panel's flag means colour and the SDK's means monochrome, so it is inverted: checked
    // gives 0, unchecked gives 1. The stored value and the event use the SDK's sense.
    const int mono = checked ? 0 : 1;
    USBCALL(put_Chrome, m_handle, mono);
    m_current[C::MonochromeEnable].value = mono;
    emit sendEvent(eEvtColorMode, mono);
}

void KvUCamera::onSubsampleClicked(int mode, bool)
{
    // A mode of -1 stands for no choice and is ignored; the bit depth and gain slots follow the
    // same rule.
    if (!m_handle || mode == -1)
        return;
    USBCALL(put_Mode, m_handle, mode);
    m_current[C::BinSkip].value = mode;
}

void KvUCamera::onBitdepthClicked(int mode, bool)
{
    if (!m_handle || mode == -1)
        return;
    putOption(KOVRACAM_OPTION_BITDEPTH, mode);
    m_current[C::BitDepth].value = mode;
}

void KvUCamera::onGainClicked(int mode, bool)
{
    if (!m_handle || mode == -1)
        return;
    putOption(KOVRACAM_OPTION_CG, mode);
    m_current[C::ConversionGain].value = mode;
}

void KvUCamera::onVFlipClicked(bool checked)
{
    if (!m_handle)
        return;
    USBCALL(put_VFlip, m_handle, checked ? 1 : 0);
    m_current[C::VFlip].value = checked;
    // Read again after the flip has been set, so that the rectangles are those in force with the
    // new orientation.
    readAuxRects();
}

void KvUCamera::onHFlipClicked(bool checked)
{
    if (!m_handle)
        return;
    USBCALL(put_HFlip, m_handle, checked ? 1 : 0);
    m_current[C::HFlip].value = checked;
    readAuxRects();
}

void KvUCamera::onSharpnessValueChanged(int value)
{
    if (!m_handle || !m_current[C::Sharpness].supported)
        return;
    int old = 0;
    getOption(KOVRACAM_OPTION_SHARPENING, &old);
    // The option packs more than the strength: only the low 16 bits are replaced and the upper
    // half is kept. With 0x00020005 in the camera and a value of 7, 0x00020007 is written.
    putOption(KOVRACAM_OPTION_SHARPENING, int((uint(old) & 0xffff0000u) | (uint(value) & 0xffffu)));
    m_current[C::Sharpness].value = value;
    emit sendEvent(eEvtSharpening, value);
}

void KvUCamera::onDenoiseValueChanged(int value)
{
    if (!m_handle || !m_current[C::Denoise].supported)
        return;
    // Denoise has the option to itself, so it is written whole without a read first.
    putOption(KOVRACAM_OPTION_DENOISE, value);
    m_current[C::Denoise].value = value;
    emit sendEvent(eEvtDenoise, value);
}

void KvUCamera::onMiscDftClicked()
{
    if (!m_handle)
        return;
    // Each setting is reset only if the camera supports it, and sharpening again keeps the upper
    // 16 bits of its option.
    if (m_current[C::Sharpness].supported) {
        int old = 0;
        const int v = int(m_defaults[C::Sharpness].value);
        getOption(KOVRACAM_OPTION_SHARPENING, &old);
        putOption(KOVRACAM_OPTION_SHARPENING, int((uint(old) & 0xffff0000u) | (uint(v) & 0xffffu)));
        emit sendEvent(eEvtSharpening, v);
    }
    if (m_current[C::Denoise].supported) {
        const int v = int(m_defaults[C::Denoise].value);
        putOption(KOVRACAM_OPTION_DENOISE, v);
        emit sendEvent(eEvtDenoise, v);
    }
}

void KvUCamera::onTecStatusChanged(bool on, int target)
{
    if (!m_handle || !m_current[C::TecSwitch].supported)
        return;
    if (on) {
        putOption(KOVRACAM_OPTION_TEC, 1);
        // The target is sent and stored in tenths of a degree: -5 becomes -50. It is set after the
        // cooler is switched on.
        USBCALL(put_Temperature, m_handle, int16_t(target * 10));
        m_current[C::TargetTempture].value = target * 10;
    } else {
        // Switching off leaves the stored target as it was.
        putOption(KOVRACAM_OPTION_TEC, 0);
    }
    m_current[C::TecSwitch].value = on;
}

void KvUCamera::onTecTempChanged(int target)
{
    // Only support is checked, not whether the cooler is on, so a target can be set while it is
    // off.
    if (!m_handle || !m_current[C::TecSwitch].supported)
        return;
    USBCALL(put_Temperature, m_handle, int16_t(target * 10));
    m_current[C::TargetTempture].value = target * 10;
}

void KvUCamera::onFanSpeedLevelChanged(int value)
{
    if (!m_handle || !m_current[C::FanSpeedValue].supported)
        return;
    putOption(KOVRACAM_OPTION_FAN, value);
    m_current[C::FanSpeedValue].value = value;
}
