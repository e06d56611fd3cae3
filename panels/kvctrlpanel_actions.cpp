// What the container does itself on panel and camera signals: exposure
// times, triggers, capture mode, recording and timed capture.
#include "panels/kvctrlpanel.h"

#include <QPointer>

#include "camera/kvcamera.h"
#include "measure/kvview.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvdfcpanel.h"
#include "panels/kvexppanel.h"
#include "panels/kvexptimeeditdialog.h"
#include "panels/kvframepanel.h"
#include "panels/kvpanelhost.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvtriggerpanel.h"

// Without a camera this gives a default-constructed set, so callers need no null check just to
// read a parameter.
CameraParam KvCtrlPanel::params() const
{
    return m_camera ? m_camera->currentParams() : CameraParam();
}

// Gives null when there is no current page or when another kind of page is in front, even if a
// live page is open behind it.
KvView* KvCtrlPanel::livePageIfCurrent() const
{
    KvView* page = host()->currentPage();
    return page && page->viewType() == eVideoView ? page : nullptr;
}

int KvCtrlPanel::quantizeExpTime(int t) const
{
    // For these cameras the time passes through untouched, with neither rounding nor range check.
    if (!m_camera || isScmosKind(m_camera->cameraKind()))
        return t;
    const CameraParam p = params();
    // With trigger support the fixed limit replaces the camera's own maximum, whether that is
    // larger or smaller.
    const qint64 max = p[CameraParam::TriggerSwitch].supported ? kTriggerExposureMax : p[CameraParam::ExposureTime].max;
    const qint64 min = p[CameraParam::ExposureTime].min;
    const int step = qMax(1, m_expTimeStep);
    // Adding half a step before cutting off the remainder rounds to the nearest multiple. With
    // step 1000, 1499 becomes 1999 and then 1000, while 1500 becomes 2000. With step 1 the time
    // stays as it is.
    qint64 g = qint64(step * 0.5 + t);
    g -= g % step;
    // Rounding can leave the range, so the result moves one step back. With step 1000 and minimum
    // 100, a time of 300 rounds to 0 and becomes 1000; with maximum 1500, a time of 1600 rounds to
    // 2000 and comes back to 1000.
    if (g < min)
        g += step;
    return int(g > max ? g - step : g);
}

// Puts one time into both panels and the camera. It uses m_camera unchecked, so callers test it
// first. The camera gets t itself, not a time worked back from the slider position.
void KvCtrlPanel::showQuantizedExpTime(int t)
{
    const int position = m_camera->expTimeToSliderPos(t);
    m_exp->setExpTimeSlider(position, 0, 0);
    m_capture->setExpTimeSlider(position, 0, 0);
    m_camera->onExpTimeValueChanged(t);
}

void KvCtrlPanel::onExpTimeStepChanged(float step)
{
    if (!m_camera)
        return;
    // For these three kinds the stored step stays unchanged as well.
    const eCameraKind kind = m_camera->cameraKind();
    if (kind == eScmosStandard || kind == eScmosSelector || kind == eScmosRegister5)
        return;
    // The stored step is in microseconds: 10.0 gives 10000 and 0.5 gives 500. The floor of 1 keeps
    // the remainder in quantizeExpTime from dividing by zero.
    m_expTimeStep = qMax(1, int(step * 1000.0f));
    showQuantizedExpTime(quantizeExpTime(int(params()[CameraParam::ExposureTime].value)));
}

// While the slider moves, only the camera is given the rounded time. The sliders are left alone
// until onSliderExpTimeReleased snaps them to it.
void KvCtrlPanel::onSliderExpTimeChanged(int sliderValue)
{
    if (!m_camera)
        return;
    m_camera->onExpTimeValueChanged(quantizeExpTime(m_camera->sliderPosToExpTime(sliderValue)));
}

void KvCtrlPanel::onSliderExpTimeReleased()
{
    if (!m_camera)
        return;
    // Starts from the time the camera now reports, not from the slider position, and so brings
    // both panels' sliders into line with it.
    showQuantizedExpTime(quantizeExpTime(int(params()[CameraParam::ExposureTime].value)));
}

