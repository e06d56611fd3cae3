// Stills, quick saves and recordings of a simulated USB camera.
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "camera/kvucamera.h"
#include "camera/sdkentrytable.h"
#include "measure/kvmeasureio.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvvideoview.h"
#include "support_camera.h"
#include "../simunplug.h"

namespace {

// The simulated test pattern in top-down coordinates: blue = x & 255,
// green = y & 255, red from the high bits of both.
bool showsPattern(const QImage& image)
{
    if (image.size() != QSize(648, 486))
        return false;
    const QPoint probes[] = {{0, 0}, {300, 5}, {5, 400}, {647, 485}};
    for (const QPoint& p : probes) {
        const QRgb c = image.pixel(p);
        if (qBlue(c) != (p.x() & 255) || qGreen(c) != (p.y() & 255)
            || qRed(c) != 0x80 + ((p.x() >> 8) & 0x0f) + (((p.y() >> 8) << 4) & 0x70))
            return false;
    }
    return true;
}

quint32 le32(const QByteArray& b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
           | quint32(uchar(b[at + 3])) << 24;
}

} // namespace

class TestUsbCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        writeSimConfig(QStringLiteral("[kovracam]\ncameras = colour, mono\n"));
        QVERIFY(loadSimulatedSdk());
    }

    void stillAtTheStillResolution()
    {
        TestCameraHost host;
        UsbDeviceInfo info;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &info));
        KvUCamera cam(info);
        QCOMPARE(cam.open(), 0);
        cam.onCurPreviewResIndexChanged(2);
        QCOMPARE(cam.frameSize(), QSize(648, 486));
        cam.onCurSnapResIndexChanged(0);
        QSignalSpy stills(&cam, &KvCamera::imageCaptured);
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        cam.onCaptureImageClicked();
        QVERIFY(waitUntil([&] { return stills.count() > 0; }, kFrameWaitMs));
        const QImage still = stills.at(0).at(0).value<QImage>();
        QCOMPARE(still.size(), QSize(2592, 1944));
        QCOMPARE(still.format(), QImage::Format_RGB888);
        // The same resolution is served by the next live frame.
        cam.onCurSnapResIndexChanged(2);
        cam.onCaptureImageClicked();
        QVERIFY(waitUntil([&] { return stills.count() > 1; }, kFrameWaitMs));
        QCOMPARE(stills.at(1).at(0).value<QImage>().size(), QSize(648, 486));
        for (const auto& e : events)
            QVERIFY(e.at(0).value<eEvent>() != eEvtError);
        cam.close();
    }

    void liveFramesAreTopDownRgb()
    {
        TestCameraHost host;
        CountingPage page;
        host.page = &page;
        UsbDeviceInfo info;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &info));
        KvUCamera cam(info);
        QCOMPARE(cam.open(), 0);
        cam.onCurPreviewResIndexChanged(2);
        // The test pattern: blue = x & 255, green = y & 255 in top-down
        // coordinates, so R,G,B order and row order are both visible.
        auto put = sdkEntry<PKovracam_put_Option>(&SdkEntryTable::Kovracam_put_Option);
        QVERIFY(put);
        QCOMPARE(put(cam.deviceHandle(), KOVRACAM_OPTION_SIM_PATTERN, 1), 0);
        const int after = page.frames;
        QVERIFY(waitUntil([&] { return page.frames > after + 3; }, kFrameWaitMs));
        QCOMPARE(page.last.size(), QSize(648, 486));
        const QPoint probes[] = {{0, 0}, {300, 5}, {5, 400}, {647, 485}};
        for (const QPoint& p : probes) {
            const QRgb c = page.last.pixel(p);
            QCOMPARE(qBlue(c), p.x() & 255);
            QCOMPARE(qGreen(c), p.y() & 255);
            QCOMPARE(qRed(c), 0x80 + ((p.x() >> 8) & 0x0f) + (((p.y() >> 8) << 4) & 0x70));
        }
        cam.close();
    }

    // A GUI thread held up while the camera streams finds one frame notice
    // waiting, not one for every frame made meanwhile (each would pull the
    // same latest frame again, and the queue would grow without end).
    void aHeldUpGuiFindsOneFrameNotice()
    {
        TestCameraHost host;
        CountingPage page;
        host.page = &page;
        UsbDeviceInfo info;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &info));
        KvUCamera cam(info);
        QCOMPARE(cam.open(), 0);
        cam.onCurPreviewResIndexChanged(2);
        QVERIFY(waitUntil([&] { return page.frames >= 3; }, kFrameWaitMs));
        for (int round = 0; round < 3; ++round) {
            // No events run here until the camera has made five more frames.
            QVERIFY(holdUntilUsbFramesMade(cam, usbFramesMade(cam) + 5));
            const int before = page.frames;
            QCoreApplication::sendPostedEvents();
            QCOMPARE(page.frames, before + 1);
        }
        cam.close();
    }

    // The live page converts the raw frame while it copies it; a capture
    // served by the same frame afterwards still leaves in R,G,B.
    void livePageAndCaptureBothGetTopDownRgb()
    {
        TestCameraHost host;
        KvVideoView page;
        page.resetImage(648, 486);
        host.page = &page;
        UsbDeviceInfo info;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &info));
        KvUCamera cam(info);
        QCOMPARE(cam.open(), 0);
        cam.onCurPreviewResIndexChanged(2);
        cam.onCurSnapResIndexChanged(2);
        auto put = sdkEntry<PKovracam_put_Option>(&SdkEntryTable::Kovracam_put_Option);
        QVERIFY(put);
        QCOMPARE(put(cam.deviceHandle(), KOVRACAM_OPTION_SIM_PATTERN, 1), 0);
        QVERIFY(waitUntil([&] { return showsPattern(page.canvas()->currentImage()); }, kFrameWaitMs));
        QSignalSpy stills(&cam, &KvCamera::imageCaptured);
        cam.onCaptureImageClicked();
        QVERIFY(waitUntil([&] { return stills.count() > 0; }, kFrameWaitMs));
        QVERIFY(showsPattern(stills.at(0).at(0).value<QImage>()));
        QVERIFY(showsPattern(page.canvas()->currentImage()));
        cam.close();
    }

    // A quick save that fails inside the frame handler is reported once,
    // after the handler has returned (no modal box runs under it).
    void quickSaveFailureIsReportedAfterTheFrameHandler_data()
    {
        QTest::addColumn<bool>("noName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder not made") << true << "Failed to make path";
        QTest::newRow("write failed") << false << "file2.nosuchformat";
    }

    void quickSaveFailureIsReportedAfterTheFrameHandler()
    {
        QFETCH(bool, noName);
        QFETCH(QString, expected);
        TestCameraHost host;
        CountingPage page;
        host.page = &page;
        UsbDeviceInfo info;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &info));
        KvUCamera cam(info);
        host.watched = &cam;
        QCOMPARE(cam.open(), 0);
        cam.onCurPreviewResIndexChanged(2);
        cam.onCurSnapResIndexChanged(2);
        QVERIFY(waitUntil([&] { return page.frames > 0; }, kFrameWaitMs));
        host.counter = 1;
        host.failNames = noName;
        host.suffix = QStringLiteral("nosuchformat");
        cam.snapToFile(true);
        QVERIFY(waitUntil([&] { return host.failures.size() + host.messages.size() > 0; }, kFrameWaitMs));
        const int frames = page.frames;
        QVERIFY(waitUntil([&] { return page.frames > frames + 2; }, kFrameWaitMs));
        const QStringList reports = host.messages + host.failures;
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().endsWith(expected), qPrintable(reports.first()));
        QCOMPARE(host.reportsInHandler, 0);
        cam.close();
    }

    void quickSaveWritesTheNextFileOrReportsTheFailure()
    {
        TestCameraHost host;
        CountingPage page;
        host.page = &page;
        UsbDeviceInfo info;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &info));
        KvUCamera cam(info);
        QCOMPARE(cam.open(), 0);
        cam.onCurPreviewResIndexChanged(2);
        cam.onCurSnapResIndexChanged(2);
        QVERIFY(waitUntil([&] { return page.frames > 0; }, kFrameWaitMs));
        cam.snapToFile(true);
        QVERIFY(waitUntil([&] { return host.names.size() == 1; }, kFrameWaitMs));
        QVERIFY(waitUntil([&] { return QImage(host.names.at(0)).size() == QSize(648, 486); }, kFrameWaitMs));

        // An unwritable name is reported, not dropped.
        host.suffix = QStringLiteral("nosuchformat");
        cam.snapToFile(true);
        QVERIFY(waitUntil([&] { return host.failures.size() == 1; }, kFrameWaitMs));
        QCOMPARE(host.failures.at(0), host.names.at(1));

        // A still of another resolution carries only the calibration,
        // scaled to its pixels: 648 live pixels span what 2592 still pixels do.
        host.suffix = QStringLiteral("png");
        host.resolution = 1.0e6;
        cam.onCurSnapResIndexChanged(0);
        QCOMPARE(cam.stillCalibrationFactor(), 4.0);
        cam.snapToFile(true);
        QVERIFY(waitUntil([&] { return host.names.size() == 3 && QFile::exists(host.names.at(2)); }, kFrameWaitMs));
        QVERIFY(waitUntil([&] { return QImage(host.names.at(2)).size() == QSize(2592, 1944); }, kFrameWaitMs));
        double stored = 0;
        const QList<KvShape*> shapes = KvMeasureIo::instance().readFromFile(host.names.at(2), &stored);
        QVERIFY(shapes.isEmpty());
        QCOMPARE(stored, 4.0e6);
        cam.onCurSnapResIndexChanged(2);

        // While an image page is current nothing is written.
        CountingPage imagePage(eImageView);
        host.page = &imagePage;
        host.suffix = QStringLiteral("png");
        const int before = host.names.size();
        cam.snapToFile(true);
        QTest::qWait(500);
        QCOMPARE(host.names.size(), before);
        cam.close();
    }

    void recordingReadsBackWithItsFrames_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("mp4") << QStringLiteral("mp4");
        QTest::newRow("ser") << QStringLiteral("ser");
    }

    void recordingReadsBackWithItsFrames()
    {
        QFETCH(QString, suffix);
        TestCameraHost host;
        host.videoSuffix = suffix;
        CountingPage page;
        host.page = &page;
        UsbDeviceInfo info;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &info));
        KvUCamera cam(info);
        QCOMPARE(cam.open(), 0);
        cam.onCurPreviewResIndexChanged(2);
        QVERIFY(waitUntil([&] { return page.frames > 3; }, kFrameWaitMs));
        QSignalSpy started(&cam, &KvCamera::startedRecVideo);
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        cam.onRecordVideoClicked();
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), 0);
        const int first = page.frames;
        QVERIFY(waitUntil([&] { return page.frames >= first + 12; }, kFrameWaitMs));
        cam.onRecordVideoClicked(); // a second click stops
        const int written = page.frames - first;
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).toInt(), 0);
        const QString path = stopped.at(0).at(1).toString();
        QVERIFY(path.endsWith(QLatin1Char('.') + suffix));
        if (suffix == QLatin1String("ser")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray b = f.readAll();
            QCOMPARE(int(le32(b, 38)), written);
            QCOMPARE(int(le32(b, 26)), 648);
            QCOMPARE(int(le32(b, 30)), 486);
        } else {
            QCOMPARE(videoFrames(path), written);
        }
        cam.close();
    }

    void unplugWhileRecordingLeavesAFinishedFile()
    {
        writeSimConfig(QStringLiteral("[kovracam]\ncameras = colour, mono\n"));
        TestCameraHost host;
        host.videoSuffix = QStringLiteral("mp4");
        CountingPage page;
        host.page = &page;
        UsbDeviceInfo info;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &info));
        auto* cam = new KvUCamera(info);
        QCOMPARE(cam->open(), 0);
        cam->onCurPreviewResIndexChanged(2);
        QSignalSpy stopped(cam, &KvCamera::stopedRecVideo);
        // The control panel's part: an error event closes and deletes the camera.
        int error = -1;
        QObject::connect(cam, &KvCamera::sendEvent, cam, [&](eEvent e, int v) {
            if (e == eEvtError) {
                error = v;
                cam->close();
                cam->deleteLater();
            }
        });
        QVERIFY(waitUntil([&] { return page.frames > 2; }, kFrameWaitMs));
        cam->onRecordVideoClicked();
        // A few frames into the recording the camera is pulled out.
        const int recorded = page.frames;
        QVERIFY(waitUntil([&] { return page.frames > recorded + 3; }, kFrameWaitMs));
        QVERIFY(simUnplugNow(cam));
        QVERIFY(waitUntil([&] { return error >= 0; }, kFrameWaitMs));
        QCOMPARE(error, int(eCamErrGone));
        QCOMPARE(stopped.count(), 1);
        const QString path = stopped.at(0).at(1).toString();
        QVERIFY(videoFrames(path) > 0);
    }
};

QTEST_MAIN(TestUsbCapture)
#include "tst_usbcapture.moc"
