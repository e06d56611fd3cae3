// Opening, closing and watching the one live camera.
#include "panels/kvctrlpanel.h"

#include <QTimer>

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "measure/kvview.h"

void KvCtrlPanel::onCamClicked(const KVCamList& entry)
{
    if (m_camera)
        return;
    if (entry.kind < 1 || entry.kind > 3)
        return; // the placeholder row
    if (!selectDevice(entry))
        return;
    m_camera = createCamera(entry);
    if (!m_camera) {
        // No camera object could be made for the entry: as a failed open.
        emit errorOccured(eErrPreviewFailed);
        return;
    }
    m_openKind = entry.kind;
    openCamera();
}

void KvCtrlPanel::openCamera()
{
    if (!m_camera)
        return;
    m_infoTimer = new QTimer(this);
    m_infoTimer->setInterval(1000);
    connect(m_infoTimer, &QTimer::timeout, this, &KvCtrlPanel::onShowVideoInfo);

    MainWindow* w = MainWindow::instance;
    KvView* page = w ? createLivePage() : nullptr;
    const int result = page ? startCamera() : -1;
    if (!m_camera) {
        // The camera reported an error while opening and is closed already.
        delete page;
        return;
    }
    if (page && result == 0) {
        const QSize size = cameraFrameSize();
        w->addView(page, cameraTitle(), size.width(), size.height(), w->currentCalibration().resolution, true);
        // A live page of this camera that stayed open after an error is
        // taken up again; the new one is then not needed.
        if (w->tabWidget()->indexOf(page) < 0)
            delete page;
        w->resetAdvBar(true);
        w->setTimeLapseEnabled(true);
        // The camera's panels are chosen, restored and wired here once they
        // exist; then the live page's rectangles are tied to the camera and
        // the histogram started when its panel is expanded.
        m_infoTimer->start(1000);
        return;
    }
    delete page;
    closeCamera();
    emit errorOccured(eErrPreviewFailed);
}

void KvCtrlPanel::closeCamera()
{
    if (MainWindow* w = MainWindow::instance) {
        w->resetAdvBar(false);
        w->setTimeLapseEnabled(false);
    }
    if (m_infoTimer) {
        m_infoTimer->stop();
        delete m_infoTimer;
        m_infoTimer = nullptr;
    }
    if (m_camera)
        releaseCamera();
    m_camera = nullptr;
    m_openKind = 0;
    setPanelsEnabled(false);
}

void KvCtrlPanel::onViewClose(eViewType type)
{
    if (type == eVideoView) {
        closeCamera();
    } else if (type == eProcessView) {
        if (MainWindow* w = MainWindow::instance)
            w->resetAdvBar(m_camera != nullptr);
    }
}

void KvCtrlPanel::onShowVideoInfo()
{
    if (!m_camera)
        return;
    MainWindow* w = MainWindow::instance;
    KvView* page = w ? w->currentPage() : nullptr;
    if (!page || page->viewType() != eVideoView)
        return;
    const CameraTexts t = cameraTexts();
    emit notifyFpsInfo(t.video);
    emit notifyTempInfo(t.temperature);
    emit notifyRecordInfo(t.record);
    emit notifyAutoCapInfo(t.autoCapture);
    emit notifyProfileInfo();
}

QString KvCtrlPanel::videoInfoText() const
{
    return m_camera ? cameraTexts().video : QString();
}
