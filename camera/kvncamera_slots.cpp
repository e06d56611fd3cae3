// Control-panel slots of a network camera: each writes its parameter id.
#include "camera/kvncamera.h"

#include <utility>

namespace {
using C = CameraParam;
}

// Puts one setting back to the value held in m_defaults, in the camera, in the record and on the
// panel. The handle is not checked here, so a caller does that first, and also checks support
// where a setting may be absent.
void KvNCamera::putDefault(unsigned id, int entry, eEvent event)
{
    const int def = int(m_defaults[entry].value);
    putPara(id, def);
    m_current[entry].value = def;
    emit sendEvent(event, def);
}

// Takes the rectangle as it lies on the picture shown. The camera counts in its unflipped frame,
// so the rectangle is mirrored under the flips in force before it is written; readAuxRects does
// the reverse.
void KvNCamera::onAuxRectChanged(QRect rect, eAuxRectType type)
{
    if (!m_handle || type != eAuxRectWhiteBalance)
        return;
    const QSize size = deviceSize();
    if (!size.isValid())
        return;
    const QRect m = mirroredRect(rect, size, m_current[C::HFlip].value != 0, m_current[C::VFlip].value != 0);
    putPara(KOVRANAM_PARA_WBRECT_X, m.left());
    putPara(KOVRANAM_PARA_WBRECT_Y, m.top());
    // QRect's right() is left + width - 1, so this writes one less than width(). A rectangle from
    // 10 that is 100 wide has its right at 109 and sends 99; readAuxRects adds 99 to 10 and gets
    // 109 again. Writing width() instead would make the rectangle grow by a pixel with each round
    // trip.
    putPara(KOVRANAM_PARA_WBRECT_W, m.right() - m.left());
    putPara(KOVRANAM_PARA_WBRECT_H, m.bottom() - m.top());
    // Kept as shown on the picture, not mirrored, which is also the form readAuxRects stores.
    m_wbRect = rect;
}

void KvNCamera::onExpTimeValueChanged(int value)
{
    if (!m_handle)
        return;
    // The record is set before the event goes out, so a receiver that reads the record finds the
    // new value there.
    putPara(KOVRANAM_PARA_EXPOTIME, value);
    m_current[C::ExposureTime].value = value;
    emit sendEvent(eEvtExposureTime, value);
}

void KvNCamera::onRecordVideoClicked(bool)
{
    if (!m_handle)
        return;
    const QSize size = deviceSize();
    startRecord(size.width(), size.height());
    emit sendEvent(eEvtRepaintPanel, eRepaintCapture);
}

// Only a request is noted here; no frame is pulled on the click.
void KvNCamera::onCaptureImageClicked(bool)
{
    if (m_handle)
        m_captureRequested = true;
}

void KvNCamera::onAutoExpStateChanged(int state)
{
    if (!m_handle)
        return;
    // A partly checked box counts as off.
    const int on = state == Qt::Checked ? 1 : 0;
    putPara(KOVRANAM_PARA_AEXPO, on);
    m_current[C::AutoExposureEnable].value = on;
}

void KvNCamera::onLowLightCompStateChanged(int state)
{
    if (!m_handle)
        return;
    const int on = state == Qt::Checked ? 1 : 0;
    putPara(KOVRANAM_PARA_LOWLIGHT, on);
    m_current[C::ExposureComp].value = on;
}

void KvNCamera::onExpDftClicked(bool)
{
    if (!m_handle)
        return;
    // Under automatic exposure only its target goes back to the default, and time and gain are
    // left alone. Under manual exposure it is the other way round.
    if (m_current[C::AutoExposureEnable].value) {
        putDefault(KOVRANAM_PARA_EXPOTARGET, C::AutoExposureTarget, eEvtExposureTarget);
    } else {
        putDefault(KOVRANAM_PARA_EXPOTIME, C::ExposureTime, eEvtExposureReported);
        putDefault(KOVRANAM_PARA_AGAIN, C::ExposureAGain, eEvtGainReported);
    }
    emit sendEvent(eEvtRepaintPanel, eRepaintExposure);
}

void KvNCamera::onExpTgtValueChanged(int value)
{
    if (!m_handle)
        return;
    putPara(KOVRANAM_PARA_EXPOTARGET, value);
    m_current[C::AutoExposureTarget].value = value;
    emit sendEvent(eEvtExposureTarget, value);
}

void KvNCamera::onExpGainValueChanged(int value)
{
    if (!m_handle)
        return;
    putPara(KOVRANAM_PARA_AGAIN, value);
    m_current[C::ExposureAGain].value = value;
    emit sendEvent(eEvtGainSet, value);
}

// Reads the rectangle back from the camera when the white-balance group is the one reported; other
// groups need nothing from it.
void KvNCamera::onPanelHideStatusChanged(int type)
{
    if (m_handle && type == eHideWhiteBalance)
        readAuxRects();
}

