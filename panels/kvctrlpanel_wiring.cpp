// The connections between the open camera, the panels and the container:
// one table, made by connectCamera and undone by disconnectCamera.
#include "panels/kvctrlpanel.h"

#include <QDebug>

#include "camera/kvcamera.h"
#include "panels/kvbitdepthpanel.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvchromapanel.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvdfcpanel.h"
#include "panels/kvexppanel.h"
#include "panels/kvflippanel.h"
#include "panels/kvframepanel.h"
#include "panels/kvgainpanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvmiscpanel.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvtecpanel.h"
#include "panels/kvwbpanel.h"

namespace {
// The possible ends of a row in the table below. The enum is local to this file, so wiringEnd
// takes a role as a plain int and casts it back. A new role needs a case there; without one its
// rows are passed over with no warning.
enum Role : int
{
    Camera,
    This,
    Capture,
    Exposure,
    WhiteBalance,
    Colour,
    Power,
    FrameSpeed,
    Chroma,
    Sampling,
    BitDepth,
    Flip,
    Histogram,
    Misc,
    Cooling,
    DarkField,
    ConversionGain,
};

// One row is one connection, kept as text so that one loop can make it and another can undo it
// with the same four values. Qt matches the strings against the classes' meta-objects at run time:
// a misspelt signature still compiles and shows up only as the warning in connectCamera.
struct Wire
{
    Role sender;
    const char* signal;
    Role receiver;
    const char* method; // a slot, or a signal of the receiver
};

// Where a signal reaches both the camera and the container, the camera's
// row comes first: the camera has applied the change when the container
// adjusts the panels.
const Wire kWires[] = {
    { Camera, SIGNAL(imageCaptured(QImage)), This, SLOT(onImageCaptured(QImage)) },
    { Camera, SIGNAL(imageAutoCaptured(QImage)), This, SLOT(onImageAutoCaptured(QImage)) },
    { Camera, SIGNAL(sendEvent(eEvent, int)), This, SLOT(handleEvent(eEvent, int)) },
    { Camera, SIGNAL(startedRecVideo(int)), This, SLOT(onStartedRecVideo(int)) },
    { Camera, SIGNAL(stopedRecVideo(int, QString)), This, SLOT(onStopedRecVideo(int, QString)) },
    { Camera, SIGNAL(auxRectChanged()), This, SLOT(onAuxRectChanged()) },
    { Camera, SIGNAL(multiTriggerd(QImage)), This, SLOT(onMultiTrigger(QImage)) },
    { Camera, SIGNAL(dfcCaptureCallback(int, int)), This, SLOT(onDfcCaptureCallback(int, int)) },
    { Camera, SIGNAL(histLevelChanged(ushort*, ushort*)), This, SLOT(onLevelChanged(ushort*, ushort*)) },
    { Capture, SIGNAL(captureModeChanged(bool)), This, SLOT(onCaptureModeChanged(bool)) },
    { Capture, SIGNAL(curPrevResIndexChanged(int)), Camera, SLOT(onCurPreviewResIndexChanged(int)) },
    { Capture, SIGNAL(curSnapResIndexChanged(int)), Camera, SLOT(onCurSnapResIndexChanged(int)) },
    { Capture, SIGNAL(clickedBtnRecord(bool)), Camera, SLOT(onRecordVideoClicked(bool)) },
    { Capture, SIGNAL(clickedBtnCapture(bool)), Camera, SLOT(onCaptureImageClicked(bool)) },
    { Capture, SIGNAL(sliderPressed()), Camera, SLOT(onSliderPressed()) },
    { Capture, SIGNAL(sliderReleased()), Camera, SLOT(onSliderReleased()) },
    { Capture, SIGNAL(aexpStateChanged(int)), Camera, SLOT(onAutoExpStateChanged(int)) },
    { Capture, SIGNAL(expPanelHideStatusChanged(int)), Camera, SLOT(onPanelHideStatusChanged(int)) },
    { Capture, SIGNAL(aexpStateChanged(int)), This, SLOT(onAutoExpStateChanged(int)) },
    { Capture, SIGNAL(expTgtValueChanged(int)), Camera, SLOT(onExpTgtValueChanged(int)) },
    { Capture, SIGNAL(expTimeValueChanged(int)), This, SLOT(onSliderExpTimeChanged(int)) },
    { Capture, SIGNAL(expTimeSliderReleased()), This, SLOT(onSliderExpTimeReleased()) },
    { Capture, SIGNAL(expGainValueChanged(int)), Camera, SLOT(onExpGainValueChanged(int)) },
    { Capture, SIGNAL(captureModeChanged(bool)), Camera, SLOT(onCaptureModeChanged(bool)) },
    { Capture, SIGNAL(triggerTimeChange(qulonglong)), Camera, SLOT(onTriggerTimeChanged(qulonglong)) },
    { Capture, SIGNAL(triggerSourceChange(int)), Camera, SLOT(onTriggerSourceChanged(int)) },
    { Capture, SIGNAL(triggerNumberChange(int)), Camera, SLOT(onTriggerNumberChanged(int)) },
    { Capture, SIGNAL(trigger(eTriggerType)), This, SLOT(onTrigger(eTriggerType)) },
    { Capture, SIGNAL(btnOptionClicked()), This, SIGNAL(openTriggerOptionDlg()) },
    { Capture, SIGNAL(valueExpTimeEdit()), This, SLOT(onValueExpTimeEdit()) },
    { Capture, SIGNAL(focusValueChanged(int)), Camera, SLOT(onFocusValueChanged(int)) },
    { Capture, SIGNAL(lightValueChanged(int)), Camera, SLOT(onLightValueChanged(int)) },
    { Capture, SIGNAL(startCapture(bool)), This, SLOT(onStartCapture(bool)) },
    { Capture, SIGNAL(showWatermark(QString)), This, SLOT(onShowWatermark(QString)) },
    { Exposure, SIGNAL(sliderPressed()), Camera, SLOT(onSliderPressed()) },
    { Exposure, SIGNAL(sliderReleased()), Camera, SLOT(onSliderReleased()) },
    { Exposure, SIGNAL(stateAEChanged(int)), Camera, SLOT(onAutoExpStateChanged(int)) },
    { Exposure, SIGNAL(stateAEChanged(int)), This, SLOT(onAutoExpStateChanged(int)) },
    { Exposure, SIGNAL(stateLLCChanged(int)), Camera, SLOT(onLowLightCompStateChanged(int)) },
    { Exposure, SIGNAL(clickedExpDft(bool)), Camera, SLOT(onExpDftClicked(bool)) },
    { Exposure, SIGNAL(clickedExpDft(bool)), This, SLOT(onExpDftClicked(bool)) },
    { Exposure, SIGNAL(valueAETgtChanged(int)), Camera, SLOT(onExpTgtValueChanged(int)) },
    { Exposure, SIGNAL(valueExpTimeChanged(int)), This, SLOT(onSliderExpTimeChanged(int)) },
    { Exposure, SIGNAL(expTimeSliderReleased()), This, SLOT(onSliderExpTimeReleased()) },
    { Exposure, SIGNAL(valueExpGainChanged(int)), Camera, SLOT(onExpGainValueChanged(int)) },
    { Exposure, SIGNAL(expPanelHideStatusChanged(int)), Camera, SLOT(onPanelHideStatusChanged(int)) },
    { Exposure, SIGNAL(valueExpTimeEdit()), This, SLOT(onValueExpTimeEdit()) },
    { WhiteBalance, SIGNAL(stateAutoWBChanged(int)), Camera, SLOT(onAWBStateChanged(int)) },
    { WhiteBalance, SIGNAL(clickedWB(bool)), Camera, SLOT(onWBClicked(bool)) },
    { WhiteBalance, SIGNAL(clickedWBDft(bool)), Camera, SLOT(onWBDftClicked(bool)) },
    { WhiteBalance, SIGNAL(valueWBTempChanged(int)), Camera, SLOT(onWBTempValueChanged(int)) },
    { WhiteBalance, SIGNAL(valueWBTintChanged(int)), Camera, SLOT(onWBTintValueChanged(int)) },
    { WhiteBalance, SIGNAL(valueWBRChanged(int)), Camera, SLOT(onWBRValueChanged(int)) },
    { WhiteBalance, SIGNAL(valueWBGChanged(int)), Camera, SLOT(onWBGValueChanged(int)) },
    { WhiteBalance, SIGNAL(valueWBBChanged(int)), Camera, SLOT(onWBBValueChanged(int)) },
    { WhiteBalance, SIGNAL(wbPanelHideStatusChanged(int)), Camera, SLOT(onPanelHideStatusChanged(int)) },
    { WhiteBalance, SIGNAL(wbMode(int)), Camera, SLOT(onWBMode(int)) },
    { Colour, SIGNAL(clickedColorDft(bool)), Camera, SLOT(onColorDftClicked(bool)) },
    { Colour, SIGNAL(valueHueChanged(int)), Camera, SLOT(onHueValueChanged(int)) },
    { Colour, SIGNAL(valueSatChanged(int)), Camera, SLOT(onSatValueChanged(int)) },
    { Colour, SIGNAL(valueBriChanged(int)), Camera, SLOT(onBriValueChanged(int)) },
    { Colour, SIGNAL(valueConChanged(int)), Camera, SLOT(onContrastValueChanged(int)) },
    { Colour, SIGNAL(valueGamChanged(int)), Camera, SLOT(onGammaValueChanged(int)) },
    { Power, SIGNAL(clickedLightFrequency(int, bool)), Camera, SLOT(onLightFrequencyClicked(int, bool)) },
    { Power, SIGNAL(expTimeStepChanged(float)), This, SLOT(onExpTimeStepChanged(float)) },
    { FrameSpeed, SIGNAL(valueFrameSpeedChanged(int)), Camera, SLOT(onFrameSpeedLevelChanged(int)) },
    { Chroma, SIGNAL(clickedColorMode(int, bool)), Camera, SLOT(onColorModeClicked(int, bool)) },
    { Sampling, SIGNAL(clickedSubSample(int, bool)), Camera, SLOT(onSubsampleClicked(int, bool)) },
    { BitDepth, SIGNAL(clickedBitdepth(int, bool)), Camera, SLOT(onBitdepthClicked(int, bool)) },
    { Flip, SIGNAL(clickedHFlip(bool)), Camera, SLOT(onHFlipClicked(bool)) },
    { Flip, SIGNAL(clickedVFlip(bool)), Camera, SLOT(onVFlipClicked(bool)) },
    { Flip, SIGNAL(clickedHFlip(bool)), This, SLOT(onHFlipClicked(bool)) },
    { Flip, SIGNAL(clickedVFlip(bool)), This, SLOT(onVFlipClicked(bool)) },
    { Histogram, SIGNAL(levelChanged(ushort*, ushort*)), Camera, SLOT(onLevelChanged(ushort*, ushort*)) },
    { Histogram, SIGNAL(currentIndexChanged(int)), Camera, SLOT(onCurHistChanneltIndexChanged(int)) },
    { Histogram, SIGNAL(clickedHisDft(bool)), Camera, SLOT(onHistDftClicked(bool)) },
    { Histogram, SIGNAL(clickedHisAuto(bool)), Camera, SLOT(onHistAutoClicked(bool)) },
    { Misc, SIGNAL(valueSharpnessChanged(int)), Camera, SLOT(onSharpnessValueChanged(int)) },
    { Misc, SIGNAL(valueDenoiseChanged(int)), Camera, SLOT(onDenoiseValueChanged(int)) },
    { Misc, SIGNAL(clickedMiscDefault()), Camera, SLOT(onMiscDftClicked()) },
    { Cooling, SIGNAL(tecStatusChanged(bool, int)), Camera, SLOT(onTecStatusChanged(bool, int)) },
    { Cooling, SIGNAL(tecTempChanged(int)), Camera, SLOT(onTecTempChanged(int)) },
    { Cooling, SIGNAL(fanSpeedLevelChanged(int)), Camera, SLOT(onFanSpeedLevelChanged(int)) },
    { Histogram, SIGNAL(histPanelHideStatusChanged(int)), This, SLOT(onHistPanelHideStatusChanged(int)) },
    { DarkField, SIGNAL(clickedDfcCapture()), This, SLOT(onDfcCaptureClicked()) },
    { DarkField, SIGNAL(dfcStatusChanged(bool)), This, SLOT(onDfcEnabled(bool)) },
    { ConversionGain, SIGNAL(clickedGain(int, bool)), Camera, SLOT(onGainClicked(int, bool)) },
    { This, SIGNAL(eventTrigger(eTriggerType)), Camera, SLOT(onEventTrigger(eTriggerType)) },
};
} // namespace

