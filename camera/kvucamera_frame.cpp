// SDK events of a USB camera: live frames, stills, state changes, and the
// preview-resolution change that restarts the stream.
#include "camera/kvucamera.h"
#include "base/pixelhelpers.h"

#include <new>

#include "camera/kvcamerahost.h"
#include "camera/kvdfc.h"
#include "camera/usbsdkcall.h"
#include "measure/kvview.h"

// Turns camera notices into frames, panel events and error reports. An image notice leads to a
// pull into the shared frame buffer, then to correction, recording, display and any pending save
// or capture request. Requests wait in flags set by the click slots: a live frame answers them
// when still and preview resolution are equal, a pulled still when they differ. Frame numbers and
// times from the pull feed the rate figures, the repeat check and the trigger count. A new preview
// resolution stops the stream, resets those figures and refits the buffer before starting again.
void KvUCamera::onEventCome(uint event, uint)
{
    // Done ahead of the handle check, so a notice that arrives after closing still re-arms the
    // announcements.
    if (event == KOVRACAM_EVENT_IMAGE)
        m_frameNotices.taken(); // frames made from now on are announced again
    if (!m_handle)
        return; // queued before the camera closed
    const HandlerScope scope(this);
    switch (event) {
    case KOVRACAM_EVENT_EXPOSURE:
        // A notice still queued when automatic exposure goes off is not read here;
        // onAutoExpStateChanged fetches the final time and gain itself.
        if (m_captureMode == eCaptureVideo && m_current[CameraParam::AutoExposureEnable].value) {
            uint16_t gain = 0;
            if (USBCALL(get_ExpoAGain, m_handle, &gain) >= 0) {
                m_current[CameraParam::ExposureAGain].value = gain;
                emit sendEvent(eEvtGainReported, gain);
            }
            unsigned us = 0;
            if (USBCALL(get_ExpoTime, m_handle, &us) >= 0) {
                m_current[CameraParam::ExposureTime].value = us;
                emit sendEvent(eEvtExposureReported, int(us));
            }
        }
        break;
    case KOVRACAM_EVENT_TEMPTINT: {
        int temp = 6503, tint = 1000;
        USBCALL(get_TempTint, m_handle, &temp, &tint);
        emit sendEvent(eEvtTint, tint);
        emit sendEvent(eEvtTemperature, temp);
        break;
    }
    case KOVRACAM_EVENT_IMAGE:
        handleLiveFrame();
        break;
    case KOVRACAM_EVENT_STILLIMAGE:
        handleStill();
        break;
    case KOVRACAM_EVENT_ERROR:
        emit sendEvent(eEvtError, eCamErrCamera);
        break;
    case KOVRACAM_EVENT_DISCONNECTED:
        emit sendEvent(eEvtError, eCamErrGone);
        break;
    default:
        break;
    }
}

void KvUCamera::handleLiveFrame()
{
    // The buffer is made to fit the device's current frame before the pull,
    // and the size the pull reports is checked against it afterwards.
    const QSize size = deviceSize();
    if (!size.isValid())
        return;
    // Refits on a changed size and also when the buffer is smaller than the header's image size.
    if (size != frameSize() || frameCapacity() < m_header.imageSize) {
        if (!fitFrameBuffer(size.width(), size.height()))
            return;
    }
    unsigned w = 0, h = 0;
    FrameStamp stamp;
    if (!pullFrame(&w, &h, &stamp))
        return;
    if (int(w) != m_header.width || int(h) != m_header.height) {
        const qint64 bytes = frameStride24(w) * qint64(h);
        if (w == 0 || h == 0 || bytes > frameCapacity())
            return;
        // The header takes the pulled size, because the steps below and the click slots read width
        // and height from it.
        m_header.setSize(int(w), int(h));
    }
    const int width = m_header.width, height = m_header.height;
    uchar* data = frameData();

    unsigned frames = 0, ms = 0, total = 0;
    if (USBCALL(get_FrameRate, m_handle, &frames, &ms, &total) >= 0) {
        m_totalFrames = total;
        // Frames over milliseconds, scaled to seconds: 30 frames in 2000 ms give 15 fps. A zero
        // interval gives 0 instead of a division by zero.
        m_deviceFps = ms ? float(frames) * 1000.0f / float(ms) : 0.0f;
    }
    ++m_ownFrames;
    const qint64 elapsed = m_streamTimer.isValid() ? m_streamTimer.elapsed() : 0;
    m_averageFps = elapsed > 0 ? float(m_ownFrames) * 1000.0f / float(elapsed) : 0.0f;
    // Without the library's own numbers and times the frame counts as
    // taken when it was pulled.
    const qint64 captureMs = stamp.hasTime ? qint64(stamp.timeUs / 1000) : elapsed;
    // Without a library number the count of pulled frames stands in for it.
    m_cameraRate.add(stamp.hasNumber ? stamp.number : m_ownFrames, captureMs);

    // Correction data only fits frames of its own size, so others pass uncorrected. The correction
    // works on the buffer itself and comes first, so recording, display and saving all get the
    // corrected pixels.
    if (m_dfc && m_dfc->width() == width && m_dfc->height() == height) {
        if (m_dfc->addFrame(data))
            m_dfc->correct(data);
    }
    if (!isProcessing())
        writeVideoFrame(data, width, height, captureMs);
    showRawOnLiveView(data, width, height);
    if (m_autoCapture && !m_autoTimer)
        autoCaptureTick();
    // With processing on, the frame goes to the processor and the save, capture and trigger steps
    // below are skipped for it.
    if (isProcessing()) {
        pushToProcessor(data, width, height, 8);
        return;
    }
    // With unequal resolutions the request flags stay set here, and handleStill answers them from
    // the separate still.
    if (m_current[CameraParam::SnapResolution].value == m_current[CameraParam::PreviewResolution].value) {
        saveIfRequested(data, width, height);
        emitCaptureIfRequested(data, width, height);
    }
    if (m_captureMode == eCaptureTrigger)
        triggerBookkeeping();
}

