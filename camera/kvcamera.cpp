/*
 * Holds the behaviour that camera kinds share and harmless defaults for what they override. The
 * exposure range set by setExpTimeRange drives both slider conversions, and allocateFrame sets the
 * header and buffer that the frame size and the dark-field capture rely on. Status texts are built
 * on request from the counters and from the camera host. Handlers mark themselves with a
 * HandlerScope, whose depth count decides when a camera waiting for deletion may go.
 */
#include "camera/kvcamera.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <new>

#include "base/pixelhelpers.h"
#include "base/frameconvert.h"
#include "base/texttable.h"
#include "camera/kvcamerahost.h"
#include "base/timehelpers.h"
#include "camera/kvdfc.h"

KvCamera::KvCamera()
    : QObject(nullptr)
{
    // Queued calls and connections made with SIGNAL and SLOT look argument types up by name, so
    // these must be registered before such a signal is emitted.
    qRegisterMetaType<eEvent>("eEvent");
    qRegisterMetaType<eTriggerType>("eTriggerType");
    qRegisterMetaType<eAuxRectType>("eAuxRectType");
    // The processors report on their worker threads; these reach the GUI
    // thread queued.
    connect(this, &KvCamera::showStitchImage, this, &KvCamera::onShowStitchImage);
    connect(this, &KvCamera::doStitchEvent, this, &KvCamera::onDoStitchEvent);
    connect(this, &KvCamera::showEdfImage, this, &KvCamera::onShowEdfImage);
    connect(this, &KvCamera::doEdfEvent, this, &KvCamera::onDoEdfEvent);
}

KvCamera::~KvCamera()
{
    // The owner closes the camera first; these guard a camera deleted open.
    stopProcessing();
    // stopRecord is virtual, but a call from this destructor runs this class's version: the
    // derived part is already destroyed.
    stopRecord();
    deleteDfc();
}

eCameraKind KvCamera::cameraKind() const { return eCameraNone; }
QString KvCamera::title() const { return QString(); }

QString KvCamera::videoInfoText() const
{
    // The form of arg with several texts fills the places in one pass, so a percent sign in a
    // translated label is not taken for a place marker.
    return QStringLiteral("%1: %2, %3: %4")
        .arg(textById("ids_framerate"), QString::number(double(m_deviceFps), 'f', 1), textById("ids_frame"),
             QString::number(m_totalFrames));
}

int KvCamera::open() { return 1; }
bool KvCamera::isColor() const { return false; }
bool KvCamera::hasWBRect() const { return false; }
bool KvCamera::hasExpRect() const { return false; }
void KvCamera::snapToFile(bool) {}
void KvCamera::close() {}
// The record arrives with its ownership, so it is freed here even though nothing uses it.
void KvCamera::applyParams(std::unique_ptr<CameraParam>) {}
void KvCamera::startHistogram(KvHistogramCallback, void*) {}
void KvCamera::getAuxRects(QRect*, QRect*) const {}
double KvCamera::resolutionRatio(int) const { return 1.0; }
void KvCamera::applyIoConfig(const IoControlSettings&) {}
void KvCamera::resetTriggerCounter() {}
void KvCamera::setLightOn(const bool*) {}
void KvCamera::loadResolutions() {}
// -999 means that there is no reading; temperatureText tests for exactly this value and then
// returns an empty text.
float KvCamera::temperature() const { return -999.0f; }

// Sets the range that both slider conversions work with, so it must be called before them and
// again when the camera's limits change. The slider's top is the longest time in whole
// milliseconds; either output pointer may be null.
void KvCamera::setExpTimeRange(int minUs, int maxUs, int* sliderMin, int* sliderMax)
{
    m_expMinUs = minUs;
    m_expMaxUs = maxUs;
    m_sliderMax = maxUs / 1000;
    // The lowest position is where the cubic curve reaches minUs: cbrt(min * max * max) / 1000,
    // moved up to the next whole step. With 100 and 1,000,000 microseconds the root is about
    // 46,416, which gives position 47 of 1000. The product is formed in double because it would
    // overflow an int.
    const double c = std::cbrt(double(minUs) * double(maxUs) * double(maxUs));
    m_sliderMin = int(c / 1000.0 + 1.0);
    if (m_sliderMin > m_sliderMax)
        m_sliderMin = m_sliderMax;
    if (sliderMin)
        *sliderMin = m_sliderMin;
    if (sliderMax)
        *sliderMax = m_sliderMax;
}

