// Every value, range and capability of the camera's record into the panels.
#include "panels/kvctrlpanel.h"

#include "camera/kvcamera.h"
#include "panels/kvbitdepthpanel.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvchromapanel.h"
#include "panels/kvcolorpanel.h"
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
// Short readers for one entry of the record. They narrow to int, so a value that may not fit has
// to be read from the record directly, as the trigger time is below.
int v(const CameraParam& p, int i) { return int(p[i].value); }
int lo(const CameraParam& p, int i) { return int(p[i].min); }
int hi(const CameraParam& p, int i) { return int(p[i].max); }
bool has(const CameraParam& p, int i) { return p[i].supported; }
} // namespace

// Puts the capture panel into its starting state for a newly loaded camera. The two resolution
// indexes refer to lists that showCameraPanels() fills beforehand.
void KvCtrlPanel::loadCapturePanel(const CameraParam& p)
{
    using C = CameraParam;
    KvCapturePanel* c = m_capture;
    c->setCtrlEnabled(KvCapturePanel::ItemSnap, true);
    c->setCtrlEnabled(KvCapturePanel::ItemRecord, true);
    c->setPreviewResIndex(v(p, C::PreviewResolution));
    c->setSnapResIndex(v(p, C::SnapResolution));
    // Mode and recording are set to fixed values, not read from the record, so nothing is carried
    // over from an earlier camera.
    c->setCaptureMode(true);
    c->setRecording(false);
    c->setCtrlEnabled(KvCapturePanel::ItemMode, true);
    c->setCtrlEnabled(KvCapturePanel::ItemTimedCapture, true);
}

