// The sCMOS camera on the simulated video-input layer: open, frames to the
// live page, resolution change, stills, recording, the stored rectangles,
// the mains frequency, the exposure slider, and white balance by the
// device's one-shot and its automatic balance.
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include "base/settingsstore.h"
#include "camera/kvscamera.h"
#include "camera/scmos/kvscmoscamerawin.h"
#include "camera/scmos/kvscmoswin.h"
#include "kvvideoinput.h"
#include "support_camera.h"
#include "tests/support/picturecast.h"
#include "tests/support/videoprobe.h"

namespace {
// Index of each device in the control file's list below.
enum Dev { Plain, CamB, CamC, K4, K6, CamG, CamH, CamA, CamD, CamE, CamF, CamJ, K5, K5b };
const char* kDevices = "plain, camB, camC, k4, k6, camG, camH, camA, camD, camE, camF, camJ, k5, k5b";

QPair<QString, QString> entryOf(int index)
{
    const auto list = KVSCMOSCAMERAWIN::instance()->enumerate();
    const char* pid[] = {"pid_1200", "pid_130e", "pid_1306", "pid_1410", "pid_1610", "pid_1302", "pid_1309",
                         "pid_130b", "pid_1308", "pid_1304", "pid_1301", "pid_130c", "pid_1510", "pid_1511"};
    for (const auto& e : list)
        if (e.first.contains(QLatin1String(pid[index])))
            return e;
    return {};
}

// A proc-amp property of the standard device, read as a second client;
// -1 when it cannot be read.
long plainProcAmp(long property, long* flags = nullptr)
{
    std::shared_ptr<kvvin::DeviceMoniker> m;
    std::shared_ptr<kvvin::SourceFilter> source;
    if (kvvin::parseDisplayName(entryOf(Plain).first.toStdString(), &m) < 0 || m->bindSource(&source) < 0)
        return -1;
    long v = -1, f = 0;
    source->procAmp()->get(property, &v, &f);
    if (flags)
        *flags = f;
    return v;
}

long plainPowerLine()
{
    return plainProcAmp(kvvin::kPowerLineFrequency);
}
} // namespace

class TestScmosCamera : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensAndStreamsToTheLivePage_data();
    void opensAndStreamsToTheLivePage();
    void resolutionChangeKeepsStreaming();
    void stillAndRecording();
    void failedStartIsAFailedOpen();
    void rectanglesInPerMille_data();
    void rectanglesInPerMille();
    void storedRectanglesDoNotDrift();
    void flippedRectangleReachesTheDevice();
    void rectanglesStayPutAtEveryPanelShow();
    void rectangleRoundTripAtANonIntegerScale();
    void mainsFrequencyRoundTrip();
    void exposureSliderOfKind3();
    void exposurePastTheRegisterIsClampedAndReported();
    void softwareFlipOnlyWhereTheDeviceCannot();
    void autoExposureStoresButDoesNotWrite();
    void autoExposurePollShowsTheTimeAndUntickingKeepsIt();
    void temperatureWhileAutomaticIsStoredNotWritten();
    void oneShotWhiteBalanceTakesOutTheLamp_data();
    void oneShotWhiteBalanceTakesOutTheLamp();
    void untickingAutomaticWhiteBalanceKeepsWhatItReached_data();
    void untickingAutomaticWhiteBalanceKeepsWhatItReached();
};

void TestScmosCamera::initTestCase()
{
    QVERIFY(loadSimulatedSdk());
    writeSimConfig(QStringLiteral("[kvvideoinput]\ndevices = %1\nfps = 30\n").arg(QLatin1String(kDevices)));
    kvvin::sim::reload();
    QCOMPARE(KVSCMOSCAMERAWIN::instance()->enumerate().size(), 14);
}

void TestScmosCamera::opensAndStreamsToTheLivePage_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<eCameraKind>("kind");
    QTest::newRow("kind 3, MJPG") << int(Plain) << eScmosStandard;
    QTest::newRow("kind 3, model C") << int(CamC) << eScmosStandard;
    QTest::newRow("kind 4") << int(K4) << eScmosSelector;
    QTest::newRow("kind 6") << int(K6) << eScmosRegister6;
}

