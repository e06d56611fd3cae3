#pragma once

// A simulated camera opened in the program's own main window: the side
// dock's control container (KvCtrlPanel) chooses, loads and wires its
// panels as it does for a user, and the live frames land on the window's
// live page. Tests act on the container's panels and read the camera, its
// events and the live picture.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

#include "support_panels.h"

class KvBitdepthPanel;
class KvCamera;
class KvCapturePanel;
class KvChromaPanel;
class KvColorPanel;
class KvCtrlPanel;
class KvDfcPanel;
class KvExpPanel;
class KvFlipPanel;
class KvGainPanel;
class KvHistPanel;
class KvMiscPanel;
class KvPowerPanel;
class KvSamplePanel;
class KvTecPanel;
class KvTriggerPanel;
class KvWBPanel;
class MainWindow;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace kvsim {

// Mean of each channel (r, g, b) over the frame.
struct Means
{
    double r = 0, g = 0, b = 0;
    double luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};
Means channelMeans(const QImage& img);

// The exposure controls of the open camera wherever the container shows
// them: on the trigger capture panel for a USB camera with a trigger mode,
// on the exposure panel otherwise. Controls a panel lacks are null.
struct ExposureControls
{
    QCheckBox* autoExp = nullptr;
    QSlider* target = nullptr;
    QLabel* targetValue = nullptr;
    QSlider* time = nullptr;
    QPushButton* timeButton = nullptr;
    QSlider* gain = nullptr;
    QLabel* gainValue = nullptr;
};

class Rig
{
public:
    ~Rig();

    // Opens, in a new main window, the first camera of the kind (USB,
    // network or sCMOS as the camera list has it) whose listed name contains name, from its
    // defaults at its smallest preview resolution, and expands every panel
    // the container shows; false when it cannot.
    bool open(eCameraKind kind, const QString& name = QString());
    // The same, but with what the camera stored when it last closed, as at
    // a new start of the program.
    bool openAsStored(eCameraKind kind, const QString& name = QString());
    // Opens the same camera again from the camera list, with what it
    // stored when it closed (its live page closed first); false when it
    // cannot.
    bool reopen();

    // The next frame on the live page after skip more frames have left the
    // camera (settings applied before the call show in it or in one of the
    // few after).
    QImage nextFrame(int skip = 6);
    // The first new live frame that satisfies shows (a setting reaches the
    // frames after a delay that grows on a busy machine), or the last frame
    // seen when none did within the ceiling.
    QImage frameWhere(const std::function<bool(const QImage&)>& shows, int ceilingMs = kvtest::kFrameWaitMs);
    // The camera's events since the last call, in order.
    QList<QPair<int, int>> takeEvents();
    // Waits until at least n events are kept (a network camera answers part
    // of a change from its own thread); false when they did not come.
    bool waitForEvents(int n);

    ExposureControls exposure() const;
    // The texts the exposure controls show for a time and a gain.
    QString expTimeText(quint64 time) const;
    QString gainText(int gain) const;
    // Switches automatic exposure off through its box when it is on.
    void switchAutoExposureOff() const;

    eCameraKind kind = eCameraNone;
    MainWindow* window = nullptr;
    KvCtrlPanel* ctrl = nullptr;
    KvCamera* cam = nullptr;
    // The container's current panels for the camera.
    KvCapturePanel* capture = nullptr;
    KvTriggerPanel* trigger = nullptr; // the capture panel when it is the trigger panel
    KvExpPanel* exp = nullptr;
    KvWBPanel* wb = nullptr;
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

private:
    bool openInNewWindow(eCameraKind kind, const QString& name, bool fromDefaults);
    // Takes up the container's camera and panels once the camera is open.
    bool takeUpCamera();

    QString m_name;
    QList<QPair<int, int>> m_events;
};

// Writes the simulated libraries' control file (the models of each kind,
// "none" for none) and sets up the program's texts and SDK once.
void setUp(const QByteArray& usbCameras, const QByteArray& networkCameras = "none",
           const QByteArray& scmosDevices = "none");

// Presses the slider's handle, drags it to the position and releases it,
// as a user's mouse would.
void dragSlider(QSlider* slider, int position);
// The same, keeping the slider held at the position until done is true or
// the ceiling passes, as a user who watches the picture before letting go.
void dragSlider(QSlider* slider, int position, const std::function<bool()>& done);

} // namespace kvsim
