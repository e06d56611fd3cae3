// Drives the simulated USB camera library through its entry names alone, as
// the program does: load it, ask for the prefix, resolve the entries.
#include "kovracam_api.h"
#include "kovrasim_api.h"

#include <QByteArray>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "tests/support/kvtestwait.h"
#include "tests/support/simconfig.h"
#include "tests/support/standinlibrary.h"

namespace {

// A simulated camera makes its specimen before its first frame: a minute on
// a busy machine.
using kvtest::kWaitMs;

// The library and its entries, resolved under the prefix it names.
struct Sdk
{
    QLibrary lib;
    QByteArray prefix;
    template <typename Fn>
    Fn entry(const char* suffix)
    {
        const QByteArray name = prefix + "_" + suffix;
        return reinterpret_cast<Fn>(lib.resolve(name.constData()));
    }
#define KC(Name) PKovracam_##Name Name = nullptr
    KC(EnumV2); KC(Open); KC(Close); KC(StartPullModeWithCallback); KC(PullImage); KC(PullImageV2);
    KC(PullStillImage); KC(Stop); KC(Snap); KC(get_Size); KC(put_eSize); KC(get_ResolutionRatio);
    KC(put_AutoExpoEnable); KC(put_AutoExpoTarget); KC(get_ExpoTime); KC(put_ExpoTime); KC(get_ExpTimeRange);
    KC(put_ExpoAGain); KC(AwbOnce); KC(get_TempTint); KC(put_TempTint); KC(put_Hue); KC(get_Hue);
    KC(put_Brightness); KC(put_Chrome); KC(put_HFlip); KC(put_VFlip); KC(put_AEAuxRect);
    KC(put_Temperature); KC(get_Temperature); KC(GetHistogram); KC(put_Option); KC(get_Option);
    KC(Trigger); KC(IoControl); KC(get_FrameRate); KC(put_LevelRange); KC(put_Gamma);
#undef KC
    PKovraSim_SetDeviceNotify setNotify = nullptr;

    bool load(const QString& path)
    {
        lib.setFileName(path);
        if (!lib.load())
            return false;
        auto dllPrefix = reinterpret_cast<PDllPrefix>(lib.resolve("DllPrefix"));
        if (!dllPrefix)
            return false;
        prefix = dllPrefix();
#define KR(Name) Name = entry<PKovracam_##Name>(#Name); if (!Name) return false
        KR(EnumV2); KR(Open); KR(Close); KR(StartPullModeWithCallback); KR(PullImage); KR(PullImageV2);
        KR(PullStillImage); KR(Stop); KR(Snap); KR(get_Size); KR(put_eSize); KR(get_ResolutionRatio);
        KR(put_AutoExpoEnable); KR(put_AutoExpoTarget); KR(get_ExpoTime); KR(put_ExpoTime); KR(get_ExpTimeRange);
        KR(put_ExpoAGain); KR(AwbOnce); KR(get_TempTint); KR(put_TempTint); KR(put_Hue); KR(get_Hue);
        KR(put_Brightness); KR(put_Chrome); KR(put_HFlip); KR(put_VFlip); KR(put_AEAuxRect);
        KR(put_Temperature); KR(get_Temperature); KR(GetHistogram); KR(put_Option); KR(get_Option);
        KR(Trigger); KR(IoControl); KR(get_FrameRate); KR(put_LevelRange); KR(put_Gamma);
#undef KR
        setNotify = reinterpret_cast<PKovraSim_SetDeviceNotify>(lib.resolve("KovraSim_SetDeviceNotify"));
        return setNotify != nullptr;
    }
};

// Events received through the pull-mode callback.
struct Events
{
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<unsigned> list;
    std::set<std::thread::id> threads;
    std::atomic<bool> closed {false};
    std::atomic<int> late {0};

    static void callback(unsigned event, void* ctx)
    {
        auto* self = static_cast<Events*>(ctx);
        if (self->closed)
            ++self->late;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->list.push_back(event);
        self->threads.insert(std::this_thread::get_id());
        self->cv.notify_all();
    }
    int count(unsigned event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(std::count(list.begin(), list.end(), event));
    }
    bool waitFor(unsigned event, int atLeast, int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            return std::count(list.begin(), list.end(), event) >= atLeast;
        });
    }
    bool calledOn(std::thread::id id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return threads.count(id) != 0;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        list.clear();
    }
};

// An open camera, closed when it goes out of scope (also when a check fails).
// Declare whatever its callbacks use before it.
struct Cam
{
    Sdk& sdk;
    KovracamHandle h;
    Cam(Sdk& s, KovracamHandle handle) : sdk(s), h(handle) {}
    ~Cam() { close(); }
    Cam(const Cam&) = delete;
    Cam& operator=(const Cam&) = delete;
    void close()
    {
        if (h)
            sdk.Close(h);
        h = nullptr;
    }
    operator KovracamHandle() const { return h; }
};

size_t strideOf(int w, int bits = 24) { return ((static_cast<size_t>(bits) * w + 31) / 32) * 4; }

} // namespace

class TstKovracam : public QObject
{
    Q_OBJECT

private:
    Sdk sdk;
    QTemporaryDir dir;

