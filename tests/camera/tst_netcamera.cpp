// The simulated network camera: frames through event 4, parameters and
// their change events, recording inside the SDK, and a clean close.
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "camera/kvncamera.h"
#include "kovranam_api.h"
#include "support_camera.h"
#include "tests/support/videoprobe.h"

namespace {

int devicePara(KvCamera& cam, unsigned id)
{
    auto get = sdkEntry<PKovranam_get_Para>(&SdkEntryTable::Kovranam_get_Para);
    int v = -12345;
    if (!get || get(cam.deviceHandle(), id, &v) < 0)
        return -12345;
    return v;
}

void putDevicePara(KvCamera& cam, unsigned id, int value)
{
    auto put = sdkEntry<PKovranam_put_Para>(&SdkEntryTable::Kovranam_put_Para);
    QVERIFY(put);
    QCOMPARE(put(cam.deviceHandle(), id, value), 0);
}

bool isRed(QRgb c)
{
    return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80;
}

// The mark of a monochrome picture: a flat, noise-free 16x16 grey block.
bool isGreyMark(const QImage& img, int x0, int y0)
{
    for (int y = y0; y < y0 + 16; ++y)
        for (int x = x0; x < x0 + 16; ++x)
            if (img.pixel(x, y) != qRgb(76, 76, 76)) // the red mark's luma
                return false;
    return true;
}

// A network camera of the simulated library opened on a host that names
// files in a scratch folder, its frames shown on a counting page. With its
// events relayed, the SDK's events reach it as the control panel would pass
// them; unrelayed, a test sends them itself. The camera closes when the rig
// goes.
struct NetRig
{
    enum class Events { Relayed, Unrelayed };

    NetRig(NetEventRelay& relay, Events events = Events::Relayed)
        : relay(relay)
        , events(events)
    {
        host.page = &page;
    }

    // Opens the first camera whose model or name contains `model`; false,
    // with the reason, when it cannot.
    bool open(const char* model)
    {
        if (!findNetCamera(model, &info)) {
            qWarning("no simulated network camera %s", model);
            return false;
        }
        cam = std::make_unique<KvNCamera>(info);
        if (events == Events::Relayed)
            relay.camera = cam.get();
        const int opened = cam->open();
        if (opened != 0) {
            qWarning("open() gave %d", opened);
            return false;
        }
        return true;
    }

    NetEventRelay& relay;
    const Events events;
    TestCameraHost host;
    CountingPage page;
    NetDeviceInfo info{};
    std::unique_ptr<KvNCamera> cam;
};

} // namespace

class TestNetCamera : public QObject
{
    Q_OBJECT

private:
    NetEventRelay m_relay;

private slots:
    void initTestCase()
    {
        writeSimConfig(QStringLiteral("[kovranam]\ncameras = colour, mono\n"));
        QVERIFY(loadSimulatedSdk());
        auto init = sdkEntry<PKovranam_Init>(&SdkEntryTable::Kovranam_Init);
        QVERIFY(init);
        QCOMPARE(init(&KvNetEventRelay::callback, &m_relay.events), 0);
        // The program gives a camera five seconds after a resolution
        // change; the simulated one comes back at once.
        QCOMPARE(KvNCamera::reopenWaitMs(), 5000);
        KvNCamera::setReopenWaitMs(50);
    }

    void cleanupTestCase()
    {
        if (auto fini = sdkEntry<PKovranam_Fini>(&SdkEntryTable::Kovranam_Fini))
            fini();
    }

    void framesReachTheBufferAndThePage()
    {
        NetRig rig(m_relay);
        QVERIFY(rig.open("NC20C"));
        KvNCamera& cam = *rig.cam;
        QCOMPARE(cam.cameraKind(), eCameraNet);
        QVERIFY(cam.isColor());
        QVERIFY(cam.hasWBRect());
        QVERIFY(cam.title().contains(QLatin1String(rig.info.name)));
        QCOMPARE(cam.resolutions(), QVector<QSize>({QSize(1920, 1080), QSize(1280, 720), QSize(640, 360)}));
        const int index = int(cam.currentParams()[CameraParam::PreviewResolution].value);
        QVERIFY(index >= 0 && index < cam.resolutions().size());
        const QSize expected = cam.resolutions().at(index);
        QCOMPARE(cam.frameSize(), expected);
        QVERIFY(waitUntil([&] { return rig.page.frames >= 3; }, kFrameWaitMs));
        QCOMPARE(rig.page.last.size(), expected);
        QCOMPARE(cam.frameHeader().imageSize, (qint64(24) * expected.width() + 31) / 32 * 4 * expected.height());
        QVERIFY(cam.totalFrames() >= 3u);
        // Top-down R,G,B: the red mark sits at the top-left corner.
        QVERIFY(isRed(rig.page.last.pixel(4, 4)));
        QVERIFY(!isRed(rig.page.last.pixel(4, expected.height() - 5)));
        // A still request is served by the next frame.
        QSignalSpy stills(&cam, &KvCamera::imageCaptured);
        cam.onCaptureImageClicked();
        QVERIFY(waitUntil([&] { return stills.count() > 0; }, kFrameWaitMs));
        QCOMPARE(stills.at(0).at(0).value<QImage>().size(), expected);
        cam.close();
    }

