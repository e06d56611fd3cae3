/*
 * Holds what the white-balance panels share: the navigation bar, the notice of collapsing, and the
 * wiring that turns slider activity into the family's signals. Derived panels make their sliders
 * first and then hand them to forwardPressRelease() or connectGains().
 */
#include "panels/kvwbpanel.h"

#include <QSlider>

#include "base/texttable.h"
#include "panels/kvgainsliders.h"
#include "panels/kvnavbar.h"

KvWBPanel::KvWBPanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
}

void KvWBPanel::createNavBar()
{
    buildNavBar(QStringLiteral(":/images/wb.png"), "ids_whitebalance", m_owner);
}

void KvWBPanel::onCollapseChanged()
{
    emit wbPanelHideStatusChanged(eHideWhiteBalance);
}

void KvWBPanel::forwardPressRelease(QSlider* slider)
{
    connect(slider, &QSlider::sliderPressed, this, &KvWBPanel::sliderPressed);
    connect(slider, &QSlider::sliderReleased, this, &KvWBPanel::sliderReleased);
}

void KvWBPanel::connectGains(const KvGainSliders& gains)
{
    // The label is written through the virtual showRValue(), so a panel that overrides it decides
    // how the value appears; the base version does nothing.
    connect(gains.slider[KvGainSliders::Red], &QSlider::valueChanged, this, [this](int v) {
        emit valueWBRChanged(v);
        showRValue(v);
    });
    connect(gains.slider[KvGainSliders::Green], &QSlider::valueChanged, this, [this](int v) {
        emit valueWBGChanged(v);
        showGValue(v);
    });
    connect(gains.slider[KvGainSliders::Blue], &QSlider::valueChanged, this, [this](int v) {
        emit valueWBBChanged(v);
        showBValue(v);
    });
    for (QSlider* s : gains.slider)
        forwardPressRelease(s);
}
