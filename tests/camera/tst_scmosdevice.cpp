// The sCMOS driver on the simulated video-input layer: enumeration, kinds,
// the capture graph and its frames, and property access by kind.
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <mutex>

#include "camera/scmos/kvscmoscamerawin.h"
#include "camera/scmos/kvscmoswin.h"
#include "camera/scmos/kvscmosxuwin.h"
#include "kvvideoinput.h"
#include "support_camera.h"

namespace {

// Index of each device in the list below.
enum Dev { Plain, CamA, CamB, CamC, CamE, CamG, CamH, CamJ, K4, K5, K6, Webcam };
const char* kDevices = "plain, camA, camB, camC, camE, camG, camH, camJ, k4, k5, k6, webcam";

QString pathOf(int index)
{
    const auto list = KVSCMOSCAMERAWIN::instance()->enumerate();
    const QString pid[] = {"pid_1200", "pid_130b", "pid_130e", "pid_1306", "pid_1304", "pid_1302",
                           "pid_1309", "pid_130c", "pid_1410", "pid_1510", "pid_1610"};
    for (const auto& e : list)
        if (index < int(std::size(pid)) && e.first.contains(pid[index]))
            return e.first;
    return QString();
}

// Receives the device's frames on the streaming thread.
struct FrameProbe
{
    std::mutex lock;
    std::atomic<int> frames {0};
    int width = 0, height = 0;
    bool topRowRepeats = true;
    void take(void* data, int w, int h)
    {
        std::lock_guard<std::mutex> g(lock);
        width = w;
        height = h;
        const size_t stride = size_t((24 * w + 31) / 32 * 4);
        const auto* p = static_cast<const uchar*>(data);
        if (std::memcmp(p + stride * size_t(h - 1), p + stride * size_t(h - 2), stride) != 0)
            topRowRepeats = false;
        ++frames;
    }
};

// Reads a kind-5/6 register through the layer directly, as a second client.
long deviceRegister(const QString& path, int reg)
{
    std::shared_ptr<kvvin::DeviceMoniker> m;
    std::shared_ptr<kvvin::SourceFilter> source;
    if (kvvin::parseDisplayName(path.toStdString(), &m) < 0 || m->bindSource(&source) < 0)
        return -1;
    auto cc = source->cameraControl();
    long v = -1, flags = 0;
    if (cc->set(kvvin::kRoll, reg, 0) < 0 || cc->get(kvvin::kZoom, &v, &flags) < 0)
        return -1;
    return v;
}

long deviceProcAmp(const QString& path, long property)
{
    std::shared_ptr<kvvin::DeviceMoniker> m;
    std::shared_ptr<kvvin::SourceFilter> source;
    if (kvvin::parseDisplayName(path.toStdString(), &m) < 0 || m->bindSource(&source) < 0)
        return -1;
    long v = -1, flags = 0;
    source->procAmp()->get(property, &v, &flags);
    return v;
}

class Device
{
public:
    explicit Device(int index) : d(KVSCMOSCAMERAWIN::instance()->openDevice(pathOf(index))) {}
    ~Device()
    {
        if (d)
            d->close();
    }
    KVSCMOSWIN* operator->() const { return d; }
    KVSCMOSWIN* d;
};

} // namespace

class TestScmosDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsOnlyMakerDevices();
    void kindsFromPath_data();
    void kindsFromPath();
    void resolutionsAreDistinctSizes_data();
    void resolutionsAreDistinctSizes();
    void framesStreamAndStopJoins_data();
    void framesStreamAndStopJoins();
    void resolutionChangeRebuildsTheGrabber();
    void failedRunIsAFailure();
    void exposureByKind_data();
    void exposureByKind();
    void kind5PacksRedAndBlue();
    void kind3WithoutUnitHasNoGains();
    void mainsFrequencyByKind_data();
    void mainsFrequencyByKind();
    void flipsByKind_data();
    void flipsByKind();
    void extensionUnitGainRegisters_data();
    void extensionUnitGainRegisters();
    void extensionUnitCommonRanges();
    void extensionUnitWindow();
    void shortReadIsRetriedOnce();
    void whiteBalanceWindowByKind();
};

void TestScmosDevice::initTestCase()
{
    QVERIFY(loadSimulatedSdk());
    writeSimConfig(QStringLiteral("[kvvideoinput]\ndevices = %1\nfps = 30\n").arg(kDevices));
    kvvin::sim::reload();
}