    void parametersRoundTripAndEchoes()
    {
        NetRig rig(m_relay);
        QVERIFY(rig.open("NC20C"));
        KvNCamera& cam = *rig.cam;
        const NetParaDescriptor gain = rig.info.para[KOVRANAM_PARA_AGAIN];
        QVERIFY(!gain.unsupported);
        const int g = gain.minimum + (gain.maximum - gain.minimum) / 3;
        QVERIFY(g != int(cam.currentParams()[CameraParam::ExposureAGain].value));
        cam.onExpGainValueChanged(g);
        QCOMPARE(devicePara(cam, KOVRANAM_PARA_AGAIN), g);
        QCOMPARE(int(cam.currentParams()[CameraParam::ExposureAGain].value), g);

        // A change made on the camera itself comes back as event 3.
        auto priFlag = sdkEntry<PKovranam_PriFlag>(&SdkEntryTable::Kovranam_PriFlag);
        QVERIFY(priFlag);
        priFlag(KOVRANAM_PRIFLAG_ECHO, 1);
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        const NetParaDescriptor hue = rig.info.para[KOVRANAM_PARA_HUE];
        const int h = hue.maximum - (hue.maximum - hue.minimum) / 4;
        QVERIFY(h != int(cam.currentParams()[CameraParam::Hue].value));
        putDevicePara(cam, KOVRANAM_PARA_HUE, h);
        auto sawHue = [&](int v) {
            for (const auto& e : events)
                if (e.at(0).value<eEvent>() == eEvtHue && e.at(1).toInt() == v)
                    return true;
            return false;
        };
        QVERIFY(waitUntil([&] { return sawHue(h); }, kFrameWaitMs));
        QCOMPARE(int(cam.currentParams()[CameraParam::Hue].value), h);

        // While a slider is held the echo sends nothing; once it is let go
        // the camera's value of what changed meanwhile is sent.
        cam.onSliderPressed();
        events.clear();
        QSignalSpy relayed(&rig.relay.events, &KvNetEventRelay::received);
        putDevicePara(cam, KOVRANAM_PARA_HUE, hue.minimum);
        // The echo has reached the camera: the relay hands each event to it
        // before the spy hears of it.
        QVERIFY(waitUntil([&] {
            return std::any_of(relayed.begin(), relayed.end(), [](const QList<QVariant>& e) {
                return e.at(0).toUInt() == KOVRANAM_EVENT_PARA && e.at(1).toUInt() == KOVRANAM_PARA_HUE;
            });
        }, kFrameWaitMs));
        QVERIFY(kvtest::roundTrip());
        QVERIFY(!sawHue(hue.minimum));
        cam.onSliderReleased();
        QVERIFY(waitUntil([&] { return sawHue(hue.minimum); }, kFrameWaitMs));
        QCOMPARE(int(cam.currentParams()[CameraParam::Hue].value), hue.minimum);
        priFlag(KOVRANAM_PRIFLAG_ECHO, 0);

        // Colour temperature under automatic white balance: shown, not written.
        if (!rig.info.para[KOVRANAM_PARA_AWB].unsupported && !rig.info.para[KOVRANAM_PARA_WBTEMP].unsupported) {
            const int before = devicePara(cam, KOVRANAM_PARA_WBTEMP);
            cam.onAWBStateChanged(1);
            events.clear();
            cam.onWBTempValueChanged(before + 100);
            QCOMPARE(devicePara(cam, KOVRANAM_PARA_WBTEMP), before);
            QVERIFY(!events.isEmpty());
            QCOMPARE(events.last().at(0).value<eEvent>(), eEvtTemperature);
            cam.onAWBStateChanged(0);
        }
        cam.close();
    }

    void eventRouting_data()
    {
        QTest::addColumn<uint>("event");
        QTest::addColumn<uint>("param");
        QTest::addColumn<int>("sent");   // -1: nothing
        QTest::addColumn<bool>("valueFromDevice");
        QTest::addColumn<int>("value");
        QTest::newRow("gain reported") << 3u << uint(KOVRANAM_PARA_AGAIN) << int(eEvtGainReported) << true << 0;
        QTest::newRow("exposure reported") << 3u << uint(KOVRANAM_PARA_EXPOTIME) << int(eEvtExposureReported) << true
                                           << 0;
        QTest::newRow("id 15 ignored") << 3u << 15u << -1 << false << 0;
        QTest::newRow("flip has no event") << 3u << uint(KOVRANAM_PARA_VFLIP) << -1 << false << 0;
        QTest::newRow("camera error") << 128u << 0u << int(eEvtError) << false << int(eCamErrCamera);
    }

