// Panel slots of an sCMOS camera and its 500 ms monitor.
#include "camera/kvscamera.h"

#include <QTimer>

#include "camera/kvcamerahost.h"
#include "camera/scmos/kvscmoswin.h"
#include "measure/kvview.h"

namespace {
using C = CameraParam;
}

void KvSCamera::setEntry(int entry, int value, int (KVSCMOSWIN::*write)(int), eEvent event)
{
    if (!m_device || !supported(entry))
        return;
    m_current[entry].value = value;
    if (write)
        (m_device->*write)(value);
    emit sendEvent(event, value);
}

void KvSCamera::onExpTimeValueChanged(int value)
{
    if (!m_device || !supported(C::ExposureTime))
        return;
    // A time past what the device takes is clamped, and the panel is told
    // the time in force.
    const ParamItem& e = m_current[C::ExposureTime];
    if (e.max >= e.min)
        value = int(qBound(e.min, qint64(value), e.max));
    m_current[C::ExposureTime].value = value;
    if (!m_current[C::AutoExposureEnable].value)
        m_device->setExposureTime(value);
    emit sendEvent(eEvtExposureTime, value);
}

void KvSCamera::onExpGainValueChanged(int value)
{
    if (!m_device || !supported(C::ExposureAGain))
        return;
    m_current[C::ExposureAGain].value = value;
    if (!m_current[C::AutoExposureEnable].value)
        m_device->setGain(value);
    emit sendEvent(eEvtGainSet, value);
}

void KvSCamera::onExpTgtValueChanged(int value) { setEntry(C::AutoExposureTarget, value, &KVSCMOSWIN::setAeTarget, eEvtExposureTarget); }
void KvSCamera::onHueValueChanged(int value) { setEntry(C::Hue, value, &KVSCMOSWIN::setHue, eEvtHue); }
void KvSCamera::onSatValueChanged(int value) { setEntry(C::Saturation, value, &KVSCMOSWIN::setSaturation, eEvtSaturation); }
void KvSCamera::onBriValueChanged(int value) { setEntry(C::Brightness, value, &KVSCMOSWIN::setBrightness, eEvtBrightness); }
void KvSCamera::onContrastValueChanged(int value) { setEntry(C::Contrast, value, &KVSCMOSWIN::setContrast, eEvtContrast); }
void KvSCamera::onGammaValueChanged(int value) { setEntry(C::Gamma, value, &KVSCMOSWIN::setGamma, eEvtGamma); }
void KvSCamera::onSharpnessValueChanged(int value) { setEntry(C::Sharpness, value, &KVSCMOSWIN::setSharpness, eEvtSharpening); }
void KvSCamera::onDenoiseValueChanged(int value) { setEntry(C::Denoise, value, &KVSCMOSWIN::setDenoise, eEvtDenoise); }

// A gain the panel sends back as the camera reported it goes on; one set
// by hand ends a one-push balance under way and takes the gains from
// automatic balance (the device would move it back at once).
void KvSCamera::setGainByHand(int entry, int value, int (KVSCMOSWIN::*write)(int), eEvent event)
{
    if (!m_device || !supported(entry))
        return;
    if (value != m_current[entry].value) {
        stopBalanceOnce();
        if (m_current[C::AutoWhiteBalance].value && supported(C::AutoWhiteBalance))
            takeGainsFromAutomatic(entry);
    }
    setEntry(entry, value, write, event);
}

void KvSCamera::takeGainsFromAutomatic(int byHand)
{
    m_device->setAutoWhiteBalance(0);
    m_current[C::AutoWhiteBalance].value = 0;
    // The other gains stay where automatic balance left them, which the
    // last poll may not have seen yet.
    struct Gain
    {
        int entry;
        int (KVSCMOSWIN::*read)();
        eEvent event;
    };
    static const Gain gains[] = {
        {C::WhiteBalanceR, &KVSCMOSWIN::redGain, eEvtRedGain},
        {C::WhiteBalanceG, &KVSCMOSWIN::greenGain, eEvtGreenGain},
        {C::WhiteBalanceB, &KVSCMOSWIN::blueGain, eEvtBlueGain},
    };
    for (const Gain& g : gains)
        if (g.entry != byHand && supported(g.entry))
            pollEntry(g.entry, (m_device->*g.read)(), g.event);
    emit sendEvent(eEvtAutoWhiteBalance, 0);
}

