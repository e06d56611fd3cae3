// Video recording through the network SDK's video writer, and time lapse.
#include "camera/kvcamera.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>
#include <QTimer>

#include <limits>

#include "base/savesettings.h"
#include "base/texttable.h"
#include "camera/kvcamerahost.h"
#include "camera/sdkentrytable.h"
#include "kovranam_api.h"

QString KvCamera::recordFilePath()
{
    // The host shows nothing for an empty name: the warning is the one
    // message (the control panel passes it on once the call has returned).
    const QString path = KvCameraHost::instance()->makeSaveFileName(SaveSettings::Video);
    if (path.isEmpty())
        emit sendEvent(eEvtWarning, eWarnMakePath);
    return path;
}

void KvCamera::startRecord(int width, int height)
{
    if (isRecording()) {
        stopRecord();
        return;
    }
    const QString path = recordFilePath();
    if (path.isEmpty())
        return;
    // The file runs at the rate the camera takes its frames; 0 lets the
    // writer choose while the rate is not known yet.
    const double rate = cameraFrameRate() > 0 ? cameraFrameRate() : double(m_averageFps);
    const int fps = rate > 0 ? qMax(1, qRound(rate)) : 0;
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto openVideo = sdkEntry<PKovranam_OpenVideo>(&SdkEntryTable::Kovranam_OpenVideo);
        if (openVideo && width > 0 && height > 0)
            m_video = openVideo(width, height, fps, 10000000, 100, path.toUtf8().constData(), 0);
        m_videoPath = path;
        m_videoFps = fps;
        m_recordFailure.clear();
        m_videoFrames = 0;
        m_firstWrittenMs = m_lastWrittenMs = 0;
        if (m_video) {
            m_videoSize = QSize(width, height);
            m_recordFromMs = captureClockNowMs();
            m_recordStart = QTime::currentTime();
            m_recording = true;
            started = true;
        }
    }
    // Signals that may lead to a message box leave after the lock is released.
    if (started)
        emit startedRecVideo(0);
    else
        reportRecordFailure(eRecFaultCreate, false);
}

int KvCamera::closeVideoLocked()
{
    auto closeVideo = sdkEntry<PKovranam_CloseVideo>(&SdkEntryTable::Kovranam_CloseVideo);
    const int result = closeVideo ? closeVideo(m_video) : KOVRANAM_VIDEO_E_HANDLE;
    if (result > 0)
        m_videoFrames = qMax(0LL, m_videoFrames - result); // dropped behind the call
    m_video = nullptr;
    m_videoSize = QSize();
    return result;
}

void KvCamera::stopRecord()
{
    int result = 0;
    bool closed = false;
    bool empty = false;
    QString path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_recording = false;
        if (m_video) {
            result = closeVideoLocked();
            closed = true;
            empty = m_videoFrames == 0;
            path = m_videoPath;
        }
    }
    if (!closed)
        return;
    if (result >= 0 && empty) {
        // Stopped before the camera gave a frame: the file would hold no
        // video, so none is left and the user is told.
        QFile::remove(path);
        reportRecordFailure(eRecFaultNoFrames, true);
    } else if (result < 0) {
        reportRecordFailure(recordFaultOf(result), true);
    } else {
        emit stopedRecVideo(0, path);
    }
}

void KvCamera::writeVideoFrame(const uchar* data, int width, int height, qint64 captureMs)
{
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_recording || !m_video)
            return;
        // The writer takes only frames of the size it was opened with.
        if (QSize(width, height) != m_videoSize)
            return;
        // The latest frame at the start may have been taken well before it
        // (a camera held up, a slow opening of the file): the file begins
        // with the first frame taken after it.
        if (captureMs < m_recordFromMs)
            return;
        auto writeVideo = sdkEntry<PKovranam_WriteVideo>(&SdkEntryTable::Kovranam_WriteVideo);
        result = writeVideo ? writeVideo(m_video, data, (unsigned long long)qMax<qint64>(0, captureMs))
                            : KOVRANAM_VIDEO_E_HANDLE;
        if (result == 0) {
            if (++m_videoFrames == 1)
                m_firstWrittenMs = captureMs;
            m_lastWrittenMs = captureMs;
        }
        if (result < 0) {
            // A file that takes no more frames is finished at once: the
            // writer leaves what plays of it, or nothing.
            m_recording = false;
            closeVideoLocked();
        }
    }
    if (result < 0)
        reportRecordFailure(recordFaultOf(result), true);
}