// Gives the number of rows in the table. m_wired reaches this number only when each row had both
// its ends and Qt accepted the connection.
int KvCtrlPanel::wiringRows()
{
    return int(std::size(kWires));
}

// Turns a role into the object that plays it now, read from the current members, so the answer
// changes when the camera or a panel is replaced. The result may be null, which connectCamera and
// disconnectCamera both test for.
QObject* KvCtrlPanel::wiringEnd(int role) const
{
    switch (Role(role)) {
    case Camera: return m_camera;
    // The method is const but a connection needs a non-const object, hence the cast.
    case This: return const_cast<KvCtrlPanel*>(this);
    case Capture: return m_capture;
    case Exposure: return m_exp;
    case WhiteBalance: return m_wb;
    case Colour: return m_color;
    case Power: return m_power;
    case FrameSpeed: return m_frame;
    case Chroma: return m_chroma;
    case Sampling: return m_sample;
    case BitDepth: return m_bitdepth;
    case Flip: return m_flip;
    case Histogram: return m_hist;
    case Misc: return m_misc;
    case Cooling: return m_tec;
    case DarkField: return m_dfc;
    case ConversionGain: return m_gain;
    }
    return nullptr;
}

// Makes the connections for the camera now in m_camera, in place of those made before. Connections
// belong to the objects, not to the member pointers, so a replaced camera or panel needs a new
// call. With no camera the old wiring is undone and no row is connected, not even those between a
// panel and the container.
void KvCtrlPanel::connectCamera()
{
    // Qt would accept the same connection twice and then call the slot twice: one click on
    // horizontal flip would mirror the shapes two times and leave them as they were.
    disconnectCamera();
    // disconnectCamera returns early when no camera is recorded and then leaves the count as it
    // was, so it is reset here too.
    m_wired = 0;
    if (!m_camera)
        return;
    // Rows are connected from the top down, and Qt runs directly called slots in the order they
    // were connected. For clickedHFlip the camera's slot therefore runs before the container's, as
    // their rows stand; sorting the table would change such orders.
    for (const Wire& w : kWires) {
        QObject* from = wiringEnd(w.sender);
        QObject* to = wiringEnd(w.receiver);
        // A panel that does not exist takes its rows out of the wiring quietly: no warning, and no
        // count in m_wired.
        if (!from || !to)
            continue;
        // The result tests false when the signal or method does not exist or their arguments do
        // not fit. The loop goes on, so a bad row costs only its own connection. In the warning, +
        // 1 skips the code character that SIGNAL and SLOT put before the signature.
        if (QObject::connect(from, w.signal, to, w.method))
            ++m_wired;
        else
            qWarning("KvCtrlPanel: no connection %s -> %s", w.signal + 1, w.method + 1);
    }
    // Records what the rows were connected to, for disconnectCamera. m_wiredCamera is also the
    // sign that there is wiring to undo, so it has to be set whenever the loop has run.
    m_wiredCamera = m_camera;
    m_wiredCapture = m_capture;
    m_wiredExp = m_exp;
    m_wiredWb = m_wb;
    m_wiredChroma = m_chroma;
}

