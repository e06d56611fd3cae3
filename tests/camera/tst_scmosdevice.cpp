// The sCMOS driver on the simulated video-input layer: enumeration, kinds,
// the capture graph and its frames, and property access by kind.
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "camera/scmos/kvscmoscamerawin.h"
#include "camera/scmos/kvscmoswin.h"
#include "camera/scmos/kvscmosxuwin.h"
#include "kvvideoinput.h"
#include "support_camera.h"

namespace {

// Index of each device in the list below.
enum Dev { Plain, CamA, CamB, CamC, CamE, CamG, CamH, CamJ, K4, K5, K6, Webcam };
// The order must match Dev: the simulator calls in the tests take a Dev value as the device's
// position in this configured list.
const char* kDevices = "plain, camA, camB, camC, camE, camG, camH, camJ, k4, k5, k6, webcam";

// Finds a device by the product id inside its path, not by its place in the list. That is why
// pathOf(CamC) still works in exposureReadsBeforeAnySet, where camC is the one configured device.
// An index or id without a match gives a null string.
QString pathOf(int index)
{
    const auto list = KVSCMOSCAMERAWIN::instance()->enumerate();
    // Entries stand in Dev order, from Plain to K6. Webcam has no entry here, since the driver is
    // expected not to list it.
    const QString pid[] = {"pid_1200", "pid_130b", "pid_130e", "pid_1306", "pid_1304", "pid_1302",
                           "pid_1309", "pid_130c", "pid_1410", "pid_1510", "pid_1610"};
    // The range test on the index must come first: Webcam is 11 and the array has 11 entries, so
    // pid[11] would lie past its end.
    for (const auto& e : list)
        if (index < int(std::size(pid)) && e.first.contains(pid[index]))
            return e.first;
    return QString();
}

// Receives the device's frames on the streaming thread.
struct FrameProbe
{
    std::mutex lock;
    // Atomic so that the test thread can poll it without taking the lock; the other fields are
    // read under the lock once frames have arrived.
    std::atomic<int> frames {0};
    int width = 0, height = 0;
    // Starts true and is cleared by the first frame that breaks the rule. It is not set again, so
    // one bad frame among many still shows at the end.
    bool topRowRepeats = true;
    // Runs on the streaming thread for each frame, with w and h in pixels. The comparison below
    // needs at least two rows.
    void take(void* data, int w, int h)
    {
        std::lock_guard<std::mutex> g(lock);
        width = w;
        height = h;
        // Rows of 24-bit pixels are padded to a multiple of 4 bytes. Two pixels take 6 bytes: (48
        // + 31) / 32 = 2 words, so 8 bytes. At 1280 pixels the row is 3840 bytes and needs no
        // padding.
        const size_t stride = size_t((24 * w + 31) / 32 * 4);
        const auto* p = static_cast<const uchar*>(data);
        if (std::memcmp(p + stride * size_t(h - 1), p + stride * size_t(h - 2), stride) != 0)
            topRowRepeats = false;
        // Counted last, after the size and the row check are stored, so a test that sees the new
        // count finds the values of at least that frame.
        ++frames;
    }
};

// Reads a kind-5/6 register through the layer directly, as a second client.
long deviceRegister(const QString& path, int reg)
{
    std::shared_ptr<kvvin::DeviceMoniker> m;
    std::shared_ptr<kvvin::SourceFilter> source;
    // A negative result means failure, and the order of the two tests matters: m is dereferenced
    // only after the path has parsed.
    if (kvvin::parseDisplayName(path.toStdString(), &m) < 0 || m->bindSource(&source) < 0)
        return -1;
    auto cc = source->cameraControl();
    long v = -1, flags = 0;
    // Roll takes the register number and zoom then reads that register's content, so the set must
    // come before the get. A failure of either ends in -1.
    if (cc->set(kvvin::kRoll, reg, 0) < 0 || cc->get(kvvin::kZoom, &v, &flags) < 0)
        return -1;
    return v;
}

// Reads a standard property through a source of its own, so that a test compares what the device
// holds and not what the driver reports. A path that cannot be opened gives -1, which none of the
// expected values uses.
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

// Ties an opened driver device to a scope: the constructor opens it by its Dev index and the
// destructor closes it, also when a failing check leaves the test early. Opening does not start
// it; the tests call start() themselves.
class Device
{
public:
    explicit Device(int index) : d(KVSCMOSCAMERAWIN::instance()->openDevice(pathOf(index))) {}
    ~Device()
    {
        // d can be null when opening gave no device, and then there is nothing to close.
        if (d)
            d->close();
    }
    KVSCMOSWIN* operator->() const { return d; }
    KVSCMOSWIN* d;
};

// Keeps a copy of the device's latest frame (bottom-up B,G,R).
struct PictureProbe
{
    std::mutex lock;
    std::atomic<int> frames {0};
    // Holds whole rows including their padding, so statsOf must step through it with the same
    // stride formula as take().
    std::vector<uchar> last;
    int width = 0, height = 0;
    void take(void* data, int w, int h)
    {
        std::lock_guard<std::mutex> g(lock);
        const auto* p = static_cast<const uchar*>(data);
        // The pixels are copied during the callback, so later statistics do not depend on the
        // frame's buffer after take() has returned.
        last.assign(p, p + size_t((24 * w + 31) / 32 * 4) * size_t(h));
        width = w;
        height = h;
        ++frames;
    }
};

// Statistics of a frame from a grid of samples over its middle.
struct PictureStats
{
    // statsOf first uses these fields as running sums over the samples and then divides them into
    // means, on a scale of 0 to 255.
    double r = 0, g = 0, b = 0, grey = 0;
    double chroma = 0;   // mean |R - G| + |B - G|
    double contrast = 0; // standard deviation of grey
    double detail = 0;   // mean |grey step| to the next pixel
};

// Samples 80 x 60 points and returns their means. The lock is held throughout, so that the
// streaming thread cannot replace the frame halfway. At least one frame must have arrived: with an
// empty copy there would be no pixels to read.
PictureStats statsOf(PictureProbe& probe)
{
    std::lock_guard<std::mutex> g(probe.lock);
    PictureStats s;
    const int w = probe.width, h = probe.height;
    const size_t stride = size_t((24 * w + 31) / 32 * 4);
    auto grey = [&](int x, int y) {
        const uchar* p = probe.last.data() + stride * size_t(y) + size_t(x) * 3;
        // The bytes lie in the order B, G, R. The weights 29, 150 and 77 add up to 256, so a white
        // pixel gives exactly 255.
        return (p[0] * 29 + p[1] * 150 + p[2] * 77) / 256.0;
    };
    double sumSq = 0;
    int n = 0;
    for (int j = 0; j < 60; ++j) {
        // Rows run from one eighth of the height to just under seven eighths. At 720 rows that is
        // 90 to 90 + 540 x 59 / 60 = 621, which keeps the picture's edges out of the statistics.
        const int y = h / 8 + (h * 3 / 4) * j / 60;
        for (int i = 0; i < 80; ++i) {
            const int x = w / 8 + (w * 3 / 4) * i / 80;
            const uchar* p = probe.last.data() + stride * size_t(y) + size_t(x) * 3;
            s.b += p[0];
            s.g += p[1];
            s.r += p[2];
            s.chroma += std::abs(p[2] - p[1]) + std::abs(p[0] - p[1]);
            const double v = grey(x, y);
            s.grey += v;
            sumSq += v * v;
            // Column x + 1 stays inside the row because x ends below seven eighths of the width:
            // at 1280 the last x is 160 + 960 x 79 / 80 = 1108.
            s.detail += std::abs(grey(x + 1, y) - v);
            ++n;
        }
    }
    s.r /= n;
    s.g /= n;
    s.b /= n;
    s.grey /= n;
    s.chroma /= n;
    s.detail /= n;
    // Variance as the mean of the squares less the square of the mean, so s.grey must already be
    // divided by n here. On a flat picture rounding can leave a tiny negative number, which max()
    // turns into 0 before the root.
    s.contrast = std::sqrt(std::max(0.0, sumSq / n - s.grey * s.grey));
    return s;
}

// Picture settings of the driver, one per panel control.
enum class Control { Exposure, Gain, WbTemp, Red, Green, Blue, Hue, Saturation, Brightness, Contrast, Gamma,
                     Sharpness, Denoise, Mono };

// Lets the table of everyControlActsOnThePicture name a setter as data. The value goes through
// unchanged, in whatever range the device's kind uses, and the setters' results are dropped
// because that test judges the picture instead.
void setControl(KVSCMOSWIN* d, Control c, int v)
{
    switch (c) {
    case Control::Exposure: d->setExposureTime(v); break;
    case Control::Gain: d->setGain(v); break;
    case Control::WbTemp: d->setWbTemp(v); break;
    case Control::Red: d->setRedGain(v); break;
    case Control::Green: d->setGreenGain(v); break;
    case Control::Blue: d->setBlueGain(v); break;
    case Control::Hue: d->setHue(v); break;
    case Control::Saturation: d->setSaturation(v); break;
    case Control::Brightness: d->setBrightness(v); break;
    case Control::Contrast: d->setContrast(v); break;
    case Control::Gamma: d->setGamma(v); break;
    case Control::Sharpness: d->setSharpness(v); break;
    case Control::Denoise: d->setDenoise(v); break;
    // Takes more than on and off: the kind-4 rows use 1 for a grey picture and 2 for a negative
    // one.
    case Control::Mono: d->setMonochrome(v); break;
    }
}

// How the picture must change.
enum class Change { Brighter, Redder, Bluer, Greener, HueTurns, Grey, Negative, MoreContrast, MoreDetail,
                    LessDetail };

// Holds a device's automatic loops for the scope.
struct HeldAutomatics
{
    // The index is the position in the simulator's configured list. It equals the Dev value while
    // the full list is loaded, but is 0 when a single device is configured.
    explicit HeldAutomatics(int index) : device(index) { kvvin::sim::setAutomaticsHeld(device, true); }
    ~HeldAutomatics() { kvvin::sim::setAutomaticsHeld(device, false); }
    int device;
};

// The frame after the one being made now.
void waitForFreshFrames(PictureProbe& probe)
{
    // The count is read after the caller has changed its setting. Waiting for three more frames
    // leaves room for those already under way with the old value, so the picture measured
    // afterwards shows the new one.
    const int from = probe.frames.load();
    QTRY_VERIFY_WITH_TIMEOUT(probe.frames.load() >= from + 3, kFrameWaitMs);
}

} // namespace

