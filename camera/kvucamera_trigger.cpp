// Trigger mode of a USB camera: video and trigger modes, single, sequence
// and loop triggers, the retrigger timer, and the I/O-line configuration.
#include "camera/kvucamera.h"

#include <QTimerEvent>

#include "camera/kvcamerahost.h"
#include "camera/usbsdkcall.h"

using C = CameraParam;

// Switches the camera between free-running video and triggered frames, and decides when a
// triggered series is over. Cameras with I/O lines and those without number their trigger sources
// differently, so the source tests branch on ioLines(). A camera that accepts a trigger count runs
// a series itself; for others a timer sends single triggers. Each triggered live frame ends in
// triggerBookkeeping, which counts it and reports the end. TriggerSwitch holds the exposure time
// used for triggers, apart from the video mode's ExposureTime.
bool KvUCamera::isSoftwareSource() const
{
    const int software = ioLines() ? KOVRACAM_TRIGGERSOURCE_SOFTWARE : ePlainSourceSoftware;
    return m_current[C::TriggerSource].value == software;
}

void KvUCamera::onCaptureModeChanged(bool videoMode)
{
    if (!m_handle || !m_current[C::TriggerSwitch].supported)
        return;
    if (videoMode) {
        // The timer goes first, or it would keep sending triggers to a camera that is back in
        // video mode.
        stopTriggerTimer();
        m_captureMode = eCaptureVideo;
        putOption(KOVRACAM_OPTION_BANDWIDTH, bandwidthFor(qint64(m_header.width) * m_header.height));
        putOption(KOVRACAM_OPTION_TRIGGER, kTriggerOptionVideo);
        m_frameNotices.passAll(false);
        // Trigger mode overwrote the camera's exposure time and turned automatic exposure off, so
        // both are put back from the stored values.
        USBCALL(put_ExpoTime, m_handle, unsigned(m_current[C::ExposureTime].value));
        USBCALL(put_AutoExpoEnable, m_handle, int(m_current[C::AutoExposureEnable].value));
        return;
    }
    m_captureMode = eCaptureTrigger;
    m_frameNotices.passAll(true); // every triggered frame counts
    putOption(KOVRACAM_OPTION_BANDWIDTH, 0);
    // Automatic exposure would override the trigger's own time. The stored setting is left alone
    // so that video mode can restore it.
    USBCALL(put_AutoExpoEnable, m_handle, 0);
    const bool external = ioLines() ? hasFlag(KOVRACAM_FLAG_TRIGGER_EXTERNAL)
                                    : m_current[C::TriggerSource].value != ePlainSourceSoftware;
    putOption(KOVRACAM_OPTION_TRIGGER, external ? kTriggerOptionExternal : kTriggerOptionSoftware);
    // Has no effect on a camera without I/O lines.
    applyIoConfig(KvCameraHost::instance()->ioControlSettings());
    if (ioLines() && external) {
        m_triggerType = eTriggerSequence;
        ioControl(0, KOVRACAM_IOCONTROL_SET_TRIGGERSOURCE, int(m_current[C::TriggerSource].value));
        ioControl(0, KOVRACAM_IOCONTROL_SET_BURSTCOUNTER, int(m_current[C::TriggerNumber].value));
        // An external signal does not pass through onEventTrigger, so the exposure time must be in
        // the camera beforehand.
        USBCALL(put_ExpoTime, m_handle, unsigned(m_current[C::TriggerSwitch].value));
    }
}