// The time grows with the cube of the position, which leaves fine steps for short exposures: with
// a top of 1000, position 500 gives 0.125 of 1,000,000, or 125,000 microseconds. Both ends return
// the exact limits, which the curve would miss through rounding.
int KvCamera::sliderPosToExpTime(int position) const
{
    if (position == m_sliderMin)
        return m_expMinUs;
    if (position == m_sliderMax || m_sliderMax <= 0)
        return m_sliderMax <= 0 ? m_expMinUs : m_expMaxUs;
    const double r = double(position) / double(m_sliderMax);
    const double us = r * r * r * double(m_sliderMax) * 1000.0;
    const int v = int(us);
    // qBound needs an upper limit that is not below the lower one, hence the inner qMax.
    return qBound(m_expMinUs, v, qMax(m_expMinUs, m_expMaxUs));
}

// The inverse of sliderPosToExpTime, rounded down to a whole position. With a top of 1000, 10,000
// microseconds gives 215, and 215 gives back 9,938, so a value sent through both is not kept
// exactly. Negative times count as 0 and end at the lowest position.
int KvCamera::expTimeToSliderPos(int microseconds) const
{
    if (m_sliderMax <= 0)
        return 0;
    const double d = std::cbrt(qMax(0.0, double(microseconds)) / (double(m_sliderMax) * 1000.0));
    int pos = int(d * m_sliderMax);
    if (pos < m_sliderMin)
        pos = m_sliderMin;
    if (pos > m_sliderMax)
        pos = m_sliderMax;
    return pos;
}

QSize KvCamera::largestResolution() const
{
    QSize best(0, 0);
    // Only widths are compared: of two sizes equally wide the first in the list wins, and an empty
    // list gives 0 x 0.
    for (const QSize& s : m_resolutions)
        if (s.width() > best.width())
            best = s;
    return best;
}

bool KvCamera::isRecording() const
{
    // The mutex is not recursive, so code that already holds it must read m_recording directly
    // instead of calling this.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recording;
}

QString KvCamera::recordInfoText() const
{
    if (!isRecording() || !m_recordStart.isValid())
        return QString();
    // QTime carries no date. A start at 23:59:30 read at 00:00:10 gives -86,360,000 ms, and adding
    // a day makes it 40,000.
    qint64 ms = m_recordStart.msecsTo(QTime::currentTime());
    if (ms < 0)
        ms += 24LL * 3600 * 1000; // went past midnight
    uint h = 0, m = 0, s = 0, us = 0;
    int msPart = 0;
    splitMicroseconds(quint64(ms) * 1000, h, m, s, msPart, us);
    return QStringLiteral("%1: %2:%3:%4")
        .arg(textById("ids_record"), QString::number(h).rightJustified(2, QLatin1Char('0')),
             QString::number(m).rightJustified(2, QLatin1Char('0')),
             QString::number(s).rightJustified(2, QLatin1Char('0')));
}

QString KvCamera::autoCaptureInfoText() const
{
    if (!m_autoCapture)
        return QString();
    const int e = m_autoSeconds;
    // The images written: one that was taken but not written is no progress.
    const int written = qMax(0, m_autoCount - m_autoLost);
    auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    const QString clock = two(e / 3600) + QLatin1Char(':') + two((e % 3600) / 60) + QLatin1Char(':') + two(e % 60);
    QString tail;
    KvCameraHost* host = KvCameraHost::instance();
    const int total = host->timedCaptureTotalTime();
    const int count = host->timeLapseCount();
    // A total time takes precedence over an image count. With 12 images written after 3725 seconds
    // the text ends in "12; 01:02:05/02:00" for a total of 7200 seconds, "12/50; 01:02:05" for a
    // count of 50, and "12; 01:02:05" with neither.
    if (total > 0)
        tail = QString::number(written) + QStringLiteral("; ") + clock + QLatin1Char('/') + two(total / 3600)
               + QLatin1Char(':') + two((total % 3600) / 60);
    else if (count > 0)
        tail = QString::number(written) + QLatin1Char('/') + QString::number(count) + QStringLiteral("; ") + clock;
    else
        tail = QString::number(written) + QStringLiteral("; ") + clock;
    return textById("ids_dspz") + QStringLiteral(": ") + tail;
}

QString KvCamera::temperatureText(bool withLabel) const
{
    const float t = temperature();
    if (t == -999.0f)
        return QString();
    const QString label = withLabel ? textById("ids_stemp") + QStringLiteral(": ") : QString();
    return label + QString::number(double(t), 'f', 2) + textById("ids_ucelsius");
}

