// What the container does for the live page and the panel column: the
// camera's rectangles, the histogram, mirrored shapes, dark-field capture
// and enabling the panels as a whole.
#include "panels/kvctrlpanel.h"

#include "base/texttable.h"
#include "camera/kvcamera.h"
#include "camera/kvdfc.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvview.h"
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
#include "panels/kvpanelhost.h"
#include "panels/kvpowerpanel.h"
#include "panels/kvsamplepanel.h"
#include "panels/kvtecpanel.h"
#include "panels/kvwbpanel.h"

void KvCtrlPanel::onDfcCaptureClicked()
{
    if (!m_camera)
        return;
    if (m_camera->startDfcCapture(m_dfc->frameCount()) == KvDfc::Started)
        m_dfc->setCaptureText(textById("ids_stop"));
}

void KvCtrlPanel::onDfcCaptureCallback(int step, int total)
{
    if (!m_camera)
        return;
    if (total != 0) {
        m_dfc->setStatusText(KvDfcPanel::progressText(step, total));
        return;
    }
    m_dfc->setStatusText(QStringLiteral(" "));
    m_dfc->setCaptureText(textById("ids_capture"));
    KvDfc* dfc = m_camera->dfc();
    m_dfc->enableDfc(dfc && dfc->hasDarkFrame());
}

void KvCtrlPanel::onDfcEnabled(bool status)
{
    if (m_camera && m_camera->dfc())
        m_camera->dfc()->setEnabled(status);
}

void KvCtrlPanel::onAuxRectChanged()
{
    if (!m_camera)
        return;
    KvView* live = host()->videoView();
    if (!live)
        return;
    QRect expRect, wbRect;
    m_camera->getAuxRects(&expRect, &wbRect);
    live->setAuxRect(eAuxRectExposure, expRect);
    live->setAuxRect(eAuxRectWhiteBalance, wbRect);
    bool expHidden;
    if (m_triggerCapable)
        expHidden = m_capture->isCollapsed() || m_capture->isTriggerMode() || !m_capture->isAutoExp();
    else
        expHidden = !m_camera->hasExpRect() || m_exp->isCollapsed() || !m_exp->isAutoExp();
    const bool wbHidden = !(m_camera->isColor() && m_camera->hasWBRect() && !m_wb->isCollapsed() && m_wb->isRoiMode());
    live->setAuxRectVisible(eAuxRectExposure, expHidden);
    live->setAuxRectVisible(eAuxRectWhiteBalance, wbHidden);
}

void KvCtrlPanel::onHistogramData(const float* grey, const float* blue, const float* green, const float* red,
                                  void* context)
{
    // On the camera library's frame thread: the panel copies the arrays and
    // shows them on its own thread (only while it is shown).
    auto* self = static_cast<KvCtrlPanel*>(context);
    if (self && self->m_hist)
        self->m_hist->postCameraHistogram(grey, blue, green, red);
}

void KvCtrlPanel::startHistogramIfShown()
{
    if (m_camera && !m_hist->isCollapsed())
        m_camera->startHistogram(&KvCtrlPanel::onHistogramData, this);
}

void KvCtrlPanel::onHistPanelHideStatusChanged(int type)
{
    if (type != eHideHistogram || !m_camera)
        return;
    if (m_hist->isCollapsed() && (!m_hist->isCompact() || m_hist->isHidden()))
        m_camera->startHistogram(nullptr, nullptr);
    else
        m_camera->startHistogram(&KvCtrlPanel::onHistogramData, this);
}

void KvCtrlPanel::onLevelChanged(ushort* low, ushort* high)
{
    if (low && high)
        m_hist->setLevels(low, high);
}

void KvCtrlPanel::onHFlipClicked(bool)
{
    if (KvView* live = livePageIfCurrent()) {
        if (KvMeasureManager* m = live->measureManager())
            m->mirrorHorizontal();
    }
}

void KvCtrlPanel::onVFlipClicked(bool)
{
    if (KvView* live = livePageIfCurrent()) {
        if (KvMeasureManager* m = live->measureManager())
            m->mirrorVertical();
    }
}

void KvCtrlPanel::setPanelsEnabled(bool enable)
{
    // The controls act on the open camera: without one none is usable,
    // whichever page is current.
    enable = enable && m_camera;
    KvCapturePanel* c = m_capture;
    // A recording holds the live resolution and the frame rate until it
    // ends (a running trigger holds what it holds in its own panel).
    const bool recording = c->isRecordingShown();
    c->setCtrlEnabled(KvCapturePanel::ItemSnap, enable);
    c->setCtrlEnabled(KvCapturePanel::ItemRecord, enable);
    c->setCtrlEnabled(KvCapturePanel::ItemSnapRes, enable && m_camera && m_camera->hasOwnStillResolutions());
    c->setCtrlEnabled(KvCapturePanel::ItemPreviewRes, enable && !recording);
    for (int item : { 4, 9, 6, 7, 8, 15 })
        c->setCtrlEnabled(item, enable);
    for (KvPanel* p : std::initializer_list<KvPanel*>{ m_exp, m_wb, m_color, m_power, m_chroma, m_flip, m_sample,
                                                        m_bitdepth, m_hist })
        p->setContentEnabled(enable);
    m_frame->setContentEnabled(enable && !recording);
    m_dfc->setContentEnabled(enable && !c->isTriggerMode());
    for (KvPanel* p : std::initializer_list<KvPanel*>{ m_tec, m_misc, m_gain })
        p->setContentEnabled(enable);
}
