// The camera's state changes written back into the panels.
#include "panels/kvctrlpanel.h"

#include "camera/kvcamera.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvview.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvdfcpanel.h"
#include "panels/kvexppanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvmiscpanel.h"
#include "panels/kvpanelhost.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvtimerdialog.h"
#include "panels/kvwbpanel.h"

namespace {
// Counts the dispatches on the stack for the container's lifetime rule.
struct DispatchScope
{
    // Raises the counter for the lifetime of the object, so it drops again on any way out of the
    // block, including an exception.
    explicit DispatchScope(int& depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~DispatchScope() { --m_depth; }
    int& m_depth;
};
} // namespace

// Takes one camera event and brings the affected panels in line with it. It can be entered again
// while a dialog opened by an earlier event is still running, which is why the depth is counted
// and closed cameras are parked in m_retired.
void KvCtrlPanel::handleEvent(eEvent event, int value)
{
    {
        // The inner block ends the scope before the depth is tested below. In one common block the
        // depth would still be at least 1 there, and retired cameras would never be released.
        DispatchScope scope(m_dispatchDepth);
        KvCapturePanel* c = m_capture;
        KvExpPanel* e = m_exp;
        KvWBPanel* w = m_wb;
        switch (int(event)) {
        case eEvtError:
            // Closing clears m_camera, so a second error from the same camera finds it null and
            // neither closes nor reports again. The report itself is queued and reaches its
            // receivers after this dispatch.
            if (m_camera) {
                closeCamera();
                reportError(eErrors(value));
            }
            break;
        case eEvtWarning:
            reportWarning(eWarnings(value));
            break;
        case eEvtDfcCleared:
            m_dfc->setDfcState(false);
            m_dfc->enableDfc(false);
            break;
        // Exposure state is shown in both the exposure and the capture panel, so these events
        // update the two together.
        case eEvtAutoExposure:
            e->setAutoExpState(value != 0);
            c->setAutoExpState(value != 0);
            break;
        case eEvtExposureTarget:
            e->setExpTarget(value, 0, 0);
            c->setExpTarget(value, 0, 0);
            break;
        case eEvtLowLightComp:
            e->setLowLightCompState(value != 0);
            break;
        case eEvtExposureTime:
            // A repeated time is dropped here. The cache is shared with eEvtExposureReported and
            // set again by loadPanelsFromCamera(), so a new camera's first report is compared with
            // its own loaded time.
            if (value != m_cachedExpTime) {
                m_cachedExpTime = value;
                e->setExpTimeText(unsigned(value));
                c->setExpTimeText(unsigned(value));
            }
            break;
        // A gain that was set changes only the label, while a reported gain, handled next, also
        // goes to the gain control through setExpGain().
        case eEvtGainSet:
            e->showExpGainValue(value);
            c->showExpGainValue(value);
            break;
        case eEvtGainReported:
            e->setExpGain(value, 0, 0);
            e->showExpGainValue(value);
            c->setExpGain(value, 0, 0);
            c->showExpGainValue(value);
            break;
        case eEvtExposureReported:
            // The time the camera reports is the one it uses (automatic
            // exposure finds times between the light-frequency steps that
            // a time picked by hand is rounded to): it is shown as it is.
            if (value != m_cachedExpTime && m_camera) {
                // The slider position comes from the camera, hence the m_camera test above.
                // Without a camera the cache also stays as it was, so the time is not marked as
                // shown.
                m_cachedExpTime = value;
                const int position = m_camera->expTimeToSliderPos(value);
                e->setExpTimeSlider(position, 0, 0);
                e->setExpTimeText(unsigned(value));
                c->setExpTimeSlider(position, 0, 0);
                c->setExpTimeText(unsigned(value));
            }
            break;
        case eEvtAutoWhiteBalance:
            w->setAutoWBState(value);
            break;
        case eEvtWhiteBalanceMode:
            // Manual mode frees the red and blue controls, global and region mode lock them. Only
            // the calls listed for a mode are made: global leaves the mode control and the default
            // button as they were, and an unlisted value changes nothing.
            if (value == eWbManual) {
                w->enableB(true);
                w->enableR(true);
                w->enableWBModeCtrl(true);
                w->enableWBDefault(false);
            } else if (value == eWbGlobal) {
                w->enableB(false);
                w->enableR(false);
                w->enableWBButton(false);
            } else if (value == eWbRegion) {
                w->enableB(false);
                w->enableR(false);
                w->enableWBModeCtrl(false);
                w->enableWBDefault(true);
            }
            break;
        case eEvtTint: w->setTint(value, 0, 0); break;
        case eEvtTemperature: w->setTemp(value, 0, 0); break;
        case eEvtRedGain: w->setR(value, 0, 0); break;
        case eEvtGreenGain: w->setG(value, 0, 0); break;
        case eEvtBlueGain: w->setB(value, 0, 0); break;
        case eEvtHue: m_color->setHue(value, 0, 0); break;
        case eEvtSaturation: m_color->setSaturation(value, 0, 0); break;
        case eEvtGamma: m_color->setGamma(value, 0, 0); break;
        case eEvtContrast: m_color->setContrast(value, 0, 0); break;
        case eEvtBrightness: m_color->setBrightness(value, 0, 0); break;
        case eEvtColorMode: m_hist->setMonochrome(value); break;
        // Only the low byte carries the channel: 0x102 selects channel 2.
        case eEvtHistChannel: m_hist->setChannel(value & 0xff); break;
        case eEvtResolutionChanged: onResolutionChanged(); break;
        case eEvtPowerFrequency: m_power->setLightFrequency(eLightFrequency(value), true); break;
        case eEvtSubsampling: m_sample->setSubsample(value, true); break;
        case eEvtSharpening: m_misc->setSharpness(value, 0, 0); break;
        case eEvtDenoise: m_misc->setDenoise(value, 0, 0); break;
        case eEvtTriggerFinished: c->resetTrigger(); break;
        case eEvtRepaintPanel: {
            QWidget* panels[] = { c, e, w, m_color, m_misc }; // in eRepaintTarget order
            // The value indexes the array, so 3 repaints m_color, while -1 or 5 is ignored.
            if (value >= 0 && value < int(std::size(panels)))
                panels[value]->repaint();
            break;
        }
        case eEvtShowWait: {
            // A camera closed while the wait dialog runs is only deleted once
            // this dispatch has returned (see below).
            KvTimerDialog wait;
            wait.start(value);
            execCameraDialog(&wait);
            break;
        }
        default:
            break; // 8, 11 and values above 33
        }
    }
    // Only the outermost dispatch releases cameras. If an event arrives under the wait dialog at
    // depth 2 and closes the camera, the depth is 1 on leaving it and the camera stays; it goes
    // when the outer dispatch brings the depth to 0.
    if (m_dispatchDepth == 0) {
        // The list is copied and emptied first, so the loop does not depend on m_retired while
        // cameras are being handed off.
        const QList<KvCamera*> retired = m_retired;
        m_retired.clear();
        for (KvCamera* camera : retired)
            camera->deleteWhenIdle();
    }
}

void KvCtrlPanel::onResolutionChanged()
{
    if (!m_camera)
        return;
    const CameraParam p = params();
    // A camera without separate still resolutions snaps at the preview size, so the snap choice
    // has to follow the preview index.
    if (!m_camera->hasOwnStillResolutions())
        m_capture->setSnapResIndex(int(p[CameraParam::PreviewResolution].value));
    startHistogramIfShown();
    if (KvView* live = livePageIfCurrent()) {
        // Shapes are cleared on every resolution event, even when the frame size turns out equal.
        fitLivePage(live, true);
        onAuxRectChanged();
    }
}

// Adapts the live page to the camera's frame size. m_camera must be set, as it is read without a
// test.
void KvCtrlPanel::fitLivePage(KvView* live, bool clearShapes)
{
    const QSize size = m_camera->frameSize();
    // The shapes' coordinates belong to the frame size they were drawn on.
    if (clearShapes || live->imageSize() != size) {
        if (KvMeasureManager* m = live->measureManager())
            m->clearAll();
    }
    live->resetImage(size.width(), size.height());
    // Fitting depends on the image size, so it follows the reset.
    live->fitToWindow();
    host()->updateStatusBar();
}