void KvCtrlPanel::onValueExpTimeEdit()
{
    if (!m_camera)
        return;
    const CameraParam p = params();
    const ParamItem& exp = p[CameraParam::ExposureTime];
    // Same upper limit as in quantizeExpTime, so the dialog and the rounding agree on the range.
    const int max = p[CameraParam::TriggerSwitch].supported ? kTriggerExposureMax : int(exp.max);
    const eCameraKind kind = m_camera->cameraKind();
    // The kind test is a range check and relies on the order of the enumerators from
    // eScmosSelector to eScmosRegister6.
    KvExpTimeEditDialog dialog(int(exp.value), int(exp.min), max, kind >= eScmosSelector && kind <= eScmosRegister6, this);
    // The camera may go while the dialog is open (unplugged, an error):
    // the typed time then goes nowhere.
    QPointer<KvCamera> camera = m_camera;
    const bool accepted = execCameraDialog(&dialog) == QDialog::Accepted;
    // Comparing with m_camera also catches a different camera having been opened while the dialog
    // ran.
    if (!accepted || !camera || camera != m_camera)
        return;
    showQuantizedExpTime(quantizeExpTime(dialog.value()));
}

// The exposure target goes back to its default in either mode. Time and gain do so only under
// manual exposure, where they are the user's to set.
void KvCtrlPanel::onExpDftClicked(bool)
{
    if (!m_camera)
        return;
    const CameraParam& d = m_camera->defaultParams();
    m_exp->setExpTarget(int(d[CameraParam::AutoExposureTarget].value), 0, 0);
    if (!m_exp->isAutoExp()) {
        const int t = quantizeExpTime(int(d[CameraParam::ExposureTime].value));
        m_exp->setExpTimeSlider(m_camera->expTimeToSliderPos(t), 0, 0);
        m_camera->onExpTimeValueChanged(t);
        m_exp->setExpGain(int(d[CameraParam::ExposureAGain].value), 0, 0);
    }
    m_exp->repaint();
}

// Automatic and manual controls exclude each other: any nonzero state enables target and low-light
// compensation and disables time and gain, and 0 does the reverse. A control the camera does not
// support stays disabled either way. Both panels are updated so that they agree.
void KvCtrlPanel::onAutoExpStateChanged(int state)
{
    if (!m_camera)
        return;
    const CameraParam p = params();
    const bool on = state != 0;
    const auto has = [&p](int i) { return p[i].supported; };
    m_exp->enableLowLightComp(on && has(CameraParam::ExposureComp));
    m_exp->enableExpTarget(on && has(CameraParam::AutoExposureTarget));
    m_exp->enableExpTime(!on && has(CameraParam::ExposureTime));
    m_exp->enableExpGain(!on && has(CameraParam::ExposureAGain));
    m_capture->setCtrlEnabled(KvCapturePanel::ItemExpTarget, on && has(CameraParam::AutoExposureTarget));
    m_capture->setCtrlEnabled(KvCapturePanel::ItemExpTime, !on && has(CameraParam::ExposureTime));
    m_capture->setCtrlEnabled(KvCapturePanel::ItemGain, !on && has(CameraParam::ExposureAGain));
    // Depends on camera support alone, not on the automatic state.
    m_power->setContentEnabled(has(CameraParam::PowerFrequency));
}