void KvSCamera::onWBRValueChanged(int value)
{
    setGainByHand(C::WhiteBalanceR, value, &KVSCMOSWIN::setRedGain, eEvtRedGain);
}

void KvSCamera::onWBGValueChanged(int value)
{
    setGainByHand(C::WhiteBalanceG, value, &KVSCMOSWIN::setGreenGain, eEvtGreenGain);
}

void KvSCamera::onWBBValueChanged(int value)
{
    setGainByHand(C::WhiteBalanceB, value, &KVSCMOSWIN::setBlueGain, eEvtBlueGain);
}

void KvSCamera::onWBTempValueChanged(int value)
{
    if (!m_device || !m_defaults[C::WhiteBalanceTemp].supported)
        return;
    m_current[C::WhiteBalanceTemp].value = value;
    // While automatic balance runs, the temperature is its own: the panel
    // echoes what the poll reports, and a write (with the manual flag)
    // would stop it there.
    if (!m_current[C::AutoWhiteBalance].value)
        m_device->setWbTemp(value);
    emit sendEvent(eEvtTemperature, value);
}

void KvSCamera::onColorModeClicked(int mode, bool)
{
    if (!m_device || !supported(C::MonochromeEnable))
        return;
    m_current[C::MonochromeEnable].value = mode;
    m_device->setMonochrome(mode);
}

void KvSCamera::onHFlipClicked(bool on)
{
    if (!m_device || !supported(C::HFlip))
        return;
    m_current[C::HFlip].value = on ? 1 : 0;
    if (!m_cannotFlipH)
        m_device->setFlip(KVSCMOSWIN::FlipHorizontal, on ? 1 : 0);
    updateSoftFlips();
    refreshAuxRects();
}

void KvSCamera::onVFlipClicked(bool on)
{
    if (!m_device || !supported(C::VFlip))
        return;
    m_current[C::VFlip].value = on ? 1 : 0;
    if (!m_cannotFlipV)
        m_device->setFlip(KVSCMOSWIN::FlipVertical, on ? 1 : 0);
    updateSoftFlips();
    refreshAuxRects();
}

void KvSCamera::onAutoExpStateChanged(int state)
{
    if (!m_device)
        return;
    m_device->setAutoExposure(state != Qt::Unchecked);
    m_current[C::AutoExposureEnable].value = state ? 1 : 0;
    if (!state) {
        // The device keeps the time and gain automatic exposure reached:
        // they are the ones in force now, and the panel shows them rather
        // than what the last poll saw.
        if (supported(C::ExposureTime))
            pollEntry(C::ExposureTime, m_device->exposureTime(), eEvtExposureReported);
        if (supported(C::ExposureAGain))
            pollEntry(C::ExposureAGain, m_device->gain(), eEvtGainReported);
    }
    KvView* page = KvCameraHost::instance()->currentPage();
    if (page && page->viewType() == eVideoView && hasExpRect())
        page->setAuxRectVisible(eAuxRectExposure, state == Qt::Unchecked);
}

void KvSCamera::onAWBStateChanged(int state)
{
    if (!m_device)
        return;
    stopBalanceOnce();
    m_device->setAutoWhiteBalance(state);
    m_current[C::AutoWhiteBalance].value = state;
    // Switched off, the device keeps the balance it reached: the panel
    // shows that rather than what the last poll saw.
    if (!state)
        pollWhiteBalance();
    emit auxRectChanged();
    emit sendEvent(eEvtAutoWhiteBalance, int(m_current[C::AutoWhiteBalance].value));
}

