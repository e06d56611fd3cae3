// What the control panel does with the open camera object.
#include "panels/kvctrlpanel.h"

#include <QSize>

#include "base/texttable.h"
#include "base/timehelpers.h"
#include "camera/kvcamera.h"
#include "measure/kvview.h"
#include "panels/kvpanelhost.h"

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
    case eCameraUsb:
        return createUsbCamera();
    case eCameraNet:
        return createNetCamera();
    case eScmosStandard:
        return createScmosCamera();
    default:
        return nullptr;
    }
}

int KvCtrlPanel::startCamera()
{
    // Errors while opening reach the dispatch before the panels are wired.
    connect(m_camera, &KvCamera::sendEvent, this, &KvCtrlPanel::handleEvent);
    const int result = m_camera->open();
    if (m_camera)
        disconnect(m_camera, &KvCamera::sendEvent, this, &KvCtrlPanel::handleEvent);
    return result;
}

void KvCtrlPanel::releaseCamera()
{
    KvCamera* camera = m_camera;
    m_camera = nullptr;
    camera->close();
    disconnectCamera();
    disconnect(camera, nullptr, this, nullptr);
    // The close may have been asked by one of the camera's own signals, or
    // while a camera event waits under a modal dialog: the object goes only
    // once no dispatch and none of the camera's handlers is on the stack and
    // control is back in the event loop.
    if (m_dispatchDepth > 0)
        m_retired << camera;
    else
        camera->deleteWhenIdle();
}

void KvCtrlPanel::reportError(eErrors error, const QString& detail)
{
    QMetaObject::invokeMethod(
        this, [this, error, detail] { emit errorOccured(error, detail); }, Qt::QueuedConnection);
}

void KvCtrlPanel::reportWarning(eWarnings warn)
{
    QMetaObject::invokeMethod(
        this, [this, warn] { emit warnOccured(warn); }, Qt::QueuedConnection);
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

void KvCtrlPanel::expTimeRangeText(QString* minText, QString* maxText) const
{
    if (!m_camera || !minText || !maxText)
        return;
    const ParamItem& trigger = m_camera->currentParams()[CameraParam::TriggerSwitch];
    *minText += timeText(trigger.min);
    *maxText += timeText(trigger.max);
}

void KvCtrlPanel::applyIoControl(const IoControlSettings& settings)
{
    if (m_camera)
        m_camera->applyIoConfig(settings);
}

void KvCtrlPanel::onQuickSaveImage()
{
    if (!m_camera)
        return;
    if (!m_camera->isProcessing()) {
        m_camera->snapToFile(true);
        return;
    }
    // While EDF or stitching runs the camera's quick save is not used and
    // the live page never saves itself: nothing is written, and no path is
    // reported for a file that does not exist.
}

void KvCtrlPanel::onProcess(eAdvMode mode)
{
    if (m_camera)
        m_camera->toggleProcessing(mode);
}

void KvCtrlPanel::onMultiTrigger(QImage img)
{
    host()->showTriggerImage(img);
}

void KvCtrlPanel::forwardNetworkEvent(unsigned event, unsigned value)
{
    if (m_camera && m_camera->cameraKind() == eCameraNet)
        emit m_camera->eventOccurred(event, value);
}