// Copies the whole record into the current panels; without a camera it leaves them alone.
// m_capture, m_exp, m_wb and m_chroma must already point to the variants chosen for this camera,
// because hidden variants are not loaded.
void KvCtrlPanel::loadPanelsFromCamera()
{
    using C = CameraParam;
    if (!m_camera)
        return;
    // One copy of the record serves the whole load, so all panels show the same state.
    const CameraParam p = params();
    KvCapturePanel* c = m_capture;
    KvExpPanel* e = m_exp;
    KvWBPanel* w = m_wb;

    // Whether the time can be typed in is taken from the supported flag of ExposureSpare; its
    // value is not used.
    c->setExpTimeEditable(has(p, C::ExposureSpare));
    e->expTimeEditable = has(p, C::ExposureSpare);
    loadCapturePanel(p);

    // The target needs both support and automatic exposure switched on. A camera that supports it
    // but has AutoExposureEnable at 0 gets the control disabled in both panels.
    const bool target = has(p, C::AutoExposureTarget) && v(p, C::AutoExposureEnable) != 0;
    e->enableExpTarget(target);
    e->enableExpTime(has(p, C::ExposureTime));
    e->enableExpGain(has(p, C::ExposureAGain));
    e->enableLowLightComp(has(p, C::ExposureComp));
    e->enableAutoExp(has(p, C::AutoExposureEnable));
    c->setCtrlEnabled(KvCapturePanel::ItemExpTarget, target);
    c->setCtrlEnabled(KvCapturePanel::ItemExpTime, has(p, C::ExposureTime));
    c->setCtrlEnabled(KvCapturePanel::ItemGain, has(p, C::ExposureAGain));
    c->setCtrlEnabled(9, has(p, C::AutoExposureEnable));
    // The automatic-exposure boxes first: a gain or target set while a box
    // still held the previous camera's state would be sent to this camera,
    // or kept from it, by that state.
    const bool autoExp = v(p, C::AutoExposureEnable) != 0;
    e->setAutoExpState(autoExp);
    c->setAutoExpState(autoExp);
    e->setExpTarget(v(p, C::AutoExposureTarget), lo(p, C::AutoExposureTarget), hi(p, C::AutoExposureTarget));

    int sliderMin = 0, sliderMax = 0;
    // With trigger support the upper limit is kTriggerExposureMax instead of the record's own
    // maximum.
    const int expMax = has(p, C::TriggerSwitch) ? kTriggerExposureMax : hi(p, C::ExposureTime);
    // The camera converts the time limits into slider limits and the time into a position. Both
    // panels get these same three numbers, so their sliders agree; times in the record's unit must
    // not be passed to setExpTimeSlider().
    m_camera->setExpTimeRange(lo(p, C::ExposureTime), expMax, &sliderMin, &sliderMax);
    const int position = m_camera->expTimeToSliderPos(v(p, C::ExposureTime));
    // The time shown from here on: a report of another time changes it,
    // whatever an earlier camera last showed.
    m_cachedExpTime = v(p, C::ExposureTime);

    e->setExpTimeSlider(position, sliderMin, sliderMax);
    e->setExpTimeText(unsigned(v(p, C::ExposureTime)));
    e->setExpGain(v(p, C::ExposureAGain), lo(p, C::ExposureAGain), hi(p, C::ExposureAGain));
    // The label shows the gain in force even where the slider did not move
    // (it stood at that position already).
    e->showExpGainValue(v(p, C::ExposureAGain));
    e->setLowLightCompState(v(p, C::ExposureComp) != 0);

    // The capture panel repeats the exposure values of the exposure panel, so a change to one
    // block belongs in the other as well.
    c->setExpTarget(v(p, C::AutoExposureTarget), lo(p, C::AutoExposureTarget), hi(p, C::AutoExposureTarget));
    c->setExpTimeSlider(position, sliderMin, sliderMax);
    c->setExpTimeText(unsigned(v(p, C::ExposureTime)));
    c->setExpGain(v(p, C::ExposureAGain), lo(p, C::ExposureAGain), hi(p, C::ExposureAGain));
    c->showExpGainValue(v(p, C::ExposureAGain));
    // The time is clamped at 0 before it becomes unsigned: -1 gives 0, where a bare cast would
    // give a huge time. It also bypasses the int reader, so a long time is not cut.
    c->setTriggerTime(quint64(qMax<qint64>(0, p[C::TriggerSwitch].value)), hi(p, C::TriggerSwitch));
    c->setTriggerNumber(v(p, C::TriggerNumber), has(p, C::TriggerNumber));
    c->setTriggerSources(v(p, C::IoLines), has(p, C::IoLines));
    c->setTriggerSource(v(p, C::TriggerSource), has(p, C::TriggerSource));
    c->setFocusRange(v(p, C::Focus), lo(p, C::Focus), hi(p, C::Focus));
    c->setLightRange(v(p, C::Light), lo(p, C::Light), hi(p, C::Light));

    // These calls go to whichever white balance variant is current. Each control's enabled state
    // comes from its own supported flag, so red may be available while temperature is not.
    w->enableAutoWB(has(p, C::AutoWhiteBalance));
    w->enableTemp(has(p, C::WhiteBalanceTemp));
    w->enableTint(has(p, C::WhiteBalanceTint));
    w->enableR(has(p, C::WhiteBalanceR));
    w->enableG(has(p, C::WhiteBalanceG));
    w->enableB(has(p, C::WhiteBalanceB));
    w->setTemp(v(p, C::WhiteBalanceTemp), lo(p, C::WhiteBalanceTemp), hi(p, C::WhiteBalanceTemp));
    w->setTint(v(p, C::WhiteBalanceTint), lo(p, C::WhiteBalanceTint), hi(p, C::WhiteBalanceTint));
    w->setR(v(p, C::WhiteBalanceR), lo(p, C::WhiteBalanceR), hi(p, C::WhiteBalanceR));
    w->setG(v(p, C::WhiteBalanceG), lo(p, C::WhiteBalanceG), hi(p, C::WhiteBalanceG));
    w->setB(v(p, C::WhiteBalanceB), lo(p, C::WhiteBalanceB), hi(p, C::WhiteBalanceB));
    // Passed on as the number from the record, unlike the automatic-exposure state, which is
    // reduced to true or false.
    w->setAutoWBState(v(p, C::AutoWhiteBalance));

    // Support decides only whether a control can be used. Value and range are set either way, so
    // an unsupported control does not keep numbers from an earlier camera.
    m_color->enableHue(has(p, C::Hue));
    m_color->enableSaturation(has(p, C::Saturation));
    m_color->enableBrightness(has(p, C::Brightness));
    m_color->enableContrast(has(p, C::Contrast));
    m_color->enableGamma(has(p, C::Gamma));
    m_color->setHue(v(p, C::Hue), lo(p, C::Hue), hi(p, C::Hue));
    m_color->setSaturation(v(p, C::Saturation), lo(p, C::Saturation), hi(p, C::Saturation));
    m_color->setBrightness(v(p, C::Brightness), lo(p, C::Brightness), hi(p, C::Brightness));
    m_color->setContrast(v(p, C::Contrast), lo(p, C::Contrast), hi(p, C::Contrast));
    m_color->setGamma(v(p, C::Gamma), lo(p, C::Gamma), hi(p, C::Gamma));

    m_frame->setFrameSpeed(v(p, C::FrameSpeed), lo(p, C::FrameSpeed), hi(p, C::FrameSpeed));
    // The colour panel's flag is the inverse of the record's: MonochromeEnable 0 gives true here,
    // while the histogram panel below receives the 0 unchanged.
    m_chroma->setColorMode(v(p, C::MonochromeEnable) == 0);
    m_hist->setMonochrome(v(p, C::MonochromeEnable));
    m_sample->setSubsample(v(p, C::BinSkip), true);
    // The maximum goes first and the current depth second, the reverse of the value, minimum,
    // maximum order used by the sliders.
    m_bitdepth->setBitdepth(hi(p, C::BitDepth), v(p, C::BitDepth), true);
    m_power->setLightFrequency(eLightFrequency(v(p, C::PowerFrequency)), true);

    // Support and state are separate entries of the same parameter: the flag enables the box, the
    // value ticks it.
    m_flip->enableVFlip(has(p, C::VFlip));
    m_flip->enableHFlip(has(p, C::HFlip));
    m_flip->setVFlip(v(p, C::VFlip) != 0);
    m_flip->setHFlip(v(p, C::HFlip) != 0);

    m_tec->enableTec(has(p, C::TecSwitch));
    m_tec->enableFan(has(p, C::FanSpeedValue));
    // The target temperature is passed with 0, 0 in place of limits, whereas the fan level gets
    // its range from the record.
    m_tec->setTecTemp(v(p, C::TargetTempture), 0, 0);
    m_tec->setTecState(v(p, C::TecSwitch) != 0);
    m_tec->setFanLevel(v(p, C::FanSpeedValue), lo(p, C::FanSpeedValue), hi(p, C::FanSpeedValue));

    m_misc->enableSharpness(has(p, C::Sharpness));
    m_misc->enableDenoise(has(p, C::Denoise));
    m_misc->setSharpness(v(p, C::Sharpness), lo(p, C::Sharpness), hi(p, C::Sharpness));
    m_misc->setDenoise(v(p, C::Denoise), lo(p, C::Denoise), hi(p, C::Denoise));

    // The record's maximum is itself read as a conversion gain and passed ahead of the current
    // one, so both numbers must be valid eConversionGain values.
    m_gain->setConversionGain(eConversionGain(hi(p, C::ConversionGain)), eConversionGain(v(p, C::ConversionGain)), true);
}