qint64 KvCamera::recordedSpanMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastWrittenMs - m_firstWrittenMs;
}

qint64 KvCamera::captureClockNowMs()
{
    return std::numeric_limits<qint64>::min();
}

long long KvCamera::recordedFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_videoFrames;
}

eRecordFault KvCamera::recordFaultOf(int result)
{
    return result == KOVRANAM_VIDEO_E_NOSPACE ? eRecFaultDiskFull : eRecFaultWrite;
}

void KvCamera::reportRecordFailure(eRecordFault fault, bool started)
{
    const QString path = QDir::toNativeSeparators(m_videoPath);
    QStringList lines;
    if (fault == eRecFaultCreate) {
        lines << textWithPath("ids_reccreatefail", path);
        const QStorageInfo storage(QFileInfo(m_videoPath).absolutePath());
        if (storage.isValid() && storage.bytesAvailable() == 0)
            lines << textById("ids_recdiskfull");
    } else if (fault == eRecFaultNoFrames) {
        lines << textById("ids_recnoframes");
    } else {
        lines << textById(fault == eRecFaultDiskFull ? "ids_recdiskfull" : "ids_recwritefail");
    }
    // What is left: the frames that play, or no file at all.
    if (started)
        lines << textWithPath(QFileInfo::exists(m_videoPath) ? "ids_reckept" : "ids_recnotkept", path);
    m_recordFailure = lines.join(QLatin1Char('\n'));
    if (started)
        emit stopedRecVideo(1, m_videoPath);
    else
        emit startedRecVideo(1);
}

// Time lapse.

void KvCamera::setAutoCapture(bool on)
{
    if (m_autoCapture == on)
        return;
    m_autoCapture = on;
    KvCameraHost* host = KvCameraHost::instance();
    if (on) {
        m_autoCount = 0;
        m_autoSeconds = 0;
        m_autoLost = 0;
        const double interval = host->timeLapseInterval();
        if (interval > 0 && !m_autoTimer) {
            m_autoTimer = new QTimer(this);
            m_autoTimer->setInterval(int(interval * 1000));
            connect(m_autoTimer, &QTimer::timeout, this, &KvCamera::autoCaptureTick);
            const int lead = host->timedCaptureOption();
            if (lead > 0)
                QTimer::singleShot(qMax(0, int((interval - lead) * 1000)), this, [this] { startLightTimer(); });
            m_autoTimer->start();
        }
    } else {
        if (m_lightTimer) {
            m_lightTimer->stop();
            delete m_lightTimer;
            m_lightTimer = nullptr;
        }
        if (m_autoTimer) {
            m_autoTimer->stop();
            delete m_autoTimer;
            m_autoTimer = nullptr;
        }
    }
}

void KvCamera::autoCaptureTick()
{
    if (!m_autoCapture)
        return;
    const HandlerScope scope(this);
    KvCameraHost* host = KvCameraHost::instance();
    const int n = host->timeLapseCount();
    const int total = host->timedCaptureTotalTime();
    const int i = m_autoTimer ? m_autoTimer->interval() / 1000 : 0;
    const int limit = total - i;
    const bool take = (total > 0 && m_autoSeconds < limit) || (n > 0 && m_autoCount < n) || (total <= 0 && n <= 0);
    if (!take) {
        emit imageAutoCaptured(QImage());
        return;
    }
    ++m_autoCount;
    m_autoSeconds += i;
    emit imageAutoCaptured(makeImage(rgbFrame(), m_header.width, m_header.height));
    if ((n > 0 && m_autoCount >= n) || (total > 0 && m_autoSeconds >= limit))
        emit imageAutoCaptured(QImage());
}

void KvCamera::startLightTimer()
{
    if (!m_autoCapture)
        return;
    lightOnTick();
    const double interval = KvCameraHost::instance()->timeLapseInterval();
    if (interval > 0 && !m_lightTimer) {
        m_lightTimer = new QTimer(this);
        m_lightTimer->setInterval(int(interval * 1000));
        connect(m_lightTimer, &QTimer::timeout, this, &KvCamera::lightOnTick);
        m_lightTimer->start();
    }
}

void KvCamera::lightOnTick()
{
    if (!m_autoCapture)
        return;
    const bool on = true;
    setLightOn(&on);
    const int lead = KvCameraHost::instance()->timedCaptureOption();
    QTimer::singleShot(lead * 2000, this, [this] {
        if (m_autoCapture) {
            const bool off = false;
            setLightOn(&off);
        }
    });
}