void KvSCamera::onWBMode(int mode)
{
    if (!m_device)
        return;
    stopBalanceOnce();
    m_device->setWbMode(mode);
    // The mode is the device's automatic balance (manual off, global and
    // region on): kept in the record, so that gains set by hand in manual
    // are stored as the ones in force and applied again at the next open.
    if (supported(C::AutoWhiteBalance) && mode >= eWbManual && mode <= eWbRegion)
        m_current[C::AutoWhiteBalance].value = mode;
    if (mode == eWbManual) {
        // By hand from the gains automatic balance reached, which the
        // device keeps; written again as the manual gains.
        pollWhiteBalance();
        m_device->setBlueGain(int(m_current[C::WhiteBalanceB].value));
        m_device->setGreenGain(int(m_current[C::WhiteBalanceG].value));
        m_device->setRedGain(int(m_current[C::WhiteBalanceR].value));
    }
    emit sendEvent(eEvtWhiteBalanceMode, mode);
}

void KvSCamera::onWBDftClicked(bool)
{
    if (!m_device)
        return;
    stopBalanceOnce();
    const CameraParam& d = m_defaults;
    struct Gain
    {
        int entry;
        int (KVSCMOSWIN::*write)(int);
        eEvent event;
    };
    static const Gain gains[] = {
        {C::WhiteBalanceB, &KVSCMOSWIN::setBlueGain, eEvtBlueGain},
        {C::WhiteBalanceG, &KVSCMOSWIN::setGreenGain, eEvtGreenGain},
        {C::WhiteBalanceR, &KVSCMOSWIN::setRedGain, eEvtRedGain},
    };
    for (const Gain& g : gains) {
        if (!d[g.entry].supported)
            continue;
        const int value = int(d[g.entry].value);
        (m_device->*g.write)(value);
        // Held as the gain in force, so that the panel's echo of it is not
        // taken for a gain set by hand.
        m_current[g.entry].value = value;
        emit sendEvent(g.event, value);
    }
    if (d[C::WhiteBalanceTemp].supported) {
        emit sendEvent(eEvtTemperature, int(d[C::WhiteBalanceTemp].value));
        int automatic = m_device->awbSupported() ? 1 : 0;
        // Where the device's default runs automatic balance, it runs again,
        // in the device and the record: a panel without a control of its own
        // for it (the gains of the extension-unit models) has no other way
        // back to it.
        if (automatic && d[C::AutoWhiteBalance].supported && d[C::AutoWhiteBalance].value) {
            automatic = int(d[C::AutoWhiteBalance].value);
            m_device->setAutoWhiteBalance(automatic);
            m_current[C::AutoWhiteBalance].value = automatic;
        }
        emit sendEvent(eEvtAutoWhiteBalance, automatic);
    }
    emit sendEvent(eEvtRepaintPanel, eRepaintWhiteBalance);
}

void KvSCamera::onColorDftClicked(bool)
{
    if (!m_device)
        return;
    struct Step
    {
        int entry;
        int (KVSCMOSWIN::*write)(int);
        eEvent event;
    };
    static const Step steps[] = {
        {C::Hue, &KVSCMOSWIN::setHue, eEvtHue},
        {C::Brightness, &KVSCMOSWIN::setBrightness, eEvtBrightness},
        {C::Saturation, &KVSCMOSWIN::setSaturation, eEvtSaturation},
        {C::Contrast, &KVSCMOSWIN::setContrast, eEvtContrast},
        {C::Gamma, &KVSCMOSWIN::setGamma, eEvtGamma},
    };
    for (const Step& s : steps) {
        if (!m_defaults[s.entry].supported)
            continue;
        const int v = int(m_defaults[s.entry].value);
        (m_device->*s.write)(v);
        emit sendEvent(s.event, v);
    }
    emit sendEvent(eEvtRepaintPanel, eRepaintColor);
}

void KvSCamera::onExpDftClicked(bool)
{
    if (!m_device)
        return;
    const CameraParam& d = m_defaults;
    if (d[C::AutoExposureEnable].supported)
        emit sendEvent(eEvtAutoExposure, int(d[C::AutoExposureEnable].value));
    if (!d[C::AutoExposureEnable].value) {
        if (d[C::ExposureTime].supported)
            emit sendEvent(eEvtExposureReported, int(d[C::ExposureTime].value));
        if (d[C::ExposureAGain].supported)
            emit sendEvent(eEvtGainReported, int(d[C::ExposureAGain].value));
    } else if (d[C::AutoExposureTarget].supported) {
        emit sendEvent(eEvtExposureTarget, int(d[C::AutoExposureTarget].value));
    }
    emit sendEvent(eEvtRepaintPanel, eRepaintExposure);
}

