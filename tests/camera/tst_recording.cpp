// Recordings of every camera kind, read back with FFmpeg's own tools: the
// file runs at the camera's frame rate for the time recorded and holds the
// frames written; a full disk ends the recording at once, with a message
// that names the file and the reason, and leaves a file that plays or none.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtMath>
#include <QtTest>

#include <cmath>
#include <memory>

#include "tests/support/filesizelimit.h"
#include "tests/support/videoprobe.h"
#include "base/texttable.h"
#include "camera/kvncamera.h"
#include "camera/kvscamera.h"
#include "camera/kvucamera.h"
#include "camera/scmos/kvscmoscamerawin.h"
#include "kovranam_api.h"
#include "kvvideoinput.h"
#include "support_camera.h"
#include "tests/support/englishtexts.h"

namespace {

enum Kind { Usb, Scmos, Net };

// The rate every kind is set to: an exposure of 40 ms (USB and network
// cameras), the video-input layer's rate (sCMOS).
constexpr int kUsbNetFps = 25;
constexpr int kScmosFps = 15;

double rateOf(const std::string& fraction)
{
    const QStringList parts = QString::fromStdString(fraction).split(QLatin1Char('/'));
    return parts.size() == 2 && parts[1].toDouble() > 0 ? parts[0].toDouble() / parts[1].toDouble() : 0.0;
}

int netPara(KvCamera& cam, unsigned id)
{
    auto get = sdkEntry<PKovranam_get_Para>(&SdkEntryTable::Kovranam_get_Para);
    int v = -1;
    return get && get(cam.deviceHandle(), id, &v) == 0 ? v : -1;
}

} // namespace

class TestRecording : public QObject
{
    Q_OBJECT

private:
    NetEventRelay m_relay;

    // Opens a camera of the kind at a small resolution with a fixed frame
    // rate, streaming to the page; null when it does not open.
    std::unique_ptr<KvCamera> openCamera(Kind kind, int exposureUs = 1000000 / kUsbNetFps)
    {
        std::unique_ptr<KvCamera> cam;
        if (kind == Usb) {
            UsbDeviceInfo info;
            if (!findUsbCamera(QStringLiteral("Colour"), &info))
                return nullptr;
            cam.reset(new KvUCamera(info));
        } else if (kind == Scmos) {
            const auto list = KVSCMOSCAMERAWIN::instance()->enumerate();
            if (list.isEmpty())
                return nullptr;
            cam.reset(new KvSCamera(list.first()));
        } else {
            NetDeviceInfo info;
            if (!findNetCamera("NC20C", &info))
                return nullptr;
            cam.reset(new KvNCamera(info));
            m_relay.camera = cam.get();
        }
        if (cam->open() != 0)
            return nullptr;
        cam->onCurPreviewResIndexChanged(cam->resolutions().size() - 1);
        if (kind != Scmos) {
            cam->onAutoExpStateChanged(Qt::Unchecked);
            cam->onExpTimeValueChanged(exposureUs);
        }
        return cam;
    }

    // Waits until the camera runs at its set rate (as far as it measures it).
    static bool runsSteadily(KvCamera& cam, Kind kind, const CountingPage& page)
    {
        if (!waitUntil([&] { return page.frames > 3; }, kFrameWaitMs))
            return false;
        if (kind == Net)
            return true; // the camera records inside its library, at the rate it runs
        // A busy machine delivers fewer frames than the camera's set rate:
        // what counts is that the camera has measured the rate it runs at.
        return waitUntil([&] { return cam.cameraFrameRate() > 0; }, kFrameWaitMs);
    }