// Returns true only when a new frame is in the buffer. Without the V2 entry point the older call
// is used and the stamp stays as the caller made it, so the caller falls back to its own count and
// timer.
bool KvUCamera::pullFrame(unsigned* width, unsigned* height, FrameStamp* stamp)
{
    void* buffer = frameData();
    if (!sdkEntry<PKovracam_PullImageV2>(&SdkEntryTable::Kovracam_PullImageV2))
        return USBCALL(PullImage, m_handle, buffer, 24, width, height) == 0;
    // The frame's number first: a frame already handled (a notice that
    // came after its frame had been pulled) is not handled again, and the
    // buffer keeps what the earlier steps made of it.
    KovracamFrameInfoV2 info {};
    // A null buffer asks for the frame's information alone and leaves the pixels to the second
    // call.
    if (USBCALL(PullImageV2, m_handle, static_cast<void*>(nullptr), 24, &info) != 0 || isRepeat(info))
        return false;
    if (USBCALL(PullImageV2, m_handle, buffer, 24, &info) != 0)
        return false;
    *width = info.width;
    *height = info.height;
    stamp->hasNumber = (info.flag & KOVRACAM_FRAMEINFO_FLAG_SEQ) != 0;
    stamp->hasTime = (info.flag & KOVRACAM_FRAMEINFO_FLAG_TIMESTAMP) != 0;
    stamp->number = info.seq;
    stamp->timeUs = info.timestamp;
    m_seqStep = 1;
    if (stamp->hasNumber) {
        // Frames the library numbered but never gave (it had no room to
        // keep them) count as taken.
        const uint32_t step = info.seq - m_lastSeq;
        // The unsigned difference survives the counter's wrap: from 4294967295 to 1 the step is 2.
        // A number that went back, say from 10 to 5, gives a huge step, which the upper limit
        // rejects, leaving 1.
        if (m_haveSeq && step > 1 && step <= 65535)
            m_seqStep = int(step);
        m_lastSeq = info.seq;
        m_haveSeq = true;
    }
    return true;
}

// Gives a time on the same clock as the captureMs of live frames, so the two can be compared.
qint64 KvUCamera::captureClockNowMs()
{
    // The library's clock is its own: the latest frame it has was taken
    // before now, and a frame taken later has a later time. Without frame
    // times a frame counts as taken when it is pulled.
    KovracamFrameInfoV2 info {};
    if (m_handle && sdkEntry<PKovracam_PullImageV2>(&SdkEntryTable::Kovracam_PullImageV2)
        && USBCALL(PullImageV2, m_handle, static_cast<void*>(nullptr), 24, &info) == 0
        && (info.flag & KOVRACAM_FRAMEINFO_FLAG_TIMESTAMP))
        return qint64(info.timestamp / 1000) + 1;
    return m_streamTimer.isValid() ? m_streamTimer.elapsed() : 0;
}

bool KvUCamera::isRepeat(const KovracamFrameInfoV2& info) const
{
    // Needs an earlier number to compare with. The preview change clears m_haveSeq, so the first
    // frame of the new stream cannot pass for a repeat.
    return m_haveSeq && (info.flag & KOVRACAM_FRAMEINFO_FLAG_SEQ) && info.seq == m_lastSeq;
}