    void eventRouting()
    {
        QFETCH(uint, event);
        QFETCH(uint, param);
        QFETCH(int, sent);
        QFETCH(bool, valueFromDevice);
        QFETCH(int, value);
        NetRig rig(m_relay, NetRig::Events::Unrelayed);
        QVERIFY(rig.open("NC20C"));
        KvNCamera& cam = *rig.cam;
        cam.onAutoExpStateChanged(Qt::Unchecked); // exposure and gain hold still
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        emit cam.eventOccurred(event, param);
        if (sent < 0) {
            QVERIFY(events.isEmpty());
        } else {
            QCOMPARE(events.size(), 1);
            QCOMPARE(events.at(0).at(0).value<eEvent>(), eEvent(sent));
            const int expected = valueFromDevice ? devicePara(cam, param) : value;
            QCOMPARE(events.at(0).at(1).toInt(), expected);
            if (valueFromDevice)
                QCOMPARE(int(cam.currentParams()[KvNCamera::entryOfPara(param)].value), expected);
        }
        cam.close();
    }

    void previewResolutionChangeReopens()
    {
        NetRig rig(m_relay);
        QVERIFY(rig.open("NC20C"));
        KvNCamera& cam = *rig.cam;
        const int target = cam.resolutions().size() - 1;
        QVERIFY(target != int(cam.currentParams()[CameraParam::PreviewResolution].value));
        QSignalSpy events(&cam, &KvCamera::sendEvent);
        cam.onCurPreviewResIndexChanged(target);
        QVERIFY(cam.isOpen());
        QCOMPARE(cam.frameSize(), cam.resolutions().at(target));
        QCOMPARE(int(cam.currentParams()[CameraParam::PreviewResolution].value), target);
        bool resized = false;
        for (const auto& e : events) {
            QVERIFY(e.at(0).value<eEvent>() != eEvtError);
            resized = resized || e.at(0).value<eEvent>() == eEvtResolutionChanged;
        }
        QVERIFY(resized);
        const int seen = rig.page.frames;
        QVERIFY(waitUntil([&] { return rig.page.frames >= seen + 2; }, kFrameWaitMs));
        QCOMPARE(rig.page.last.size(), cam.resolutions().at(target));
        // Back to the first size for the other tests.
        putDevicePara(cam, KOVRANAM_PARA_RESOLUTION, 0);
        cam.close();
    }

    void whiteBalanceRectangle()
    {
        NetRig rig(m_relay, NetRig::Events::Unrelayed);
        QVERIFY(rig.open("NC20C"));
        KvNCamera& cam = *rig.cam;
        const QRect r(QPoint(100, 50), QPoint(419, 289));
        cam.onAuxRectChanged(r, eAuxRectWhiteBalance);
        QCOMPARE(devicePara(cam, KOVRANAM_PARA_WBRECT_X), 100);
        QCOMPARE(devicePara(cam, KOVRANAM_PARA_WBRECT_Y), 50);
        QCOMPARE(devicePara(cam, KOVRANAM_PARA_WBRECT_W), 319);
        QCOMPARE(devicePara(cam, KOVRANAM_PARA_WBRECT_H), 239);
        // Reading back gives the same rectangle, also through a flip.
        QSignalSpy changed(&cam, &KvCamera::auxRectChanged);
        cam.onHFlipClicked(true);
        QCOMPARE(changed.count(), 1);
        QRect back;
        cam.getAuxRects(nullptr, &back);
        // Pixel x mirrors to w - 1 - x.
        const int w = cam.frameSize().width();
        QCOMPARE(back, QRect(QPoint(w - 1 - 419, 50), QPoint(w - 1 - 100, 289)));
        cam.onAuxRectChanged(back, eAuxRectWhiteBalance);
        QCOMPARE(devicePara(cam, KOVRANAM_PARA_WBRECT_X), 100);
        QCOMPARE(devicePara(cam, KOVRANAM_PARA_WBRECT_W), 319);
        // A rectangle from the left edge reaches the device ending at the
        // frame's last pixel, not past it.
        cam.onAuxRectChanged(QRect(QPoint(0, 50), QPoint(319, 289)), eAuxRectWhiteBalance);
        QCOMPARE(devicePara(cam, KOVRANAM_PARA_WBRECT_X), w - 1 - 319);
        QCOMPARE(devicePara(cam, KOVRANAM_PARA_WBRECT_X) + devicePara(cam, KOVRANAM_PARA_WBRECT_W), w - 1);
        cam.onHFlipClicked(false);
        cam.close();
    }

