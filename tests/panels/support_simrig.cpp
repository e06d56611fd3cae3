/*
 * Drives the whole program against simulated cameras. setUp() writes the simulator's
 * configuration, then a Rig opens a camera in a new window, keeps pointers to its panels and
 * collects the camera's events. Tests read frames through nextFrame() and frameWhere(), and work
 * the controls as a user would, with clicks and slider drags. Opening ends in takeUpCamera(),
 * which has to succeed before the pointers are used; the destructor closes and deletes the window.
 */
#include "support_simrig.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSettings>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "base/settingsstore.h"
#include "app/mainwindow.h"
#include "camera/kvcamera.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvvideoview.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvexpcontrols.h"
#include "panels/kvllexppanel.h"
#include "panels/kvnexppanel.h"
#include "panels/kvtriggerpanel.h"
#include "support_panels.h"
#include "tests/support/kvtestwait.h"
#include "tests/support/mouseinput.h"
#include "tests/support/programsettings.h"

namespace kvsim {

Means channelMeans(const QImage& frame)
{
    Means m;
    if (frame.isNull())
        return m;
    // RGB888 fixes the byte order to red, green, blue. Rows are fetched one by one because QImage
    // pads them to 4 bytes: 10 pixels take 30 bytes but fill 32.
    const QImage img = frame.convertToFormat(QImage::Format_RGB888);
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < img.height(); ++y) {
        const uchar* p = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x, p += 3) {
            r += p[0];
            g += p[1];
            b += p[2];
        }
    }
    const double n = double(img.width()) * img.height();
    m.r = r / n;
    m.g = g / n;
    m.b = b / n;
    return m;
}

void setUp(const QByteArray& usbCameras, const QByteArray& networkCameras, const QByteArray& scmosDevices)
{
    // The configuration is written before the SDK libraries are loaded. setUpProgram() does its
    // work once per program, so a second call here rewrites the configuration without loading them
    // again.
    kvtest::writeSimConfig(QString::fromLatin1("[kovracam]\ncameras = " + usbCameras + "\ncooler.tau = 2\n[kovranam]\ncameras = "
                                               + networkCameras + "\n[kvvideoinput]\ndevices = " + scmosDevices + "\n"));
    kvtest::setUpProgram();
}

bool Rig::open(eCameraKind cameraKind, const QString& name)
{
    return openInNewWindow(cameraKind, name, true);
}

bool Rig::openAsStored(eCameraKind cameraKind, const QString& name)
{
    return openInNewWindow(cameraKind, name, false);
}

bool Rig::openInNewWindow(eCameraKind cameraKind, const QString& name, bool fromDefaults)
{
    window = new MainWindow;
    window->show();
    if (!QTest::qWaitForWindowExposed(window, kvtest::kWaitMs))
        return false;
    ctrl = window->ctrlPanel();
    if (cameraKind == eCameraNet)
        emit ctrl->eventHotPlug(); // the network camera is listed after a device notice
    for (const KVCamList& e : ctrl->camListPanel()->entries()) {
        // Part of the name is enough here, and the first match decides: if it fails to open, no
        // other entry is tried. The full name is kept for reopen().
        if (e.kind != cameraKind || !e.name.contains(name))
            continue;
        // A rig starts from the camera's defaults at its smallest size (the
        // stored index is clamped to the last one), unless it takes up what
        // the camera stored.
        if (fromDefaults) {
            kvtest::programSettings().remove(e.name);
            writeSetting(e.name.toUtf8().constData(), "PreviewResolution", 99);
        }
        if (!kvtest::closeModalsDuring([&] { ctrl->onCamClicked(e); }).isEmpty() || !ctrl->isCameraOpen())
            return false;
        kind = cameraKind;
        m_name = e.name;
        return takeUpCamera();
    }
    return false;
}

bool Rig::reopen()
{
    // Works in the window of an earlier open and just while no camera is open; kind and m_name say
    // which one to look for.
    if (!ctrl || ctrl->isCameraOpen())
        return false;
    for (const KVCamList& e : ctrl->camListPanel()->entries()) {
        if (e.kind != kind || e.name != m_name)
            continue;
        if (!kvtest::closeModalsDuring([&] { ctrl->onCamClicked(e); }).isEmpty() || !ctrl->isCameraOpen())
            return false;
        return takeUpCamera();
    }
    return false;
}

bool Rig::takeUpCamera()
{
    // The pointers are fetched anew after each opening. trigger is null unless the capture panel
    // is a KvTriggerPanel, and exposure(), expTimeText() and gainText() choose their branch by
    // that.
    cam = ctrl->camera();
    capture = ctrl->capturePanel();
    trigger = qobject_cast<KvTriggerPanel*>(capture);
    exp = ctrl->expPanel();
    wb = ctrl->wbPanel();
    color = ctrl->colorPanel();
    power = ctrl->powerPanel();
    chroma = ctrl->chromaPanel();
    flip = ctrl->flipPanel();
    sample = ctrl->samplePanel();
    bitdepth = ctrl->bitdepthPanel();
    hist = ctrl->histPanel();
    dfc = ctrl->dfcPanel();
    misc = ctrl->miscPanel();
    tec = ctrl->tecPanel();
    gain = ctrl->gainPanel();
    // Every shown panel open, as a user has them to reach their controls.
    for (KvPanel* p : ctrl->visiblePanels()) {
        if (p->isCollapsed())
            p->hideGroupBox();
    }
    // With ctrl as context the connection ends when the panel or the camera is destroyed. Both go
    // with the window in the destructor body, while m_events still exists.
    QObject::connect(cam, &KvCamera::sendEvent, ctrl,
                     [this](eEvent event, int value) { m_events << qMakePair(int(event), value); });
    // Two new frames show that the stream runs. The events of the opening are then dropped, so a
    // test starts with an empty list.
    if (nextFrame(2).isNull())
        return false;
    m_events.clear();
    return true;
}