void TestScmosCamera::opensAndStreamsToTheLivePage()
{
    QFETCH(int, device);
    TestCameraHost host;
    CountingPage page;
    host.page = &page;
    KvSCamera cam(entryOf(device));
    QCOMPARE(cam.open(), 0);
    QTEST(cam.cameraKind(), "kind");
    QVERIFY(cam.frameSize().width() > 0);
    QCOMPARE(cam.frameSize(), cam.device()->frameSize());
    QCOMPARE(cam.resolutions(), cam.device()->resolutions());
    QTRY_VERIFY_WITH_TIMEOUT(page.frames >= 3, kFrameWaitMs);
    QCOMPARE(page.last.size(), cam.frameSize());
    QCOMPARE(cam.hasWBRect(), cam.cameraKind() == eScmosRegister6);
    QCOMPARE(cam.hasExpRect(), device == CamC);
    QVERIFY(cam.title().contains(entryOf(device).second));
    cam.close();
    QVERIFY(!cam.isOpen());
    const int after = page.frames;
    // Closed, the device's thread has ended: a hand-over it queued before
    // finds the camera closed.
    QVERIFY(kvtest::roundTrip());
    QCOMPARE(page.frames, after);
}

void TestScmosCamera::resolutionChangeKeepsStreaming()
{
    TestCameraHost host;
    CountingPage page;
    host.page = &page;
    KvSCamera cam(entryOf(CamC));
    QCOMPARE(cam.open(), 0);
    QSignalSpy events(&cam, &KvCamera::sendEvent);
    const QSize second = cam.resolutions().at(1);
    cam.onCurPreviewResIndexChanged(1);
    QCOMPARE(cam.frameSize(), second);
    bool changed = false;
    for (const auto& e : events)
        changed |= e.at(0).value<eEvent>() == eEvtResolutionChanged;
    QVERIFY(changed);
    QTRY_VERIFY_WITH_TIMEOUT(page.last.size() == second, kFrameWaitMs);
    cam.onCurPreviewResIndexChanged(0);
    QTRY_VERIFY_WITH_TIMEOUT(page.last.size() == cam.resolutions().at(0), kFrameWaitMs);
    cam.close();
}

void TestScmosCamera::stillAndRecording()
{
    TestCameraHost host;
    CountingPage page;
    host.page = &page;
    KvSCamera cam(entryOf(K4));
    QCOMPARE(cam.open(), 0);
    QSignalSpy stills(&cam, &KvCamera::imageCaptured);
    cam.onCaptureImageClicked();
    QVERIFY(stills.wait(kFrameWaitMs));
    QCOMPARE(stills.first().first().value<QImage>().size(), cam.frameSize());

    QSignalSpy started(&cam, &KvCamera::startedRecVideo);
    QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
    cam.onRecordVideoClicked();
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().first().toInt(), 0);
    const int from = page.frames;
    QTRY_VERIFY_WITH_TIMEOUT(page.frames >= from + 8, kFrameWaitMs);
    cam.onRecordVideoClicked();
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(stopped.first().first().toInt(), 0);
    const QString path = stopped.first().at(1).toString();
    QVERIFY(path.endsWith(QLatin1String(".mp4")));
    QVERIFY(kvtest::probeVideo(path).frames > 0);
    cam.close();
}

void TestScmosCamera::failedStartIsAFailedOpen()
{
    kvvin::sim::setRunFails(Plain, true);
    KvSCamera cam(entryOf(Plain));
    QCOMPARE(cam.open(), 1);
    QVERIFY(!cam.isOpen());
    kvvin::sim::setRunFails(Plain, false);
    KvSCamera gone(qMakePair(QStringLiteral("\\\\?\\usb#vid_2ca7&pid_1200#nothing"), QStringLiteral("x")));
    QCOMPARE(gone.open(), 1);
}

void TestScmosCamera::rectanglesInPerMille_data()
{
    QTest::addColumn<int>("perMille");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("edge");
    // 400 to 600 per mille of 2048 x 1536.
    QTest::newRow("left") << 400 << 2048 << 819;
    QTest::newRow("right") << 600 << 2048 << 1228;
    QTest::newRow("top") << 400 << 1536 << 614;
    QTest::newRow("bottom") << 600 << 1536 << 921;
    QTest::newRow("narrow frame") << 401 << 640 << 256;
}