// QtTest carries table columns as QVariant values, so both enums must be declared as metatypes
// before addColumn and QFETCH use them. The macro has to stand outside the namespace.
Q_DECLARE_METATYPE(Control)
Q_DECLARE_METATYPE(Change)

class TestScmosDevice : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this slot first and the tests in the order declared here. A slot ending in _data
    // is not a test: it fills the rows for the slot of the same name, which then runs once for
    // each row.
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
    void extensionUnitWhiteBalanceRequests();
    void extensionUnitWindow();
    void shortReadIsRetriedOnce();
    void whiteBalanceWindowByKind();
    void exposureReadsBeforeAnySet();
    void modelHFlipsVerticallyOnly();
    void everyControlActsOnThePicture_data();
    void everyControlActsOnThePicture();
    void automaticExposureAndWhiteBalanceMoveTheSettings_data();
    void automaticExposureAndWhiteBalanceMoveTheSettings();
};

void TestScmosDevice::initTestCase()
{
    // A failed check in initTestCase makes QtTest skip all the tests, so none of them runs without
    // the simulated layer.
    QVERIFY(loadSimulatedSdk());
    writeSimConfig(QStringLiteral("[kvvideoinput]\ndevices = %1\nfps = 30\n").arg(kDevices));
    // A written configuration takes effect with the reload. exposureReadsBeforeAnySet uses the
    // same pair of calls to swap the list and to put it back.
    kvvin::sim::reload();
}