// Undoes the table row by row, naming sender, signal, receiver and method each time, so other
// connections of the same objects stay. A second call in a row finds m_wiredCamera null and does
// nothing.
void KvCtrlPanel::disconnectCamera()
{
    // The ends as they were connected: the variants may have changed since.
    if (!m_wiredCamera)
        return;
    // Prefers the recorded object to the current one. If m_exp was replaced after connecting,
    // wiringEnd would return the new panel, disconnect would find nothing to undo there, and the
    // old panel would go on driving the camera.
    const auto end = [this](int role) -> QObject* {
        switch (Role(role)) {
        case Camera: return m_wiredCamera;
        case Capture: return m_wiredCapture;
        case Exposure: return m_wiredExp;
        case WhiteBalance: return m_wiredWb;
        case Chroma: return m_wiredChroma;
        // The other roles are looked up afresh, so their panels must still be the objects that
        // connectCamera used. To make one of them replaceable while wired, record it in
        // connectCamera, add a case here and clear it below.
        default: return wiringEnd(role);
        }
    };
    for (const Wire& w : kWires) {
        QObject* from = end(w.sender);
        QObject* to = end(w.receiver);
        // Rows that were never connected are tried as well; disconnect then returns false, which
        // is ignored. A null end is left out because Qt rejects it with a warning.
        if (from && to)
            QObject::disconnect(from, w.signal, to, w.method);
    }
    // With the ends forgotten, the next call returns at once and no pointer is kept to a camera or
    // panel that may be deleted later.
    m_wiredCamera = nullptr;
    m_wiredCapture = nullptr;
    m_wiredExp = nullptr;
    m_wiredWb = nullptr;
    m_wiredChroma = nullptr;
    m_wired = 0;
}