void TestScmosCamera::rectanglesInPerMille()
{
    QFETCH(int, perMille);
    QFETCH(int, size);
    QFETCH(int, edge);
    QCOMPARE(KvSCamera::edgeFromPerMille(perMille, size), edge);
    // Saved back: the stored value, not one less (no drift per open).
    if (size >= 1000)
        QCOMPARE(KvSCamera::perMilleFromEdge(edge, size), perMille);
    const int saved = KvSCamera::perMilleFromEdge(edge, size);
    QCOMPARE(KvSCamera::edgeFromPerMille(saved, size), edge);
}

void TestScmosCamera::storedRectanglesDoNotDrift()
{
    TestCameraHost host;
    const auto entry = entryOf(CamC);
    const QByteArray group = entry.second.toUtf8();
    writeSetting(group.constData(), "ExpRectLeftP", 333);
    writeSetting(group.constData(), "WBRectRightP", 777);
    for (int round = 0; round < 3; ++round) {
        KvSCamera cam(entry);
        QCOMPARE(cam.open(), 0);
        cam.close(); // saves
    }
    QCOMPARE(readSettingInRange(group.constData(), "ExpRectLeftP", -1, -1, 1000), 333);
    QCOMPARE(readSettingInRange(group.constData(), "WBRectRightP", -1, -1, 1000), 777);
}

void TestScmosCamera::flippedRectangleReachesTheDevice()
{
    TestCameraHost host;
    KvSCamera cam(entryOf(K6));
    QCOMPARE(cam.open(), 0);
    cam.onHFlipClicked(true);
    cam.onAuxRectChanged(QRect(QPoint(100, 20), QPoint(199, 79)), eAuxRectWhiteBalance);
    // Register 6 (x) and 7 (width) of the kind-6 convention.
    std::shared_ptr<kvvin::DeviceMoniker> m;
    std::shared_ptr<kvvin::SourceFilter> source;
    QVERIFY(kvvin::parseDisplayName(cam.devicePath().toStdString(), &m) >= 0 && m->bindSource(&source) >= 0);
    auto reg = [&](int n) {
        long v = -1, f = 0;
        source->cameraControl()->set(kvvin::kRoll, n, 0);
        source->cameraControl()->get(kvvin::kZoom, &v, &f);
        return v;
    };
    // Pixel x mirrors to w - 1 - x: pixels 100 to 199 are w - 200 to w - 101.
    const int w = cam.frameSize().width();
    QCOMPARE(reg(6), long(w - 200));
    QCOMPARE(reg(7), 100L);
    QRect exp, wb;
    cam.getAuxRects(&exp, &wb);
    QCOMPARE(wb, QRect(QPoint(100, 20), QPoint(199, 79)));
    // A rectangle from the left edge ends at the frame's last pixel, not past it.
    cam.onAuxRectChanged(QRect(QPoint(0, 20), QPoint(99, 79)), eAuxRectWhiteBalance);
    QCOMPARE(reg(6), long(w - 100));
    QCOMPARE(reg(6) + reg(7), long(w));
    cam.onHFlipClicked(false);
    cam.close();
}

