// Opening and closing an sCMOS camera, and the road of its frames.
#include "camera/kvscamera.h"

#include <QTimer>

#include <chrono>
#include <cstring>
#include <new>

#include "base/pixelhelpers.h"
#include "base/texttable.h"
#include "camera/scmos/kvscmoscamerawin.h"
#include "camera/scmos/kvscmoswin.h"

KvSCamera::KvSCamera(const QPair<QString, QString>& device)
    : m_path(device.first), m_name(device.second)
{
    m_stillMatchesPreview = false;
}

KvSCamera::~KvSCamera()
{
    // The owner closes first; a camera deleted open still leaves no thread behind.
    close();
}

eCameraKind KvSCamera::cameraKind() const
{
    return m_device ? m_device->kind() : eScmosStandard;
}

QString KvSCamera::title() const
{
    return textById("ids_video") + QLatin1Char('[') + m_name + QLatin1Char(']');
}

bool KvSCamera::isColor() const
{
    return m_device && m_device->hasWhiteBalance();
}

bool KvSCamera::hasWBRect() const
{
    return cameraKind() == eScmosRegister6;
}

bool KvSCamera::hasExpRect() const
{
    return m_device && m_device->hasExtensionUnit();
}

void KvSCamera::snapToFile(bool save)
{
    if (m_device)
        m_saveRequested = save;
}

void KvSCamera::getAuxRects(QRect* expRect, QRect* wbRect) const
{
    if (expRect)
        *expRect = m_expRect;
    if (wbRect)
        *wbRect = m_wbRect;
}

void KvSCamera::loadResolutions()
{
    if (m_device)
        m_resolutions = m_device->resolutions();
}

int KvSCamera::open()
{
    close();
    m_device = KVSCMOSCAMERAWIN::instance()->openDevice(m_path);
    if (!m_device)
        return 1;
    // Connected before the graph first runs: the streaming thread reads the
    // connection with every frame. The slot drops frames until the buffer
    // of the frame size exists.
    connect(m_device, &KvSCMOS::imageCome, this, &KvSCamera::onImageCome, Qt::DirectConnection);
    if (!m_device->start()) {
        m_device->close();
        m_device = nullptr;
        return 1;
    }
    m_handle = m_device;
    applyParams(std::unique_ptr<CameraParam>(loadParamsCfg()));
    if (!resizeFrame(m_device->frameSize())) {
        close();
        return 1;
    }
    loadResolutions();
    loadAuxRects();
    m_monitor = new QTimer;
    m_monitor->setInterval(500);
    connect(m_monitor, &QTimer::timeout, this, &KvSCamera::onMonitor);
    m_monitor->start();
    startStreamTimer();
    return 0;
}

void KvSCamera::close()
{
    if (!m_device)
        return;
    if (isRecording())
        stopRecord();
    stopBalanceOnce();
    saveParamsCfg();
    // The graph stops (its thread joined) before the buffer goes.
    m_device->close();
    m_device = nullptr;
    m_handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        m_streaming = false;
        m_pending = false;
        freeFrame();
        m_header.setSize(0, 0);
    }
    m_work.clear();
    m_work.shrink_to_fit();
    delete m_monitor;
    m_monitor = nullptr;
    m_totalFrames = 0;
}

bool KvSCamera::resizeFrame(QSize size)
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_pending = false;
    m_streaming = false;
    if (!allocateFrame(size.width(), size.height()))
        return false;
    try {
        m_work.assign(size_t(m_header.imageSize), 0);
    } catch (const std::bad_alloc&) {
        freeFrame();
        m_header.setSize(0, 0);
        return false;
    }
    m_streaming = m_header.imageSize > 0;
    m_arrived = 0;
    m_cameraRate.reset();
    return true;
}

void KvSCamera::updateSoftFlips()
{
    m_softVFlip = m_cannotFlipV && m_current[CameraParam::VFlip].value != 0;
    m_softHFlip = m_cannotFlipH && m_current[CameraParam::HFlip].value != 0;
}

void KvSCamera::onImageCome(void* data, int w, int h)
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    if (!m_streaming || !data || w != m_header.width || h != m_header.height)
        return; // another size: a resolution change is under way
    uchar* frame = frameData();
    std::memcpy(frame, data, size_t(m_header.imageSize));
    if (m_softVFlip)
        flipRows24(frame, w, h);
    if (m_softHFlip)
        mirrorRows24(frame, w, h);
    // The frame was taken now: the streaming thread gets it as it comes.
    m_pendingMs = captureClockNowMs();
    m_cameraRate.add(++m_arrived, m_pendingMs);
    m_pendingNo = m_arrived;
    m_pending = true;
    if (!m_handoverQueued) {
        m_handoverQueued = true;
        QMetaObject::invokeMethod(this, "handleFrame", Qt::QueuedConnection);
    }
}

qint64 KvSCamera::captureClockNowMs()
{
    // A frame counts as taken when the streaming thread gets it (onImageCome,
    // which stamps it with this clock).
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void KvSCamera::handleFrame()
{
    const HandlerScope scope(this);
    int width = 0, height = 0;
    qint64 captureMs = 0;
    quint64 frameNo = 0;
    {
        // The lock is held only to copy the frame out.
        std::lock_guard<std::mutex> lock(m_frameLock);
        m_handoverQueued = false;
        if (!m_pending || !m_streaming || qint64(m_work.size()) < m_header.imageSize)
            return;
        m_pending = false;
        width = m_header.width;
        height = m_header.height;
        captureMs = m_pendingMs;
        frameNo = m_pendingNo;
        std::memcpy(m_work.data(), frameData(), size_t(m_header.imageSize));
    }
    uchar* data = m_work.data();
    if (!isProcessing() && isRecording())
        writeVideoFrame(data, width, height, captureMs);
    convertFrame(data, width, height);
    showOnLiveView(data, width, height);
    if (m_onePush.isRunning())
        stepBalanceOnce(data, width, height, frameNo);
    if (m_autoCapture && !m_autoTimer)
        autoCaptureTick();
    if (isProcessing()) {
        pushToProcessor(data, width, height, 8);
    } else {
        saveIfRequested(data, width, height);
        emitCaptureIfRequested(data, width, height);
    }
    ++m_totalFrames;
    const qint64 ms = m_streamTimer.isValid() ? m_streamTimer.elapsed() : 0;
    const float fps = ms > 0 ? float(double(m_totalFrames) * 1000.0 / double(ms)) : 0.0f;
    m_deviceFps = fps;
    m_averageFps = fps;
}
