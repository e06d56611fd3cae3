// Trigger mode of the simulated USB cameras: single, sequence and loop.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include "camera/kvucamera.h"
#include "support_camera.h"
#include "tests/support/simidle.h"

using C = CameraParam;

namespace {

int finishedEvents(const QSignalSpy& events)
{
    int n = 0;
    for (const auto& e : events)
        if (e.at(0).value<eEvent>() == eEvtTriggerFinished)
            ++n;
    return n;
}

// Runs the event loop until the camera's library owes no frame and has told
// of each it made, and those notices are handled: frames queued before a
// mode change or a stop have then drained, and none come unasked; false at
// the ceiling.
bool settles(const KvCamera& cam)
{
    return waitUntil([&] { return kvtest::simCameraIdle(&cam); }, kFrameWaitMs) && kvtest::roundTrip();
}

} // namespace

class TestUsbTrigger : public QObject
{
    Q_OBJECT

private:
    // Opens the camera at its smallest resolution in software-trigger mode.
    bool openTriggered(KvUCamera& cam, int softwareSource)
    {
        if (cam.open() != 0)
            return false;
        cam.onCurPreviewResIndexChanged(int(cam.currentParams()[C::PreviewResolution].max));
        cam.onCaptureModeChanged(false);
        cam.onTriggerSourceChanged(softwareSource);
        cam.onTriggerTimeChanged(20000);
        return cam.inTriggerMode() && cam.currentParams()[C::TriggerSource].value == softwareSource;
    }

private slots:
    void initTestCase()
    {
        writeSimConfig(QStringLiteral("[kovracam]\ncameras = colour, mono\n"));
        QVERIFY(loadSimulatedSdk());
    }