void TestScmosCamera::rectanglesStayPutAtEveryPanelShow()
{
    TestCameraHost host;
    KvSCamera cam(entryOf(CamC));
    QCOMPARE(cam.open(), 0);
    cam.onHFlipClicked(false);
    cam.onVFlipClicked(false);
    const QRect wb(QPoint(100, 60), QPoint(400, 300)), ex(QPoint(700, 200), QPoint(1000, 500));
    cam.onAuxRectChanged(wb, eAuxRectWhiteBalance);
    cam.onAuxRectChanged(ex, eAuxRectExposure);
    // The flips mirror what the page shows, once: the rectangles stay over
    // the same part of the picture.
    const QSize size = cam.frameSize();
    const QRect wbFlipped(QPoint(size.width() - 1 - 400, size.height() - 1 - 300),
                          QPoint(size.width() - 1 - 100, size.height() - 1 - 60));
    const QRect exFlipped(QPoint(size.width() - 1 - 1000, size.height() - 1 - 500),
                          QPoint(size.width() - 1 - 700, size.height() - 1 - 200));
    cam.onHFlipClicked(true);
    cam.onVFlipClicked(true);
    for (int show = 0; show < 3; ++show) {
        cam.onPanelHideStatusChanged(show % 2 ? eHideWhiteBalance : eHideExposure);
        QRect e, w;
        cam.getAuxRects(&e, &w);
        QCOMPARE(w, wbFlipped);
        QCOMPARE(e, exFlipped);
    }
    cam.onHFlipClicked(false);
    cam.onVFlipClicked(false);
    cam.onPanelHideStatusChanged(eHideWhiteBalance);
    QRect e, w;
    cam.getAuxRects(&e, &w);
    QCOMPARE(w, wb);
    QCOMPARE(e, ex);
    cam.close();
}

void TestScmosCamera::rectangleRoundTripAtANonIntegerScale()
{
    // Model G at 1280 x 720 of its 1920 x 1080 sensor: the auto-exposure
    // rectangle comes back from the device as it was set, at every show.
    TestCameraHost host;
    KvSCamera cam(entryOf(CamG));
    QCOMPARE(cam.open(), 0);
    cam.onHFlipClicked(false);
    cam.onVFlipClicked(false);
    cam.onCurPreviewResIndexChanged(1);
    QCOMPARE(cam.frameSize(), QSize(1280, 720));
    for (const QRect& r : {QRect(QPoint(101, 51), QPoint(301, 251)), QRect(QPoint(333, 7), QPoint(1277, 715))}) {
        cam.onAuxRectChanged(r, eAuxRectExposure);
        cam.onPanelHideStatusChanged(eHideExposure);
        QRect e;
        cam.getAuxRects(&e, nullptr);
        QCOMPARE(e, r);
    }
    cam.onCurPreviewResIndexChanged(0);
    cam.close();
}

void TestScmosCamera::mainsFrequencyRoundTrip()
{
    TestCameraHost host;
    {
        KvSCamera cam(entryOf(Plain));
        QCOMPARE(cam.open(), 0);
        // Index 0 (60 Hz) passes 1 to the device and is stored as 0.
        cam.onLightFrequencyClicked(eLightAc60);
        QCOMPARE(cam.currentParams()[CameraParam::PowerFrequency].value, qint64(eLightAc60));
        QCOMPARE(plainPowerLine(), 2L); // the standard property's 60 Hz
        cam.close();
    }
    KvSCamera again(entryOf(Plain));
    QCOMPARE(again.open(), 0);
    // The next open applies 60 Hz again and reads it back as index 0.
    QCOMPARE(plainPowerLine(), 2L);
    QCOMPARE(again.currentParams()[CameraParam::PowerFrequency].value, qint64(eLightAc60));
    again.onLightFrequencyClicked(eLightAc50);
    QCOMPARE(plainPowerLine(), 1L);
    again.close();
}

void TestScmosCamera::exposureSliderOfKind3()
{
    TestCameraHost host;
    KvSCamera cam(entryOf(Plain));
    QCOMPARE(cam.open(), 0);
    int lo = 0, hi = 0;
    cam.setExpTimeRange(100, 2000000, &lo, &hi);
    QCOMPARE(lo, 1);
    QCOMPARE(hi, 15);
    QCOMPARE(cam.sliderPosToExpTime(15), 2000000);
    QCOMPARE(cam.expTimeToSliderPos(2000000), 15);
    QCOMPARE(cam.expTimeToSliderPos(cam.sliderPosToExpTime(8)), 8);
    cam.close();
}

void TestScmosCamera::exposurePastTheRegisterIsClampedAndReported()
{
    TestCameraHost host;
    KvSCamera cam(entryOf(CamB));
    QCOMPARE(cam.open(), 0);
    const ParamItem range = cam.currentParams()[CameraParam::ExposureTime];
    QVERIFY(range.supported);
    QCOMPARE(range.max, 970888);
    cam.onAutoExpStateChanged(Qt::Unchecked);
    QSignalSpy events(&cam, &KvCamera::sendEvent);
    cam.onExpTimeValueChanged(2000000);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().at(0).value<eEvent>(), eEvtExposureTime);
    QCOMPARE(events.first().at(1).toInt(), 970888);
    QCOMPARE(cam.currentParams()[CameraParam::ExposureTime].value, 970888);
    QVERIFY(qAbs(cam.device()->exposureTime() - 970888) < 20);
    cam.close();
}