// Twelve devices are configured and eleven must be listed. The Dev values serve as list positions
// below, which holds because the one left out, the webcam, stands last.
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

// Kind 3 appears twice, without and with an extension unit, because the unit decides about flips,
// gains and the exposure window within the same kind.
void TestScmosDevice::kindsFromPath_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<eCameraKind>("kind");
    QTest::addColumn<bool>("unit");
    QTest::newRow("plain") << int(Plain) << eScmosStandard << false;
    QTest::newRow("model C") << int(CamC) << eScmosStandard << true;
    QTest::newRow("k4") << int(K4) << eScmosSelector << false;
    QTest::newRow("k5") << int(K5) << eScmosRegister5 << false;
    QTest::newRow("k6") << int(K6) << eScmosRegister6 << false;
}

void TestScmosDevice::kindsFromPath()
{
    QFETCH(int, device);
    Device d(device);
    QVERIFY(d.d);
    // Kind and unit are checked before start(), so they must be known as soon as the device is
    // open.
    QTEST(d->kind(), "kind");
    QTEST(d->hasExtensionUnit(), "unit");
    QVERIFY(d->start());
    // canFlip of kind 3 is the extension unit; kinds 4 to 6 have flips.
    QCOMPARE(d->canFlip(KVSCMOSWIN::FlipVertical), d->kind() != eScmosStandard || d->hasExtensionUnit());
    // An exposure window exists exactly when there is an extension unit; without one the rectangle
    // must be null.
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

// The list is read after start(), and each size must count once, however many formats offer it.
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
    // The direct connection runs the lambda inside the emit, on the streaming thread, so the frame
    // pointer is used before the emit returns. A queued call would read it later, on the test's
    // thread.
    QObject::connect(d.d, &KvSCMOS::imageCome, d.d, [&probe](void* data, int w, int h) { probe.take(data, w, h); },
                     Qt::DirectConnection);
    QVERIFY(d->start());
    QVERIFY(d->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(probe.frames.load() >= 3, kFrameWaitMs);
    {
        // The block frees the lock before start() is called again. If it were still held, the
        // streaming thread could hang in take() while start() tries to take the graph down.
        std::lock_guard<std::mutex> g(probe.lock);
        QCOMPARE(QSize(probe.width, probe.height), d->frameSize());
        QVERIFY(probe.topRowRepeats);
    }
    // A second start dismantles and rebuilds everything, and streams again.
    const int before = probe.frames.load();
    QVERIFY(d->start());
    // The connection and the probe's count both live on through the restart, so success means more
    // frames than before, not a count from zero.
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
    // Frames of the old size may still arrive after the change, so the wait goes on until the
    // latest frame has the new width. The lock is taken afresh for each poll, leaving the
    // streaming thread free in between.
    QTRY_VERIFY_WITH_TIMEOUT(probe.frames.load() > 0 && [&] {
        std::lock_guard<std::mutex> g(probe.lock);
        return probe.width == d->resolutions().at(1).width();
    }(), kFrameWaitMs);
    // An index that cannot be used must be refused with false.
    QVERIFY(!d->setResolution(7));
}

void TestScmosDevice::failedRunIsAFailure()
{
    // Set before the device is opened, so that the very first start() meets the failure.
    kvvin::sim::setRunFails(Plain, true);
    Device d(Plain);
    QVERIFY(!d->start());
    kvvin::sim::setRunFails(Plain, false);
    // The same device object must start once the cause is gone, so a failed start may not leave it
    // in a half-built state.
    QVERIFY(d->start());
}

// Kind 3 and the lettered models give their times in microseconds. The kind 3 default follows from
// the same power rule as its limits: 2^-6 x 10^6 = 15625.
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
    // All three start at -5, a value no row expects, so an output that the call leaves untouched
    // fails the comparison.
    int lo = -5, hi = -5, def = -5;
    QCOMPARE(d->exposureTimeRange(&lo, &hi, &def), 0);
    QTEST(lo, "minimum");
    QTEST(hi, "maximum");
    QTEST(def, "def");
}

