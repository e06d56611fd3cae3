// Stills, quick saves and recordings of a simulated USB camera.
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

#include "camera/sdkentrytable.h"
#include "measure/kvmeasureio.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvvideoview.h"
#include "support_usbrig.h"
#include "tests/support/simunplug.h"
#include "tests/support/videoprobe.h"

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
        UsbColourRig<> rig;
        QVERIFY(rig.open());
        KvUCamera& cam = *rig.cam;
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
        UsbColourRig<> rig;
        QVERIFY(rig.open());
        KvUCamera& cam = *rig.cam;
        // The test pattern: blue = x & 255, green = y & 255 in top-down
        // coordinates, so R,G,B order and row order are both visible.
        auto put = sdkEntry<PKovracam_put_Option>(&SdkEntryTable::Kovracam_put_Option);
        QVERIFY(put);
        QCOMPARE(put(cam.deviceHandle(), KOVRACAM_OPTION_SIM_PATTERN, 1), 0);
        QVERIFY(rig.waitForFrames(3));
        QCOMPARE(rig.page.last.size(), QSize(648, 486));
        const QPoint probes[] = {{0, 0}, {300, 5}, {5, 400}, {647, 485}};
        for (const QPoint& p : probes) {
            const QRgb c = rig.page.last.pixel(p);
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
        UsbColourRig<> rig;
        QVERIFY(rig.open());
        KvUCamera& cam = *rig.cam;
        QVERIFY(waitUntil([&] { return rig.page.frames >= 3; }, kFrameWaitMs));
        for (int round = 0; round < 3; ++round) {
            // No events run here until the camera has made five more frames.
            QVERIFY(holdUntilUsbFramesMade(cam, usbFramesMade(cam) + 5));
            const int before = rig.page.frames;
            QCoreApplication::sendPostedEvents();
            QCOMPARE(rig.page.frames, before + 1);
        }
        cam.close();
    }

    // Automatic exposure switched off just after it took a step whose
    // notice has not been handled yet: the camera reports the time it keeps,
    // and the notice that comes later (read no more) leaves it so.
    void autoExposureOffReportsTheTimeItKeeps()
    {
        UsbColourRig<> rig;
        QVERIFY(rig.open());
        KvUCamera& cam = *rig.cam;
        QVERIFY(rig.waitForFrames(2));
        auto deviceTime = [&cam] {
            unsigned us = 0;
            sdkEntry<PKovracam_get_ExpoTime>(&SdkEntryTable::Kovracam_get_ExpoTime)(cam.deviceHandle(), &us);
            return qint64(us);
        };
        // A time far too long for the target, whatever the camera stored.
        cam.onAutoExpStateChanged(Qt::Unchecked);
        cam.onExpTimeValueChanged(40000);
        QVERIFY(rig.waitForFrames(2));
        cam.onExpTgtValueChanged(40);
        cam.onAutoExpStateChanged(Qt::Checked);
        // No events run here until the camera has moved its time.
        const qint64 recorded = cam.currentParams()[CameraParam::ExposureTime].value;
        QElapsedTimer held;
        held.start();
        while (deviceTime() == recorded && held.elapsed() < kFrameWaitMs)
            QThread::msleep(5);
        QVERIFY(deviceTime() != recorded);
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        cam.onAutoExpStateChanged(Qt::Unchecked);
        const qint64 kept = deviceTime();
        QCOMPARE(cam.currentParams()[CameraParam::ExposureTime].value, kept);
        const bool reported = std::any_of(events.begin(), events.end(), [kept](const QList<QVariant>& e) {
            return e.at(0).value<eEvent>() == eEvtExposureReported && e.at(1).toLongLong() == kept;
        });
        QVERIFY(reported);
        QVERIFY(rig.waitForFrames(3));
        QCOMPARE(deviceTime(), kept);
        QCOMPARE(cam.currentParams()[CameraParam::ExposureTime].value, kept);
        cam.close();
    }

    // The live page converts the raw frame while it copies it; a capture
    // served by the same frame afterwards still leaves in R,G,B.
    void livePageAndCaptureBothGetTopDownRgb()
    {
        UsbColourRig<> rig;
        KvVideoView page;
        page.resetImage(648, 486);
        rig.host.page = &page;
        QVERIFY(rig.open());
        KvUCamera& cam = *rig.cam;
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
        UsbColourRig<> rig;
        QVERIFY(rig.open());
        KvUCamera& cam = *rig.cam;
        rig.host.watched = &cam;
        cam.onCurSnapResIndexChanged(2);
        QVERIFY(waitUntil([&] { return rig.page.frames > 0; }, kFrameWaitMs));
        rig.host.counter = 1;
        rig.host.failNames = noName;
        rig.host.suffix = QStringLiteral("nosuchformat");
        cam.snapToFile(true);
        QVERIFY(waitUntil([&] { return rig.host.failures.size() + rig.host.messages.size() > 0; }, kFrameWaitMs));
        QVERIFY(rig.waitForFrames(2));
        const QStringList reports = rig.host.messages + rig.host.failures;
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().endsWith(expected), qPrintable(reports.first()));
        QCOMPARE(rig.host.reportsInHandler, 0);
        cam.close();
    }

    void quickSaveWritesTheNextFileOrReportsTheFailure()
    {
        UsbColourRig<> rig;
        QVERIFY(rig.open());
        KvUCamera& cam = *rig.cam;
        cam.onCurSnapResIndexChanged(2);
        QVERIFY(waitUntil([&] { return rig.page.frames > 0; }, kFrameWaitMs));
        cam.snapToFile(true);
        QVERIFY(waitUntil([&] { return rig.host.names.size() == 1; }, kFrameWaitMs));
        QVERIFY(waitUntil([&] { return QImage(rig.host.names.at(0)).size() == QSize(648, 486); }, kFrameWaitMs));

        // An unwritable name is reported, not dropped.
        rig.host.suffix = QStringLiteral("nosuchformat");
        cam.snapToFile(true);
        QVERIFY(waitUntil([&] { return rig.host.failures.size() == 1; }, kFrameWaitMs));
        QCOMPARE(rig.host.failures.at(0), rig.host.names.at(1));

        // A still of another resolution carries only the calibration,
        // scaled to its pixels: 648 live pixels span what 2592 still pixels do.
        rig.host.suffix = QStringLiteral("png");
        rig.host.resolution = 1.0e6;
        cam.onCurSnapResIndexChanged(0);
        QCOMPARE(cam.stillCalibrationFactor(), 4.0);
        cam.snapToFile(true);
        QVERIFY(waitUntil([&] { return rig.host.names.size() == 3 && QFile::exists(rig.host.names.at(2)); },
                          kFrameWaitMs));
        QVERIFY(waitUntil([&] { return QImage(rig.host.names.at(2)).size() == QSize(2592, 1944); }, kFrameWaitMs));
        double stored = 0;
        const QList<KvShape*> shapes = KvMeasureIo::instance().readFromFile(rig.host.names.at(2), &stored);
        QVERIFY(shapes.isEmpty());
        QCOMPARE(stored, 4.0e6);
        cam.onCurSnapResIndexChanged(2);

        // While an image page is current nothing is written.
        CountingPage imagePage(eImageView);
        rig.host.page = &imagePage;
        rig.host.suffix = QStringLiteral("png");
        const int before = rig.host.names.size();
        cam.snapToFile(true);
        // The save is done with the next new frame, or with the still the
        // library makes before the frame after the one in hand: by then it
        // has been refused.
        const unsigned made = usbFramesMade(cam);
        QVERIFY(waitUntil([&] { return cam.totalFrames() >= made + 2; }, kFrameWaitMs));
        QVERIFY(kvtest::roundTrip());
        QCOMPARE(rig.host.names.size(), before);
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
        UsbColourRig<> rig;
        rig.host.videoSuffix = suffix;
        QVERIFY(rig.open());
        KvUCamera& cam = *rig.cam;
        QVERIFY(waitUntil([&] { return rig.page.frames > 3; }, kFrameWaitMs));
        QSignalSpy started(&cam, &KvCamera::startedRecVideo);
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        cam.onRecordVideoClicked();
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), 0);
        const int first = rig.page.frames;
        QVERIFY(waitUntil([&] { return rig.page.frames >= first + 12; }, kFrameWaitMs));
        cam.onRecordVideoClicked(); // a second click stops
        const int written = rig.page.frames - first;
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).toInt(), 0);
        const QString path = stopped.at(0).at(1).toString();
        QVERIFY(path.endsWith(QLatin1Char('.') + suffix));
        if (suffix == QLatin1String("ser")) {
            // Every frame taken while recording; the frame on its way at the
            // start, taken before it, is not part of it.
            const long long recorded = cam.recordedFrames();
            QVERIFY2(recorded >= written - 1 && recorded <= written,
                     qPrintable(QStringLiteral("%1 of %2 frames").arg(recorded).arg(written)));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray b = f.readAll();
            QCOMPARE(int(le32(b, 38)), int(recorded));
            QCOMPARE(int(le32(b, 26)), 648);
            QCOMPARE(int(le32(b, 30)), 486);
        } else {
            // The file runs at the rate the camera ran when the recording
            // started; a frame that comes sooner than the file has a place
            // for (the camera sped up since) is left out and not counted.
            const long long recorded = cam.recordedFrames();
            QVERIFY2(recorded > 0 && recorded <= written,
                     qPrintable(QStringLiteral("%1 of %2 frames").arg(recorded).arg(written)));
            QCOMPARE(kvtest::probeVideo(path).frames, int(recorded));
        }
        cam.close();
    }

    // A frame the camera took before the recording began, and the GUI had
    // not come to yet, is not written: the file begins with the first frame
    // taken after the start (the camera here is slow, a frame every 1.5 s).
    void aFrameTakenBeforeTheStartIsNotRecorded_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("mp4") << QStringLiteral("mp4");
        QTest::newRow("ser") << QStringLiteral("ser");
    }

    void aFrameTakenBeforeTheStartIsNotRecorded()
    {
        QFETCH(QString, suffix);
        writeSimConfig(QStringLiteral("[kovracam]\ncameras = colour, mono\nreadout_ms = 1500\n"));
        const auto restore = qScopeGuard([] { writeSimConfig(QStringLiteral("[kovracam]\ncameras = colour, mono\n")); });
        UsbColourRig<> rig;
        rig.host.videoSuffix = suffix;
        QVERIFY(rig.open());
        KvUCamera& cam = *rig.cam;
        QVERIFY(rig.waitForFrames(0));
        // No events run until the camera has taken the next frame; its
        // notice waits while the recording starts.
        QVERIFY(holdUntilUsbFramesMade(cam, usbFramesMade(cam) + 1));
        auto getOption = sdkEntry<PKovracam_get_Option>(&SdkEntryTable::Kovracam_get_Option);
        QVERIFY(getOption);
        int takenBefore = -1;
        QCOMPARE(getOption(cam.deviceHandle(), KOVRACAM_OPTION_SIM_SEQ, &takenBefore), 0);
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        cam.onRecordVideoClicked();
        QVERIFY(cam.isRecording());
        QVERIFY(waitUntil([&] { return cam.recordedFrames() >= 1; }, kFrameWaitMs));
        QVERIFY2(cam.lastFrameNumber() > takenBefore,
                 qPrintable(QStringLiteral("frame %1 written, taken before the start (the latest then: %2)")
                                .arg(cam.lastFrameNumber())
                                .arg(takenBefore)));
        QVERIFY(waitUntil([&] { return cam.recordedFrames() >= 2; }, kFrameWaitMs));
        cam.onRecordVideoClicked();
        QCOMPARE(stopped.count(), 1);
        const QString path = stopped.at(0).at(1).toString();
        if (suffix == QLatin1String("ser")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(int(le32(f.readAll(), 38)), int(cam.recordedFrames()));
        } else {
            QCOMPARE(kvtest::probeVideo(path).frames, int(cam.recordedFrames()));
        }
        cam.close();
    }

    void unplugWhileRecordingLeavesAFinishedFile()
    {
        writeSimConfig(QStringLiteral("[kovracam]\ncameras = colour, mono\n"));
        UsbColourRig<> rig;
        rig.host.videoSuffix = QStringLiteral("mp4");
        QVERIFY(rig.open());
        // The camera deletes itself below, as the control panel would.
        KvUCamera* cam = rig.cam.release();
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
        QVERIFY(waitUntil([&] { return rig.page.frames > 2; }, kFrameWaitMs));
        cam->onRecordVideoClicked();
        // A few frames into the recording the camera is pulled out.
        QVERIFY(rig.waitForFrames(3));
        QVERIFY(kvtest::simUnplugNow(cam));
        QVERIFY(waitUntil([&] { return error >= 0; }, kFrameWaitMs));
        QCOMPARE(error, int(eCamErrGone));
        QCOMPARE(stopped.count(), 1);
        const QString path = stopped.at(0).at(1).toString();
        QVERIFY(kvtest::probeVideo(path).frames > 0);
    }
};

QTEST_MAIN(TestUsbCapture)
#include "tst_usbcapture.moc"