void TestScmosCamera::softwareFlipOnlyWhereTheDeviceCannot()
{
    TestCameraHost host;
    KvSCamera plain(entryOf(Plain));
    QCOMPARE(plain.open(), 0);
    QVERIFY(plain.deviceCannotFlipV() && plain.deviceCannotFlipH());
    plain.close();
    KvSCamera unit(entryOf(CamC));
    QCOMPARE(unit.open(), 0);
    QVERIFY(!unit.deviceCannotFlipV() && !unit.deviceCannotFlipH());
    unit.close();
    // Model H's sensor refuses the horizontal flip: that one is software.
    KvSCamera h(entryOf(CamH));
    QCOMPARE(h.open(), 0);
    QVERIFY(!h.deviceCannotFlipV());
    QVERIFY(h.deviceCannotFlipH());
    h.close();
}

void TestScmosCamera::autoExposureStoresButDoesNotWrite()
{
    TestCameraHost host;
    KvSCamera cam(entryOf(K4));
    QCOMPARE(cam.open(), 0);
    // The device's own automatic exposure holds still: what the device
    // holds is what the camera wrote.
    kvvin::sim::setAutomaticsHeld(K4, true);
    cam.onAutoExpStateChanged(Qt::Unchecked);
    cam.onExpTimeValueChanged(40);
    QCOMPARE(cam.device()->exposureTime(), 40);
    cam.onAutoExpStateChanged(Qt::Checked);
    QSignalSpy events(&cam, &KvCamera::sendEvent);
    cam.onExpTimeValueChanged(80);
    QCOMPARE(events.size(), 1);
    QCOMPARE(cam.currentParams()[CameraParam::ExposureTime].value, 80);
    QCOMPARE(cam.device()->exposureTime(), 40);
    cam.onAutoExpStateChanged(Qt::Unchecked);
    kvvin::sim::setAutomaticsHeld(K4, false);
    cam.close();
}

namespace {
double meanLightness(const QImage& image)
{
    double sum = 0;
    int n = 0;
    for (int y = image.height() / 8; y < image.height() * 7 / 8; y += 8)
        for (int x = image.width() / 8; x < image.width() * 7 / 8; x += 8) {
            sum += QColor(image.pixel(x, y)).lightness();
            ++n;
        }
    return n ? sum / n : 0;
}
} // namespace

void TestScmosCamera::autoExposurePollShowsTheTimeAndUntickingKeepsIt()
{
    TestCameraHost host;
    CountingPage page;
    host.page = &page;
    KvSCamera cam(entryOf(Plain));
    QCOMPARE(cam.open(), 0);
    // A long exposure by hand (2^-1 s), then automatic exposure.
    cam.onAutoExpStateChanged(Qt::Unchecked);
    cam.onExpTimeValueChanged(500000);
    QCOMPARE(cam.device()->exposureTime(), 500000);
    QSignalSpy events(&cam, &KvCamera::sendEvent);
    cam.onAutoExpStateChanged(Qt::Checked);
    // The 500 ms poll reports the times automatic exposure reaches, and
    // they are what the device holds.
    auto lastReported = [&events] {
        int t = -1;
        for (const auto& e : events)
            if (e.at(0).value<eEvent>() == eEvtExposureReported)
                t = e.at(1).toInt();
        return t;
    };
    QTRY_VERIFY_WITH_TIMEOUT(lastReported() > 0 && lastReported() < 500000, kFrameWaitMs);
    // Settled: the device holds the same time over three of its frames.
    int settled = -1;
    long long since = 0;
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        const int now = cam.device()->exposureTime();
        const long long frames = kvvin::sim::framesDelivered(Plain);
        if (now != settled) {
            settled = now;
            since = frames;
        }
        return frames >= since + 3;
    }(), kFrameWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(int(cam.currentParams()[CameraParam::ExposureTime].value), settled, kFrameWaitMs);
    QVERIFY(settled < 500000);
    int framesBefore = page.frames;
    QTRY_VERIFY_WITH_TIMEOUT(page.frames >= framesBefore + 2, kFrameWaitMs);
    const double automatic = meanLightness(page.last);

    // Unticking keeps the time automatic exposure reached: the device and
    // the camera hold it, and the picture does not jump.
    cam.onAutoExpStateChanged(Qt::Unchecked);
    QCOMPARE(cam.device()->exposureTime(), settled);
    QCOMPARE(int(cam.currentParams()[CameraParam::ExposureTime].value), settled);
    framesBefore = page.frames;
    QTRY_VERIFY_WITH_TIMEOUT(page.frames >= framesBefore + 3, kFrameWaitMs);
    QVERIFY2(qAbs(meanLightness(page.last) - automatic) < 20,
             qPrintable(QStringLiteral("%1 then %2").arg(automatic).arg(meanLightness(page.last))));
    cam.close();
}

