// The device-change notice: a simulated unplug in the USB camera library
// reaches the GUI thread as KvDeviceNotifier::devicesChanged().
#include "platform/host/kvdevicenotifier.h"

#include "kovracam_api.h"

#include <QDir>
#include <QLibrary>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "tests/support/kvtestwait.h"
#include "tests/support/simconfig.h"
#include "tests/support/standinlibrary.h"

// A simulated camera makes its specimen before it streams (and so before
// its scripted faults run): a minute on a busy machine.
using kvtest::kWaitMs;

class TstDeviceNotifier : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    QString libPath;

    void writeConfig(const QByteArray& text)
    {
        QVERIFY(kvtest::writeSimConfig(dir, "[kovracam]\ncameras = stitch\n" + text));
    }

    // Opens the only camera and starts it, so that its scripted faults run.
    void *startCamera(QLibrary& lib)
    {
        auto enumV2 = reinterpret_cast<PKovracam_EnumV2>(lib.resolve("Kovracam_EnumV2"));
        auto open = reinterpret_cast<PKovracam_Open>(lib.resolve("Kovracam_Open"));
        auto start = reinterpret_cast<PKovracam_StartPullModeWithCallback>(lib.resolve("Kovracam_StartPullModeWithCallback"));
        if (!enumV2 || !open || !start)
            return nullptr;
        UsbDeviceInfo devs[KOVRACAM_MAX];
        if (enumV2(devs) != 1)
            return nullptr;
        void* h = open(devs[0].id);
        if (h && start(h, nullptr, nullptr) != 0)
            return nullptr;
        return h;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        libPath = kvtest::standInLibraryPath(kvtest::kUsbLibrary);
    }

    void refusesWhatCannotNotify()
    {
        KvDeviceNotifier notifier;
        QVERIFY(!notifier.attach(QDir(dir.path()).filePath("libmissing.so")));
        QVERIFY(!notifier.attach(static_cast<QLibrary*>(nullptr)));
        QLibrary notLoaded(libPath);
        QVERIFY(!notifier.attach(&notLoaded));
        QCOMPARE(notifier.attachedCount(), 0);
    }

    void unplugAndReplugReachTheGuiThread()
    {
        writeConfig("fault.unplug = 0.2\nfault.replug = 0.5\n");
        QLibrary lib(libPath);
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        KvDeviceNotifier notifier;
        QVERIFY(notifier.attach(&lib));
        QSignalSpy spy(&notifier, &KvDeviceNotifier::devicesChanged);
        QThread* gui = QThread::currentThread();
        QThread* seenOn = nullptr;
        connect(&notifier, &KvDeviceNotifier::devicesChanged, this, [&] { seenOn = QThread::currentThread(); },
                Qt::DirectConnection);
        void* h = startCamera(lib);
        QVERIFY(h);
        QVERIFY(spy.wait(kWaitMs));          // unplugged
        QCOMPARE(seenOn, gui);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, kWaitMs);   // plugged in again
        reinterpret_cast<PKovracam_Close>(lib.resolve("Kovracam_Close"))(h);
    }

    void destroyedNotifierHearsNoMore()
    {
        writeConfig("fault.unplug = 0.2\nfault.replug = 0.4\n");
        QLibrary lib(libPath);
        QVERIFY(lib.load());
        auto* notifier = new KvDeviceNotifier;
        QVERIFY(notifier->attach(libPath));
        QSignalSpy spy(notifier, &KvDeviceNotifier::devicesChanged);
        void* h = startCamera(lib);
        QVERIFY(h);
        QVERIFY(spy.wait(kWaitMs));
        delete notifier;                  // before the re-plug notice
        // the re-plug happens with nobody registered
        auto enumV2 = reinterpret_cast<PKovracam_EnumV2>(lib.resolve("Kovracam_EnumV2"));
        auto close = reinterpret_cast<PKovracam_Close>(lib.resolve("Kovracam_Close"));
        UsbDeviceInfo devs[KOVRACAM_MAX];
        QTRY_COMPARE_WITH_TIMEOUT(enumV2(devs), 1u, kWaitMs);
        // The library sends its notices from one thread, one change after
        // the other. The camera, opened again, is unplugged and plugged in
        // once more by its script: once it is back, the notice sent with the
        // first re-plug has long been sent.
        close(h);
        h = startCamera(lib);
        QVERIFY(h);
        auto getSize = reinterpret_cast<PKovracam_get_Size>(lib.resolve("Kovracam_get_Size"));
        int w = 0, hh = 0;
        QTRY_COMPARE_WITH_TIMEOUT(getSize(h, &w, &hh), KOVRACAM_E_GONE, kWaitMs);
        close(h);   // its thread ends once it has handed the unplug to the device list
        QTRY_COMPARE_WITH_TIMEOUT(enumV2(devs), 1u, kWaitMs);
    }
};

QTEST_GUILESS_MAIN(TstDeviceNotifier)
#include "tst_devicenotifier.moc"