void TestScmosDevice::listsOnlyMakerDevices()
{
    const auto list = KVSCMOSCAMERAWIN::instance()->enumerate();
    // Every device but the webcam, in the layer's order.
    QCOMPARE(list.size(), 11);
    for (const auto& e : list)
        QVERIFY(!e.second.contains(QLatin1String("Webcam")));
    QVERIFY(list.first().first.contains(QLatin1String("vid_2ca7&pid_1200")));
    // The kind-4 and kind-5 lines show the edition's model names.
    QCOMPARE(list.at(K4).second, QStringLiteral("HERON20"));
    QCOMPARE(list.at(K5).second, QStringLiteral("ORIOLE21"));
    QCOMPARE(list.at(K6).second, QStringLiteral("Sim sCMOS K6"));
}

void TestScmosDevice::kindsFromPath_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("unit");
    QTest::newRow("plain") << int(Plain) << 3 << false;
    QTest::newRow("model C") << int(CamC) << 3 << true;
    QTest::newRow("k4") << int(K4) << 4 << false;
    QTest::newRow("k5") << int(K5) << 5 << false;
    QTest::newRow("k6") << int(K6) << 6 << false;
}

void TestScmosDevice::kindsFromPath()
{
    QFETCH(int, device);
    Device d(device);
    QVERIFY(d.d);
    QTEST(d->kind(), "kind");
    QTEST(d->hasExtensionUnit(), "unit");
    QVERIFY(d->start());
    // canFlip of kind 3 is the extension unit; kinds 4 to 6 have flips.
    QCOMPARE(d->canFlip(1), d->kind() != 3 || d->hasExtensionUnit());
    QCOMPARE(d->aeRect().isNull(), !d->hasExtensionUnit());
}

void TestScmosDevice::resolutionsAreDistinctSizes_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("count");
    // RGB24 and MJPG at the same sizes give one entry each.
    QTest::newRow("plain: two sizes") << int(Plain) << 2;
    // Model G's device offers three sizes; the last is not listed.
    QTest::newRow("model G drops its last") << int(CamG) << 2;
}

void TestScmosDevice::resolutionsAreDistinctSizes()
{
    QFETCH(int, device);
    Device d(device);
    QVERIFY(d->start());
    QTEST(d->resolutions().size(), "count");
}

void TestScmosDevice::framesStreamAndStopJoins_data()
{
    QTest::addColumn<int>("device");
    QTest::newRow("RGB24") << int(CamC);
    QTest::newRow("MJPG decoded") << int(Plain);
    QTest::newRow("MJPG kind 6") << int(K6);
}

void TestScmosDevice::framesStreamAndStopJoins()
{
    QFETCH(int, device);
    // The probe outlives the device, whose streaming thread writes to it
    // until the device is gone.
    FrameProbe probe;
    Device d(device);
    QObject::connect(d.d, &KvSCMOS::imageCome, d.d, [&probe](void* data, int w, int h) { probe.take(data, w, h); },
                     Qt::DirectConnection);
    QVERIFY(d->start());
    QVERIFY(d->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(probe.frames.load() >= 3, kFrameWaitMs);
    {
        std::lock_guard<std::mutex> g(probe.lock);
        QCOMPARE(QSize(probe.width, probe.height), d->frameSize());
        QVERIFY(probe.topRowRepeats);
    }
    // A second start dismantles and rebuilds everything, and streams again.
    const int before = probe.frames.load();
    QVERIFY(d->start());
    QTRY_VERIFY_WITH_TIMEOUT(probe.frames.load() >= before + 2, kFrameWaitMs);
}

void TestScmosDevice::resolutionChangeRebuildsTheGrabber()
{
    FrameProbe probe; // outlives the device's streaming thread
    Device d(CamC);
    QObject::connect(d.d, &KvSCMOS::imageCome, d.d, [&probe](void* data, int w, int h) { probe.take(data, w, h); },
                     Qt::DirectConnection);
    QVERIFY(d->start());
    QVERIFY(d->setResolution(1));
    QCOMPARE(d->frameSize(), d->resolutions().at(1));
    QTRY_VERIFY_WITH_TIMEOUT(probe.frames.load() > 0 && [&] {
        std::lock_guard<std::mutex> g(probe.lock);
        return probe.width == d->resolutions().at(1).width();
    }(), kFrameWaitMs);
    QVERIFY(!d->setResolution(7));
}

void TestScmosDevice::failedRunIsAFailure()
{
    kvvin::sim::setRunFails(Plain, true);
    Device d(Plain);
    QVERIFY(!d->start());
    kvvin::sim::setRunFails(Plain, false);
    QVERIFY(d->start());
}

void TestScmosDevice::exposureByKind_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("def");
    // Kind 3 in DirectShow's log2 unit: -13 gives int(2^-13 x 10^6), 1 gives 2 s.
    QTest::newRow("kind 3") << int(Plain) << 122 << 2000000 << 15625;
    QTest::newRow("kind 4 fixed") << int(K4) << 1 << 999 << 16;
    QTest::newRow("model A") << int(CamA) << 100 << 2000000 << 10000;
    // Model B's 16-bit line count holds less than the line's 2 s.
    QTest::newRow("model B register limit") << int(CamB) << 100 << 970888 << 10000;
}