namespace {
using kvtest::PictureCast;

// Exposure and gain by hand at the device's defaults: the background lit,
// not clipped, whatever an earlier run stored.
void exposeAtDefaults(KvSCamera& cam)
{
    cam.onAutoExpStateChanged(Qt::Unchecked);
    cam.onExpTimeValueChanged(int(cam.defaultParams()[CameraParam::ExposureTime].value));
    cam.onExpGainValueChanged(int(cam.defaultParams()[CameraParam::ExposureAGain].value));
}

// A frame that left the camera after what was set before the call.
QImage freshFrame(const CountingPage& page)
{
    const int from = page.frames;
    if (!QTest::qWaitFor([&] { return page.frames >= from + 3; }, kFrameWaitMs))
        return QImage();
    return page.last.copy();
}

// The white-balance entries a camera supports, and what its device holds for each.
const int kWbEntries[] = {CameraParam::WhiteBalanceTemp, CameraParam::WhiteBalanceR, CameraParam::WhiteBalanceG,
                          CameraParam::WhiteBalanceB};

QList<int> deviceWhiteBalance(KvSCamera& cam)
{
    KVSCMOSWIN* d = cam.device();
    QList<int> v;
    for (int entry : kWbEntries) {
        if (!cam.currentParams()[entry].supported)
            continue;
        switch (entry) {
        case CameraParam::WhiteBalanceTemp: v << d->wbTemp(); break;
        case CameraParam::WhiteBalanceR: v << d->redGain(); break;
        case CameraParam::WhiteBalanceG: v << d->greenGain(); break;
        default: v << d->blueGain(); break;
        }
    }
    return v;
}

QList<int> cameraWhiteBalance(const KvSCamera& cam)
{
    QList<int> v;
    for (int entry : kWbEntries)
        if (cam.currentParams()[entry].supported)
            v << int(cam.currentParams()[entry].value);
    return v;
}

QString listText(const QList<int>& v)
{
    QStringList s;
    for (int x : v)
        s << QString::number(x);
    return s.join(QLatin1Char(' '));
}

int lastReported(const QSignalSpy& events, eEvent code)
{
    int v = -1;
    for (const auto& e : events)
        if (e.at(0).value<eEvent>() == code)
            v = e.at(1).toInt();
    return v;
}
} // namespace

void TestScmosCamera::temperatureWhileAutomaticIsStoredNotWritten()
{
    TestCameraHost host;
    CountingPage page;
    host.page = &page;
    KvSCamera cam(entryOf(Plain));
    QCOMPARE(cam.open(), 0);
    exposeAtDefaults(cam);
    cam.onAWBStateChanged(0);
    cam.onWBTempValueChanged(6500);
    QCOMPARE(cam.device()->wbTemp(), 6500);
    cam.onAWBStateChanged(1);
    // The panel sends back each temperature the poll reports: stored and
    // reported, but automatic balance goes on.
    QSignalSpy events(&cam, &KvCamera::sendEvent);
    cam.onWBTempValueChanged(6000);
    QCOMPARE(events.size(), 1);
    QCOMPARE(lastReported(events, eEvtTemperature), 6000);
    QCOMPARE(cam.currentParams()[CameraParam::WhiteBalanceTemp].value, 6000);
    long flags = 0;
    plainProcAmp(kvvin::kWhiteBalance, &flags);
    QCOMPARE(flags, long(kvvin::kFlagAuto));
    // It takes the lamp's colour out of the picture.
    QTRY_VERIFY_WITH_TIMEOUT(kvtest::brightestQuarterCast(freshFrame(page)).neutralWithin(0.03), kFrameWaitMs);
    cam.onAWBStateChanged(0);
    cam.close();
}

