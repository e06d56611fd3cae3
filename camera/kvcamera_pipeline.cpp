// The shared steps of a live frame's road and the quick-save writer.
#include "camera/kvcamera.h"

#include "base/savesettings.h"
#include "camera/kvcamerahost.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvpagesaver.h"
#include "measure/kvview.h"

// Image pages (eImageView) are skipped, so a still that is open as the current tab is not
// overwritten by live frames.
void KvCamera::showOnLiveView(const uchar* data, int width, int height)
{
    KvView* page = KvCameraHost::instance()->currentPage();
    if (page && page->viewType() != eImageView)
        page->updateFrame(data, width, height);
}

// Offers the page the unconverted frame first. If the page takes it, the buffer stays raw and
// m_rawFrame keeps its size, so that rgbFrame() can convert it later if needed; otherwise the
// frame is converted in place and shown.
void KvCamera::showRawOnLiveView(uchar* data, int width, int height)
{
    // A mark left from the previous frame would make rgbFrame() convert this one a second time.
    m_rawFrame = QSize();
    KvView* page = KvCameraHost::instance()->currentPage();
    // Only the camera's own buffer may stay raw, because rgbData() recognises a raw frame by that
    // address.
    if (page && page->viewType() != eImageView && data && data == frameData()
        && page->updateRawFrame(data, width, height)) {
        m_rawFrame = QSize(width, height);
        return;
    }
    convertFrame(data, width, height);
    showOnLiveView(data, width, height);
}

uchar* KvCamera::rgbFrame()
{
    uchar* data = frameData();
    if (m_rawFrame.isValid() && data)
        convertFrame(data, m_rawFrame.width(), m_rawFrame.height());
    // Clearing the mark limits the conversion to once per frame, however many callers ask for it.
    m_rawFrame = QSize();
    return data;
}

const uchar* KvCamera::rgbData(const uchar* data)
{
    return data && data == frameData() ? rgbFrame() : data;
}

void KvCamera::emitCaptureIfRequested(const uchar* data, int width, int height)
{
    if (!m_captureRequested)
        return;
    // Cleared before the signal, so a request made by a directly connected slot stays for the next
    // frame.
    m_captureRequested = false;
    emit imageCaptured(makeImage(rgbData(data), width, height));
}

void KvCamera::saveIfRequested(const uchar* data, int width, int height)
{
    if (!m_saveRequested)
        return;
    // One request makes one attempt: a failed save is not repeated on the next frame.
    m_saveRequested = false;
    saveImage(makeImage(rgbData(data), width, height));
}

// Snap ratio divided by preview ratio: with preview 0.5 and snap 1.0 the factor is 2, so a host
// resolution of 100 becomes 200 for the still. An unknown ratio (zero or less) leaves the
// calibration unscaled.
double KvCamera::stillCalibrationFactor() const
{
    const int snap = int(m_current[CameraParam::SnapResolution].value);
    const int preview = int(m_current[CameraParam::PreviewResolution].value);
    if (snap == preview)
        return 1.0;
    // resolutionRatio is the share of full-resolution pixels per length.
    const double previewRatio = resolutionRatio(preview);
    const double snapRatio = resolutionRatio(snap);
    return previewRatio > 0 && snapRatio > 0 ? snapRatio / previewRatio : 1.0;
}

// A null image or a current page that is not a video view returns false silently; path and write
// failures are also reported.
bool KvCamera::saveImage(QImage image)
{
    if (image.isNull())
        return false;
    KvCameraHost* host = KvCameraHost::instance();
    KvView* page = host->currentPage();
    if (!page || page->viewType() != eVideoView)
        return false;
    const QString name = host->makeSaveFileName(SaveSettings::Image);
    if (name.isEmpty()) {
        reportLater([](KvCameraHost* h) { h->reportMakePathFailure(); });
        return false;
    }
    const int snap = int(m_current[CameraParam::SnapResolution].value);
    const int preview = int(m_current[CameraParam::PreviewResolution].value);
    KvMeasureManager* manager = page->measureManager();
    // A still of another resolution keeps only the calibration, scaled so
    // that a feature measures the same length as on the live page.
    const double resolution = host->currentResolution() * (snap != preview ? stillCalibrationFactor() : 1.0);
    KvPageSaver saver(image, manager ? manager->shapes() : QList<KvShape*>(), page->watermark(), resolution,
                      page->scale());
    // A differing still size takes precedence over layer mode.
    const KvPageSaver::Shapes shapes = snap != preview ? KvPageSaver::Shapes::CalibrationOnly
        : host->layerMode()                            ? KvPageSaver::Shapes::Layer
                                                       : KvPageSaver::Shapes::Burn;
    // Each save is written beside the file and replaces it only whole.
    const bool ok = saver.save(name, KvPageSaver::formatOf(name, Qt::CaseInsensitive), shapes)
        == KvMeasureIo::SaveResult::Saved;
    // The error text is copied into the lambda because saver is local to this call.
    if (!ok)
        reportLater([name, reason = saver.errorText()](KvCameraHost* h) { h->reportWriteFailure(name, reason); });
    return ok;
}