// One 16-bit focus value holds both gains, red in the low byte and blue in the high byte. Setting
// one must keep the other, which is checked from outside through a second source bound to the same
// path.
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
    // Written behind the driver's back. The 0x12 can survive in the next result only if the driver
    // reads the current word before it replaces the red byte: 200 is 0xC8, giving 0x12C8.
    source->cameraControl()->set(kvvin::kFocus, 0x1234, 0);
    d->setRedGain(200);
    QCOMPARE(focus(), 0x12C8L);
    // Back to the same start, so the blue case does not build on the red one: 5 goes into the high
    // byte and 0x34 stays.
    source->cameraControl()->set(kvvin::kFocus, 0x1234, 0);
    d->setBlueGain(5);
    QCOMPARE(focus(), 0x0534L);
    // Gives 0x34 from the device's word and not the 200 set earlier, so the getter may not answer
    // from a remembered setting.
    QCOMPARE(d->redGain(), 0x34);
    QCOMPARE(d->blueGain(), 5);
}

// Without the unit the three gains read as 0 and setting one gives a negative result. White
// balance is still offered, by colour temperature.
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

// The index means the same for the caller on each kind, but the stored value differs. Kind 3
// stores 1, 2, 0 for the indices 0, 1, 2, while kind 6 swaps the first two and stores 1, 0, 2.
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
    // The stored value is fetched through a separate source. Checking powerFrequency() alone would
    // miss a wrong mapping that the getter undoes in the same way.
    const long held = d->kind() == eScmosRegister6 ? deviceRegister(d->devicePath(), 27)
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
    // Model A: the second direction keeps the first one's bit.
    QTest::newRow("model A") << int(CamA) << 0x3820u << 4 << 12;
    // The difference of the two columns is the horizontal flip's own bit: 3 - 1 = 2 here, 0x300 -
    // 0x200 = 0x100 for model E and 3 - 2 = 1 for model J.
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
    QVERIFY(d->canFlip(KVSCMOSWIN::FlipVertical) && d->canFlip(KVSCMOSWIN::FlipHorizontal));
    d->setFlip(KVSCMOSWIN::FlipVertical, 1);
    QTEST(kvvin::sim::registerValue(device, reg), "vertical");
    d->setFlip(KVSCMOSWIN::FlipHorizontal, 1);
    QTEST(kvvin::sim::registerValue(device, reg), "both");
    // Vertical off again keeps the horizontal flip.
    QFETCH(int, vertical);
    QFETCH(int, both);
    d->setFlip(KVSCMOSWIN::FlipVertical, 0);
    // The two flips use separate bits, so subtracting is the same as clearing the vertical one.
    // For model A, 12 - 4 leaves 8.
    QCOMPARE(kvvin::sim::registerValue(device, reg), both - vertical);
    d->setFlip(KVSCMOSWIN::FlipHorizontal, 0);
    QCOMPARE(kvvin::sim::registerValue(device, reg), 0);
    // Model E has a second register to look at, which must also be 0 once both flips are off.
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
    // Where one register holds the whole gain, its address and value fill both the low and the
    // high columns, so the test body needs no special case.
    QTest::newRow("A 150") << int(CamA) << 150 << 0x350Bu << 0x18 << 0x350Bu << 0x18;
    // Model B spreads the gain over two registers. From 100 to 800 the low one stays at 32 and the
    // high one goes from 3 to 31.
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
    // The getter must turn the register content back into exactly the number that was set, without
    // a rounding loss for these gains.
    QCOMPARE(d->gain(), gain);
}

// All models with an extension unit share these two ranges, whatever their gain registers look
// like. Each pass closes its device before the next one is opened.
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