void TestScmosCamera::oneShotWhiteBalanceTakesOutTheLamp_data()
{
    QTest::addColumn<int>("device");
    const QPair<const char*, int> models[] = {{"XA", CamA}, {"XB", CamB}, {"XC", CamC}, {"XD", CamD},
                                             {"XE", CamE}, {"XF", CamF}, {"XG", CamG}, {"XH", CamH},
                                             {"XJ", CamJ}, {"K4", K4},     {"K5", K5},     {"K5B", K5b},
                                             {"K6 (white-balance region)", K6}};
    for (const auto& m : models)
        QTest::newRow(m.first) << m.second;
}

void TestScmosCamera::oneShotWhiteBalanceTakesOutTheLamp()
{
    QFETCH(int, device);
    TestCameraHost host;
    CountingPage page;
    host.page = &page;
    KvSCamera cam(entryOf(device));
    QCOMPARE(cam.open(), 0);
    exposeAtDefaults(cam);
    // The picture where the camera measures it: its white-balance region
    // (here most of the frame, so that the slow drift of the specimen
    // changes little of what lies in it), or the brightest quarter of the
    // picture, its lit background.
    const QSize size = cam.frameSize();
    const QRect region(size.width() / 20, size.height() / 20, size.width() * 9 / 10, size.height() * 9 / 10);
    if (cam.hasWBRect())
        cam.onAuxRectChanged(region, eAuxRectWhiteBalance);
    auto castOf = [&](const QImage& frame) {
        return cam.hasWBRect() ? kvtest::regionCast(frame, region) : kvtest::brightestQuarterCast(frame);
    };
    // By hand at the device's default gains, the lamp's warm colour shows
    // (where the device's defaults run automatic balance, the defaults
    // bring it back: it is held still until it is off again).
    cam.onAWBStateChanged(0);
    QVERIFY(kvvin::sim::setAutomaticsHeld(device, true));
    cam.onWBDftClicked();
    cam.onAWBStateChanged(0);
    kvvin::sim::setAutomaticsHeld(device, false);
    const PictureCast lamp = castOf(freshFrame(page));
    QVERIFY2(lamp.rg > 1.05 && !lamp.neutralWithin(0.05), qPrintable(lamp.text()));

    // The one-shot takes it out over a few frames: the background is neutral.
    QSignalSpy events(&cam, &KvCamera::sendEvent);
    cam.onWBClicked();
    QVERIFY(QTest::qWaitFor([&] { return !cam.isBalancingOnce(); }, kFrameWaitMs));
    const PictureCast balanced = castOf(freshFrame(page));
    QVERIFY2(balanced.neutralWithin(0.02), qPrintable(balanced.text()));
    // The camera holds and reports the gains the device uses, with
    // automatic balance off.
    const int entries[3] = {CameraParam::WhiteBalanceR, CameraParam::WhiteBalanceG, CameraParam::WhiteBalanceB};
    const eEvent codes[3] = {eEvtRedGain, eEvtGreenGain, eEvtBlueGain};
    auto deviceGains = [&] {
        const int held[3] = {cam.device()->redGain(), cam.device()->greenGain(), cam.device()->blueGain()};
        QList<int> v;
        for (int i = 0; i < 3; ++i)
            if (cam.currentParams()[entries[i]].supported)
                v << held[i];
        return v;
    };
    QList<int> gains;
    for (int i = 0; i < 3; ++i) {
        if (!cam.currentParams()[entries[i]].supported)
            continue;
        gains << int(cam.currentParams()[entries[i]].value);
        QCOMPARE(lastReported(events, codes[i]), gains.last());
    }
    QCOMPARE(gains, deviceGains());
    QCOMPARE(cam.currentParams()[CameraParam::AutoWhiteBalance].value, 0);
    QCOMPARE(lastReported(events, eEvtAutoWhiteBalance), 0);
    // Made once: the gains stay while the picture goes on.
    const PictureCast later = castOf(freshFrame(page));
    QVERIFY2(later.neutralWithin(0.02), qPrintable(later.text()));
    QCOMPARE(deviceGains(), gains);
    cam.close();
}

