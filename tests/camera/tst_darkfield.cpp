// Dark-field correction: the corrector alone, and a dark capture on the
// simulated colour camera with its light off.
#include <QSignalSpy>
#include <QtTest>

#include "camera/kvdfc.h"
#include "camera/kvucamera.h"
#include "support_camera.h"

namespace {

// Gathers what the corrector tells its callback during a capture. record() fills it through the
// context pointer given to startCapture(), so a Report has to outlive the capture it is passed to.
struct Report
{
    // The (frames so far, frames wanted) pairs in order of arrival; the closing call is not among
    // them.
    QList<QPair<int, int>> steps;
    int finished = 0;
};

// One callback serves both kinds of report: a non-null dark marks the end of the capture, and a
// null one is a progress step.
void record(void* context, int a, int b, const uchar* dark)
{
    auto* r = static_cast<Report*>(context);
    if (dark)
        ++r->finished;
    else
        r->steps.append({a, b});
}

// A raw frame of w x h with padded rows, every byte v.
std::vector<uchar> flatFrame(int w, int h, uchar v)
{
    // Rows are rounded up to a multiple of 4 bytes. Five pixels take 15 bytes, and (120 + 31) / 32
    // * 4 gives 16, so byte 15 is the only padding in the first row.
    const int stride = (24 * w + 31) / 32 * 4;
    return std::vector<uchar>(size_t(stride) * h, v);
}

// The brightest colour byte of an image with three bytes per pixel. It goes row by row and stops
// at width * 3, so padding at the end of a row cannot raise the result. An empty image gives 0.
int maxByte(const QImage& img)
{
    int m = 0;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* row = img.constScanLine(y);
        for (int i = 0; i < img.width() * 3; ++i)
            m = qMax(m, int(row[i]));
    }
    return m;
}

} // namespace

class TestDarkField : public QObject
{
    Q_OBJECT

private slots:
    void captureReportsProgressAndAverages()
    {
        KvDfc dfc;
        Report r;
        QCOMPARE(dfc.startCapture(5, 3, 4, &record, &r), KvDfc::Started);
        for (int i = 0; i < 4; ++i) {
            std::vector<uchar> f = flatFrame(5, 3, uchar(10 + i)); // 10, 11, 12, 13
            // False even for the fourth frame, which completes the dark frame: correction is still
            // off. Once it is enabled the same call returns true, and the caller then runs
            // correct().
            QVERIFY(!dfc.addFrame(f.data()));
        }
        // Four frames give three steps, as the last one is reported through the finishing call
        // instead.
        QCOMPARE(r.steps, (QList<QPair<int, int>>{{1, 4}, {2, 4}, {3, 4}}));
        QCOMPARE(r.finished, 1);
        QVERIFY(dfc.hasDarkFrame());
        QCOMPARE(int(dfc.darkFrame().front()), 11); // 46 / 4
        // A live byte darker than the dark frame becomes 0; padding untouched.
        dfc.setEnabled(true);
        std::vector<uchar> live = flatFrame(5, 3, 8);
        QVERIFY(dfc.addFrame(live.data()));
        dfc.correct(live.data());
        // 8 - 11 has to stop at 0; wrapped round in a byte it would be 253, a bright pixel.
        QCOMPARE(int(live[0]), 0);
        QCOMPARE(int(live[15]), 8); // row padding of a 5-pixel row
    }

    // Starting again while a capture runs ends it with the frames it has. The mean is taken over
    // the two frames added, 40 / 2 = 20, not over the ten asked for, which would give 4.
    void secondPressFinishesEarly()
    {
        KvDfc dfc;
        Report r;
        QCOMPARE(dfc.startCapture(4, 4, 10, &record, &r), KvDfc::Started);
        std::vector<uchar> f = flatFrame(4, 4, 20);
        dfc.addFrame(f.data());
        dfc.addFrame(f.data());
        QCOMPARE(dfc.startCapture(4, 4, 10, &record, &r), KvDfc::Finished);
        QCOMPARE(r.finished, 1);
        QVERIFY(!dfc.isCapturing());
        QCOMPARE(int(dfc.darkFrame().front()), 20);
    }