void KvCtrlPanel::onTrigger(eTriggerType type)
{
    if (!m_camera)
        return;
    const CameraParam p = params();
    const ParamItem& t = p[CameraParam::TriggerSwitch];
    if (!t.supported || t.value == 0)
        return;
    // Stop is let through even when the time is out of range, so a running trigger can still be
    // ended. With a range of 10 to 100 and a value of 200, a single trigger gets the warning and a
    // reset, but a stop goes on.
    if ((t.value < t.min || t.value > t.max) && type != eTriggerStop) {
        reportWarning(eWarnTriggerTimeRange);
        m_triggerCapture->resetTrigger();
        return;
    }
    KvCapturePanel* c = m_capture;
    switch (type) {
    case eTriggerSingle:
    case eTriggerSequence:
    case eTriggerLoop:
        c->setCtrlEnabled(KvCapturePanel::ItemRecord, false);
        c->setCtrlEnabled(KvCapturePanel::ItemPreviewRes, false);
        c->setCtrlEnabled(KvCapturePanel::ItemGain, false);
        c->initTrigger(false, &p);
        // Enabled after initTrigger, so whatever that call does to the items, the one for the
        // running trigger type ends up usable.
        c->setCtrlEnabled(type == eTriggerSingle     ? KvCapturePanel::ItemSingle
                          : type == eTriggerSequence ? KvCapturePanel::ItemSequence
                                                     : KvCapturePanel::ItemLoop,
                          true);
        emit eventTrigger(type);
        break;
    case eTriggerStop:
        c->setCtrlEnabled(KvCapturePanel::ItemRecord, true);
        c->setCtrlEnabled(KvCapturePanel::ItemPreviewRes, true);
        // Gain comes back only if the camera supports it, unlike recording and preview resolution,
        // which are always given back.
        c->setCtrlEnabled(KvCapturePanel::ItemGain, p[CameraParam::ExposureAGain].supported);
        c->initTrigger(true, &p);
        emit eventTrigger(eTriggerStop);
        break;
    default:
        emit eventTrigger(type);
        break;
    }
}

void KvCtrlPanel::onCaptureModeChanged(bool videoMode)
{
    // Done before the page check, so this panel follows the mode even when no live page is in
    // front. The rest applies only to a current live page.
    m_dfc->setContentEnabled(videoMode);
    KvView* live = livePageIfCurrent();
    if (!live)
        return;
    const bool powerOk = params()[CameraParam::PowerFrequency].supported;
    if (videoMode) {
        live->setAuxRectVisible(eAuxRectExposure, !m_capture->isAutoExp());
        m_power->setContentEnabled(powerOk);
    } else {
        live->setAuxRectVisible(eAuxRectExposure, true);
        m_power->setContentEnabled(false);
    }
}

void KvCtrlPanel::onStartedRecVideo(int flag)
{
    // A nonzero flag means the recording did not start, so the controls are left as they were. On
    // success, preview resolution and the frame panel stay locked until onStopedRecVideo.
    if (flag != 0) {
        reportError(eErrRecordStart, m_camera ? m_camera->recordFailureText() : QString());
        return;
    }
    m_capture->setRecording(true);
    m_capture->setCtrlEnabled(KvCapturePanel::ItemPreviewRes, false);
    m_frame->setContentEnabled(false);
}

void KvCtrlPanel::onStopedRecVideo(int flag, QString info)
{
    // The controls are released before the flag is looked at, so a recording that ended in failure
    // also returns the panels to idle.
    m_capture->setRecording(false);
    m_capture->setCtrlEnabled(KvCapturePanel::ItemPreviewRes, true);
    m_frame->setContentEnabled(true);
    if (flag != 0)
        reportError(eErrRecordEnd, m_camera ? m_camera->recordFailureText() : QString());
    else
        host()->showStatusMessage(info);
}

// Starting turns automatic exposure off; stopping does not turn it on again.
void KvCtrlPanel::onStartCapture(bool start)
{
    if (!m_camera)
        return;
    if (start)
        m_exp->setAutoExpState(false);
    host()->setTimedCaptureMode(start);
    // The light goes off only when a capture starts with compensation above 0. Starting with 0, or
    // stopping at any value, gives true. It is set before setAutoCapture, so the light state is in
    // place when capturing begins.
    const bool lightOn = !(start && m_capture->lightComp() > 0);
    m_camera->setLightOn(&lightOn);
    m_camera->setAutoCapture(start);
}

// The text is dropped when the live page is not in front; it is not kept here for later.
void KvCtrlPanel::onShowWatermark(const QString& text)
{
    if (KvView* live = livePageIfCurrent())
        live->setWatermark(text);
}
