// SDK events of a network camera (frames, parameter changes, errors), the
// white-balance rectangle read-back and the preview-resolution change.
#include "camera/kvncamera.h"
#include "base/pixelhelpers.h"

#include "base/timehelpers.h"
#include "camera/sdkentrytable.h"

namespace {
using C = CameraParam;
int g_reopenWaitMs = 5000;
}

int KvNCamera::reopenWaitMs()
{
    return g_reopenWaitMs;
}

void KvNCamera::setReopenWaitMs(int ms)
{
    g_reopenWaitMs = qMax(0, ms);
}

void KvNCamera::onEventCome(uint event, uint param)
{
    if (!m_handle)
        return; // queued before the camera closed
    const HandlerScope scope(this);
    switch (event) {
    case KOVRANAM_EVENT_PARA:
        if (m_sliderDrag) {
            // Read when the slider is let go: a change the camera made
            // meanwhile (automatic exposure's time) is still shown.
            if (entryOfPara(param) >= 0 && !m_heldParas.contains(param))
                m_heldParas.append(param);
            break;
        }
        reportPara(param);
        break;
    case KOVRANAM_EVENT_IMAGE:
        handleFrame();
        break;
    case KOVRANAM_EVENT_RECORD:
        // The camera's recording takes no more frames (a full disk...): it
        // ends now, and says why, rather than at the user's stop.
        stopRecord();
        break;
    case KOVRANAM_EVENT_ERROR:
        emit sendEvent(eEvtError, eCamErrCamera);
        break;
    default:
        break;
    }
}

void KvNCamera::reportPara(unsigned id)
{
    const int entry = entryOfPara(id);
    const int evt = eventOfPara(id);
    if (entry < 0)
        return; // not a setting of the panel
    int v = 0;
    if (!getPara(id, &v))
        return;
    // The camera's echo of region mode reads as its automatic balance:
    // the mode in force stays.
    if (entry == C::AutoWhiteBalance && awbDeviceValue(int(m_current[entry].value)) == v)
        v = int(m_current[entry].value);
    m_current[entry].value = v;
    if (evt >= 0)
        emit sendEvent(eEvent(evt), v);
}

void KvNCamera::handleFrame()
{
    auto pull = sdkEntry<PKovranam_PullImage>(&SdkEntryTable::Kovranam_PullImage);
    if (!pull)
        return;
    // The size first, so the buffer fits the frame before anything is copied.
    int w = 0, h = 0;
    if (pull(m_handle, nullptr, 24, &w, &h) != 0 || w <= 0 || h <= 0)
        return;
    const qint64 need = frameStride24(w) * qint64(h);
    if (w != m_header.width || h != m_header.height || frameCapacity() < need) {
        if (!allocateFrame(w, h))
            return;
    }
    int pw = 0, ph = 0;
    if (pull(m_handle, static_cast<void*>(frameData()), 24, &pw, &ph) != 0)
        return;
    if (pw != w || ph != h)
        return; // the stream changed between the two calls: drop the frame
    uchar* data = frameData();
    ++m_totalFrames;
    const qint64 ms = m_streamTimer.isValid() ? m_streamTimer.elapsed() : 0;
    const float fps = ms > 0 ? float(m_totalFrames) * 1000.0f / float(ms) : 0.0f;
    m_deviceFps = fps;
    m_averageFps = fps;
    showRawOnLiveView(data, w, h);
    if (m_autoCapture && !m_autoTimer)
        autoCaptureTick();
    if (isProcessing()) {
        pushToProcessor(data, w, h, 8);
        return;
    }
    emitCaptureIfRequested(data, w, h);
    saveIfRequested(data, w, h);
}

void KvNCamera::readAuxRects()
{
    const QSize size = deviceSize();
    if (!m_handle || !size.isValid())
        return;
    int x = 0, y = 0, width = 0, height = 0;
    if (getPara(KOVRANAM_PARA_WBRECT_X, &x) && getPara(KOVRANAM_PARA_WBRECT_Y, &y)
        && getPara(KOVRANAM_PARA_WBRECT_W, &width) && getPara(KOVRANAM_PARA_WBRECT_H, &height)) {
        // The device keeps right - left as the width: the same reading back.
        m_wbRect = mirroredRect(QRect(QPoint(x, y), QPoint(x + width, y + height)), size,
                                m_current[C::HFlip].value != 0, m_current[C::VFlip].value != 0);
    }
    emit auxRectChanged();
}

void KvNCamera::onCurPreviewResIndexChanged(int index)
{
    if (!m_handle || index < 0 || index == m_current[C::PreviewResolution].value)
        return;
    m_current[C::PreviewResolution].value = index;
    m_current[C::SnapResolution].value = index;
    putPara(KOVRANAM_PARA_RESOLUTION, index);
    // Keep the record across the close: the reopen uses the same values.
    const CameraParam kept = m_current;
    const CameraParam keptDefaults = m_defaults;
    close();
    // The camera needs time to come back with its new resolution.
    sleepMs(g_reopenWaitMs);
    m_current = kept;
    m_defaults = keptDefaults;
    bool refused = false;
    if (openDevice(false, &refused) != 0) {
        // The camera did not come back: the panel closes it.
        if (!refused)
            emit sendEvent(eEvtError, eCamErrResolution);
        return;
    }
    readAuxRects();
    putPara(KOVRANAM_PARA_MONO, int(m_current[C::MonochromeEnable].value));
    emit sendEvent(eEvtResolutionChanged, 0);
    startStreamTimer();
}