    // A camera of the kind running at its rate, on a host that names its
    // recordings with the suffix; the camera goes first.
    struct Rig
    {
        TestCameraHost host;
        CountingPage page;
        std::unique_ptr<KvCamera> cam;
    };
    bool startRig(Rig& rig, Kind kind, const QString& suffix)
    {
        rig.host.videoSuffix = suffix;
        rig.host.page = &rig.page;
        rig.cam = openCamera(kind);
        return rig.cam && runsSteadily(*rig.cam, kind, rig.page);
    }

private slots:
    void initTestCase()
    {
        // The network camera's file opens slowly, as on a busy machine:
        // frames made meanwhile are not part of the recording.
        writeSimConfig(QStringLiteral("[kovracam]\ncameras = colour\n[kovranam]\ncameras = colour\n"
                                      "recordopenms = 1000\n"
                                      "[kvvideoinput]\ndevices = plain\nfps = %1\n")
                           .arg(kScmosFps));
        QVERIFY(loadSimulatedSdk());
        kvvin::sim::reload();
        auto init = sdkEntry<PKovranam_Init>(&SdkEntryTable::Kovranam_Init);
        QVERIFY(init);
        QCOMPARE(init(&KvNetEventRelay::callback, &m_relay.events), 0);
        KvNCamera::setReopenWaitMs(50);
        kvtest::installEnglishTexts();
        QVERIFY(!textById("ids_recdiskfull").isEmpty());
    }

    void cleanupTestCase()
    {
        releaseTextTable();
        if (auto fini = sdkEntry<PKovranam_Fini>(&SdkEntryTable::Kovranam_Fini))
            fini();
    }