    void writeConfig(const QByteArray& text) { QVERIFY(kvtest::writeSimConfig(dir, "[kovracam]\n" + text)); }
    // Opens the camera of that kind (the only one configured) at a resolution.
    KovracamHandle openKind(const char* kind, unsigned res = 0, const QByteArray& extra = {})
    {
        writeConfig(QByteArray("cameras = ") + kind + "\n" + extra);
        UsbDeviceInfo devs[KOVRACAM_MAX];
        if (sdk.EnumV2(devs) != 1)
            return nullptr;
        KovracamHandle h = sdk.Open(devs[0].id);
        if (h && res)
            sdk.put_eSize(h, res);
        return h;
    }
    std::vector<uint8_t> pull(KovracamHandle h, int* w, int* hgt)
    {
        sdk.get_Size(h, w, hgt);
        std::vector<uint8_t> buf(strideOf(*w) * *hgt);
        unsigned pw = 0, ph = 0;
        if (sdk.PullImage(h, buf.data(), 24, &pw, &ph) != 0 || int(pw) != *w || int(ph) != *hgt)
            buf.clear();
        return buf;
    }
    // Pulls every frame waiting in trigger mode; their numbers, oldest first.
    std::vector<uint32_t> drain(KovracamHandle h)
    {
        int w = 0, hgt = 0;
        sdk.get_Size(h, &w, &hgt);
        std::vector<uint8_t> buf(strideOf(w) * hgt);
        std::vector<uint32_t> seqs;
        KovracamFrameInfoV2 info {};
        while (sdk.PullImageV2(h, buf.data(), 24, &info) == 0)
            seqs.push_back(info.seq);
        return seqs;
    }
    // Until the camera's frame thread has nothing to do unasked (the
    // diagnostic option SIM_IDLE): every notice of a frame made has then
    // been given, and no frame comes without a trigger, a pull or a snap.
    bool waitIdle(KovracamHandle h)
    {
        return kvtest::waitUntil([&] {
            int idle = 0;
            return sdk.get_Option(h, KOVRACAM_OPTION_SIM_IDLE, &idle) == 0 && idle == 1;
        });
    }
    // The capture time of the latest frame, in microseconds of the stream.
    uint64_t latestFrameUs(KovracamHandle h)
    {
        KovracamFrameInfoV2 info {};
        return sdk.PullImageV2(h, nullptr, 24, &info) == 0 ? info.timestamp : 0;
    }
    // Until a frame made at `us` of the stream or later has been followed
    // by the next frame's notice: the histogram of each frame up to it (one
    // at most each 100 ms, delivered after the frame's notice and before the
    // next frame's) has then come, if one was due.
    bool waitFramesPast(KovracamHandle h, Events& ev, uint64_t us)
    {
        if (!kvtest::waitUntil([&] { return latestFrameUs(h) >= us; }))
            return false;
        return ev.waitFor(KOVRACAM_EVENT_IMAGE, ev.count(KOVRACAM_EVENT_IMAGE) + 2, kWaitMs);
    }
    static double meanGrey(const std::vector<uint8_t>& buf, int w, int h)
    {
        const size_t stride = strideOf(w);
        double sum = 0;
        for (int y = 0; y < h; y += 4)
            for (int x = 0; x < w; x += 4) {
                const uint8_t* p = &buf[y * stride + x * 3];
                sum += (p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8;
            }
        return sum / (((h + 3) / 4) * ((w + 3) / 4));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        writeConfig("");
        QVERIFY2(sdk.load(kvtest::standInLibraryPath(kvtest::kUsbLibrary)),
                 qPrintable(sdk.lib.errorString()));
        QCOMPARE(sdk.prefix, QByteArray("Kovracam"));
    }

    void enumerationCoversEveryModelFlag()
    {
        writeConfig("");
        UsbDeviceInfo devs[KOVRACAM_MAX];
        QCOMPARE(sdk.EnumV2(devs), 4u);
        QStringList names;
        uint64_t flags = 0;
        for (int i = 0; i < 4; ++i) {
            names << QString::fromWCharArray(devs[i].displayname);
            QVERIFY(devs[i].model && devs[i].model->preview >= 1);
            flags |= devs[i].model->flag;
        }
        QCOMPARE(names, QStringList({"Sim Colour C1 (cooled)", "Sim Mono M1", "Sim Stage Scanner", "Sim Focus Sweeper"}));
        for (int bit : {4, 5, 7, 16, 17, 19, 20, 21, 23, 26, 35, 37, 43})
            QVERIFY2(flags & (1ULL << bit), qPrintable(QString("flag bit %1").arg(bit)));
        QVERIFY(devs[0].model->ioctrol > 0);

        writeConfig("cameras = mono, mono\n");
        QCOMPARE(sdk.EnumV2(devs), 2u);
        QVERIFY(std::wcscmp(devs[0].id, devs[1].id) != 0);
        QCOMPARE(QString::fromWCharArray(devs[1].displayname), QString("Sim Mono M1 #2"));
        writeConfig("cameras = none\n");
        QCOMPARE(sdk.EnumV2(devs), 0u);
    }

    void openRefusesBadIdsAndHandles()
    {
        Cam h(sdk, openKind("mono"));
        QVERIFY(h);
        UsbDeviceInfo devs[KOVRACAM_MAX];
        sdk.EnumV2(devs);
        QVERIFY(!sdk.Open(devs[0].id));        // already open
        QVERIFY(!sdk.Open(L"no-such-camera"));
        int w = 0, hh = 0;
        QCOMPARE(sdk.get_Size(h, &w, &hh), 0);
        QCOMPARE(QSize(w, hh), QSize(4000, 3000));
        int first = 0, second = 0;
        QCOMPARE(sdk.get_ResolutionRatio(h, 1, &first, &second), 0);
        QCOMPARE(double(second) / first, 0.5);
        const KovracamHandle closed = h;
        h.close();
        QCOMPARE(sdk.get_Size(closed, &w, &hh), KOVRACAM_E_HANDLE);
        QCOMPARE(sdk.get_Size(nullptr, &w, &hh), KOVRACAM_E_HANDLE);
        sdk.Close(closed);   // twice: nothing happens
    }

    void pullDeliversBottomUpBgr_data()
    {
        QTest::addColumn<int>("hflip");
        QTest::addColumn<int>("vflip");
        QTest::addColumn<int>("bits");
        QTest::newRow("plain") << 0 << 0 << 24;
        QTest::newRow("hflip") << 1 << 0 << 24;
        QTest::newRow("vflip") << 0 << 1 << 24;
        QTest::newRow("both, 32 bits") << 1 << 1 << 32;
    }
    void pullDeliversBottomUpBgr()
    {
        QFETCH(int, hflip);
        QFETCH(int, vflip);
        QFETCH(int, bits);
        Events ev;
        Cam h(sdk, openKind("colour", 2));
        QVERIFY(h);
        QCOMPARE(sdk.put_Option(h, KOVRACAM_OPTION_SIM_PATTERN, 1), 0);
        sdk.put_HFlip(h, hflip);
        sdk.put_VFlip(h, vflip);
        QCOMPARE(sdk.StartPullModeWithCallback(h, &Events::callback, &ev), 0);
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, 1, kWaitMs));
        int w = 0, hh = 0;
        sdk.get_Size(h, &w, &hh);
        QCOMPARE(QSize(w, hh), QSize(648, 486));
        const size_t stride = strideOf(w, bits);
        std::vector<uint8_t> buf(stride * hh, 0);
        unsigned pw = 0, ph = 0;
        QCOMPARE(sdk.PullImage(h, buf.data(), bits, &pw, &ph), 0);
        QCOMPARE(QSize(int(pw), int(ph)), QSize(w, hh));
        const int px = bits / 8;
        // the pattern pixel at top-down, unflipped (x, y)
        auto check = [&](int x, int y) {
            const int xd = hflip ? w - 1 - x : x, yd = vflip ? hh - 1 - y : y;
            const uint8_t* p = &buf[size_t(hh - 1 - yd) * stride + size_t(xd) * px];
            QCOMPARE(int(p[0]), x & 255);
            QCOMPARE(int(p[1]), y & 255);
            QCOMPARE(int(p[2]), 0x80 + ((x >> 8) & 0x0f) + (((y >> 8) << 4) & 0x70));
            if (bits == 32)
                QCOMPARE(int(p[3]), 0xff);
        };
        for (QPoint pt : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, hh - 1), QPoint(300, 257), QPoint(w - 1, hh - 1)})
            check(pt.x(), pt.y());
        // callbacks come from a library thread
        QVERIFY(!ev.calledOn(std::this_thread::get_id()));
        h.close();
    }

    void specimenHasFullContrastAndChangesWithSettings()
    {
        Events ev;
        Cam h(sdk, openKind("colour", 2));
        QVERIFY(h);
        sdk.put_AutoExpoEnable(h, 0);
        QCOMPARE(sdk.StartPullModeWithCallback(h, &Events::callback, &ev), 0);
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, 2, kWaitMs));
        int w, hh;
        std::vector<uint8_t> a = pull(h, &w, &hh);
        QVERIFY(!a.empty());
        int lo = 255, hi = 0;
        for (size_t i = 0; i < a.size(); i += 3) {
            lo = std::min<int>(lo, a[i + 1]);
            hi = std::max<int>(hi, a[i + 1]);
        }
        QVERIFY2(hi - lo > 120, qPrintable(QString("green spans %1..%2").arg(lo).arg(hi)));
        const double before = meanGrey(a, w, hh);
        // brighter picture with a longer exposure, grey with the monochrome switch
        unsigned expo = 0;
        sdk.get_ExpoTime(h, &expo);
        QCOMPARE(sdk.put_ExpoTime(h, expo * 3), 0);
        QCOMPARE(sdk.put_Chrome(h, 1), 0);
        const int seen = ev.count(KOVRACAM_EVENT_IMAGE);
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, seen + 3, kWaitMs));
        std::vector<uint8_t> b = pull(h, &w, &hh);
        QVERIFY(meanGrey(b, w, hh) > before + 15);
        int coloured = 0;
        for (size_t i = 0; i + 2 < b.size(); i += 3 * 17)
            coloured += b[i] != b[i + 1] || b[i + 1] != b[i + 2];
        QCOMPARE(coloured, 0);
        h.close();
    }

    void settingsOutOfRangeAreRefused()
    {
        Cam colour(sdk, openKind("colour"));
        QVERIFY(colour);
        unsigned mn, mx, df;
        QCOMPARE(sdk.get_ExpTimeRange(colour, &mn, &mx, &df), 0);
        QCOMPARE(sdk.put_ExpoTime(colour, mn - 1), KOVRACAM_E_INVALIDARG);
        QCOMPARE(sdk.put_ExpoTime(colour, mx + 1), KOVRACAM_E_INVALIDARG);
        QCOMPARE(sdk.put_Hue(colour, 181), KOVRACAM_E_INVALIDARG);
        QCOMPARE(sdk.put_Gamma(colour, 10), KOVRACAM_E_INVALIDARG);
        QCOMPARE(sdk.put_AutoExpoTarget(colour, 300), KOVRACAM_E_INVALIDARG);
        QCOMPARE(sdk.put_TempTint(colour, 1000, 1000), KOVRACAM_E_INVALIDARG);
        QCOMPARE(sdk.put_eSize(colour, 3), KOVRACAM_E_INVALIDARG);
        const uint16_t low[4] = {10, 0, 0, 0}, badHigh[4] = {5, 255, 255, 255};
        QCOMPARE(sdk.put_LevelRange(colour, low, badHigh), KOVRACAM_E_INVALIDARG);
        QCOMPARE(sdk.put_Option(colour, KOVRACAM_OPTION_TRIGGER, 3), KOVRACAM_E_INVALIDARG);
        QCOMPARE(sdk.put_Option(colour, 0x7777, 1), KOVRACAM_E_NOTIMPL);
        int v = 0;
        QCOMPARE(sdk.get_Option(colour, 0x7777, &v), KOVRACAM_E_NOTIMPL);
        QCOMPARE(sdk.PullImage(colour, nullptr, 24, nullptr, nullptr), KOVRACAM_E_PENDING);   // not streaming
        QCOMPARE(sdk.PullImage(colour, nullptr, 17, nullptr, nullptr), KOVRACAM_E_INVALIDARG);
        colour.close();

        // the monochrome model lacks the colour settings
        Cam mono(sdk, openKind("mono"));
        QVERIFY(mono);
        QCOMPARE(sdk.put_Hue(mono, 10), KOVRACAM_E_NOTIMPL);
        QCOMPARE(sdk.get_Hue(mono, &v), KOVRACAM_E_NOTIMPL);
        QCOMPARE(sdk.put_TempTint(mono, 6503, 1000), KOVRACAM_E_NOTIMPL);
        QCOMPARE(sdk.AwbOnce(mono, nullptr, nullptr), KOVRACAM_E_NOTIMPL);
        QCOMPARE(sdk.put_Option(mono, KOVRACAM_OPTION_CG, 2), 0);   // LCG, HCG and HDR
        mono.close();
    }

    void snapDeliversStillAtStillResolution()
    {
        Events ev;
        Cam h(sdk, openKind("colour", 2));
        QVERIFY(h);
        QCOMPARE(sdk.StartPullModeWithCallback(h, &Events::callback, &ev), 0);
        QCOMPARE(sdk.Snap(h, 3), KOVRACAM_E_INVALIDARG);
        QCOMPARE(sdk.Snap(h, 0), 0);
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_STILLIMAGE, 1, kWaitMs));
        unsigned w = 0, hh = 0;
        QCOMPARE(sdk.PullStillImage(h, nullptr, 24, &w, &hh), 0);
        QCOMPARE(QSize(int(w), int(hh)), QSize(2592, 1944));
        std::vector<uint8_t> buf(strideOf(int(w)) * hh);
        QCOMPARE(sdk.PullStillImage(h, buf.data(), 24, nullptr, nullptr), 0);
        QVERIFY(std::any_of(buf.begin(), buf.end(), [](uint8_t b) { return b > 100; }));
        QCOMPARE(sdk.PullStillImage(h, buf.data(), 24, nullptr, nullptr), KOVRACAM_E_PENDING);   // taken
        // live frames keep the preview size
        int lw, lh;
        sdk.get_Size(h, &lw, &lh);
        QCOMPARE(QSize(lw, lh), QSize(648, 486));
        h.close();
    }

    void triggerDeliversExactlyTheFramesAsked()
    {
        Events ev;
        Cam h(sdk, openKind("colour", 2));
        QVERIFY(h);
        sdk.put_ExpoTime(h, 2000);
        QCOMPARE(sdk.StartPullModeWithCallback(h, &Events::callback, &ev), 0);
        QVERIFY(sdk.Trigger(h, 1) != 0);   // not in trigger mode
        int idle = -1;
        QCOMPARE(sdk.get_Option(h, KOVRACAM_OPTION_SIM_IDLE, &idle), 0);
        QCOMPARE(idle, 0);   // live frames come without end
        QCOMPARE(sdk.put_Option(h, KOVRACAM_OPTION_TRIGGER, 1), 0);
        // notices of frames made before trigger mode may still come; then the stream is quiet
        QVERIFY(waitIdle(h));
        ev.clear();
        int unused = 0;
        QCOMPARE(sdk.IoControl(h, 0, KOVRACAM_IOCONTROL_SET_RESETCOUNTER, 0, &unused), 0);
        struct Case { uint16_t frames; int expected; };
        for (Case c : {Case {1, 1}, Case {3, 3}, Case {5, 5}}) {
            ev.clear();
            QCOMPARE(sdk.Trigger(h, c.frames), 0);
            QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, c.expected, kWaitMs));
            QVERIFY(waitIdle(h));   // owes no frame: the count is final
            QCOMPARE(ev.count(KOVRACAM_EVENT_IMAGE), c.expected);
            QCOMPARE(int(drain(h).size()), c.expected); // the frames taken wait for their pull
        }
        int counter = -1;
        QCOMPARE(sdk.IoControl(h, 0, KOVRACAM_IOCONTROL_GET_COUNTERVALUE, 0, &counter), 0);
        QCOMPARE(counter, 3);   // three trigger commands
        ev.clear();
        QCOMPARE(sdk.Trigger(h, KOVRACAM_TRIGGER_INFINITE), 0);
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, KOVRACAM_TRIGGER_QUEUE, kWaitMs));
        QCOMPARE(sdk.Trigger(h, 0), 0);
        const int atStop = ev.count(KOVRACAM_EVENT_IMAGE);
        // only the frame being made when the stop came may still follow
        QVERIFY(waitIdle(h));
        QVERIFY2(ev.count(KOVRACAM_EVENT_IMAGE) <= atStop + 1,
                 qPrintable(QString("%1 frames after the stop").arg(ev.count(KOVRACAM_EVENT_IMAGE) - atStop)));
        h.close();

        // one frame a trigger only on the model without frame counts
        Events ev2;
        Cam mono(sdk, openKind("mono", 2));
        QVERIFY(mono);
        QCOMPARE(sdk.StartPullModeWithCallback(mono, &Events::callback, &ev2), 0);
        QCOMPARE(sdk.put_Option(mono, KOVRACAM_OPTION_TRIGGER, 1), 0);
        QCOMPARE(sdk.Trigger(mono, 3), KOVRACAM_E_INVALIDARG);
        QCOMPARE(sdk.Trigger(mono, 1), 0);
        QVERIFY(ev2.waitFor(KOVRACAM_EVENT_IMAGE, 1, kWaitMs));
        mono.close();
    }

    // A frame still being read out when trigger mode comes is dropped: the
    // first frame a software trigger gives is the one taken for it, after
    // its exposure, and the series holds no other.
    void frameBegunBeforeTriggerModeIsDropped()
    {
        Events ev;
        Cam h(sdk, openKind("colour", 2, "readout_ms = 400\n"));
        QVERIFY(h);
        QCOMPARE(sdk.put_ExpoTime(h, 2000), 0);
        QCOMPARE(sdk.StartPullModeWithCallback(h, &Events::callback, &ev), 0);
        // Each frame takes longer to read out than its interval: from the
        // first on, one is always on its way.
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, 1, kWaitMs));
        QCOMPARE(sdk.put_Option(h, KOVRACAM_OPTION_TRIGGER, 1), 0);
        const unsigned exposureUs = 1000000;
        QCOMPARE(sdk.put_ExpoTime(h, exposureUs), 0);
        QElapsedTimer sinceTrigger;
        sinceTrigger.start();
        QCOMPARE(sdk.Trigger(h, 1), 0);
        KovracamFrameInfoV2 info {};
        while (sdk.PullImageV2(h, nullptr, 24, &info) != 0) {
            QVERIFY2(sinceTrigger.elapsed() < kWaitMs, "no frame for the trigger");
            QTest::qSleep(5);
        }
        QVERIFY2(sinceTrigger.elapsed() >= exposureUs / 1000,
                 qPrintable(QString("a frame %1 ms after the trigger, before its exposure ended")
                                .arg(sinceTrigger.elapsed())));
        QCOMPARE(int(drain(h).size()), 1);
        h.close();
    }

    // A receiver slower than a triggered series gets every frame of it, once
    // and in order: the frames taken wait for their pull, and while the
    // queue is full the camera takes no more.
    void triggeredFramesWaitForTheirPull()
    {
        Events ev;
        Cam h(sdk, openKind("colour", 2));
        QVERIFY(h);
        sdk.put_ExpoTime(h, 2000);
        QCOMPARE(sdk.StartPullModeWithCallback(h, &Events::callback, &ev), 0);
        QCOMPARE(sdk.put_Option(h, KOVRACAM_OPTION_TRIGGER, 1), 0);
        QVERIFY(waitIdle(h));
        drain(h);
        ev.clear();
        const int series = KOVRACAM_TRIGGER_QUEUE + 3;
        QCOMPARE(sdk.Trigger(h, uint16_t(series)), 0);
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, KOVRACAM_TRIGGER_QUEUE, kWaitMs));
        QVERIFY(waitIdle(h));
        QCOMPARE(ev.count(KOVRACAM_EVENT_IMAGE), KOVRACAM_TRIGGER_QUEUE); // full: the camera waits
        // A look at the next frame does not take it.
        KovracamFrameInfoV2 peek {}, again {};
        QCOMPARE(sdk.PullImageV2(h, nullptr, 24, &peek), 0);
        QCOMPARE(sdk.PullImageV2(h, nullptr, 24, &again), 0);
        QCOMPARE(again.seq, peek.seq);
        std::vector<uint32_t> seqs = drain(h);
        QCOMPARE(seqs.front(), peek.seq);
        // The rest of the series follows once there is room.
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, series, kWaitMs));
        QVERIFY(waitIdle(h));
        for (uint32_t s : drain(h))
            seqs.push_back(s);
        QCOMPARE(int(seqs.size()), series);
        for (size_t i = 1; i < seqs.size(); ++i)
            QCOMPARE(seqs[i], seqs[i - 1] + 1); // each once, none left out
        QCOMPARE(ev.count(KOVRACAM_EVENT_IMAGE), series);
        h.close();
    }

    void autoExposureConvergesOnTarget()
    {
        Events ev;
        Cam h(sdk, openKind("colour", 2));
        QVERIFY(h);
        QCOMPARE(sdk.StartPullModeWithCallback(h, &Events::callback, &ev), 0);
        const KovracamRect rect {100, 100, 500, 400};
        QCOMPARE(sdk.put_AEAuxRect(h, &rect), 0);
        for (uint16_t target : {uint16_t(60), uint16_t(170)}) {
            QCOMPARE(sdk.put_AutoExpoTarget(h, target), 0);
            QVERIFY(ev.waitFor(KOVRACAM_EVENT_EXPOSURE, 1, kWaitMs));
            // The mean brightness of the region, from the newest frame.
            auto regionMean = [&] {
                int w, hh;
                std::vector<uint8_t> buf = pull(h, &w, &hh);
                if (buf.empty())
                    return -1.0;
                double sum = 0;
                int n = 0;
                const size_t stride = strideOf(w);
                for (int y = rect.top; y < rect.bottom; y += 3)
                    for (int x = rect.left; x < rect.right; x += 3) {
                        const uint8_t* p = &buf[size_t(hh - 1 - y) * stride + size_t(x) * 3];
                        sum += (p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8;
                        ++n;
                    }
                return sum / n;
            };
            // The loop settles on the target, however slowly the frames come.
            double mean = -1;
            QTRY_VERIFY2_WITH_TIMEOUT(std::fabs((mean = regionMean()) - target) < target * 0.12,
                                      qPrintable(QString("mean %1 for target %2").arg(mean).arg(target)), kWaitMs);
            ev.clear();
        }
        // with auto exposure off nothing changes it
        QCOMPARE(sdk.put_AutoExpoEnable(h, 0), 0);
        QCOMPARE(sdk.put_AutoExpoTarget(h, 40), 0);
        // the events of a frame made before the switch are delivered by the second frame after it
        ev.clear();
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, 2, kWaitMs));
        unsigned before = 0, after = 0;
        sdk.get_ExpoTime(h, &before);
        ev.clear();
        // Auto exposure runs with each frame made, its event before the
        // next frame's: three more frames, and two of them fully told.
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, 3, kWaitMs));
        sdk.get_ExpoTime(h, &after);
        QCOMPARE(after, before);
        QCOMPARE(ev.count(KOVRACAM_EVENT_EXPOSURE), 0);
        h.close();
    }

    void whiteBalanceOnceAnswersOnAnotherThread()
    {
        struct Result
        {
            std::mutex m;
            std::condition_variable cv;
            int temp = 0, tint = 0;
            std::thread::id thread;
            static void cb(int t, int n, void* ctx)
            {
                auto* r = static_cast<Result*>(ctx);
                std::lock_guard<std::mutex> lock(r->m);
                r->temp = t;
                r->tint = n;
                r->thread = std::this_thread::get_id();
                r->cv.notify_all();
            }
        } res;
        Events ev;
        Cam h(sdk, openKind("colour", 2));
        QVERIFY(h);
        QCOMPARE(sdk.StartPullModeWithCallback(h, &Events::callback, &ev), 0);
        QCOMPARE(sdk.AwbOnce(h, &Result::cb, &res), 0);
        {
            std::unique_lock<std::mutex> lock(res.m);
            QVERIFY(res.cv.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return res.temp != 0; }));
        }
        QVERIFY(res.thread != std::this_thread::get_id());
        // the colour camera's lamp is near 4700 K with a slight green cast
        QVERIFY2(res.temp > 4000 && res.temp < 5500, qPrintable(QString::number(res.temp)));
        QVERIFY2(res.tint > 850 && res.tint < 1350, qPrintable(QString::number(res.tint)));
        int t = 0, n = 0;
        QCOMPARE(sdk.get_TempTint(h, &t, &n), 0);
        QCOMPARE(t, res.temp);
        QCOMPARE(n, res.tint);
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_TEMPTINT, 1, kWaitMs));
        h.close();
    }

    void histogramsFlowWhileEnabled()
    {
        struct Hist
        {
            std::mutex m;
            int calls = 0;
            std::vector<float> grey, blue, green, red;
            static void cb(const float* g, const float* b, const float* gr, const float* r, void* ctx)
            {
                auto* self = static_cast<Hist*>(ctx);
                std::lock_guard<std::mutex> lock(self->m);
                ++self->calls;
                self->grey.assign(g, g + 256);
                self->blue.assign(b, b + 256);
                self->green.assign(gr, gr + 256);
                self->red.assign(r, r + 256);
            }
        } hist;
        Events ev;
        Cam h(sdk, openKind("colour", 2));
        QVERIFY(h);
        QCOMPARE(sdk.put_Option(h, KOVRACAM_OPTION_SIM_PATTERN, 1), 0);
        QCOMPARE(sdk.GetHistogram(h, &Hist::cb, &hist), 0);
        QCOMPARE(sdk.StartPullModeWithCallback(h, &Events::callback, &ev), 0);
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, 3, kWaitMs));
        QVERIFY(waitFramesPast(h, ev, 100000));   // a histogram would have been due by then
        {
            std::lock_guard<std::mutex> lock(hist.m);
            QCOMPARE(hist.calls, 0);   // histogram option still off
        }
        QCOMPARE(sdk.put_Option(h, KOVRACAM_OPTION_HISTOGRAM, 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT([&] { std::lock_guard<std::mutex> l(hist.m); return hist.calls >= 2; }(), kWaitMs);
        {
            std::lock_guard<std::mutex> lock(hist.m);
            double sum[4] = {0, 0, 0, 0};
            for (int i = 0; i < 256; ++i) {
                sum[0] += hist.grey[i];
                sum[1] += hist.blue[i];
                sum[2] += hist.green[i];
                sum[3] += hist.red[i];
            }
            QVERIFY(sum[0] > 1000);
            for (int c = 1; c < 4; ++c)
                QCOMPARE(sum[c], sum[0]);
            // pattern: red lies at 0x80 and above, blue (columns) and green (rows) sample different parities
            for (int i = 0; i < 0x80; ++i)
                QCOMPARE(hist.red[i], 0.0f);
            QVERIFY(hist.blue[0] > 0 && hist.blue[1] == 0);
            QVERIFY(hist.green[0] == 0 && hist.green[1] > 0);
        }
        ev.clear();
        QCOMPARE(sdk.put_Option(h, KOVRACAM_OPTION_HISTOGRAM, 0), 0);
        // a histogram of a frame made before the switch is delivered by the second frame after it
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, 2, kWaitMs));
        int calls;
        {
            std::lock_guard<std::mutex> lock(hist.m);
            calls = hist.calls;
        }
        QVERIFY(waitFramesPast(h, ev, latestFrameUs(h) + 200000));   // past the next histogram's time
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, 5, kWaitMs));   // frames went on meanwhile
        int later;
        {
            std::lock_guard<std::mutex> lock(hist.m);
            later = hist.calls;
        }
        QCOMPARE(later, calls);
        h.close();
    }

    void coolerMovesTowardTarget()
    {
        Cam h(sdk, openKind("colour", 2, "cooler.tau = 2\n"));
        QVERIFY(h);
        int16_t t0 = 0, t1 = 0, t2 = 0;
        QCOMPARE(sdk.get_Temperature(h, &t0), 0);
        QVERIFY(t0 > 200 && t0 < 400);   // near room temperature, tenths
        QCOMPARE(sdk.put_Option(h, KOVRACAM_OPTION_TEC, 1), 0);
        QCOMPARE(sdk.put_Temperature(h, -50), 0);
        QCOMPARE(sdk.put_Temperature(h, -400), KOVRACAM_E_INVALIDARG);
        // The sensor cools toward the target and never past it; switched
        // off, it warms up again.
        auto now = [&] {
            int16_t t = 0;
            return sdk.get_Temperature(h, &t) == 0 ? int(t) : 9999;
        };
        QTRY_VERIFY_WITH_TIMEOUT((t1 = int16_t(now())) < t0 - 30, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT((t2 = int16_t(now())) < t1 - 30, kWaitMs);
        QVERIFY2(t2 >= -50, qPrintable(QString("%1 %2 %3").arg(t0).arg(t1).arg(t2)));
        QCOMPARE(sdk.put_Option(h, KOVRACAM_OPTION_TEC, 0), 0);
        QTRY_VERIFY_WITH_TIMEOUT(now() > t2 + 30, kWaitMs);
        h.close();

        Cam mono(sdk, openKind("mono"));
        QVERIFY(mono);
        QCOMPARE(sdk.get_Temperature(mono, &t0), KOVRACAM_E_NOTIMPL);
        QCOMPARE(sdk.put_Temperature(mono, 0), KOVRACAM_E_NOTIMPL);
        mono.close();
    }

    void ioLinesStoreAndReport()
    {
        Cam h(sdk, openKind("colour"));
        QVERIFY(h);
        struct Case { unsigned line, setCode; int value; };
        const Case cases[] = {
            {2, KOVRACAM_IOCONTROL_SET_GPIODIR, 1}, {1, KOVRACAM_IOCONTROL_SET_OUTPUTINVERTER, 1},
            {0, KOVRACAM_IOCONTROL_SET_INPUTACTIVATION, 1}, {2, KOVRACAM_IOCONTROL_SET_DEBOUNCERTIME, 500},
            {0, KOVRACAM_IOCONTROL_SET_TRIGGERSOURCE, 5}, {0, KOVRACAM_IOCONTROL_SET_TRIGGERDELAY, 120},
            {0, KOVRACAM_IOCONTROL_SET_BURSTCOUNTER, 4}, {1, KOVRACAM_IOCONTROL_SET_OUTPUTMODE, 2},
            {0, KOVRACAM_IOCONTROL_SET_STROBEDURATION, 2000}, {0, KOVRACAM_IOCONTROL_SET_USERVALUE, 0xa},
            {3, KOVRACAM_IOCONTROL_SET_PWMSOURCE, 1}, {0, KOVRACAM_IOCONTROL_SET_COUNTERVALUE, 7},
        };
        for (const Case& c : cases) {
            int out = -1;
            QCOMPARE(sdk.IoControl(h, c.line, c.setCode, c.value, nullptr), 0);
            QCOMPARE(sdk.IoControl(h, c.line, c.setCode - 1, 0, &out), 0);
            QCOMPARE(out, c.value);
        }
        int out = -1;
        QCOMPARE(sdk.IoControl(h, 0, KOVRACAM_IOCONTROL_SET_RESETCOUNTER, 0, nullptr), 0);
        QCOMPARE(sdk.IoControl(h, 0, KOVRACAM_IOCONTROL_GET_COUNTERVALUE, 0, &out), 0);
        QCOMPARE(out, 0);
        QCOMPARE(sdk.IoControl(h, 4, KOVRACAM_IOCONTROL_SET_GPIODIR, 0, nullptr), KOVRACAM_E_INVALIDARG);
        QCOMPARE(sdk.IoControl(h, 0, KOVRACAM_IOCONTROL_SET_TRIGGERSOURCE, 9, nullptr), KOVRACAM_E_INVALIDARG);
        QCOMPARE(sdk.IoControl(h, 0, KOVRACAM_IOCONTROL_SET_GPIODIR, 1, nullptr), KOVRACAM_E_INVALIDARG);   // input only
        QCOMPARE(sdk.IoControl(h, 0, KOVRACAM_IOCONTROL_GET_TRIGGERSOURCE, 0, nullptr), KOVRACAM_E_POINTER);
        h.close();
        Cam stitch(sdk, openKind("stitch"));
        QVERIFY(stitch);
        QCOMPARE(sdk.IoControl(stitch, 0, KOVRACAM_IOCONTROL_SET_RESETCOUNTER, 0, nullptr), KOVRACAM_E_NOTIMPL);
        stitch.close();
    }

    void processingDemosMoveStageAndFocus()
    {
        // stage scanner: a few per cent of the field a frame
        struct Track
        {
            Sdk* sdk;
            KovracamHandle h;
            std::mutex m;
            std::vector<QPoint> pos;
            static void cb(unsigned event, void* ctx)
            {
                auto* t = static_cast<Track*>(ctx);
                if (event != KOVRACAM_EVENT_IMAGE)
                    return;
                int x = 0, y = 0;
                t->sdk->get_Option(t->h, KOVRACAM_OPTION_SIM_STAGEX, &x);
                t->sdk->get_Option(t->h, KOVRACAM_OPTION_SIM_STAGEY, &y);
                std::lock_guard<std::mutex> lock(t->m);
                t->pos.push_back(QPoint(x, y));
            }
        } track {&sdk, nullptr, {}, {}};
        Cam h(sdk, openKind("stitch", 1));
        QVERIFY(h);
        track.h = h;
        QCOMPARE(sdk.StartPullModeWithCallback(h, &Track::cb, &track), 0);
        QTRY_VERIFY_WITH_TIMEOUT([&] { std::lock_guard<std::mutex> l(track.m); return track.pos.size() >= 40; }(), kWaitMs);
        sdk.Stop(h);
        double sum = 0, most = 0;
        for (size_t i = 1; i < 40; ++i) {
            const QPoint d = track.pos[i] - track.pos[i - 1];
            const double step = std::hypot(d.x(), d.y()) / 1280.0;
            sum += step;
            most = std::max(most, step);
        }
        QVERIFY2(sum / 39 >= 0.02 && most <= 0.05, qPrintable(QString("%1 %2").arg(sum / 39).arg(most)));
        h.close();

        // focus sweeper: the focus moves through a good part of its range
        Events ev;
        Cam f(sdk, openKind("edf", 1, "focus.period = 1.0\n"));
        QVERIFY(f);
        QCOMPARE(sdk.StartPullModeWithCallback(f, &Events::callback, &ev), 0);
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, 1, kWaitMs));
        // The focus steps with each frame made, so a loaded machine takes
        // longer to cover the range than the sweep's period.
        int lo = 1 << 30, hi = -(1 << 30);
        const bool covered = kvtest::waitUntil([&] {
            int z = 0;
            sdk.get_Option(f, KOVRACAM_OPTION_SIM_FOCUS, &z);
            lo = std::min(lo, z);
            hi = std::max(hi, z);
            return hi - lo > 400;
        });
        QVERIFY2(covered, qPrintable(QString("%1..%2").arg(lo).arg(hi)));
        f.close();
    }

    void scriptedUnplugAndReplug()
    {
        struct Notice
        {
            std::atomic<int> count {0};
            static void cb(void* ctx) { ++static_cast<Notice*>(ctx)->count; }
        } notice;
        sdk.setNotify(&Notice::cb, &notice);
        auto unregister = qScopeGuard([&] { sdk.setNotify(nullptr, nullptr); });
        Events ev;
        Cam h(sdk, openKind("colour", 2, "fault.unplug = 0.4\nfault.replug = 0.6\n"));
        QVERIFY(h);
        QCOMPARE(sdk.StartPullModeWithCallback(h, &Events::callback, &ev), 0);
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_DISCONNECTED, 1, kWaitMs));
        QVERIFY(ev.count(KOVRACAM_EVENT_IMAGE) > 0);
        QTRY_COMPARE_WITH_TIMEOUT(notice.count.load(), 1, kWaitMs);
        UsbDeviceInfo devs[KOVRACAM_MAX];
        QCOMPARE(sdk.EnumV2(devs), 0u);
        int w, hh;
        QCOMPARE(sdk.get_Size(h, &w, &hh), KOVRACAM_E_GONE);
        QTRY_COMPARE_WITH_TIMEOUT(notice.count.load(), 2, kWaitMs);
        QCOMPARE(sdk.EnumV2(devs), 1u);
        h.close();
        sdk.setNotify(nullptr, nullptr);
        // plugged in again, it opens as new
        Cam again(sdk, sdk.Open(devs[0].id));
        QVERIFY(again);
    }

    void scriptedErrorStopsDelivery()
    {
        Events ev;
        Cam h(sdk, openKind("colour", 2, "fault.error = 0.3\n"));
        QVERIFY(h);
        QCOMPARE(sdk.StartPullModeWithCallback(h, &Events::callback, &ev), 0);
        QVERIFY(ev.waitFor(KOVRACAM_EVENT_ERROR, 1, kWaitMs));
        // The frame thread told of its frames before the error; failed, it
        // does nothing more.
        const int frames = ev.count(KOVRACAM_EVENT_IMAGE);
        QVERIFY(frames > 0);
        QVERIFY(waitIdle(h));
        QCOMPARE(sdk.Snap(h, 0), KOVRACAM_E_UNEXPECTED);   // nor does it take a still
        QCOMPARE(ev.count(KOVRACAM_EVENT_IMAGE), frames);
        h.close();
    }

    void closeLeavesNoLateCallback()
    {
        for (int round = 0; round < 3; ++round) {
            Events ev;
            struct Late
            {
                Events* ev;
                static void tt(int, int, void* ctx) { if (static_cast<Late*>(ctx)->ev->closed) ++static_cast<Late*>(ctx)->ev->late; }
                static void hist(const float*, const float*, const float*, const float*, void* ctx) { tt(0, 0, ctx); }
            } late {&ev};
            Cam h(sdk, openKind("colour", 2));
            QVERIFY(h);
            QCOMPARE(sdk.StartPullModeWithCallback(h, &Events::callback, &ev), 0);
            sdk.GetHistogram(h, &Late::hist, &late);
            sdk.put_Option(h, KOVRACAM_OPTION_HISTOGRAM, 1);
            QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, 2, kWaitMs));
            QCOMPARE(sdk.AwbOnce(h, &Late::tt, &late), 0);   // still running at close
            // Closed at once, or a few frames later (with histograms flowing).
            QVERIFY(ev.waitFor(KOVRACAM_EVENT_IMAGE, 2 + round * 3, kWaitMs));
            h.close();
            ev.closed = true;
            // Grace period: once closed, nothing of the camera is left to wait
            // for; a callback that came late anyway would most likely land in
            // it. A correct close passes whatever the machine's load.
            QTest::qWait(100);
            QCOMPARE(ev.late.load(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TstKovracam)
#include "tst_kovracam.moc"
