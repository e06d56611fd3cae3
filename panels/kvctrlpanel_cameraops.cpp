// What the control panel does with the open camera object.
#include "panels/kvctrlpanel.h"

#include <QSize>
#include <QStatusBar>

#include "app/mainwindow.h"
#include "app/texttable.h"
#include "app/timehelpers.h"
#include "camera/kvcamera.h"
#include "measure/kvvideoview.h"

namespace {
// A time as its non-zero parts: h, m, s, ms and microseconds.
QString timeText(qint64 microseconds)
{
    if (microseconds <= 0)
        return QString();
    uint h = 0, m = 0, s = 0, us = 0;
    int ms = 0;
    splitMicroseconds(quint64(microseconds), h, m, s, ms, us);
    QString text;
    if (h)
        text += QString::number(h) + QLatin1Char('h');
    if (m)
        text += QString::number(m) + QLatin1Char('m');
    if (s)
        text += QString::number(s) + QLatin1Char('s');
    if (ms)
        text += QString::number(ms) + QStringLiteral("ms");
    if (us)
        text += QString::number(us) + textById("ids_us");
    return text;
}
} // namespace

KvCamera* KvCtrlPanel::createCamera(const KVCamList& entry)
{
    switch (entry.kind) {
    case 1:
        return createUsbCamera();
    case 2:
        return createNetCamera();
    case 3:
        return createScmosCamera();
    default:
        return nullptr;
    }
}

int KvCtrlPanel::startCamera()
{
    connect(m_camera, &KvCamera::sendEvent, this, &KvCtrlPanel::handleEvent);
    connect(m_camera, &KvCamera::imageCaptured, this, &KvCtrlPanel::onImageCaptured);
    // Trigger-sequence frames go to the main window; the panel is the
    // connection's context, so releasing the camera removes it too.
    connect(m_camera, &KvCamera::multiTriggerd, this, [](QImage img) {
        if (MainWindow* w = MainWindow::instance)
            w->onMultiTrigger(img);
    });
    return m_camera->open();
}

void KvCtrlPanel::releaseCamera()
{
    KvCamera* camera = m_camera;
    m_camera = nullptr;
    camera->close();
    disconnect(camera, nullptr, this, nullptr);
    // The close may have been asked by one of the camera's own signals: the
    // object goes once control is back in the event loop.
    camera->deleteLater();
}

QSize KvCtrlPanel::cameraFrameSize() const
{
    return m_camera->frameSize();
}

QString KvCtrlPanel::cameraTitle() const
{
    return m_camera->title();
}

KvCtrlPanel::CameraTexts KvCtrlPanel::cameraTexts() const
{
    CameraTexts t;
    t.video = m_camera->videoInfoText();
    t.temperature = m_camera->temperatureText(true);
    t.record = m_camera->recordInfoText();
    t.autoCapture = m_camera->autoCaptureInfoText();
    return t;
}

KvView* KvCtrlPanel::createLivePage()
{
    MainWindow* w = MainWindow::instance;
    return w ? w->createVideoView() : nullptr;
}

void KvCtrlPanel::handleEvent(eEvent event, int value)
{
    switch (int(event)) {
    case eEvtError:
        if (m_camera) {
            closeCamera();
            // Reported once the camera's own call has returned: the message
            // box runs an event loop of its own, which must not find the
            // camera half way through the method that sent the event.
            QMetaObject::invokeMethod(
                this, [this, value] { emit errorOccured(eErrors(value)); }, Qt::QueuedConnection);
        }
        break;
    case eEvtWarning:
        emit warnOccured(eWarnings(value));
        break;
    default:
        // The camera panels follow the other events once they exist.
        break;
    }
}

void KvCtrlPanel::expTimeRangeText(QString* minText, QString* maxText) const
{
    if (!m_camera || !minText || !maxText)
        return;
    const ParamItem& trigger = m_camera->currentParams()[CameraParam::TriggerSwitch];
    *minText += timeText(trigger.min);
    *maxText += timeText(trigger.max);
}

void KvCtrlPanel::onQuickSaveImage()
{
    if (!m_camera)
        return;
    if (!m_camera->isProcessing()) {
        m_camera->snapToFile(true);
        return;
    }
    MainWindow* w = MainWindow::instance;
    KvView* live = w ? w->videoView() : nullptr;
    if (!live || live->viewType() != eVideoView)
        return;
    const QString path = live->saveTo(true, w->layerMode());
    if (!path.isEmpty())
        w->statusBar()->showMessage(path, 0);
}

void KvCtrlPanel::onProcess(int mode)
{
    if (m_camera)
        m_camera->toggleProcessing(mode);
}

void KvCtrlPanel::forwardNetworkEvent(unsigned event, unsigned value)
{
    if (m_camera && m_camera->cameraKind() == 2)
        emit m_camera->eventOccurred(event, value);
}