void KvUCamera::onEventTrigger(eTriggerType type)
{
    if (!m_handle || !m_current[C::TriggerSwitch].supported || m_current[C::TriggerSwitch].value == 0
        || m_captureMode != eCaptureTrigger)
        return;
    m_triggerType = type;
    // Any new request, including a stop, ends the earlier retrigger series before it acts.
    stopTriggerTimer();
    const bool counts = m_current[C::TriggerNumber].supported;
    const unsigned exposure = unsigned(m_current[C::TriggerSwitch].value);
    switch (type) {
    case eTriggerStop:
        // A count of 0 tells the camera to stop a running series.
        USBCALL(Trigger, m_handle, uint16_t(0));
        return;
    case eTriggerSingle:
        USBCALL(put_ExpoTime, m_handle, exposure);
        USBCALL(Trigger, m_handle, uint16_t(1));
        return;
    case eTriggerSequence:
        USBCALL(put_ExpoTime, m_handle, exposure);
        // The count starts afresh here; triggerBookkeeping takes 0 to mean that no frame of the
        // series has arrived yet.
        m_seqCount = 0;
        m_triggerLost = 0;
        if (counts)
            USBCALL(Trigger, m_handle, uint16_t(m_current[C::TriggerNumber].value));
        break;
    case eTriggerLoop:
        USBCALL(put_ExpoTime, m_handle, exposure);
        if (counts)
            USBCALL(Trigger, m_handle, uint16_t(KOVRACAM_TRIGGER_INFINITE));
        break;
    }
    // The interval is the exposure in milliseconds plus 500, so a frame has time to finish before
    // the next trigger: 20000 us gives 520 ms. The first trigger is sent at once without waiting
    // for the timer.
    if (!counts) {
        // The camera takes one frame per trigger: trigger again and again.
        m_triggerTimer = startTimer(int(exposure / 1000 + 500), Qt::CoarseTimer);
        USBCALL(Trigger, m_handle, uint16_t(1));
    }
}

void KvUCamera::timerEvent(QTimerEvent* event)
{
    // Timers other than the retrigger timer belong to the base class and are passed on.
    if (event->timerId() != m_triggerTimer || m_triggerTimer == 0) {
        KvCamera::timerEvent(event);
        return;
    }
    if (m_triggerType == eTriggerSequence || m_triggerType == eTriggerLoop) {
        // A refused trigger ends the series, and the panel is told so that it does not wait for
        // more frames.
        if (!m_handle || USBCALL(Trigger, m_handle, uint16_t(1)) < 0) {
            stopTriggerTimer();
            emit sendEvent(eEvtTriggerFinished, 0);
        }
    }
}

void KvUCamera::stopTriggerTimer()
{
    // Zero means that no timer runs, so a repeated call does nothing.
    if (m_triggerTimer) {
        killTimer(m_triggerTimer);
        m_triggerTimer = 0;
    }
}

void KvUCamera::triggerBookkeeping()
{
    // The first frame counts as 1 whatever its step, since a gap before it is not part of the
    // series. With a number of 5 and later steps of 3 and 1, the count runs 1, 4, 5 and ends after
    // three delivered frames. A loop has no end to report and matches neither branch.
    if (m_triggerType == eTriggerSequence) {
        // The series counts the frames the camera took: one it could not
        // keep for us is lost, but the series still ends with its last.
        m_seqCount = m_seqCount == 0 ? 1 : m_seqCount + m_seqStep;
        emit multiTriggerd(makeImage(rgbFrame(), m_header.width, m_header.height));
        // A step can jump past the number, hence the test for at least. With an external source no
        // end is reported, as the signal decides when frames come.
        if (m_seqCount >= m_current[C::TriggerNumber].value && isSoftwareSource()) {
            stopTriggerTimer();
            emit sendEvent(eEvtTriggerFinished, 0);
        }
    } else if (m_triggerType == eTriggerStop || m_triggerType == eTriggerSingle) {
        emit sendEvent(eEvtTriggerFinished, 0);
    }
}

void KvUCamera::onTriggerTimeChanged(qulonglong microseconds)
{
    if (!m_handle || m_captureMode != eCaptureTrigger || !m_current[C::TriggerSwitch].supported)
        return;
    const ParamItem& t = m_current[C::TriggerSwitch];
    // Software and external triggers alike must stay in the camera's range.
    if (qint64(microseconds) < t.min || qint64(microseconds) > t.max) {
        emit sendEvent(eEvtWarning, eWarnTriggerTimeRange);
        return;
    }
    m_current[C::TriggerSwitch].value = qint64(microseconds);
    // A software trigger sends the time with its next shot in onEventTrigger; an external one
    // needs it in the camera now.
    if (!isSoftwareSource())
        USBCALL(put_ExpoTime, m_handle, unsigned(microseconds));
}