    void singleSequenceAndLoop()
    {
        TestCameraHost host;
        CountingPage page;
        host.page = &page;
        UsbDeviceInfo info;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &info));
        KvUCamera cam(info);
        QVERIFY(openTriggered(cam, KOVRACAM_TRIGGERSOURCE_SOFTWARE));
        // Frames of the video mode may still be queued; then none come.
        QVERIFY(settles(cam));
        const int idle = page.frames;
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        QSignalSpy multi(&cam, &KvCamera::multiTriggerd);

        // Single: one frame, then the series is over.
        cam.onEventTrigger(eTriggerSingle);
        QVERIFY(waitUntil([&] { return finishedEvents(events) == 1; }, kFrameWaitMs));
        QVERIFY(settles(cam));
        QCOMPARE(page.frames, idle + 1);

        // Sequence of 3: three frames, each passed on, then the end.
        cam.onTriggerNumberChanged(3);
        cam.onEventTrigger(eTriggerSequence);
        QVERIFY(waitUntil([&] { return finishedEvents(events) == 2; }, kFrameWaitMs));
        QVERIFY(settles(cam));
        QCOMPARE(multi.count(), 3);
        QCOMPARE(page.frames, idle + 4);
        QCOMPARE(cam.sequenceCount(), 3);
        QVERIFY(cam.videoInfoText().contains(QStringLiteral("3 / 3, ")));

        // Held up while the camera makes a series of 4, the GUI still
        // counts each frame of it (no notice is dropped in trigger mode).
        cam.onTriggerNumberChanged(4);
        const unsigned from = usbFramesMade(cam);
        cam.onEventTrigger(eTriggerSequence);
        QVERIFY(holdUntilUsbFramesMade(cam, from + 4));
        QCOMPARE(usbFramesMade(cam), from + 4);
        QVERIFY(waitUntil([&] { return finishedEvents(events) == 3; }, kFrameWaitMs));
        QCOMPARE(multi.count(), 7);
        QCOMPARE(cam.sequenceCount(), 4);
        QVERIFY(settles(cam));
        QCOMPARE(page.frames, idle + 8);

        // Loop: frames until stopped, and no end of its own.
        cam.onEventTrigger(eTriggerLoop);
        QVERIFY(waitUntil([&] { return page.frames >= idle + 14; }, kFrameWaitMs));
        QCOMPARE(finishedEvents(events), 3);
        cam.onEventTrigger(eTriggerStop);
        QVERIFY(settles(cam));
        const int stopped = page.frames;
        QVERIFY(settles(cam));
        QCOMPARE(page.frames, stopped);

        // Back in video mode frames run freely again.
        cam.onCaptureModeChanged(true);
        QVERIFY(waitUntil([&] { return page.frames > stopped + 3; }, kFrameWaitMs));
        cam.close();
    }

    // A GUI held up while the camera makes a series still gets each frame
    // of it once: no frame twice (the picture's noise differs from frame to
    // frame), none left out (the library's frame numbers run on by one). A
    // series longer than the library keeps waiting makes the camera wait.
    void heldUpSeriesDeliversEachFrameOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("3 frames") << 3;
        QTest::newRow("more than wait in the library") << KOVRACAM_TRIGGER_QUEUE + 2;
    }

    void heldUpSeriesDeliversEachFrameOnce()
    {
        QFETCH(int, count);
        TestCameraHost host;
        CountingPage page;
        host.page = &page;
        UsbDeviceInfo info;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &info));
        KvUCamera cam(info);
        QVERIFY(openTriggered(cam, KOVRACAM_TRIGGERSOURCE_SOFTWARE));
        QVERIFY(settles(cam));
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        QList<QImage> frames;
        QList<qint64> numbers;
        connect(&cam, &KvCamera::multiTriggerd, this, [&](const QImage& img) {
            frames << img;
            numbers << cam.lastFrameNumber();
        });
        cam.onTriggerNumberChanged(count);
        const unsigned from = usbFramesMade(cam);
        cam.onEventTrigger(eTriggerSequence);
        QVERIFY(holdUntilUsbFramesMade(cam, from + unsigned(qMin(count, KOVRACAM_TRIGGER_QUEUE))));
        QVERIFY(waitUntil([&] { return finishedEvents(events) == 1; }, kFrameWaitMs));
        QVERIFY(settles(cam));
        QCOMPARE(frames.size(), count);
        QCOMPARE(cam.sequenceCount(), count);
        for (int i = 1; i < count; ++i) {
            QVERIFY2(numbers[i] == numbers[i - 1] + 1, qPrintable(QStringLiteral("frame %1: number %2 after %3")
                                                                     .arg(i).arg(numbers[i]).arg(numbers[i - 1])));
            QVERIFY2(frames[i] != frames[i - 1], qPrintable(QStringLiteral("frame %1 repeats the one before").arg(i)));
        }
        cam.close();
    }

    void retriggeredSequenceOnACameraWithoutFrameCounts()
    {
        TestCameraHost host;
        CountingPage page;
        host.page = &page;
        UsbDeviceInfo info;
        QVERIFY(findUsbCamera(QStringLiteral("Mono"), &info));
        KvUCamera cam(info);
        QVERIFY(cam.open() == 0);
        QVERIFY(!cam.currentParams()[C::TriggerNumber].supported);
        QVERIFY(openTriggered(cam, 0));
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        QSignalSpy multi(&cam, &KvCamera::multiTriggerd);
        // Without frame counts the number stays at 1: a loop retriggers.
        cam.onEventTrigger(eTriggerLoop);
        QVERIFY(cam.hasTriggerTimer());
        QVERIFY(waitUntil([&] { return page.frames >= 3; }, kFrameWaitMs));
        cam.onEventTrigger(eTriggerStop);
        QVERIFY(!cam.hasTriggerTimer());
        QCOMPARE(multi.count(), 0);
        cam.close();
    }

    void triggerTimeOutsideTheRangeIsRefused()
    {
        TestCameraHost host;
        UsbDeviceInfo info;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &info));
        KvUCamera cam(info);
        QVERIFY(openTriggered(cam, KOVRACAM_TRIGGERSOURCE_SOFTWARE));
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        const qint64 before = cam.currentParams()[C::TriggerSwitch].value;
        cam.onTriggerTimeChanged(qulonglong(cam.currentParams()[C::TriggerSwitch].max) + 1);
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.at(0).at(0).value<eEvent>(), eEvtWarning);
        QCOMPARE(events.at(0).at(1).toInt(), int(eWarnTriggerTimeRange));
        QCOMPARE(cam.currentParams()[C::TriggerSwitch].value, before);
        cam.close();
    }
};

QTEST_MAIN(TestUsbTrigger)
#include "tst_usbtrigger.moc"
