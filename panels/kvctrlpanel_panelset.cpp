// The panel set: creation in column order, collapse states, and the choice
// of variants for the open camera.
#include "panels/kvctrlpanel.h"

#include "base/settingsstore.h"
#include "camera/kvcamera.h"
#include "panels/kvawbpanel.h"
#include "panels/kvbitdepthpanel.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvchromapanel.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvdfcpanel.h"
#include "panels/kvflippanel.h"
#include "panels/kvframepanel.h"
#include "panels/kvgainpanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvllexppanel.h"
#include "panels/kvmiscpanel.h"
#include "panels/kvncapturepanel.h"
#include "panels/kvnexppanel.h"
#include "panels/kvoemcapturepanel_morwen.h"
#include "panels/kvpanelhost.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvrgbwbpanel.h"
#include "panels/kvroiwbpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvtecpanel.h"
#include "panels/kvtriggerpanel.h"
#include "panels/kvtwbpanel.h"
#include "panels/kvvariantchoice.h"

namespace {
const char kGroup[] = "PanelStatus";
} // namespace

// Creates every variant once, up front. Switching cameras later only moves the m_capture, m_exp,
// m_wb and m_chroma pointers and changes visibility, so code elsewhere must go through these
// pointers to reach the panel in use.
void KvCtrlPanel::createPanels(bool customer)
{
    m_camList = new KvCamListPanel(this);
    connect(m_camList, &KvCamListPanel::camClicked, this, &KvCtrlPanel::onCamClicked);

    m_plainCapture = new KvNCapturePanel(this);
    m_triggerCapture = new KvTriggerPanel(this);
    m_triggerCapture->hide();
    // m_oemCapture is set in this branch alone. Its being non-null is what chooseVariants() later
    // takes as the customer setting.
    if (customer) {
        m_oemCapture = new KvOemCapturePanel_MORWEN(this);
        m_plainCapture->hide();
        m_capture = m_oemCapture;
    } else {
        m_capture = m_plainCapture;
    }
    m_plainExp = new KvNExpPanel(this);
    m_llExp = new KvLLExpPanel(this);
    m_llExp->hide();
    m_exp = m_plainExp;
    m_twb = new KvTWBPanel(this);
    m_awb = new KvAWBPanel(this);
    m_awb->hide();
    // Two instances of the same class that differ in the constructor flag; chooseVariants() picks
    // them as RGB0 and RGB1.
    m_rgbWb0 = new KvRGBWBPanel(this, false);
    m_rgbWb0->hide();
    m_rgbWb1 = new KvRGBWBPanel(this, true);
    m_rgbWb1->hide();
    m_roiWb = new KvROIWBPanel(this);
    m_roiWb->hide();
    m_wb = m_twb;
    m_color = new KvColorPanel(this);
    m_power = new KvPowerPanel(this);
    m_frame = new KvFramePanel(this);
    m_chroma0 = new KvChromaPanel(this, 0);
    m_chroma1 = new KvChromaPanel(this, 1);
    m_chroma1->hide();
    m_chroma = m_chroma0;
    m_flip = new KvFlipPanel(this);
    m_sample = new KvSamplePanel(this);
    m_bitdepth = new KvBitdepthPanel(this);
    m_hist = new KvHistPanel(this);
    m_dfc = new KvDfcPanel(this);
    m_tec = new KvTecPanel(this);
    m_misc = new KvMiscPanel(this);
    m_gain = new KvGainPanel(this);

    // All but the camera list and the capture panel start collapsed; the
    // hidden variants stay expanded until they become current.
    for (KvPanel* p : std::initializer_list<KvPanel*>{ m_exp, m_wb, m_color, m_power, m_frame, m_chroma, m_flip,
                                                        m_sample, m_bitdepth, m_hist, m_dfc, m_tec, m_misc, m_gain })
        p->hideGroupBox();

    // This list fixes the order of the column, with variants of one panel side by side.
    // showCameraPanels() builds the visible list by filtering it, so a panel left out here would
    // not be laid out for a camera.
    m_allPanels = { m_camList, m_plainCapture, m_triggerCapture };
    if (m_oemCapture)
        m_allPanels << m_oemCapture;
    m_allPanels << m_plainExp << m_llExp << m_twb << m_awb << m_rgbWb0 << m_rgbWb1 << m_roiWb << m_color
                << m_power << m_frame << m_chroma0 << m_chroma1 << m_flip << m_sample << m_bitdepth << m_hist
                << m_dfc << m_gain << m_tec << m_misc;
    // The set used until a camera is opened, made of the current variants only.
    m_visiblePanels = { m_camList, m_capture, m_exp, m_wb, m_color, m_power, m_frame, m_chroma, m_flip,
                        m_sample, m_bitdepth, m_hist, m_dfc, m_gain, m_tec, m_misc };
}