// Brings a panel mode into the range the device takes: with a range of 0 to 1, mode 2 goes out as
// 1. reportPara uses the same mapping to recognise that 1 as the echo of mode 2 and keeps 2 in the
// record. The inner qMax keeps the upper bound from falling below the lower one, which qBound
// requires.
int KvNCamera::awbDeviceValue(int mode) const
{
    const ParamItem& awb = m_current[C::AutoWhiteBalance];
    return int(qBound(awb.min, qint64(mode), qMax(awb.min, awb.max)));
}

void KvNCamera::onAWBStateChanged(int state)
{
    ParamItem& awb = m_current[C::AutoWhiteBalance];
    if (!m_handle || awb.value == state)
        return;
    // The record keeps the mode the panel shows.
    if (putPara(KOVRANAM_PARA_AWB, awbDeviceValue(state)) != 0) {
        // Refused: nothing changed, and the panel goes back to what is in force.
        emit sendEvent(eEvtAutoWhiteBalance, int(awb.value));
        return;
    }
    // Set only once the camera has accepted the write, so that after a refusal the record still
    // holds the mode in force.
    awb.value = state;
    emit auxRectChanged();
    emit sendEvent(eEvtAutoWhiteBalance, state);
}

// Writes the camera's balance parameter directly and leaves the recorded mode as it is. A later
// parameter event can still change the record, through reportPara.
void KvNCamera::onWBClicked(bool)
{
    if (m_handle)
        putPara(KOVRANAM_PARA_AWB, 1);
}

void KvNCamera::onWBDftClicked(bool)
{
    if (!m_handle)
        return;
    // Cameras differ in offering temperature and tint or separate gains, so each default is
    // written only where the setting is supported.
    if (m_current[C::WhiteBalanceTemp].supported)
        putDefault(KOVRANAM_PARA_WBTEMP, C::WhiteBalanceTemp, eEvtTemperature);
    if (m_current[C::WhiteBalanceTint].supported)
        putDefault(KOVRANAM_PARA_WBTINT, C::WhiteBalanceTint, eEvtTint);
    if (m_current[C::WhiteBalanceR].supported)
        putDefault(KOVRANAM_PARA_WBGAIN_R, C::WhiteBalanceR, eEvtRedGain);
    if (m_current[C::WhiteBalanceG].supported)
        putDefault(KOVRANAM_PARA_WBGAIN_G, C::WhiteBalanceG, eEvtGreenGain);
    if (m_current[C::WhiteBalanceB].supported)
        putDefault(KOVRANAM_PARA_WBGAIN_B, C::WhiteBalanceB, eEvtBlueGain);
    emit sendEvent(eEvtRepaintPanel, eRepaintWhiteBalance);
}

void KvNCamera::onWBTempValueChanged(int value)
{
    if (!m_handle)
        return;
    // Under automatic white balance the camera owns the temperature.
    if (m_current[C::AutoWhiteBalance].value == 0)
        putPara(KOVRANAM_PARA_WBTEMP, value);
    // Recorded and announced in either case, even when the write was held back. The camera's own
    // temperature replaces it when a parameter event brings one.
    m_current[C::WhiteBalanceTemp].value = value;
    emit sendEvent(eEvtTemperature, value);
}

// One body for the plain sliders: write to the camera, record, then announce. A setting with a
// condition of its own, such as the temperature above, needs a written-out slot.
#define KV_NCAM_VALUE_SLOT(slot, id, entry, event)                                                                \
    void KvNCamera::slot(int value)                                                                               \
    {                                                                                                             \
        if (!m_handle)                                                                                            \
            return;                                                                                               \
        putPara(id, value);                                                                                       \
        m_current[entry].value = value;                                                                           \
        emit sendEvent(event, value);                                                                             \
    }

KV_NCAM_VALUE_SLOT(onWBTintValueChanged, KOVRANAM_PARA_WBTINT, C::WhiteBalanceTint, eEvtTint)
KV_NCAM_VALUE_SLOT(onWBRValueChanged, KOVRANAM_PARA_WBGAIN_R, C::WhiteBalanceR, eEvtRedGain)
KV_NCAM_VALUE_SLOT(onWBGValueChanged, KOVRANAM_PARA_WBGAIN_G, C::WhiteBalanceG, eEvtGreenGain)
KV_NCAM_VALUE_SLOT(onWBBValueChanged, KOVRANAM_PARA_WBGAIN_B, C::WhiteBalanceB, eEvtBlueGain)
KV_NCAM_VALUE_SLOT(onHueValueChanged, KOVRANAM_PARA_HUE, C::Hue, eEvtHue)
KV_NCAM_VALUE_SLOT(onSatValueChanged, KOVRANAM_PARA_SATURATION, C::Saturation, eEvtSaturation)
KV_NCAM_VALUE_SLOT(onBriValueChanged, KOVRANAM_PARA_BRIGHTNESS, C::Brightness, eEvtBrightness)
KV_NCAM_VALUE_SLOT(onContrastValueChanged, KOVRANAM_PARA_CONTRAST, C::Contrast, eEvtContrast)
KV_NCAM_VALUE_SLOT(onGammaValueChanged, KOVRANAM_PARA_GAMMA, C::Gamma, eEvtGamma)