    // Every answer of a start request reads one way only.
    void startResults_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("expected");
        QTest::newRow("a fresh capture") << 4 << 4 << 10 << false << int(KvDfc::Started);
        QTest::newRow("a press while one runs") << 4 << 4 << 10 << true << int(KvDfc::Finished);
        QTest::newRow("no width") << 0 << 4 << 10 << false << int(KvDfc::Refused);
        QTest::newRow("no height") << 4 << -1 << 10 << false << int(KvDfc::Refused);
        QTest::newRow("no frames") << 4 << 4 << 0 << false << int(KvDfc::Refused);
    }

    void startResults()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, frames);
        QFETCH(bool, running);
        QFETCH(int, expected);
        KvDfc dfc;
        Report r;
        // The running capture has to be started on this same corrector first, or the request under
        // test would itself be the fresh start.
        if (running)
            QCOMPARE(dfc.startCapture(4, 4, 10, &record, &r), KvDfc::Started);
        QCOMPARE(int(dfc.startCapture(width, height, frames, &record, &r)), expected);
        // Only Started leaves a capture running; both Finished and Refused must leave the
        // corrector idle.
        QCOMPARE(dfc.isCapturing(), expected == int(KvDfc::Started));
    }

    // A camera that is not open starts nothing and says so.
    void closedCameraRefusesTheCapture()
    {
        writeSimConfig(QStringLiteral("[kovracam]\ncameras = colour\n"));
        QVERIFY(loadSimulatedSdk());
        UsbDeviceInfo info;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &info));
        KvUCamera cam(info);
        QCOMPARE(cam.startDfcCapture(10), KvDfc::Refused);
        // Either no corrector exists yet or it is idle; both are accepted.
        QVERIFY(!cam.dfc() || !cam.dfc()->isCapturing());
    }

    void hotPixelsInteriorOnlyAndReplaced()
    {
        const int w = 8, h = 6;
        // Eight pixels take 24 bytes, already a multiple of 4, so these rows need no padding and
        // the plain w * h * 3 size fits.
        std::vector<uchar> dark(size_t(w) * h * 3, 4);
        // Red is the third byte of a pixel: (3, 2) lands at (2 * 8 + 3) * 3 + 2 = 59.
        auto setRed = [&](int x, int y, uchar v) { dark[(size_t(y) * w + x) * 3 + 2] = v; };
        setRed(3, 2, 200);  // interior: listed
        setRed(0, 0, 255);  // border: never listed
        setRed(7, 3, 255);
        KvDfc dfc;
        Report r;
        // setDarkFrame() is given bytes but no size, so this start is the one place where the test
        // states 8 x 6.
        QCOMPARE(dfc.startCapture(w, h, 1, &record, &r), KvDfc::Started);
        dfc.finish(); // nothing added: no dark frame
        QVERIFY(!dfc.hasDarkFrame());
        dfc.setDarkFrame(dark);
        // The list is flat, x then y for each pixel.
        QCOMPARE(dfc.hotPixels(), (std::vector<int>{3, 2}));
        // The next dark frame replaces the list.
        setRed(3, 2, 4);
        setRed(5, 4, 220);
        dfc.setDarkFrame(dark);
        QCOMPARE(dfc.hotPixels(), (std::vector<int>{5, 4}));
        // A bright dark frame (interior mean above 64) lists nothing.
        std::vector<uchar> bright(size_t(w) * h * 3, 120);
        // This pixel stands well above its neighbours, so the empty list comes from the bright
        // mean and not from a lack of candidates.
        bright[(size_t(2) * w + 3) * 3 + 2] = 255;
        dfc.setDarkFrame(bright);
        QVERIFY(dfc.hotPixels().empty());
    }

    void darkCaptureRemovesTheCamerasHotPixels()
    {
        writeSimConfig(QStringLiteral("[kovracam]\ncameras = colour\n"));
        QVERIFY(loadSimulatedSdk());
        TestCameraHost host;
        CountingPage page;
        host.page = &page;
        UsbDeviceInfo info;
        QVERIFY(findUsbCamera(QStringLiteral("Colour"), &info));
        KvUCamera cam(info);
        QCOMPARE(cam.open(), 0);
        cam.onCurPreviewResIndexChanged(0);
        cam.onLightValueChanged(0); // the light off: the camera sees only its dark signal
        // Counting on from here skips frames that were already on their way when the light went
        // off.
        const int start = page.frames;
        QVERIFY(waitUntil([&] { return page.frames > start + 2; }, kFrameWaitMs));
        // Without this check the limit of 30 further down could pass on a picture that never had a
        // hot pixel.
        QVERIFY2(maxByte(page.last) >= 60, "the stand-in's hot pixels show before correction");

        // The spy is attached before the start so that the first report cannot be missed.
        QSignalSpy progress(&cam, &KvCamera::dfcCaptureCallback);
        QCOMPARE(cam.startDfcCapture(10), KvDfc::Started);
        // A first argument of 0 marks the end of the capture.
        QVERIFY(waitUntil([&] { return !progress.isEmpty() && progress.last().at(0).toInt() == 0; }, kFrameWaitMs));
        // Nine progress reports and the closing one; index 8 is therefore the last progress
        // report, 9 of 10.
        QCOMPARE(progress.count(), 10);
        QCOMPARE(progress.at(8).at(0).toInt(), 9);
        QCOMPARE(progress.at(8).at(1).toInt(), 10);
        QVERIFY(cam.dfc()->hasDarkFrame());
        QVERIFY(!cam.dfc()->hotPixels().empty());

        cam.dfc()->setEnabled(true);
        // The page still holds an uncorrected picture at this point, so newer frames are awaited
        // before judging.
        const int corrected = page.frames;
        QVERIFY(waitUntil([&] { return page.frames > corrected + 2; }, kFrameWaitMs));
        QVERIFY2(maxByte(page.last) < 30, "no hot pixel is left after correction");

        // Stopping processing keeps the dark frame.
        cam.stopProcessing();
        QVERIFY(cam.dfc() && cam.dfc()->hasDarkFrame());
        cam.close();
        // Closing, unlike stopping, does away with the corrector, and the dark frame goes with it.
        QVERIFY(!cam.dfc());
    }
};

QTEST_MAIN(TestDarkField)
#include "tst_darkfield.moc"
