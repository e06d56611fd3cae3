// Opening, closing and watching the one live camera.
#include "panels/kvctrlpanel.h"

#include <QDialog>
#include <QTimer>

#include "camera/kvcamera.h"
#include "measure/kvvideoview.h"
#include "measure/kvview.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvpanelhost.h"

void KvCtrlPanel::onCamClicked(const KVCamList& entry)
{
    if (m_camera)
        return;
    if (entry.kind < eCameraUsb || entry.kind > eScmosStandard)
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
    m_openName = entry.name;
    openCamera();
}

void KvCtrlPanel::openCamera()
{
    if (!m_camera)
        return;
    m_infoTimer = new QTimer(this);
    m_infoTimer->setInterval(1000);
    connect(m_infoTimer, &QTimer::timeout, this, &KvCtrlPanel::onShowVideoInfo);

    KvPanelHost* h = host();
    KvView* page = h->createVideoView();
    const int result = page ? startCamera() : -1;
    if (!m_camera) {
        // The camera reported an error while opening and is closed already.
        delete page;
        return;
    }
    if (page && result == 0) {
        const QSize size = m_camera->frameSize();
        // A live page of this camera still open (the camera opened again
        // before the window took it away) is taken up again; the new one is
        // then not needed. The page taken up is set to this opening's frame
        // size, as a new one is, or every frame of another size is dropped.
        if (!h->addView(page, m_camera->title(), size.width(), size.height(), h->calibrationResolution(), true)) {
            delete page;
            if (KvView* live = h->videoView())
                fitLivePage(live, false);
        }
        h->resetAdvBar(true);
        h->setTimeLapseEnabled(true);
        showCameraPanels();
        onAuxRectChanged();
        // Drags of the live page's rectangles go to the camera; the
        // connections end with the camera object.
        if (auto* live = qobject_cast<KvVideoView*>(h->videoView())) {
            connect(live, &KvVideoView::auxRectChanged, m_camera, &KvCamera::onAuxRectChanged);
            connect(live, &KvVideoView::auxRectChangedFini, m_camera, &KvCamera::onAuxRectChangedFini);
        }
        if (!m_hist->isCollapsed())
            m_camera->startHistogram(&KvCtrlPanel::onHistogramData, this);
        m_infoTimer->start(1000);
        // The list marks the camera that streams.
        m_camList->setOpenCamera(m_openKind, m_openName);
        return;
    }
    delete page;
    closeCamera();
    emit errorOccured(eErrPreviewFailed);
}

int KvCtrlPanel::execCameraDialog(QDialog* dialog)
{
    m_cameraDialogs.append(dialog);
    const int result = dialog->exec();
    m_cameraDialogs.removeAll(dialog);
    return result;
}

void KvCtrlPanel::closeCameraDialogs()
{
    const QList<QPointer<QDialog>> dialogs = m_cameraDialogs;
    for (const QPointer<QDialog>& d : dialogs) {
        if (d)
            d->reject();
    }
}

void KvCtrlPanel::closeCamera()
{
    closeCameraDialogs();
    // However the camera goes (its page closed, unplugged, an error), a
    // time lapse it runs ends with it.
    endTimeLapse();
    savePanelStates();
    m_capture->resetTrigger();
    KvPanelHost* h = host();
    h->resetAdvBar(false);
    h->setTimeLapseEnabled(false);
    if (m_infoTimer) {
        m_infoTimer->stop();
        delete m_infoTimer;
        m_infoTimer = nullptr;
        // The status area shows nothing of a camera that is gone.
        emit notifyFpsInfo(QString());
        emit notifyTempInfo(QString());
        emit notifyRecordInfo(QString());
        emit notifyAutoCapInfo(QString());
    }
    if (m_camera)
        releaseCamera();
    m_camera = nullptr;
    m_openKind = eCameraNone;
    m_openName.clear();
    m_camList->setOpenCamera(eCameraNone, QString());
    m_triggerCapable = false;
    setPanelsEnabled(false);
    emit cameraClosed();
}

void KvCtrlPanel::onViewClose(eViewType type)
{
    if (type == eVideoView) {
        closeCamera();
        m_capture->clearResolutions();
    } else if (type == eProcessView) {
        host()->resetAdvBar(m_camera != nullptr);
    }
}

void KvCtrlPanel::onShowVideoInfo()
{
    if (!m_camera)
        return;
    KvView* page = host()->currentPage();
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