#undef KV_NCAM_VALUE_SLOT

void KvNCamera::onColorDftClicked(bool)
{
    if (!m_handle)
        return;
    putDefault(KOVRANAM_PARA_HUE, C::Hue, eEvtHue);
    putDefault(KOVRANAM_PARA_SATURATION, C::Saturation, eEvtSaturation);
    putDefault(KOVRANAM_PARA_BRIGHTNESS, C::Brightness, eEvtBrightness);
    putDefault(KOVRANAM_PARA_CONTRAST, C::Contrast, eEvtContrast);
    putDefault(KOVRANAM_PARA_GAMMA, C::Gamma, eEvtGamma);
    // Sent last, when all five defaults are already in the record.
    emit sendEvent(eEvtRepaintPanel, eRepaintColor);
}

void KvNCamera::onLightFrequencyClicked(int index, bool)
{
    if (!m_handle || index == -1)
        return;
    putPara(KOVRANAM_PARA_HZ, index);
    m_current[C::PowerFrequency].value = index;
    // Direct current light does not flicker, so the exposure needs no adapting to it.
    if (index == eLightDc)
        return;
    // With this flag the frequency goes together with automatic exposure, which is switched on
    // here and in the record. Without it the exposure time is read back, as the camera may have
    // changed it to suit the frequency, and the panel is told.
    if (hasFlag(KOVRANAM_FLAG_HZ_AUTOEXPO)) {
        putPara(KOVRANAM_PARA_AEXPO, 1);
        m_current[C::AutoExposureEnable].value = 1;
    } else if (readInto(KOVRANAM_PARA_EXPOTIME, C::ExposureTime)) {
        emit sendEvent(eEvtExposureReported, int(m_current[C::ExposureTime].value));
    }
}

void KvNCamera::onColorModeClicked(int, bool checked)
{
    if (!m_handle)
        return;
    // The button stands for colour and the parameter for monochrome, so the value is inverted:
    // checked writes 0.
    putPara(KOVRANAM_PARA_MONO, checked ? 0 : 1);
    m_current[C::MonochromeEnable].value = checked ? 0 : 1;
}

void KvNCamera::onVFlipClicked(bool checked)
{
    if (!m_handle)
        return;
    putPara(vflipPara(), checked ? 1 : 0);
    // Must come before readAuxRects, which mirrors by the recorded flips; with the old flip the
    // rectangle would land on the wrong side of the picture.
    m_current[C::VFlip].value = checked ? 1 : 0;
    readAuxRects();
}

void KvNCamera::onHFlipClicked(bool checked)
{
    if (!m_handle)
        return;
    putPara(hflipPara(), checked ? 1 : 0);
    m_current[C::HFlip].value = checked ? 1 : 0;
    readAuxRects();
}

void KvNCamera::onSharpnessValueChanged(int value)
{
    if (!m_handle || !m_current[C::Sharpness].supported)
        return;
    putPara(KOVRANAM_PARA_SHARPNESS, value);
    m_current[C::Sharpness].value = value;
    emit sendEvent(eEvtSharpening, value);
}

void KvNCamera::onDenoiseValueChanged(int value)
{
    if (!m_handle || !m_current[C::Denoise].supported)
        return;
    putPara(KOVRANAM_PARA_DENOISE, value);
    m_current[C::Denoise].value = value;
    emit sendEvent(eEvtDenoise, value);
}

void KvNCamera::onMiscDftClicked()
{
    if (!m_handle)
        return;
    if (m_current[C::Denoise].supported)
        putDefault(KOVRANAM_PARA_DENOISE, C::Denoise, eEvtDenoise);
    if (m_current[C::Sharpness].supported)
        putDefault(KOVRANAM_PARA_SHARPNESS, C::Sharpness, eEvtSharpening);
    emit sendEvent(eEvtRepaintPanel, eRepaintMisc);
}

// From here until the release, onEventCome only collects the ids of changed parameters, so a
// report from the camera does not move a slider under the user's hand.
void KvNCamera::onSliderPressed()
{
    m_sliderDrag = true;
}

void KvNCamera::onSliderReleased()
{
    // The list is emptied before the handle is checked, so ids left from a closed camera are not
    // reported for the next one.
    m_sliderDrag = false;
    // What changed while the slider was held, as the camera has it now.
    const QVector<unsigned> held = std::exchange(m_heldParas, {});
    if (!m_handle)
        return;
    const HandlerScope scope(this);
    // Each id is in the list once, in order of its first change, and its value is read only now:
    // ten changes of the exposure time during a drag give one report with the latest value.
    for (unsigned id : held)
        reportPara(id);
}