namespace {
// One stored collapse state: the settings key and the value used when nothing is stored, 0 for
// expanded and 1 for collapsed.
struct StateKey
{
    const char* key;
    int def;
};
// In reading and writing order; the panels follow in stateTargets().
const StateKey kStateKeys[] = {
    { "PanelCamList", 0 },    { "PanelCapture", 0 }, { "PanelExposure", 1 },   { "PanelWb", 1 },
    { "PanelColor", 1 },      { "PanelChroma", 1 },  { "PanelFrameSpeed", 1 }, { "PanelFlip", 1 },
    { "PanelPower", 1 },      { "PanelSample", 1 },  { "PanelBitdepth", 1 },   { "PanelHist", 1 },
    { "PanelDfc", 1 },        { "PanelMisc", 1 },    { "PanelTec", 1 },        { "PanelGain", 1 },
};
} // namespace

// Applies the stored states to the current variants. The key belongs to the role, not the variant:
// "PanelWb" is applied to whichever white balance panel m_wb points to.
void KvCtrlPanel::restorePanelStates()
{
    // Matched with kStateKeys by position, so both must keep the same order and length: index 5 is
    // "PanelChroma" and m_chroma. savePanelStates() holds the same list and has to change with it.
    const KvPanel* targets[] = { m_camList, m_capture, m_exp, m_wb, m_color, m_chroma, m_frame, m_flip,
                                 m_power, m_sample, m_bitdepth, m_hist, m_dfc, m_misc, m_tec, m_gain };
    for (int i = 0; i < int(std::size(kStateKeys)); ++i) {
        auto* panel = const_cast<KvPanel*>(targets[i]);
        const bool collapsed = readSettingInRange(kGroup, kStateKeys[i].key, kStateKeys[i].def, 0, 1) != 0;
        // hideGroupBox() flips the state, as it is called here for expanding as well as
        // collapsing. Calling it without this test would undo a state that is already right.
        if (panel->isCollapsed() != collapsed)
            panel->hideGroupBox();
    }
    m_statesRestored = true;
    setPanelsEnabled(true);
}

void KvCtrlPanel::savePanelStates()
{
    // Only states that were restored for this camera are written back: a
    // camera that failed to open leaves the stored states alone.
    if (!m_statesRestored)
        return;
    // The current pointers are read here, so saving has to happen before another camera's variants
    // are chosen; otherwise the states of the wrong panels would be stored.
    const KvPanel* targets[] = { m_camList, m_capture, m_exp, m_wb, m_color, m_chroma, m_frame, m_flip,
                                 m_power, m_sample, m_bitdepth, m_hist, m_dfc, m_misc, m_tec, m_gain };
    for (int i = 0; i < int(std::size(kStateKeys)); ++i)
        writeSetting(kGroup, kStateKeys[i].key, targets[i]->isCollapsed() ? 1 : 0);
    // A second call without a restore in between writes nothing.
    m_statesRestored = false;
}