QImage KvCamera::makeImage(const uchar* data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return QImage();
    const qsizetype stride = frameStride24(width);
    // A QImage built on foreign memory only borrows it; copy() gives the result its own pixels, so
    // it stays valid when the frame buffer is overwritten or freed.
    return QImage(data, width, height, int(stride), QImage::Format_RGB888).copy();
}

// The buffer grows when needed but does not shrink here, and its contents are zeroed either way.
// Growing may move it, so pointers from frameData must be fetched again afterwards.
bool KvCamera::allocateFrame(int width, int height, qint64 capacity)
{
    m_rawFrame = QSize();
    m_header.setSize(qMax(0, width), qMax(0, height));
    const qint64 need = qMax(m_header.imageSize, capacity);
    try {
        if (qint64(m_frame.size()) < need)
            m_frame.assign(size_t(need), 0);
        else
            std::fill(m_frame.begin(), m_frame.end(), uchar(0));
    } catch (const std::bad_alloc&) {
        // After a failure the header says 0 x 0, in step with the empty buffer, so frameSize
        // reports no frame and startDfcCapture refuses.
        m_frame.clear();
        m_header.setSize(0, 0);
        return false;
    }
    return true;
}

void KvCamera::freeFrame()
{
    m_rawFrame = QSize();
    m_frame.clear();
    // clear() alone would keep the memory reserved. The header is left as it is, so frameSize
    // still reports the last size.
    m_frame.shrink_to_fit();
}

void KvCamera::startStreamTimer()
{
    m_streamTimer.start();
}

void KvCamera::restartStream()
{
    m_streamTimer.restart();
}

QRect KvCamera::mirroredRect(const QRect& rect, QSize frame, bool horizontal, bool vertical)
{
    if (!rect.isValid())
        return rect;
    int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    if (horizontal) {
        const int w = frame.width();
        // The edges change roles: in a frame 100 wide, left 10 and right 29 become left 70 and
        // right 89, still 20 pixels. The new left is kept aside because the next line still needs
        // the old one.
        const int nl = w - 1 - r;
        r = w - 1 - l;
        l = nl;
    }
    if (vertical) {
        const int h = frame.height();
        const int nt = h - 1 - b;
        b = h - 1 - t;
        t = nt;
    }
    return QRect(QPoint(l, t), QPoint(r, b));
}

void KvCamera::convertFrame(uchar* data, int width, int height)
{
    // flipRows24 and swapRedBlue24 in one pass.
    flipSwapRows24(data, width, height);
}

// Dark field.

KvDfc::StartResult KvCamera::startDfcCapture(int frames)
{
    if (!isOpen() || m_header.width <= 0 || m_header.height <= 0)
        return KvDfc::Refused;
    // The corrector is made at the first capture and kept for later ones until deleteDfc. It is
    // given this camera as its context, so it must not outlive it.
    if (!m_dfc)
        m_dfc = new (std::nothrow) KvDfc;
    if (!m_dfc)
        return KvDfc::Refused;
    return m_dfc->startCapture(m_header.width, m_header.height, frames, &KvCamera::dfcProgress, this);
}

void KvCamera::dfcProgress(void* context, int a, int b, const uchar* darkFrame)
{
    auto* self = static_cast<KvCamera*>(context);
    // The finished dark frame is reported as step 0 of 0, which tells receivers of the signal that
    // the capture is over; the frame itself is not passed on.
    if (darkFrame)
        emit self->dfcCaptureCallback(0, 0);
    else
        emit self->dfcCaptureCallback(a, b);
}

void KvCamera::deleteDfc()
{
    delete m_dfc;
    // Cleared so that a second call does nothing and the next capture makes a new corrector.
    m_dfc = nullptr;
}

// Handler bookkeeping.

KvCamera::HandlerScope::HandlerScope(KvCamera* camera)
    : m_camera(camera)
{
    ++m_camera->m_handlerDepth;
}

KvCamera::HandlerScope::~HandlerScope()
{
    // Handlers can nest, so only the outermost scope, which brings the depth back to 0, carries
    // out a waiting deletion. deleteLater leaves the object alive for the code still returning
    // through it.
    if (--m_camera->m_handlerDepth == 0 && m_camera->m_deleteWhenIdle) {
        m_camera->m_deleteWhenIdle = false;
        m_camera->deleteLater();
    }
}