// Pulls twice: first with no buffer to learn the size, then into a local buffer of that size. The
// live frame buffer is not touched.
void KvUCamera::handleStill()
{
    unsigned w = 0, h = 0;
    if (USBCALL(PullStillImage, m_handle, static_cast<void*>(nullptr), 24, &w, &h) < 0 || w == 0 || h == 0)
        return;
    const qint64 stride = frameStride24(w);
    std::vector<uchar> still;
    try {
        still.assign(size_t(stride * h), 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (USBCALL(PullStillImage, m_handle, static_cast<void*>(still.data()), 24, static_cast<unsigned*>(nullptr),
            static_cast<unsigned*>(nullptr))
        != 0)
        return;
    // Converted in place before the save and capture steps, which both use these pixels.
    convertFrame(still.data(), int(w), int(h));
    if (m_current[CameraParam::SnapResolution].value != m_current[CameraParam::PreviewResolution].value) {
        saveIfRequested(still.data(), int(w), int(h));
        emitCaptureIfRequested(still.data(), int(w), int(h));
    }
}

void KvUCamera::onCaptureImageClicked(bool)
{
    if (!m_handle)
        return;
    // In trigger mode the last frame in the buffer is the picture, so it is handed over at once
    // and no request is left pending.
    if (m_captureMode == eCaptureTrigger) {
        if (frameData())
            emit imageCaptured(makeImage(rgbFrame(), m_header.width, m_header.height));
        return;
    }
    m_captureRequested = true;
    const qint64 snap = m_current[CameraParam::SnapResolution].value;
    if (snap != m_current[CameraParam::PreviewResolution].value) {
        // A refused snap brings no still, so the request is withdrawn; left set, it would be
        // answered by some later, unrelated picture.
        if (USBCALL(Snap, m_handle, unsigned(snap)) < 0) {
            m_captureRequested = false;
            emit sendEvent(eEvtError, eCamErrSnap);
        }
    }
}

// Follows the same two paths as onCaptureImageClicked, but has its own flag, so a save and a
// capture can be pending together.
void KvUCamera::snapToFile(bool)
{
    if (!m_handle)
        return;
    if (m_captureMode == eCaptureTrigger) {
        if (frameData())
            saveImage(makeImage(rgbFrame(), m_header.width, m_header.height));
        return;
    }
    m_saveRequested = true;
    const qint64 snap = m_current[CameraParam::SnapResolution].value;
    if (snap != m_current[CameraParam::PreviewResolution].value) {
        if (USBCALL(Snap, m_handle, unsigned(snap)) < 0) {
            m_saveRequested = false;
            emit sendEvent(eEvtError, eCamErrSnap);
        }
    }
}

void KvUCamera::onCurSnapResIndexChanged(int index)
{
    // While m_stillMatchesPreview is clear this slot does nothing, since
    // onCurPreviewResIndexChanged then sets the still index along with the preview index.
    if (!m_handle || index < 0 || !m_stillMatchesPreview)
        return;
    if (index > m_current[CameraParam::SnapResolution].max)
        return;
    m_current[CameraParam::SnapResolution].value = index;
}

void KvUCamera::onCurPreviewResIndexChanged(int index)
{
    if (!m_handle || index < 0 || index == m_current[CameraParam::PreviewResolution].value)
        return;
    if (index > m_current[CameraParam::PreviewResolution].max)
        return;
    m_current[CameraParam::PreviewResolution].value = index;
    if (!m_stillMatchesPreview)
        m_current[CameraParam::SnapResolution].value = index;
    // A recording is bound to its frame size.
    stopRecord();
    // The stream is stopped before the size is set, and a failed stop skips put_eSize and ends in
    // the resolution error below.
    bool ok = USBCALL(Stop, m_handle) >= 0;
    m_totalFrames = 0;
    m_ownFrames = 0;
    // Numbers from the old stream must not be compared with the new one's, or a frame could be
    // dropped as a repeat or counted as a gap.
    m_haveSeq = false;
    m_cameraRate.reset();
    ok = ok && USBCALL(put_eSize, m_handle, unsigned(index)) >= 0;
    const QSize size = ok ? deviceSize() : QSize();
    if (!size.isValid()) {
        emit sendEvent(eEvtError, eCamErrResolution);
        return;
    }
    putOption(KOVRACAM_OPTION_BANDWIDTH, m_captureMode == eCaptureTrigger ? 0 : bandwidthFor(qint64(size.width()) * size.height()));
    // The correction data belongs to the old frame size, so it is dropped and the panel told.
    if (m_dfc) {
        emit sendEvent(eEvtDfcCleared, 0);
        deleteDfc();
    }
    // The buffer is fitted before the stream starts, because frame notices may come as soon as it
    // runs.
    if (!fitFrameBuffer(size.width(), size.height())
        || USBCALL(StartPullModeWithCallback, m_handle, &KvUCamera::sdkCallback, static_cast<void*>(this)) != 0) {
        emit sendEvent(eEvtError, eCamErrResolution);
        return;
    }
    readAuxRects();
    emit sendEvent(eEvtResolutionChanged, 0);
    // In trigger mode no frame need arrive until the next trigger, so the page is given an image
    // of the new size now.
    if (m_captureMode == eCaptureTrigger) {
        KvView* page = KvCameraHost::instance()->currentPage();
        if (page && page->viewType() == eVideoView) {
            page->setImage(makeImage(rgbFrame(), m_header.width, m_header.height));
            page->fitToWindow();
        }
        if (ioLines() && hasFlag(KOVRACAM_FLAG_TRIGGER_EXTERNAL)) {
            m_triggerType = eTriggerSequence;
            ioControl(0, KOVRACAM_IOCONTROL_SET_TRIGGERSOURCE, int(m_current[CameraParam::TriggerSource].value));
            ioControl(0, KOVRACAM_IOCONTROL_SET_BURSTCOUNTER, int(m_current[CameraParam::TriggerNumber].value));
            USBCALL(put_ExpoTime, m_handle, unsigned(m_current[CameraParam::TriggerSwitch].value));
        }
    }
    restartStream();
}