// Collects the facts about the camera, lets KvVariantChoice decide, and moves the current pointers
// accordingly. It does not show the chosen capture, exposure or white balance panel;
// showCameraPanels() does that afterwards.
void KvCtrlPanel::chooseVariants(eCameraKind kind, const CameraParam& p)
{
    KvVariantChoice::Camera cam;
    cam.kind = kind;
    cam.customer = m_oemCapture != nullptr;
    cam.trigger = p[CameraParam::TriggerSwitch].supported;
    cam.monochrome = p[CameraParam::MonochromeEnable].supported;
    // The picked network record can be filled while a camera of another kind is in use, so its
    // flags count for network cameras only.
    cam.netFlags = kind == eCameraNet ? netDeviceFlags() : 0;
    cam.exposureRect = m_camera && m_camera->hasExpRect();
    const KvVariantChoice::Result r = KvVariantChoice::choose(cam);
    // For an unknown combination the current pointers, visibility and m_triggerCapable all stay as
    // they were.
    if (!r.known)
        return;

    using V = KvVariantChoice;
    switch (r.capture) {
    case V::Capture::Customer: m_capture = m_oemCapture; break;
    case V::Capture::Trigger: m_capture = m_triggerCapture; break;
    case V::Capture::Plain: m_capture = m_plainCapture; break;
    }
    // The casts give both branches the common base type, which the conditional expression needs.
    m_exp = r.exposure == V::Exposure::LowLight ? static_cast<KvExpPanel*>(m_llExp)
                                                 : static_cast<KvExpPanel*>(m_plainExp);
    // Set on every choice, because the same panel object is used again for the next camera and
    // would keep the old mode.
    m_exp->millisecondMode = r.millisecondMode;
    switch (r.whiteBalance) {
    case V::WhiteBalance::TWB: m_wb = m_twb; break;
    case V::WhiteBalance::AWB: m_wb = m_awb; break;
    case V::WhiteBalance::RGB0: m_wb = m_rgbWb0; break;
    case V::WhiteBalance::RGB1: m_wb = m_rgbWb1; break;
    case V::WhiteBalance::ROI: m_wb = m_roiWb; break;
    }
    // Keep leaves both pointer and visibility alone. When called from showCameraPanels(), which
    // hides both chroma panels first, this means that neither is shown.
    if (r.chroma != V::Chroma::Keep) {
        m_chroma = r.chroma == V::Chroma::Variant1 ? m_chroma1 : m_chroma0;
        m_chroma->setVisible(r.chromaShown);
    }
    m_hist->setVisible(r.histogramShown);
    m_dfc->setVisible(r.histogramShown);
    // Otherwise m_triggerCapable keeps the value of an earlier choice.
    if (r.setsTriggerCapable)
        m_triggerCapable = cam.trigger;
}

// Rebuilds the column for the camera just opened; m_camera must be set. The order matters: hide
// the variants, choose, show what the record supports, fill the resolution lists, then lay out,
// restore, connect and load.
void KvCtrlPanel::showCameraPanels()
{
    const eCameraKind kind = m_camera->cameraKind();
    const CameraParam p = params();

    for (KvPanel* v : std::initializer_list<KvPanel*>{ m_plainCapture, m_triggerCapture, m_oemCapture, m_plainExp,
                                                        m_llExp, m_awb, m_twb, m_rgbWb0, m_rgbWb1, m_roiWb,
                                                        m_chroma0, m_chroma1 }) {
        // m_oemCapture is null without the customer setting, hence the test.
        if (v)
            v->hide();
    }
    chooseVariants(kind, p);

    m_camList->show();
    m_capture->show();
    m_color->show();
    // With trigger support the exposure panel is hidden. The capture panel has its own exposure
    // time, gain and target controls.
    m_exp->setVisible(!p[CameraParam::TriggerSwitch].supported);
    m_wb->setVisible(m_camera->isColor());
    m_sample->setVisible(p[CameraParam::BinSkip].supported);
    m_bitdepth->setVisible(p[CameraParam::BitDepth].supported);
    // Panels that cover two parameters appear as soon as one of them is supported; loading then
    // disables the control of the other.
    m_misc->setVisible(p[CameraParam::Sharpness].supported || p[CameraParam::Denoise].supported);
    m_flip->setVisible(p[CameraParam::HFlip].supported || p[CameraParam::VFlip].supported);
    m_power->setVisible(p[CameraParam::PowerFrequency].supported);
    m_frame->setVisible(p[CameraParam::FrameSpeed].supported);
    m_tec->setVisible(p[CameraParam::TargetTempture].supported || p[CameraParam::FanSpeedValue].supported);
    m_gain->setVisible(p[CameraParam::ConversionGain].supported);

    // The lists are emptied first so that sizes of an earlier camera do not remain. Entries are
    // added in the camera's order, because the record stores a resolution as an index: index 0
    // selects the first text, such as "1920 x 1080".
    m_capture->clearResolutions();
    for (const QSize& s : m_camera->resolutions()) {
        const QString text = QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
        m_capture->addPreviewResolution(text);
        m_capture->addSnapResolution(text);
    }

    // isHidden rather than isVisible: the container itself may not be shown.
    m_visiblePanels.clear();
    for (KvPanel* panel : qAsConst(m_allPanels)) {
        if (!panel->isHidden())
            m_visiblePanels << panel;
    }

    // The layout follows the rebuilt visible list, so it comes after the loop above.
    host()->reLayoutActions();
    // Restoring uses the current variants and therefore has to follow chooseVariants(). It also
    // marks the states as restored, which allows savePanelStates() to write them.
    restorePanelStates();
    connectCamera();
    // Loading comes last, when the variants are chosen and the resolution lists are filled; an
    // index set earlier would refer to an empty list.
    loadPanelsFromCamera();
}