void TestScmosDevice::extensionUnitWhiteBalanceRequests()
{
    Device d(CamC);
    QVERIFY(d->start());
    // Only the driver moves the gains here.
    kvvin::sim::setAutomaticsHeld(CamC, true);
    // Green and blue get known values first, since they come back as bytes in the expected writes.
    // The log is switched on after that, so these two settings are not in it.
    d->setGreenGain(64);
    d->setBlueGain(128);
    QVERIFY(kvvin::sim::setRequestLog(CamC, true));
    // Automatic balance: selector 9, one byte. A gain: selector 10 read
    // whole, the one gain replaced, written whole.
    d->setAutoWhiteBalance(1);
    d->setAutoWhiteBalance(0);
    d->setRedGain(0x123);
    // The balance back to unity: automatic balance off, then the gains
    // 128, 64, 128 in one write.
    d->whiteBalanceOnce();
    QStringList log;
    for (const std::string& line : kvvin::sim::requestLog(CamC))
        log << QString::fromStdString(line);
    kvvin::sim::setRequestLog(CamC, false);
    kvvin::sim::setAutomaticsHeld(CamC, false);
    // The six bytes of selector 10 are red, green and blue, each as 16 bits with the low byte
    // first. 0x123 becomes 23 01, 64 becomes 40 00 and 128 becomes 80 00. The order of the lines
    // is part of the check.
    const QStringList expected = {
        "control set 9 01", "control set 9 00", "control get 10 6", "control set 10 23 01 40 00 80 00",
        "control set 9 00", "control set 10 80 00 40 00 80 00",
    };
    QCOMPARE(log, expected);
    QCOMPARE(d->redGain(), 128);
    QCOMPARE(d->greenGain(), 64);
    QCOMPARE(d->blueGain(), 128);
}

void TestScmosDevice::extensionUnitWindow()
{
    Device d(CamC);
    QVERIFY(d->start());
    QVERIFY(d->setResolution(1)); // 1280 x 720 of 1920 x 1080
    // Built from two corner points, since the test is about edges: right() is then 300 itself, not
    // a left edge plus a width.
    d->setAeRect(QRect(QPoint(100, 50), QPoint(300, 250)));
    QCOMPARE(d->aeRect(), QRect(QPoint(100, 50), QPoint(300, 250)));
    // A right edge past the frame is ignored: the old one is sent.
    d->setAeRect(QRect(QPoint(200, 60), QPoint(5000, 260)));
    // Left, top and bottom come from the new rectangle; the right edge is the 300 of the call
    // before, in place of 5000.
    QCOMPARE(d->aeRect(), QRect(QPoint(200, 60), QPoint(300, 260)));
    // At a scale of 1.5 every edge comes back as it was set.
    for (int x = 0; x + 25 < 1280; ++x) {
        // Moves the window down as it moves right, so the vertical edges meet many roundings too.
        // The last x is 1254, where y is 680, and the bottom edge never passes 706 of the 720
        // rows. Always rounding down would fail at once: 1 becomes 1.5, then 1, and comes back as
        // 0.
        const int y = x * 694 / 1279;
        const QRect r(QPoint(x, y), QPoint(x + 25, y + 25 + x % 3));
        d->setAeRect(r);
        QCOMPARE(d->aeRect(), r);
    }
}

void TestScmosDevice::shortReadIsRetriedOnce()
{
    Device d(CamA);
    QVERIFY(d->start());
    // Puts a known 0x18 into register 0x350B, which the direct register read further down relies
    // on.
    d->setGain(150);
    // One short read: the repetition succeeds, but the hook ends there and
    // the caller's value stays.
    kvvin::sim::setShortReads(CamA, 1);
    KVSCMOSXUWIN* xu = d->extensionUnit();
    // A marker that no gain can equal, to show whether get() wrote to the output.
    int out = -7;
    // A result of 0 therefore does not prove that the output was filled; a caller must give it a
    // sensible value beforehand.
    QCOMPARE(xu->get(KVSCMOSXUWIN::TypeGain, &out), 0);
    QCOMPARE(out, -7);
    // Two short reads: the repetition fails too, and says so.
    kvvin::sim::setShortReads(CamA, 2);
    QCOMPARE(xu->get(KVSCMOSXUWIN::TypeGain, &out), int(kvvin::kInvalidArg));
    QCOMPARE(out, -7);
    // Both short reads are used up by the failed call, so the next read works at once and the
    // register still holds 0x18. The failure has changed nothing on the device.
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
    // Fractions are cut off, not rounded: 801.7 gives 801 and 100.9 gives 100. Registers 6 and 7
    // take left edge and width, 8 and 10 take top edge and height.
    d->setWbRect(QRectF(801.7, 40.2, 100.9, 60.0));
    QCOMPARE(deviceRegister(d->devicePath(), 6), 801L);
    QCOMPARE(deviceRegister(d->devicePath(), 7), 100L);
    QCOMPARE(deviceRegister(d->devicePath(), 8), 40L);
    QCOMPARE(deviceRegister(d->devicePath(), 10), 60L);
}

void TestScmosDevice::exposureReadsBeforeAnySet()
{
    // The model's timing registers start zeroed: they read as the shortest
    // time (one line), never a negative one.
    writeSimConfig(QStringLiteral("[kvvideoinput]\ndevices = camC\n"));
    kvvin::sim::reload();
    // Lives outside the block so that the result can be checked after the full list is back. It
    // stays -1 if the device does not open or start.
    int read = -1;
    {
        // Position 0, not CamC, because this list has one entry. Holding the loops keeps automatic
        // exposure from writing a time before the read. Declared before the device, it is released
        // after the device has closed.
        const HeldAutomatics held(0);
        Device d(CamC);
        // A plain if instead of QVERIFY: a failed check would return here and leave the later
        // tests with the one-device list.
        if (d.d && d->start())
            read = d->exposureTime();
    }
    writeSimConfig(QStringLiteral("[kvvideoinput]\ndevices = %1\nfps = 30\n").arg(kDevices));
    kvvin::sim::reload();
    QCOMPARE(read, 22); // int(1 x 2200 / 96.098)
}

