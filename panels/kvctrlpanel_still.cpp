// Stills from the live camera: asked for here, opened as new image pages.
#include "panels/kvctrlpanel.h"

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "camera/cameraparam.h"
#include "camera/kvcamera.h"
#include "measure/kvimageview.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvview.h"

void KvCtrlPanel::onCaptureStill()
{
    if (m_camera)
        m_camera->onCaptureImageClicked(false);
}

void KvCtrlPanel::onImageCaptured(QImage img)
{
    MainWindow* w = MainWindow::instance;
    if (!m_camera || !w || img.isNull())
        return;
    KvImageView* page = w->createImageView(true);
    if (!page)
        return; // no page can be made: the still is dropped

    // Pixels per metre of the magnification in force on the live page.
    double resolution = w->currentCalibration().resolution;
    KvView* live = w->videoView();
    if (live && live->viewType() == eVideoView) {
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

    w->addView(page, QString(), img.width(), img.height(), resolution, false);
    if (w->tabWidget()->indexOf(page) < 0) {
        delete page; // the window did not take it
        return;
    }
    page->setImage(img);
}
