// Time lapse, processing control and recording across a resolution change
// on a simulated USB camera.
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include "support_usbrig.h"

namespace {

// A host that also makes processing pages.
class ProcessingHost : public TestCameraHost
{
public:
    KvView* createEdfView(ePOS) override { return edfPage; }
    KvView* createStitchView() override { return stitchPage; }
    void addView(KvView* p, const QString&, int, int, double, bool makeCurrent) override
    {
        if (makeCurrent)
            page = p;
        ++added;
    }
    void stopProcessingView() override { ++stops; }
    KvView* edfPage = nullptr;
    KvView* stitchPage = nullptr;
    int added = 0;
    int stops = 0;
};

} // namespace

class TestCameraServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        writeSimConfig(QStringLiteral("[kovracam]\ncameras = colour\n"));
        QVERIFY(loadSimulatedSdk());
    }

    void timeLapseCountLimit()
    {
        UsbColourRig<> rig;
        rig.host.interval = 60; // ticks are driven by hand below
        rig.host.count = 3;
        QVERIFY(rig.open());
        QVERIFY(rig.waitForFrames(1));
        KvUCamera& cam = *rig.cam;
        QSignalSpy shots(&cam, &KvCamera::imageAutoCaptured);
        cam.setAutoCapture(true);
        for (int i = 0; i < 3; ++i)
            cam.autoCaptureTick();
        QCOMPARE(shots.count(), 4); // three frames, then the end of the series
        for (int i = 0; i < 3; ++i)
            QCOMPARE(shots.at(i).at(0).value<QImage>().size(), QSize(648, 486));
        QVERIFY(shots.at(3).at(0).value<QImage>().isNull());
        cam.autoCaptureTick();
        QCOMPARE(shots.count(), 5);
        QVERIFY(shots.at(4).at(0).value<QImage>().isNull());
        QVERIFY(cam.autoCaptureInfoText().contains(QStringLiteral("3/3; 00:")));
        cam.setAutoCapture(false);
        QVERIFY(cam.autoCaptureInfoText().isEmpty());
        cam.close();
    }

    void processingRefusedWithoutAPageAndStoppedByClose()
    {
        UsbColourRig<ProcessingHost> rig;
        QVERIFY(rig.open());
        QVERIFY(rig.waitForFrames(1));
        KvUCamera& cam = *rig.cam;
        cam.toggleProcessing(kProcessEdf);
        QVERIFY(!cam.isProcessing()); // no page: nothing starts

        CountingPage edf(eProcessView);
        rig.host.edfPage = &edf;
        cam.toggleProcessing(kProcessEdf);
        QVERIFY(cam.isProcessing());
        QVERIFY(edf.isRunning());
        QCOMPARE(rig.host.page, &edf);
        QVERIFY(waitUntil([&] { return edf.frames > 4; }, kFrameWaitMs)); // live inset and results
        cam.close(); // stops the processor before the camera goes
        QVERIFY(!cam.isProcessing());
        QVERIFY(rig.host.stops >= 1);
        const int after = edf.frames;
        // What the processor posted before it stopped finds it stopped.
        QVERIFY(kvtest::roundTrip());
        QCOMPARE(edf.frames, after);
    }

    void stitchingTogglesAndNothingIsRecordedMeanwhile()
    {
        UsbColourRig<ProcessingHost> rig;
        rig.host.videoSuffix = QStringLiteral("ser");
        QVERIFY(rig.open());
        QVERIFY(rig.waitForFrames(1));
        KvUCamera& cam = *rig.cam;
        CountingPage stitch(eProcessView);
        rig.host.stitchPage = &stitch;
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        cam.onRecordVideoClicked();
        cam.toggleProcessing(kProcessStitch);
        QVERIFY(cam.isProcessing());
        QVERIFY(waitUntil([&] { return stitch.frames > 5; }, kFrameWaitMs)); // the live inset
        cam.toggleProcessing(kProcessEdf); // a running processing is stopped whatever the mode
        QVERIFY(!cam.isProcessing());
        cam.onRecordVideoClicked();
        // No frame while stitching ran: the recording holds none, so no
        // file is left and the stop says why.
        QCOMPARE(cam.recordedFrames(), 0LL);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).toInt(), 1);
        QVERIFY(!QFileInfo::exists(stopped.at(0).at(1).toString()));
        cam.close();
    }

    void closingTheResultPageEndsProcessing()
    {
        UsbColourRig<ProcessingHost> rig;
        QVERIFY(rig.open());
        QVERIFY(rig.waitForFrames(1));
        KvUCamera& cam = *rig.cam;
        auto* edf = new CountingPage(eProcessView);
        rig.host.edfPage = edf;
        cam.toggleProcessing(kProcessEdf);
        QVERIFY(cam.isProcessing());
        rig.host.page = &rig.page; // the user went back to the live page
        rig.host.edfPage = nullptr;
        delete edf;        // and closed the result tab
        QVERIFY(rig.waitForFrames(2));
        QVERIFY(!cam.isProcessing());
        cam.close();
    }

    void recordingEndsAtAResolutionChange()
    {
        UsbColourRig<> rig;
        rig.host.videoSuffix = QStringLiteral("ser");
        QVERIFY(rig.open());
        QVERIFY(rig.waitForFrames(1));
        KvUCamera& cam = *rig.cam;
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        cam.onRecordVideoClicked();
        QVERIFY(cam.isRecording());
        const int first = rig.page.frames;
        QVERIFY(waitUntil([&] { return rig.page.frames > first + 3; }, kFrameWaitMs));
        cam.onCurPreviewResIndexChanged(1);
        QVERIFY(!cam.isRecording());
        QCOMPARE(stopped.count(), 1);
        QFile f(stopped.at(0).at(1).toString());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.read(42);
        const int width = int(uchar(b[26])) | int(uchar(b[27])) << 8;
        const int frames = int(uchar(b[38])) | int(uchar(b[39])) << 8;
        QCOMPARE(width, 648);
        QVERIFY(frames >= 3);
        // Every frame in the file has the size the writer was opened with.
        QCOMPARE(f.size(), qint64(178) + qint64(frames) * 648 * 486 * 3 + qint64(frames) * 8);
        cam.close();
    }

    void noFileNameWarnsAndRecordsNothing()
    {
        UsbColourRig<> rig;
        rig.host.failNames = true;
        QVERIFY(rig.open());
        QVERIFY(rig.waitForFrames(1));
        KvUCamera& cam = *rig.cam;
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        QSignalSpy started(&cam, &KvCamera::startedRecVideo);
        cam.onRecordVideoClicked();
        QVERIFY(!cam.isRecording());
        QCOMPARE(started.count(), 0);
        QCOMPARE(events.at(0).at(0).value<eEvent>(), eEvtWarning);
        QCOMPARE(events.at(0).at(1).toInt(), int(eWarnMakePath));
        // A quick save without a name writes nothing and reports nothing
        // more: the host has already said why.
        cam.snapToFile(true);
        // The save is done with the next new frame, or with the still the
        // library makes before the frame after the one in hand; a report of
        // it would be posted then.
        const unsigned made = usbFramesMade(cam);
        QVERIFY(waitUntil([&] { return cam.totalFrames() >= made + 2; }, kFrameWaitMs));
        QVERIFY(kvtest::roundTrip());
        QVERIFY(rig.host.failures.isEmpty());
        cam.close();
    }
};

QTEST_MAIN(TestCameraServices)
#include "tst_cameraservices.moc"