void KvCamera::deleteWhenIdle()
{
    // While a handler runs only the flag is set, and the outermost HandlerScope acts on it.
    if (m_handlerDepth > 0)
        m_deleteWhenIdle = true;
    else
        deleteLater();
}

void KvCamera::reportLater(std::function<void(KvCameraHost*)> report)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to queue on, so the report runs at
    // once.
    if (!app) {
        report(KvCameraHost::instance());
        return;
    }
    // The application is the context object, not the camera, so the report still runs, on the
    // application's thread, after the camera has been deleted.
    QMetaObject::invokeMethod(
        app, [report] { report(KvCameraHost::instance()); }, Qt::QueuedConnection);
}

// Slots with nothing to do in the base.
void KvCamera::onAuxRectChanged(QRect, eAuxRectType) {}
void KvCamera::onAuxRectChangedFini(QRect, eAuxRectType) {}
void KvCamera::onLevelChanged(ushort*, ushort*) {}
void KvCamera::onCurHistChanneltIndexChanged(int) {}
void KvCamera::onHistDftClicked(bool) {}
void KvCamera::onHistAutoClicked(bool) {}
void KvCamera::onExpTimeValueChanged(int) {}
void KvCamera::onFocusValueChanged(int) {}
void KvCamera::onLightValueChanged(int) {}
// The caller must be ready for null, which here means that there is no record.
pCameraParam KvCamera::loadParamsCfg() { return nullptr; }
void KvCamera::saveParamsCfg() {}
void KvCamera::onSliderPressed() {}
void KvCamera::onSliderReleased() {}
// These slots are virtual, so a connection made through the base class still reaches the override
// of the actual camera kind, and a kind that lacks a control can leave its slot alone.
void KvCamera::onCurPreviewResIndexChanged(int) {}
void KvCamera::onCurSnapResIndexChanged(int) {}
void KvCamera::onRecordVideoClicked(bool) {}
void KvCamera::onCaptureImageClicked(bool) {}
void KvCamera::onAutoExpStateChanged(int) {}
void KvCamera::onLowLightCompStateChanged(int) {}
void KvCamera::onExpDftClicked(bool) {}
void KvCamera::onExpTgtValueChanged(int) {}
void KvCamera::onExpGainValueChanged(int) {}
void KvCamera::onPanelHideStatusChanged(int) {}
void KvCamera::onAWBStateChanged(int) {}
void KvCamera::onWBClicked(bool) {}
void KvCamera::onWBDftClicked(bool) {}
void KvCamera::onWBTempValueChanged(int) {}
void KvCamera::onWBTintValueChanged(int) {}
void KvCamera::onWBRValueChanged(int) {}
void KvCamera::onWBGValueChanged(int) {}
void KvCamera::onWBBValueChanged(int) {}
void KvCamera::onWBMode(int) {}
void KvCamera::onColorDftClicked(bool) {}
void KvCamera::onHueValueChanged(int) {}
void KvCamera::onSatValueChanged(int) {}
void KvCamera::onBriValueChanged(int) {}
void KvCamera::onContrastValueChanged(int) {}
void KvCamera::onGammaValueChanged(int) {}
void KvCamera::onLightFrequencyClicked(int, bool) {}
void KvCamera::onFrameSpeedLevelChanged(int) {}
void KvCamera::onColorModeClicked(int, bool) {}
void KvCamera::onSubsampleClicked(int, bool) {}
void KvCamera::onBitdepthClicked(int, bool) {}
void KvCamera::onGainClicked(int, bool) {}
void KvCamera::onVFlipClicked(bool) {}
void KvCamera::onHFlipClicked(bool) {}
void KvCamera::onSharpnessValueChanged(int) {}
void KvCamera::onDenoiseValueChanged(int) {}
void KvCamera::onMiscDftClicked() {}
void KvCamera::onCurTabWidgetIndexChanged(int) {}
void KvCamera::onImageCaptured(QImage) {}
void KvCamera::onReceiveFrame(unsigned char*) {}
void KvCamera::onCaptureModeChanged(bool) {}
void KvCamera::onTecStatusChanged(bool, int) {}
void KvCamera::onTecTempChanged(int) {}
void KvCamera::onFanSpeedLevelChanged(int) {}
void KvCamera::onEventTrigger(eTriggerType) {}
void KvCamera::onTriggerTimeChanged(qulonglong) {}
void KvCamera::onTriggerSourceChanged(int) {}
void KvCamera::onTriggerNumberChanged(int) {}
void KvCamera::onEventCome(uint, uint) {}

#include "moc_kvcamera.cpp"