void KvSCamera::onMiscDftClicked()
{
    if (!m_device)
        return;
    if (supported(C::Denoise))
        emit sendEvent(eEvtDenoise, int(m_defaults[C::Denoise].value));
    if (supported(C::Sharpness))
        emit sendEvent(eEvtSharpening, int(m_defaults[C::Sharpness].value));
    emit sendEvent(eEvtRepaintPanel, eRepaintMisc);
}

void KvSCamera::onLightFrequencyClicked(int index, bool)
{
    if (!m_device || index < eLightAc60 || index > eLightDc)
        return;
    if (supported(C::PowerFrequency)) {
        m_device->setPowerFrequency(deviceFrequencyIndex(index));
        m_current[C::PowerFrequency].value = index;
    }
    if (supported(C::ExposureTime)) {
        const int us = m_device->exposureTime();
        m_current[C::ExposureTime].value = us;
        emit sendEvent(eEvtExposureTime, us);
    }
}

void KvSCamera::onCurPreviewResIndexChanged(int index)
{
    if (!m_device || index < 0 || index >= m_device->resolutions().size()
        || index == m_current[C::PreviewResolution].value)
        return;
    m_current[C::PreviewResolution].value = index;
    m_current[C::SnapResolution].value = index;
    const bool running = m_device->setResolution(index);
    if (!running || !resizeFrame(m_device->frameSize())) {
        // The device does not stream at the new size: reported, and the
        // control panel closes the camera.
        emit sendEvent(eEvtError, eCamErrResolution);
        return;
    }
    m_totalFrames = 0;
    // The frames are counted anew: a one-push balance under way ends at
    // the gains it reached.
    if (m_onePush.isRunning())
        endBalanceOnce();
    loadAuxRects();
    emit sendEvent(eEvtResolutionChanged, 0);
    restartStream();
}

void KvSCamera::onRecordVideoClicked(bool)
{
    if (!m_device)
        return;
    const QSize size = m_device->frameSize();
    startRecord(size.width(), size.height());
    emit sendEvent(eEvtRepaintPanel, eRepaintCapture);
}

void KvSCamera::onCaptureImageClicked(bool)
{
    if (m_device)
        m_captureRequested = true;
}

void KvSCamera::onPanelHideStatusChanged(int type)
{
    if (type == eHideExposure || type == eHideWhiteBalance)
        refreshAuxRects();
}

void KvSCamera::pollEntry(int entry, int value, eEvent event)
{
    if (value == m_current[entry].value)
        return;
    m_current[entry].value = value;
    emit sendEvent(event, value);
}

void KvSCamera::onMonitor()
{
    if (!m_device)
        return;
    if (m_current[C::AutoExposureEnable].value) {
        if (supported(C::ExposureTime))
            pollEntry(C::ExposureTime, m_device->exposureTime(), eEvtExposureReported);
        if (supported(C::ExposureAGain))
            pollEntry(C::ExposureAGain, m_device->gain(), eEvtGainReported);
    }
    if (m_current[C::AutoWhiteBalance].value)
        pollWhiteBalance();
}

void KvSCamera::pollWhiteBalance()
{
    if (supported(C::AutoWhiteBalance))
        pollEntry(C::WhiteBalanceTemp, m_device->wbTemp(), eEvtTemperature);
    if (supported(C::WhiteBalanceR))
        pollEntry(C::WhiteBalanceR, m_device->redGain(), eEvtRedGain);
    if (supported(C::WhiteBalanceG))
        pollEntry(C::WhiteBalanceG, m_device->greenGain(), eEvtGreenGain);
    if (supported(C::WhiteBalanceB))
        pollEntry(C::WhiteBalanceB, m_device->blueGain(), eEvtBlueGain);
}