void KvUCamera::onTriggerSourceChanged(int source)
{
    if (!m_handle || m_captureMode != eCaptureTrigger || !m_current[C::TriggerSource].supported)
        return;
    if (source < m_current[C::TriggerSource].min || source > m_current[C::TriggerSource].max)
        return;
    // A retrigger series started under the old source must not run on under the new one.
    stopTriggerTimer();
    m_current[C::TriggerSource].value = source;
    if (ioLines()) {
        int mode = 0;
        // The line is changed only while the camera is in external trigger mode; otherwise the
        // source is just stored for the next switch to that mode.
        if (getOption(KOVRACAM_OPTION_TRIGGER, &mode) >= 0 && mode == kTriggerOptionExternal) {
            m_triggerType = eTriggerSequence;
            ioControl(0, KOVRACAM_IOCONTROL_SET_TRIGGERSOURCE, source);
        }
    } else {
        // Without I/O lines the trigger option itself selects between software and external.
        putOption(KOVRACAM_OPTION_TRIGGER,
                  source != ePlainSourceSoftware ? kTriggerOptionExternal : kTriggerOptionSoftware);
    }
}

void KvUCamera::onTriggerNumberChanged(int number)
{
    if (!m_handle || m_captureMode != eCaptureTrigger)
        return;
    const ParamItem& n = m_current[C::TriggerNumber];
    // Clamped, not refused: with a range of 1 to 100, 250 becomes 100.
    const int v = int(qBound(n.min, qint64(number), n.max));
    m_current[C::TriggerNumber].value = v;
    // A software series passes the number along with its Trigger call, so only other sources need
    // it set here.
    if (!isSoftwareSource())
        ioControl(0, KOVRACAM_IOCONTROL_SET_BURSTCOUNTER, v);
}

void KvUCamera::applyIoConfig(const IoControlSettings& s)
{
    if (!m_handle || !ioLines())
        return;
    const unsigned line = unsigned(qMax(0, s.lineSelector));
    // Input gives 0, and every other mode gives 1.
    ioControl(line, KOVRACAM_IOCONTROL_SET_GPIODIR, s.gpioMode != eGpioInput);
    ioControl(line, KOVRACAM_IOCONTROL_SET_OUTPUTINVERTER, s.outputInverter);
    ioControl(line, KOVRACAM_IOCONTROL_SET_INPUTACTIVATION, s.inputActivation);
    ioControl(0, KOVRACAM_IOCONTROL_SET_STROBEDURATION, s.strobeDuration);
    ioControl(line, KOVRACAM_IOCONTROL_SET_DEBOUNCERTIME,
              line == eIoLineGpio0 ? s.debouncerTimeGpio0 : s.debouncerTimeIsolated);
    ioControl(line, KOVRACAM_IOCONTROL_SET_COUNTERSOURCE, s.counterSource);
    ioControl(0, KOVRACAM_IOCONTROL_SET_COUNTERVALUE, s.counterValue);
    ioControl(line, KOVRACAM_IOCONTROL_SET_OUTPUTMODE, s.outputMode);
    ioControl(0, KOVRACAM_IOCONTROL_SET_USERVALUE, s.userValue);
    ioControl(0, KOVRACAM_IOCONTROL_SET_STROBEDELAYMODE, s.strobeDelayMode);
    ioControl(0, KOVRACAM_IOCONTROL_SET_STROBEDELAYTIME, s.strobeDelayTime);
    ioControl(0, KOVRACAM_IOCONTROL_SET_TRIGGERDELAY, s.triggerDelay);
    ioControl(line, KOVRACAM_IOCONTROL_SET_PWMSOURCE, s.psSource);
}

void KvUCamera::resetTriggerCounter()
{
    if (m_handle)
        ioControl(0, KOVRACAM_IOCONTROL_SET_RESETCOUNTER, 0);
}