void TestScmosDevice::modelHFlipsVerticallyOnly()
{
    // Model H's sensor has no horizontal flip: not offered as the device's.
    Device d(CamH);
    QVERIFY(d->start());
    // canFlip answers for each direction separately, so a model can offer one without the other.
    QVERIFY(d->canFlip(KVSCMOSWIN::FlipVertical));
    QVERIFY(!d->canFlip(KVSCMOSWIN::FlipHorizontal));
}

void TestScmosDevice::everyControlActsOnThePicture_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<Control>("control");
    // Both values are in the device's own range: a gain goes from 100 to 400 on the extension
    // units, but from 0 to 60 on the plain device. The step has to be wide enough to clear the
    // limits in the test body.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<Change>("change");
    using K = Control;
    using C = Change;
    struct Row
    {
        const char* name;
        int device;
        K control;
        int from, to;
        C change;
    };
    // The first value of a row must leave room for the change. The rows that end in grey, for
    // example, start from a picture with visible colour.
    const Row rows[] = {
        // Standard properties: exposure in log2 s (2^-6 to 2^-4 s).
        {"plain exposure", Plain, K::Exposure, 15625, 62500, C::Brighter},
        {"plain gain", Plain, K::Gain, 0, 60, C::Brighter},
        {"plain colour temperature", Plain, K::WbTemp, 3800, 6500, C::Redder},
        {"plain hue", Plain, K::Hue, 0, 120, C::HueTurns},
        {"plain saturation", Plain, K::Saturation, 64, 0, C::Grey},
        {"plain brightness", Plain, K::Brightness, 0, 50, C::Brighter},
        {"plain contrast", Plain, K::Contrast, 32, 90, C::MoreContrast},
        {"plain gamma", Plain, K::Gamma, 100, 180, C::Brighter},
        // Extension units: the model's own registers.
        {"XA exposure", CamA, K::Exposure, 10000, 40000, C::Brighter},
        {"XA gain", CamA, K::Gain, 100, 400, C::Brighter},
        {"XB exposure", CamB, K::Exposure, 10000, 40000, C::Brighter},
        {"XB gain", CamB, K::Gain, 100, 400, C::Brighter},
        {"XC exposure", CamC, K::Exposure, 10000, 40000, C::Brighter},
        {"XC gain", CamC, K::Gain, 100, 400, C::Brighter},
        {"XC red", CamC, K::Red, 128, 255, C::Redder},
        {"XC green", CamC, K::Green, 64, 128, C::Greener},
        {"XC blue", CamC, K::Blue, 128, 255, C::Bluer},
        {"XC hue", CamC, K::Hue, 0, 120, C::HueTurns},
        {"XC saturation", CamC, K::Saturation, 64, 0, C::Grey},
        {"XC brightness", CamC, K::Brightness, 0, 50, C::Brighter},
        {"XC contrast", CamC, K::Contrast, 32, 90, C::MoreContrast},
        {"XC gamma", CamC, K::Gamma, 100, 180, C::Brighter},
        {"XE exposure (line count)", CamE, K::Exposure, 10000, 40000, C::Brighter},
        {"XE gain", CamE, K::Gain, 100, 400, C::Brighter},
        {"XG exposure", CamG, K::Exposure, 10000, 40000, C::Brighter},
        {"XG gain", CamG, K::Gain, 100, 400, C::Brighter},
        {"XH exposure", CamH, K::Exposure, 10000, 40000, C::Brighter},
        {"XH gain", CamH, K::Gain, 100, 400, C::Brighter},
        {"XJ exposure", CamJ, K::Exposure, 10000, 40000, C::Brighter},
        {"XJ gain", CamJ, K::Gain, 100, 400, C::Brighter},
        // Kind 4: numbered selectors.
        {"k4 exposure", K4, K::Exposure, 16, 64, C::Brighter},
        {"k4 gain", K4, K::Gain, 0, 32, C::Brighter},
        {"k4 red", K4, K::Red, 18, 50, C::Redder},
        {"k4 blue", K4, K::Blue, 20, 55, C::Bluer},
        {"k4 saturation", K4, K::Saturation, 8, 0, C::Grey},
        {"k4 contrast", K4, K::Contrast, 8, 15, C::MoreContrast},
        {"k4 gamma", K4, K::Gamma, 32, 63, C::Brighter},
        {"k4 sharpness", K4, K::Sharpness, 3, 7, C::MoreDetail},
        {"k4 denoise", K4, K::Denoise, 5, 7, C::LessDetail},
        {"k4 grey", K4, K::Mono, 0, 1, C::Grey},
        {"k4 negative", K4, K::Mono, 0, 2, C::Negative},
        // Kind 5: registers through roll and zoom, gains packed in focus.
        {"k5 exposure", K5, K::Exposure, 20, 80, C::Brighter},
        {"k5 gain", K5, K::Gain, 0, 60, C::Brighter},
        {"k5 red", K5, K::Red, 128, 255, C::Redder},
        {"k5 blue", K5, K::Blue, 128, 255, C::Bluer},
        {"k5 saturation", K5, K::Saturation, 64, 0, C::Grey},
        {"k5 contrast", K5, K::Contrast, 32, 90, C::MoreContrast},
        {"k5 gamma", K5, K::Gamma, 100, 180, C::Brighter},
        {"k5 sharpness", K5, K::Sharpness, 2, 7, C::MoreDetail},
        {"k5 denoise", K5, K::Denoise, 32, 255, C::LessDetail},
        // Kind 6: registers through roll and zoom.
        {"k6 exposure", K6, K::Exposure, 20, 80, C::Brighter},
        {"k6 gain", K6, K::Gain, 0, 60, C::Brighter},
        {"k6 red", K6, K::Red, 128, 255, C::Redder},
        {"k6 green", K6, K::Green, 128, 255, C::Greener},
        {"k6 blue", K6, K::Blue, 128, 255, C::Bluer},
        {"k6 saturation", K6, K::Saturation, 128, 0, C::Grey},
        {"k6 brightness", K6, K::Brightness, 128, 228, C::Brighter},
        {"k6 contrast", K6, K::Contrast, 128, 255, C::MoreContrast},
        {"k6 gamma", K6, K::Gamma, 100, 180, C::Brighter},
        {"k6 sharpness", K6, K::Sharpness, 16, 255, C::MoreDetail},
        {"k6 denoise", K6, K::Denoise, 32, 255, C::LessDetail},
        {"k6 grey", K6, K::Mono, 0, 1, C::Grey},
    };
    // The values are streamed in the order of the addColumn calls, and their types must match the
    // columns exactly. Row keeps the device as an int for that reason, so no cast is needed here.
    for (const Row& r : rows)
        QTest::newRow(r.name) << r.device << r.control << r.from << r.to << r.change;
}