void TestScmosDevice::exposureByKind()
{
    QFETCH(int, device);
    Device d(device);
    QVERIFY(d->start());
    int lo = -5, hi = -5, def = -5;
    QCOMPARE(d->exposureTimeRange(&lo, &hi, &def), 0);
    QTEST(lo, "minimum");
    QTEST(hi, "maximum");
    QTEST(def, "def");
}

void TestScmosDevice::kind5PacksRedAndBlue()
{
    Device d(K5);
    QVERIFY(d->start());
    std::shared_ptr<kvvin::DeviceMoniker> m;
    std::shared_ptr<kvvin::SourceFilter> source;
    QVERIFY(kvvin::parseDisplayName(d->devicePath().toStdString(), &m) >= 0 && m->bindSource(&source) >= 0);
    auto focus = [&] {
        long v = 0, f = 0;
        source->cameraControl()->get(kvvin::kFocus, &v, &f);
        return v;
    };
    source->cameraControl()->set(kvvin::kFocus, 0x1234, 0);
    d->setRedGain(200);
    QCOMPARE(focus(), 0x12C8L);
    source->cameraControl()->set(kvvin::kFocus, 0x1234, 0);
    d->setBlueGain(5);
    QCOMPARE(focus(), 0x0534L);
    QCOMPARE(d->redGain(), 0x34);
    QCOMPARE(d->blueGain(), 5);
}

void TestScmosDevice::kind3WithoutUnitHasNoGains()
{
    Device d(Plain);
    QVERIFY(d->start());
    QCOMPARE(d->redGain(), 0);
    QCOMPARE(d->greenGain(), 0);
    QCOMPARE(d->blueGain(), 0);
    QVERIFY(d->setRedGain(90) < 0);
    QVERIFY(d->hasWhiteBalance());
    QVERIFY(d->wbTempRangeValid());
}

void TestScmosDevice::mainsFrequencyByKind_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("written"); // what the device holds
    // Kind 3: the standard property (1 50 Hz, 2 60 Hz, 0 none).
    QTest::newRow("kind 3, 50 Hz") << int(Plain) << 0 << 1;
    QTest::newRow("kind 3, 60 Hz") << int(Plain) << 1 << 2;
    QTest::newRow("kind 3, none") << int(Plain) << 2 << 0;
    // Kind 6: register 27.
    QTest::newRow("kind 6, index 0") << int(K6) << 0 << 1;
    QTest::newRow("kind 6, index 1") << int(K6) << 1 << 0;
    QTest::newRow("kind 6, index 2") << int(K6) << 2 << 2;
}

void TestScmosDevice::mainsFrequencyByKind()
{
    QFETCH(int, device);
    QFETCH(int, index);
    QFETCH(int, written);
    Device d(device);
    QVERIFY(d->start());
    d->setPowerFrequency(index);
    const long held = d->kind() == 6 ? deviceRegister(d->devicePath(), 27)
                                     : deviceProcAmp(d->devicePath(), kvvin::kPowerLineFrequency);
    QCOMPARE(held, long(written));
    // Read back as it was written.
    QCOMPARE(d->powerFrequency(), index);
}

void TestScmosDevice::flipsByKind_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<unsigned>("reg");
    QTest::addColumn<int>("vertical");   // register value after a vertical flip on
    QTest::addColumn<int>("both");       // after the horizontal one too
    // Model A keeps only bits 0 and 1: the second direction clears the first.
    QTest::newRow("model A") << int(CamA) << 0x3820u << 4 << 8;
    QTest::newRow("model C") << int(CamC) << 0x3007u << 1 << 3;
    QTest::newRow("model E") << int(CamE) << 0x301Du << 0x200 << 0x300;
    QTest::newRow("model J") << int(CamJ) << 0x101u << 2 << 3;
}

void TestScmosDevice::flipsByKind()
{
    QFETCH(int, device);
    QFETCH(unsigned, reg);
    Device d(device);
    QVERIFY(d->start());
    QVERIFY(d->canFlip(1) && d->canFlip(0));
    d->setFlip(1, 1);
    QTEST(kvvin::sim::registerValue(device, reg), "vertical");
    d->setFlip(0, 1);
    QTEST(kvvin::sim::registerValue(device, reg), "both");
    d->setFlip(1, 0);
    d->setFlip(0, 0);
    QCOMPARE(kvvin::sim::registerValue(device, reg), 0);
    if (device == CamE)
        QCOMPARE(kvvin::sim::registerValue(device, 0x2106), 0);
}