    void monoCameraFlipsThroughItsOwnIds()
    {
        NetRig rig(m_relay);
        QVERIFY(rig.open("NC13M"));
        KvNCamera& cam = *rig.cam;
        QVERIFY(rig.info.para[KOVRANAM_PARA_VFLIP].unsupported);
        QVERIFY(!cam.isColor());
        QVERIFY(waitUntil([&] { return rig.page.frames >= 2; }, kFrameWaitMs));
        QVERIFY(isGreyMark(rig.page.last, 0, 0));
        cam.onVFlipClicked(true);
        QCOMPARE(devicePara(cam, KOVRANAM_PARA_VFLIP_ALT), 1);
        QCOMPARE(int(cam.currentParams()[CameraParam::VFlip].value), 1);
        // The mark follows the flip: now at the bottom-left of the picture.
        // Frames made before the flip may still be on their way.
        const int seen = rig.page.frames;
        QVERIFY(waitUntil(
            [&] { return rig.page.frames > seen && isGreyMark(rig.page.last, 0, rig.page.last.height() - 16); },
            kFrameWaitMs));
        QVERIFY(!isGreyMark(rig.page.last, 0, 0));
        cam.close();
    }

    void recordingInsideTheSdk_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("stopByClose");
        QTest::newRow("mp4 stopped by the button") << QStringLiteral("mp4") << false;
        QTest::newRow("ser stopped by close") << QStringLiteral("ser") << true;
    }

    void recordingInsideTheSdk()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, stopByClose);
        NetRig rig(m_relay);
        rig.host.videoSuffix = suffix;
        QVERIFY(rig.open("NC20C"));
        KvNCamera& cam = *rig.cam;
        QSignalSpy started(&cam, &KvCamera::startedRecVideo);
        QSignalSpy stopped(&cam, &KvCamera::stopedRecVideo);
        cam.onRecordVideoClicked();
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), 0);
        QVERIFY(cam.isRecording());
        const int seen = rig.page.frames;
        QVERIFY(waitUntil([&] { return rig.page.frames >= seen + 5; }, kFrameWaitMs));
        if (stopByClose)
            cam.close();
        else
            cam.onRecordVideoClicked();
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).toInt(), 0);
        const QString path = stopped.at(0).at(1).toString();
        QCOMPARE(path, rig.host.names.value(0));
        QVERIFY(!cam.isRecording());
        QFileInfo file(path);
        QVERIFY(file.exists());
        QVERIFY(file.size() > 1000);
        if (suffix == QLatin1String("mp4")) {
            const int n = kvtest::probeVideo(path).frames;
            QVERIFY2(n > 0, qPrintable(QString::number(n)));
        }
        cam.close();
    }

    void refusedRecordingIsReported()
    {
        NetRig rig(m_relay, NetRig::Events::Unrelayed);
        rig.host.videoSuffix = QStringLiteral("avi"); // neither ".mp4" nor ".ser"
        QVERIFY(rig.open("NC20C"));
        KvNCamera& cam = *rig.cam;
        QSignalSpy started(&cam, &KvCamera::startedRecVideo);
        cam.onRecordVideoClicked();
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), 1);
        QVERIFY(!cam.isRecording());
        cam.close();
    }

    void closeLeavesNoLateCallback()
    {
        NetRig rig(m_relay);
        QVERIFY(rig.open("NC20C"));
        KvNCamera* cam = rig.cam.get();
        QVERIFY(waitUntil([&] { return rig.page.frames >= 2; }, kFrameWaitMs));
        cam->close();
        QVERIFY(!cam->isOpen());
        QVERIFY(cam->frameSize().isEmpty());
        const int frames = rig.page.frames;
        // Events already queued find the camera closed and do nothing (the
        // library gives none for it after its close).
        QVERIFY(kvtest::roundTrip());
        QCOMPARE(rig.page.frames, frames);
        // Slots on a closed camera touch nothing.
        cam->onExpGainValueChanged(10);
        cam->onCurPreviewResIndexChanged(1);
        cam->onRecordVideoClicked();
        QVERIFY(!cam->isRecording());
        rig.cam.reset();
        QVERIFY(m_relay.camera.isNull());
        QVERIFY(kvtest::roundTrip());
        QCOMPARE(rig.page.frames, frames);
        // The device can be opened again at once.
        QVERIFY(rig.open("NC20C"));
        rig.cam->close();
    }
};

QTEST_MAIN(TestNetCamera)
#include "tst_netcamera.moc"