namespace {
// How a camera's automatic white balance is switched: its on/off slot, or
// the white-balance mode (0 manual, 1 global automatic).
enum class AutoSwitch { State, Mode };
} // namespace
Q_DECLARE_METATYPE(AutoSwitch)

void TestScmosCamera::untickingAutomaticWhiteBalanceKeepsWhatItReached_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<AutoSwitch>("via");
    QTest::newRow("standard, colour temperature") << int(Plain) << AutoSwitch::State;
    QTest::newRow("extension units, gains") << int(CamC) << AutoSwitch::State;
    QTest::newRow("kind 4, manual mode") << int(K4) << AutoSwitch::Mode;
    QTest::newRow("kind 5, manual mode") << int(K5) << AutoSwitch::Mode;
    QTest::newRow("kind 5 (second line), manual mode") << int(K5b) << AutoSwitch::Mode;
    QTest::newRow("kind 6, manual") << int(K6) << AutoSwitch::State;
}

void TestScmosCamera::untickingAutomaticWhiteBalanceKeepsWhatItReached()
{
    QFETCH(int, device);
    QFETCH(AutoSwitch, via);
    TestCameraHost host;
    CountingPage page;
    host.page = &page;
    // Opened with automatic white balance on, whatever an earlier run stored.
    const auto entry = entryOf(device);
    writeSetting(entry.second.toUtf8().constData(), "AutoWhiteBalance", 1);
    KvSCamera cam(entry);
    QCOMPARE(cam.open(), 0);
    exposeAtDefaults(cam);
    auto automatic = [&](bool on) {
        if (via == AutoSwitch::State)
            cam.onAWBStateChanged(on ? 1 : 0);
        else
            cam.onWBMode(on ? eWbGlobal : eWbManual);
    };
    // By hand far from the balance (the device's default gains, the
    // warmest colour temperature), then automatic.
    automatic(false);
    QVERIFY(kvvin::sim::setAutomaticsHeld(device, true));
    cam.onWBDftClicked();
    automatic(false);
    kvvin::sim::setAutomaticsHeld(device, false);
    const ParamItem temp = cam.currentParams()[CameraParam::WhiteBalanceTemp];
    if (temp.supported)
        cam.onWBTempValueChanged(int(temp.max));
    const QList<int> byHand = deviceWhiteBalance(cam);
    automatic(true);
    // Settled: the device holds the same balance over three of its frames,
    // and the camera's poll has reported it.
    QList<int> settled;
    long long since = 0;
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        const QList<int> now = deviceWhiteBalance(cam);
        const long long frames = kvvin::sim::framesDelivered(device);
        if (now != settled) {
            settled = now;
            since = frames;
        }
        return frames >= since + 3 && cameraWhiteBalance(cam) == settled;
    }(), kFrameWaitMs);
    QVERIFY2(settled != byHand, qPrintable(listText(settled)));
    const PictureCast reached = kvtest::brightestQuarterCast(freshFrame(page));

    // Unticked, the device keeps the balance reached, the camera reports
    // it, and the picture's colour stays.
    automatic(false);
    QVERIFY2(deviceWhiteBalance(cam) == settled,
             qPrintable(listText(settled) + QStringLiteral(" then ") + listText(deviceWhiteBalance(cam))));
    QCOMPARE(cameraWhiteBalance(cam), settled);
    const PictureCast after = kvtest::brightestQuarterCast(freshFrame(page));
    QVERIFY2(after.sameWithin(reached, 0.01),
             qPrintable(reached.text() + QStringLiteral(" then ") + after.text()));
    cam.close();
}

QTEST_MAIN(TestScmosCamera)
#include "tst_scmoscamera.moc"