    void filesRunAtTheCameraRateForTheTimeRecorded_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("fps");
        QTest::newRow("usb") << int(Usb) << kUsbNetFps;
        QTest::newRow("scmos") << int(Scmos) << kScmosFps;
        QTest::newRow("network, inside its library") << int(Net) << kUsbNetFps;
        // A frame every 33333 us: 30.0003 frames a second.
        QTest::newRow("network at 30 fps") << int(Net) << 30;
    }

    void filesRunAtTheCameraRateForTheTimeRecorded()
    {
        QFETCH(int, kind);
        QFETCH(int, fps);
        TestCameraHost host;
        CountingPage page;
        host.page = &page;
        std::unique_ptr<KvCamera> cam = openCamera(Kind(kind), qMin(1000000 / kUsbNetFps, 1000000 / fps));
        QVERIFY(cam);
        QVERIFY(runsSteadily(*cam, Kind(kind), page));
        QSignalSpy stopped(cam.get(), &KvCamera::stopedRecVideo);
        QElapsedTimer recorded;
        // The file runs at the rate the camera runs at when the recording
        // starts (the network camera's library records at its set rate).
        // The camera reads its rate a moment after this thread does, and a
        // rate measured over a few frames still moves: the rate it chose
        // must lie near the rates read on either side of the start.
        const double rateBefore = cam->cameraFrameRate();
        cam->onRecordVideoClicked();
        recorded.start();
        QVERIFY(cam->isRecording());
        const double rateAfter = cam->cameraFrameRate();
        const int fileFps = kind == Net ? fps : cam->recordedFileFps();
        if (kind != Net) {
            const double low = qMin(rateBefore, rateAfter), high = qMax(rateBefore, rateAfter);
            QVERIFY2(fileFps >= qFloor(low * 0.9) - 1 && fileFps <= qCeil(high * 1.1) + 1,
                     qPrintable(QStringLiteral("file at %1 fps, the camera at %2 and %3 fps")
                                    .arg(fileFps)
                                    .arg(rateBefore)
                                    .arg(rateAfter)));
        }
        // Frames written so far: the library's own count for the network
        // camera, which records inside it.
        const auto writtenNow = [&]() -> long long {
            return kind == Net ? netPara(*cam, KOVRANAM_PARA_SIM_RECORDED) : cam->recordedFrames();
        };
        // Eight seconds and enough frames that a frame more or less at
        // either end stays inside the tolerance, however slowly a busy
        // machine delivers them.
        QVERIFY(waitUntil([&] { return writtenNow() >= 20 && recorded.elapsed() >= 8000; }, 3 * kFrameWaitMs));
        // The time until the stop; finishing the file takes its own time.
        const double seconds = double(recorded.elapsed()) / 1000.0;
        cam->onRecordVideoClicked();
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).toInt(), 0);
        const long long written = writtenNow();
        // The span of the frames written, as they were taken: the network
        // library reports that of its own file.
        const double capturedOver
            = double(kind == Net ? netPara(*cam, KOVRANAM_PARA_SIM_RECORDED_SPAN) : cam->recordedSpanMs()) / 1000.0;
        cam->close();
        m_relay.camera = nullptr;

        const QString path = stopped.at(0).at(1).toString();
        const kvtest::VideoProbe p = kvtest::probeVideo(path, kFrameWaitMs);
        QCOMPARE(kvtest::decodeWarnings(path, kFrameWaitMs), QString());
        // The writer leaves out a frame that comes sooner than the file has
        // a place for (a busy machine delivers frames unevenly), so the file
        // can hold fewer frames than were handed to it; the tolerance below
        // grows with the time per frame.
        QVERIFY2(written >= 10, qPrintable(QString::number(written)));
        QCOMPARE(p.frames, int(written));
        QCOMPARE(rateOf(p.frameRate), double(fileFps));
        // The file lasts from its first frame to the end of its last one,
        // each at the time it was taken. A busy machine can hold up the
        // frames for a second at either end of the recording (the network
        // library's stream, or this thread, which the other cameras write
        // on): the file lasts from the first frame written to the end of
        // the last, as the camera took them, and lies inside the time
        // recorded.
        const double span = capturedOver + 1.0 / fileFps;
        // Within 5 %, and a frame time at either end (where the frames
        // were taken, the file starts and ends).
        const double frameTime = seconds / double(written);
        const QString times
            = QStringLiteral("%1 s in the file, %2 s recorded, frames taken over %3 s, %4 frames at %5 fps")
                  .arg(p.duration)
                  .arg(seconds)
                  .arg(span)
                  .arg(written)
                  .arg(fileFps);
        QVERIFY2(std::abs(p.duration - span) <= 0.05 * span + 2 * frameTime, qPrintable(times));
        QVERIFY2(p.duration <= 1.05 * seconds + 2 * frameTime, qPrintable(times));
        // However busy the machine, the frames come over most of the time
        // recorded.
        QVERIFY2(span >= 0.5 * seconds, qPrintable(times));
    }

    // Stopped before a frame went into it (no events run between the
    // clicks), a recording leaves no file, and the stop says so.
    void aRecordingWithoutFramesLeavesNoFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("usb mp4") << int(Usb) << "mp4";
        QTest::newRow("usb ser") << int(Usb) << "ser";
        QTest::newRow("scmos mp4") << int(Scmos) << "mp4";
    }

    void aRecordingWithoutFramesLeavesNoFile()
    {
        QFETCH(int, kind);
        QFETCH(QString, suffix);
        Rig rig;
        QVERIFY(startRig(rig, Kind(kind), suffix));
        std::unique_ptr<KvCamera>& cam = rig.cam;
        QSignalSpy started(cam.get(), &KvCamera::startedRecVideo);
        QSignalSpy stopped(cam.get(), &KvCamera::stopedRecVideo);
        cam->onRecordVideoClicked();
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), 0);
        cam->onRecordVideoClicked();
        QCOMPARE(cam->recordedFrames(), 0LL);
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).toInt(), 1);
        const QString path = stopped.at(0).at(1).toString();
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        const QString message = cam->recordFailureText();
        QVERIFY2(message.contains(textById("ids_recnoframes")), qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        // A recording with frames afterwards is kept as ever.
        stopped.clear();
        cam->onRecordVideoClicked();
        QVERIFY(waitUntil([&] { return cam->recordedFrames() >= 2; }, kFrameWaitMs));
        cam->onRecordVideoClicked();
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).toInt(), 0);
        QVERIFY(QFileInfo::exists(stopped.at(0).at(1).toString()));
        cam->close();
    }

    void aFullDiskEndsTheRecordingAtOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<double>("limit");
        QTest::addColumn<bool>("kept");
        // MP4, limit in bytes: at 10 Mbit/s a second (one fragment) takes
        // about 1.2 MB.
        const double mp4Fits = 3 * 1024 * 1024, mp4Nothing = 8 * 1024;
        // SER, limit in frames after the header: the frames are stored as
        // they are.
        QTest::newRow("usb mp4, fragments written") << int(Usb) << "mp4" << mp4Fits << true;
        QTest::newRow("usb mp4, no fragment complete") << int(Usb) << "mp4" << mp4Nothing << false;
        QTest::newRow("usb ser") << int(Usb) << "ser" << 2.5 << true;
        QTest::newRow("scmos mp4") << int(Scmos) << "mp4" << mp4Fits << true;
        QTest::newRow("scmos ser, no frame complete") << int(Scmos) << "ser" << 0.5 << false;
        QTest::newRow("network mp4") << int(Net) << "mp4" << mp4Fits << true;
        QTest::newRow("network mp4, no fragment complete") << int(Net) << "mp4" << mp4Nothing << false;
        QTest::newRow("network ser") << int(Net) << "ser" << 2.5 << true;
    }

    void aFullDiskEndsTheRecordingAtOnce()
    {
        QFETCH(int, kind);
        QFETCH(QString, suffix);
        QFETCH(double, limit);
        QFETCH(bool, kept);
        Rig rig;
        QVERIFY(startRig(rig, Kind(kind), suffix));
        std::unique_ptr<KvCamera>& cam = rig.cam;
        QSignalSpy started(cam.get(), &KvCamera::startedRecVideo);
        QSignalSpy stopped(cam.get(), &KvCamera::stopedRecVideo);
        const bool ser = suffix == QLatin1String("ser");
        const qint64 serFrame = qint64(cam->frameSize().width()) * cam->frameSize().height() * 3;
        {
            kvtest::FileSizeLimit full(rlim_t(ser ? 178 + limit * double(serFrame) : limit));
            QVERIFY(full.isSet());
            cam->onRecordVideoClicked();
            QCOMPARE(started.count(), 1);
            QCOMPARE(started.at(0).at(0).toInt(), 0);
            // The camera stops by itself, without the user's stop, once
            // its frames fill the space: a busy machine takes long to.
            QVERIFY(waitUntil([&] { return stopped.count() > 0; }, 3 * kFrameWaitMs));
        }
        QVERIFY(!cam->isRecording());
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).toInt(), 1);
        const QString path = stopped.at(0).at(1).toString();
        const QString message = cam->recordFailureText();
        cam->onRecordVideoClicked(); // a new recording starts afresh
        cam->onRecordVideoClicked();
        cam->close();
        m_relay.camera = nullptr;

        // The message names the reason and the file, and what is left of it.
        QVERIFY2(message.contains(textById("ids_recdiskfull")), qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QCOMPARE(QFileInfo::exists(path), kept);
        QVERIFY2(message.contains(textById(kept ? "ids_reckept" : "ids_recnotkept").section(QLatin1String("%s"), 0, 0)),
                 qPrintable(message));
        if (!kept)
            return;
        // What is left plays to its end.
        const kvtest::VideoProbe p = kvtest::probeVideo(path, kFrameWaitMs);
        QVERIFY2(p.frames > 0, qPrintable(path));
        QCOMPARE(kvtest::decodeWarnings(path, kFrameWaitMs), QString());
        if (ser) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(p.frames, 2);
            QCOMPARE(f.size(), 178 + 2 * (serFrame + 8)); // two whole frames and their times
        }
    }
};

QTEST_MAIN(TestRecording)
#include "tst_recording.moc"