// Measures the picture at two values of one control and compares the statistics. This catches a
// setter that reports success but reaches the wrong register or none.
void TestScmosDevice::everyControlActsOnThePicture()
{
    QFETCH(int, device);
    QFETCH(Control, control);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(Change, change);
    // The device's own automatic loops hold still: only the setting moves.
    const HeldAutomatics held(device);
    PictureProbe probe; // outlives the device's streaming thread
    Device d(device);
    QObject::connect(d.d, &KvSCMOS::imageCome, d.d, [&probe](void* data, int w, int h) { probe.take(data, w, h); },
                     Qt::DirectConnection);
    QVERIFY(d->start());
    // The starting value is set explicitly, so the first picture does not depend on what an
    // earlier row left on the device.
    setControl(d.d, control, from);
    waitForFreshFrames(probe);
    const PictureStats a = statsOf(probe);
    setControl(d.d, control, to);
    waitForFreshFrames(probe);
    const PictureStats b = statsOf(probe);
    // Put back before the verdict, because a failing QVERIFY2 returns from the test at once.
    setControl(d.d, control, from);
    // Both sets of statistics are gathered before the switch, so a failing row shows in its
    // message what the picture did instead.
    const QByteArray seen = QStringLiteral("before grey %1 r %2 g %3 b %4 chroma %5 contrast %6 detail %7; after grey %8 "
                                           "r %9 g %10 b %11 chroma %12 contrast %13 detail %14")
                                .arg(a.grey).arg(a.r).arg(a.g).arg(a.b).arg(a.chroma).arg(a.contrast).arg(a.detail)
                                .arg(b.grey).arg(b.r).arg(b.g).arg(b.b).arg(b.chroma).arg(b.contrast).arg(b.detail)
                                .toUtf8();
    switch (change) {
    // A mean grey of 100 must rise above 115, which keeps small differences between frames from
    // passing as an effect.
    case Change::Brighter: QVERIFY2(b.grey > a.grey * 1.15, seen.constData()); break;
    // Comparing the ratio of red to blue leaves out plain brightness: a picture twice as bright in
    // both channels has the same ratio and fails.
    case Change::Redder: QVERIFY2(b.r / b.b > a.r / a.b * 1.15, seen.constData()); break;
    case Change::Bluer: QVERIFY2(b.b / b.r > a.b / a.r * 1.15, seen.constData()); break;
    case Change::Greener: QVERIFY2(b.g / (b.r + b.b) > a.g / (a.r + a.b) * 1.1, seen.constData()); break;
    // Hue may turn either way, so the absolute shifts of red and blue, each relative to green, are
    // added up.
    case Change::HueTurns:
        QVERIFY2(std::abs(b.r / b.g - a.r / a.g) + std::abs(b.b / b.g - a.b / a.g) > 0.1, seen.constData());
        break;
    // The first condition guards against a picture that was grey from the start, which would pass
    // without the control doing anything.
    case Change::Grey: QVERIFY2(a.chroma > 8 && b.chroma < 3, seen.constData()); break;
    // Inverting each pixel also inverts the mean, so the means are enough: a red of 200 must come
    // out near 55, within 12.
    case Change::Negative:
        // Every channel inverted: the colours of the negative, not grey.
        QVERIFY2(std::abs(b.r - (255 - a.r)) < 12 && std::abs(b.g - (255 - a.g)) < 12
                     && std::abs(b.b - (255 - a.b)) < 12 && b.chroma > 8,
                 seen.constData());
        break;
    case Change::MoreContrast: QVERIFY2(b.contrast > a.contrast * 1.2, seen.constData()); break;
    case Change::MoreDetail: QVERIFY2(b.detail > a.detail * 1.15, seen.constData()); break;
    // Noise reduction must lower the mean step between neighbours clearly: from 10 it has to fall
    // below about 8.7.
    case Change::LessDetail: QVERIFY2(b.detail * 1.15 < a.detail, seen.constData()); break;
    }
}