Rig::~Rig()
{
    if (window) {
        kvtest::closeModalsDuring([this] { window->close(); });
        delete window;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage Rig::nextFrame(int skip)
{
    auto* live = window ? qobject_cast<KvVideoView*>(window->videoView()) : nullptr;
    if (!cam || !live)
        return QImage();
    // With 10 frames counted so far and skip 2, the wait ends at 12. It also ends when the camera
    // changes or the time is up, and the image then shown is returned, so a non-null result does
    // not prove that a new frame came.
    const unsigned target = cam->totalFrames() + unsigned(skip);
    kvtest::waitUntil([&] { return ctrl->camera() != cam || cam->totalFrames() >= target; }, kvtest::kFrameWaitMs);
    return live->canvas()->currentImage().convertToFormat(QImage::Format_RGB888);
}

QImage Rig::frameWhere(const std::function<bool(const QImage&)>& shows, int ceilingMs)
{
    QElapsedTimer t;
    t.start();
    QImage frame = nextFrame(1);
    // The time is checked between frames, so the call can overrun ceilingMs by one frame wait.
    // When time runs out the last frame is returned although it does not fit; the caller has to
    // check it.
    while (!shows(frame) && t.elapsed() < ceilingMs)
        frame = nextFrame(1);
    return frame;
}

QList<QPair<int, int>> Rig::takeEvents()
{
    QList<QPair<int, int>> e;
    e.swap(m_events);
    return e;
}

bool Rig::waitForEvents(int n)
{
    return QTest::qWaitFor([&] { return m_events.size() >= n; }, kvtest::kFrameWaitMs);
}

ExposureControls Rig::exposure() const
{
    ExposureControls c;
    // A trigger panel has exposure controls of its own and goes first. Controls a panel lacks keep
    // their initial value; the target pair, for one, is filled from a KvNExpPanel but not from
    // other exposure panels.
    if (trigger) {
        c.autoExp = trigger->autoExpBox();
        c.target = trigger->targetSlider();
        c.targetValue = trigger->targetValueLabel();
        c.time = trigger->expTimeSlider();
        c.timeButton = trigger->expTimeButton();
        c.gain = trigger->gainSlider();
        c.gainValue = trigger->gainValueLabel();
        return c;
    }
    if (!exp)
        return c;
    c.autoExp = exp->controls()->autoExp;
    c.time = exp->controls()->timeSlider;
    c.timeButton = exp->controls()->timeButton;
    c.gain = exp->controls()->gainSlider;
    c.gainValue = exp->controls()->gainValue;
    if (auto* standard = qobject_cast<KvNExpPanel*>(exp)) {
        c.target = standard->targetSlider();
        c.targetValue = standard->targetValue();
    }
    return c;
}

QString Rig::expTimeText(quint64 time) const
{
    if (trigger)
        return KvTriggerPanel::expTimeText(unsigned(time));
    // In millisecond mode the value is scaled by 1000 for timeText(), so 5 is passed as 5000.
    const bool ms = exp && exp->millisecondMode && qobject_cast<KvNExpPanel*>(exp);
    return KvExpPanel::timeText(ms ? time * 1000 : time);
}

QString Rig::gainText(int value) const
{
    // The same gain reads differently by panel: 150 gives "1.5" here and "1.50" at the end, while
    // a KvLLExpPanel takes the value undivided, so 3 gives "3.0".
    if (trigger)
        return QStringLiteral("%1").arg(value / 100.0, 2, 'f', 1);
    if (qobject_cast<KvLLExpPanel*>(exp))
        return QStringLiteral("%1").arg(double(value), 2, 'f', 1);
    return QStringLiteral("%1").arg(value / 100.0, 2, 'f', 2);
}

void Rig::switchAutoExposureOff() const
{
    QCheckBox* box = exposure().autoExp;
    // click() emits clicked() as a user's click does, which setChecked() would not.
    if (box && box->isChecked())
        box->click();
}

void dragSlider(QSlider* slider, int position)
{
    dragSlider(slider, position, nullptr);
}

void dragSlider(QSlider* slider, int position, const std::function<bool()>& done)
{
    // initFrom() fills in just the general widget state, so the slider's own fields are copied by
    // hand; the style needs them to place the handle.
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.orientation = slider->orientation();
    opt.minimum = slider->minimum();
    opt.maximum = slider->maximum();
    opt.sliderPosition = slider->sliderPosition();
    opt.sliderValue = slider->value();
    opt.upsideDown = slider->invertedAppearance();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider);
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, slider);
    // The handle's left edge can travel this far. With a groove of 100 and a handle of 10 it is
    // 90, so position 50 of 0 to 100 gives 45, and x is groove.x() + 5 + 45. Just x changes, so
    // the slider has to be horizontal.
    const int span = groove.width() - handle.width();
    const int x = groove.x() + handle.width() / 2
        + QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), position, span);
    const QPoint from = handle.center();
    const QPoint to(x, from.y());
    // The press lands on the middle of the handle, so it takes hold of it instead of paging the
    // slider along the groove.
    kvtest::sendMouse(slider, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    kvtest::sendMouse(slider, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    kvtest::sendMouse(slider, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // The wait happens with the button still down, for effects expected during a drag. A timeout
    // just warns, and the release is still sent, or the slider would stay pressed.
    if (done && !QTest::qWaitFor(done, kvtest::kWaitMs))
        qWarning("slider let go before what it waited for happened");
    kvtest::sendMouse(slider, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

} // namespace kvsim
