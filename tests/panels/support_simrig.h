#pragma once

#include <functional>
// A simulated USB camera with this folder's camera panels wired to it the
// way the control container wires them: panel signals to the camera's
// slots, the camera's events back to the panels' setters, and the live
// frames into a page that keeps the last one.

#include <QImage>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <memory>

#include "camera/kvcamerahost.h"
#include "camera/kvucamera.h"
#include "measure/kvview.h"
#include "tests/kvtestwait.h"

class KvBitdepthPanel;
class KvChromaPanel;
class KvColorPanel;
class KvDfcPanel;
class KvFlipPanel;
class KvGainPanel;
class KvHistPanel;
class KvMiscPanel;
class KvNExpPanel;
class KvPowerPanel;
class KvSamplePanel;
class KvTecPanel;
class KvTWBPanel;
class QSlider;
class QWidget;

namespace kvsim {

// A live page that keeps the last frame it was given.
class LivePage : public KvView
{
public:
    void updateFrame(const uchar* data, int width, int height) override;
    eViewType viewType() const override { return eVideoView; }
    QString watermark() const override { return QString(); }

    int frames = 0;
    QImage last;
};

class Host : public KvCameraHost
{
public:
    Host();
    ~Host() override;
    KvView* currentPage() override { return &page; }
    QString makeSaveFileName(int) override { return QString(); }
    QWidget* messageParent() override { return nullptr; }
    void showMessage(const QString&) override {}

    LivePage page;
};

// Mean of each channel (r, g, b) over the frame.
struct Means
{
    double r = 0, g = 0, b = 0;
    double luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};
Means channelMeans(const QImage& img);

class Rig
{
public:
    // Opens the first simulated USB camera whose name contains `name`, at
    // its smallest preview resolution; false when it cannot.
    bool open(const QString& name);
    ~Rig();

    // The next frame that left the camera after the call (settings applied
    // before the call show in it or in one of the few after).
    QImage nextFrame(int skip = 6);
    // The first new frame that satisfies `shows` (a setting reaches the
    // frames after a delay that grows on a busy machine), or the last frame
    // seen when none did within the ceiling.
    QImage frameWhere(const std::function<bool(const QImage&)>& shows, int ceilingMs = kvtest::kFrameWaitMs);
    // The camera's events since the last call, in order.
    QList<QPair<int, int>> takeEvents();

    std::unique_ptr<Host> host;
    std::unique_ptr<KvUCamera> cam;
    KvNExpPanel* exp = nullptr;
    KvTWBPanel* wb = nullptr;
    KvColorPanel* color = nullptr;
    KvPowerPanel* power = nullptr;
    KvChromaPanel* chroma = nullptr;
    KvFlipPanel* flip = nullptr;
    KvSamplePanel* sample = nullptr;
    KvBitdepthPanel* bitdepth = nullptr;
    KvHistPanel* hist = nullptr;
    KvDfcPanel* dfc = nullptr;
    KvMiscPanel* misc = nullptr;
    KvTecPanel* tec = nullptr;
    KvGainPanel* gain = nullptr;
    QWidget* column = nullptr;

private:
    void makePanels();
    void wire();
    void load();
    void dispatch(int event, int value);

    QList<QPair<int, int>> m_events;
    int m_expTimeCache = -1;
};

// Writes the simulated libraries' control file and sets up the program's
// texts and SDK once.
void setUp(const QByteArray& usbCameras);

// Presses the slider's handle, drags it to the position and releases it,
// as a user's mouse would.
void dragSlider(QSlider* slider, int position);

} // namespace kvsim
