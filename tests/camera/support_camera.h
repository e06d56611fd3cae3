#pragma once
// Shared pieces of the camera tests, over the test support library's: the
// simulated cameras found and counted, a camera host that names files in a
// scratch folder, and a live page that counts its frames.

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "camera/kvcamera.h"
#include "camera/kvcamerahost.h"
#include "camera/kvneteventrelay.h"
#include "camera/sdkentrytable.h"
#include "kovracam_api.h"
#include "kovranam_api.h"
#include "measure/kvview.h"
#include "tests/support/kvtestwait.h"
#include "tests/support/simconfig.h"
#include "tests/support/simulatedsdk.h"

// Loads both stand-in libraries from the build folder once; false on failure
// (tests/support/simulatedsdk.h).
using kvtest::loadSimulatedSdk;
// Writes the control file of the simulated libraries in a scratch folder of
// the program and points them at it (tests/support/simconfig.h).
using kvtest::writeSimConfig;
// The enumerated USB camera whose display name contains `name`.
bool findUsbCamera(const QString& name, UsbDeviceInfo* info);
// The suites' one ceiling and their wait on a condition
// (tests/support/kvtestwait.h), for every wait on frames, dialogs and
// programs.
using kvtest::kFrameWaitMs;
using kvtest::kWaitMs;
using kvtest::waitUntil;
// Frames an open USB camera's library has made, counted there (not by the
// GUI thread, which may be held up).
unsigned usbFramesMade(const KvCamera& cam);
// Holds the calling thread, running no events, until the USB camera's
// library has made `total` frames; false at kFrameWaitMs.
bool holdUntilUsbFramesMade(const KvCamera& cam, unsigned total);

// The enumerated network camera whose model or name contains `model`.
bool findNetCamera(const char* model, NetDeviceInfo* info);

// Stands in for the main window and the control panel of a network camera:
// the program's own relay carries the SDK's events to the GUI thread, which
// passes those of the camera (all but the device-list change) to the open
// camera.
class NetEventRelay : public QObject
{
    Q_OBJECT

public:
    NetEventRelay();

    KvNetEventRelay events; // the SDK's callback's context
    QPointer<KvCamera> camera;
};

// A live page that records what reaches it.
class CountingPage : public KvView
{
public:
    explicit CountingPage(eViewType type = eVideoView) : m_type(type) {}
    void updateFrame(const uchar* data, int width, int height) override;
    eViewType viewType() const override { return m_type; }
    QString watermark() const override { return QString(); }

    int frames = 0;
    QImage last;

private:
    eViewType m_type;
};

class TestCameraHost : public KvCameraHost
{
    void noteReport()
    {
        if (watched && watched->isHandling())
            ++reportsInHandler;
    }

public:
    TestCameraHost();
    ~TestCameraHost() override;

    QString makeSaveFileName(SaveSettings::Kind kind) override;
    KvView* currentPage() override { return page; }
    double currentResolution() override { return resolution; }
    bool layerMode() override { return layer; }
    QWidget* messageParent() override { return nullptr; }
    void reportWriteFailure(const QString& path, const QString& reason) override
    {
        noteReport();
        failures << path;
        failureReasons << reason;
    }
    void showMessage(const QString& text) override
    {
        noteReport();
        messages << text;
    }
    double timeLapseInterval() override { return interval; }
    int timeLapseCount() override { return count; }
    int timedCaptureTotalTime() override { return totalTime; }

    QTemporaryDir dir;
    QString suffix = QStringLiteral("png");
    QString videoSuffix = QStringLiteral("mp4");
    KvView* page = nullptr;
    double resolution = 0;
    bool layer = true;
    bool failNames = false;
    double interval = 0;
    int count = 0;
    int totalTime = 0;
    int counter = 0;
    QStringList failures;
    QStringList failureReasons; // the reason given with each failure
    // The camera whose handlers are watched, and how many reports arrived
    // while one of them ran (a modal box there would run under it).
    KvCamera* watched = nullptr;
    int reportsInHandler = 0;
    QStringList messages;
    QStringList names;
};