void TestScmosDevice::extensionUnitGainRegisters_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("gain");
    QTest::addColumn<unsigned>("lowReg");
    QTest::addColumn<int>("low");
    QTest::addColumn<unsigned>("highReg");
    QTest::addColumn<int>("high");
    QTest::newRow("A 150") << int(CamA) << 150 << 0x350Bu << 0x18 << 0x350Bu << 0x18;
    QTest::newRow("B 100") << int(CamB) << 100 << 0x3E09u << 32 << 0x3E08u << 3;
    QTest::newRow("B 800") << int(CamB) << 800 << 0x3E09u << 32 << 0x3E08u << 31;
    QTest::newRow("C 100") << int(CamC) << 100 << 0x3014u << 0 << 0x3014u << 0;
    QTest::newRow("E 150") << int(CamE) << 150 << 0x305Eu << 0x2008 << 0x305Eu << 0x2008;
    QTest::newRow("H 200") << int(CamH) << 200 << 0x300Au << 0 << 0x300Bu << 4;
}

void TestScmosDevice::extensionUnitGainRegisters()
{
    QFETCH(int, device);
    QFETCH(int, gain);
    Device d(device);
    QVERIFY(d->start());
    d->setGain(gain);
    QFETCH(unsigned, lowReg);
    QFETCH(unsigned, highReg);
    QTEST(kvvin::sim::registerValue(device, lowReg), "low");
    QTEST(kvvin::sim::registerValue(device, highReg), "high");
    QCOMPARE(d->gain(), gain);
}

void TestScmosDevice::extensionUnitCommonRanges()
{
    for (int device : {int(CamA), int(CamB), int(CamC), int(CamE), int(CamG), int(CamH), int(CamJ)}) {
        Device d(device);
        QVERIFY(d->start());
        int lo = -1, hi = -1, def = -1;
        d->greenGainRange(&lo, &hi, &def);
        QCOMPARE(QVector<int>({lo, hi, def}), QVector<int>({0, 255, 64}));
        d->aeTargetRange(&lo, &hi, &def);
        QCOMPARE(QVector<int>({lo, hi, def}), QVector<int>({16, 208, 48}));
    }
}

void TestScmosDevice::extensionUnitWindow()
{
    Device d(CamC);
    QVERIFY(d->start());
    QVERIFY(d->setResolution(1)); // 1280 x 720 of 1920 x 1080
    d->setAeRect(QRect(QPoint(100, 50), QPoint(300, 250)));
    QCOMPARE(d->aeRect(), QRect(QPoint(100, 50), QPoint(300, 250)));
    // A right edge past the frame is ignored: the old one is sent.
    d->setAeRect(QRect(QPoint(200, 60), QPoint(5000, 260)));
    QCOMPARE(d->aeRect(), QRect(QPoint(200, 60), QPoint(300, 260)));
}

void TestScmosDevice::shortReadIsRetriedOnce()
{
    Device d(CamA);
    QVERIFY(d->start());
    d->setGain(150);
    // One short read: the repetition succeeds, but the hook ends there and
    // the caller's value stays.
    kvvin::sim::setShortReads(CamA, 1);
    KVSCMOSXUWIN* xu = d->extensionUnit();
    int out = -7;
    QCOMPARE(xu->get(KVSCMOSXUWIN::TypeGain, &out), 0);
    QCOMPARE(out, -7);
    // Two short reads: the repetition fails too, and says so.
    kvvin::sim::setShortReads(CamA, 2);
    QCOMPARE(xu->get(KVSCMOSXUWIN::TypeGain, &out), int(kvvin::kInvalidArg));
    QCOMPARE(out, -7);
    quint16 v = 0;
    QCOMPARE(xu->readReg16(0x350B, &v), 0);
    QCOMPARE(int(v), 0x18);
    QCOMPARE(xu->get(KVSCMOSXUWIN::TypeGain, &out), 0);
    QCOMPARE(out, 150);
}

void TestScmosDevice::whiteBalanceWindowByKind()
{
    Device d(K6);
    QVERIFY(d->start());
    d->setWbRect(QRectF(801.7, 40.2, 100.9, 60.0));
    QCOMPARE(deviceRegister(d->devicePath(), 6), 801L);
    QCOMPARE(deviceRegister(d->devicePath(), 7), 100L);
    QCOMPARE(deviceRegister(d->devicePath(), 8), 40L);
    QCOMPARE(deviceRegister(d->devicePath(), 10), 60L);
}

QTEST_MAIN(TestScmosDevice)
#include "tst_scmosdevice.moc"
