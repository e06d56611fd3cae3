// Stills from the live camera: asked for here, opened as new image pages;
// time-lapse images written to files.
#include "panels/kvctrlpanel.h"

#include <QDir>

#include "base/fitswriter.h"
#include "base/texttable.h"
#include "camera/cameraparam.h"
#include "camera/kvcamera.h"
#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvview.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvpanelhost.h"

void KvCtrlPanel::onCaptureStill()
{
    if (m_camera)
        m_camera->onCaptureImageClicked(false);
}

void KvCtrlPanel::onImageCaptured(QImage img)
{
    KvPanelHost* h = host();
    if (!m_camera || img.isNull())
        return;
    KvView* page = h->createImageView(true);
    if (!page)
        return; // no page can be made: the still is dropped

    // Pixels per metre of the magnification in force on the live page.
    double resolution = h->calibrationResolution();
    if (KvView* live = h->videoView()) {
        const CameraParam& params = m_camera->currentParams();
        if (params[CameraParam::PreviewResolution].value == params[CameraParam::SnapResolution].value) {
            // Same pixels as the live page: its shapes fit the still as they are.
            KvMeasureManager* from = live->measureManager();
            KvMeasureManager* to = page->measureManager();
            if (from && to) {
                QList<KvShape*> copies;
                from->copyShapes(copies);
                to->setShapes(copies);
            }
        } else if (resolution > 0) {
            // Another pixel size: the calibration follows the still's pixels,
            // so a feature measures the same length as on the live page.
            resolution *= m_camera->stillCalibrationFactor();
        }
        page->setWatermark(live->watermark());
    }

    if (!h->addView(page, QString(), img.width(), img.height(), resolution, false)) {
        delete page; // the window did not take it
        return;
    }
    page->setImage(img);
}

void KvCtrlPanel::endTimeLapse()
{
    if (!m_camera || !m_camera->isAutoCapture())
        return;
    const bool running = false;
    m_capture->setTimedCaptureRunning(&running);
    emit autoCaptureFinished();
}

void KvCtrlPanel::onImageAutoCaptured(QImage img)
{
    if (img.isNull()) {
        endTimeLapse(); // the end of a series
        return;
    }
    if (!m_camera)
        return;
    const QString name = host()->nextTimeLapseFileName();
    if (name.isEmpty()) {
        timeLapseImageLost(QStringLiteral("Failed to make path"));
        return;
    }
    QString reason;
    bool written = false;
    const QString suffix = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    if (suffix == QLatin1String("fits")) {
        // The file carries no watermark.
        written = FitsWriter::instance().writeImage(name, img, false, &reason);
    } else {
        if (KvView* live = livePageIfCurrent())
            KvMeasureIo::instance().drawWatermark(live->watermark(), &img);
        // Whole or not at all: a full disk leaves no partial file.
        written = KvMeasureIo::instance().saveImage(img, name, false, 0.0, {}, &reason)
                  == KvMeasureIo::SaveResult::Saved;
    }
    if (!written)
        timeLapseImageLost(textWithPathAndReason("ids_savefilefail2", QDir::toNativeSeparators(name), reason));
}

void KvCtrlPanel::timeLapseImageLost(const QString& message)
{
    // The series goes on (the disk may get room again); its counter counts
    // the images written, and only its first loss is told.
    if (m_camera && m_camera->noteTimeLapseImageLost() == 1)
        host()->showMessageLater(message);
}