void TestScmosDevice::automaticExposureAndWhiteBalanceMoveTheSettings_data()
{
    QTest::addColumn<int>("device");
    QTest::newRow("standard") << int(Plain);
    QTest::newRow("extension units, timing") << int(CamC);
    QTest::newRow("extension units, line count") << int(CamE);
    QTest::newRow("kind 4") << int(K4);
    QTest::newRow("kind 5") << int(K5);
    QTest::newRow("kind 6") << int(K6);
}

// Starts each automatic loop far from its goal and waits until the settings read from the driver
// have moved the right way. Exposure comes first and is put back to its default, so the balance
// part starts from a normal picture.
void TestScmosDevice::automaticExposureAndWhiteBalanceMoveTheSettings()
{
    QFETCH(int, device);
    PictureProbe probe;
    Device d(device);
    QObject::connect(d.d, &KvSCMOS::imageCome, d.d, [&probe](void* data, int w, int h) { probe.take(data, w, h); },
                     Qt::DirectConnection);
    QVERIFY(d->start());
    QVERIFY(d->setResolution(0)); // the default auto-exposure window of that size
    // Far from the target: automatic exposure brings the picture to a mean
    // grey near 120 by changing the exposure the device reports.
    int lo = 0, hi = 0, def = 0;
    d->exposureTimeRange(&lo, &hi, &def);
    d->setAutoExposure(false);
    // For kind 3 a factor of 8 is three whole steps of the log2 unit: 8 x 15625 = 125000, or 2^-3
    // s. qMin keeps the request inside the device's range.
    d->setExposureTime(d->kind() == eScmosStandard ? qMin(hi, 8 * def) : qMin(hi, 6 * def));
    // Read back rather than assumed, since the device may not hold exactly the requested time and
    // the later comparison is strict.
    const int manual = d->exposureTime();
    waitForFreshFrames(probe);
    // Shows that the picture really is too bright; otherwise the loop would have nothing to
    // correct and the wait below would prove little.
    QVERIFY(statsOf(probe).grey > 150);
    d->setAutoExposure(true);
    // Both conditions must hold in the same poll: a shorter time than the manual one and a mean
    // grey between 80 and 160. The frame is measured anew on each poll.
    QTRY_VERIFY_WITH_TIMEOUT(d->exposureTime() < manual && qAbs(statsOf(probe).grey - 120) < 40, kFrameWaitMs);
    d->setAutoExposure(false);
    d->setExposureTime(def);

    // White balance: the gains (or the colour temperature) move towards the
    // ones that take out the lamp's warm colour: less red, more blue.
    if (d->kind() == eScmosStandard && !d->hasExtensionUnit()) {
        // The far end to start from; the loop has to bring the temperature from 6500 to under
        // 4000.
        d->setWbTemp(6500);
        d->setAutoWhiteBalance(1);
        QTRY_VERIFY_WITH_TIMEOUT(d->wbTemp() < 4000, kFrameWaitMs);
        d->setAutoWhiteBalance(0);
        // This device has no red or blue gain to watch, so the rest does not apply to it.
        return;
    }
    int rlo = 0, rhi = 0, rdef = 0, blo = 0, bhi = 0, bdef = 0;
    d->redGainRange(&rlo, &rhi, &rdef);
    d->blueGainRange(&blo, &bhi, &bdef);
    // Both switches go off before the gains are set. A loop still running could move them before
    // the starting values are read.
    d->setAutoWhiteBalance(0);
    d->setWbMode(0);
    d->setRedGain(rdef);
    d->setBlueGain(bdef);
    const int red = d->redGain(), blue = d->blueGain();
    d->setAutoWhiteBalance(1);
    d->setWbMode(1);
    // Requires both shifts together, less red and more blue. A change of overall gain would move
    // the two the same way and not pass.
    QTRY_VERIFY_WITH_TIMEOUT(d->redGain() < red && d->blueGain() > blue, kFrameWaitMs);
    d->setAutoWhiteBalance(0);
    d->setWbMode(0);
}

// Supplies main() with an application object and runs the class. As that class is declared in a
// .cpp file, the moc output has to be included here, after its definition.
QTEST_MAIN(TestScmosDevice)
#include "tst_scmosdevice.moc"
