/*
 * Runs the white balance controls in two layouts that share one set of widgets. Clicks leave as
 * the signals of the base panel, while camera values and enable requests come in through the
 * overrides. In the variant with mode radios, an enable request is combined with the radio checked
 * at that moment. The radios must therefore be set before the enable calls, and a later change of
 * mode needs those calls again.
 */
#include "panels/kvrgbwbpanel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "base/texttable.h"

namespace {
// Ids within the button group only. They are not eWbMode values and are translated in
// onRadioClickedWB.
enum GroupId { kGlobalId = 0, kManualId = 1, kRegionId = 2 };
// One bit per channel to lay out; green is left out.
constexpr unsigned kVariant1Channels = (1u << KvGainSliders::Red) | (1u << KvGainSliders::Blue);
} // namespace

KvRGBWBPanel::KvRGBWBPanel(QWidget* owner, bool variant)
    : KvWBPanel(owner)
    , m_variant(variant)
{
    // Called here because createContent of this class reads m_variant and m_gains, which must
    // exist by then.
    initPanel();
}

void KvRGBWBPanel::createContent()
{
    m_wb = new QPushButton(textById("ids_whitebalance"));
    connect(m_wb, &QPushButton::clicked, this, &KvWBPanel::clickedWB);
    m_defaults = new QPushButton(textById("ids_defaults"));
    connect(m_defaults, &QPushButton::clicked, this, &KvWBPanel::clickedWBDft);
    m_gains.create();
    connectGains(m_gains);
    m_global = new QRadioButton(textById("IDD_CAMERAWB.gl"));
    m_manual = new QRadioButton(textById("IDD_CAMERAWB.m"));
    m_region = new QRadioButton(textById("IDD_CAMERAWB.roi"));
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_group->addButton(m_global, kGlobalId);
    m_group->addButton(m_manual, kManualId);
    m_group->addButton(m_region, kRegionId);
    // One radio is checked from the start, so the gated controls have a definite mode to go by.
    m_global->setChecked(true);
    // The clicked signal comes from the user and not from setChecked, so setWBMode can show a mode
    // without sending it back as a new choice.
    for (QRadioButton* r : { m_global, m_manual, m_region })
        connect(r, &QRadioButton::clicked, this, &KvRGBWBPanel::onRadioClickedWB);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    if (m_variant) {
        grid->addWidget(m_global, 1, 0, Qt::AlignLeft);
        grid->addWidget(m_manual, 2, 0, Qt::AlignLeft);
        m_gains.layout(grid, 3, kVariant1Channels);
    } else {
        m_gains.layout(grid, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_defaults);
    buttons->addWidget(m_wb);
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addLayout(buttons);
    m_content = new QGroupBox;
    m_content->setLayout(box);
    // What the variant does not lay out still exists for the operations and
    // the mode group; it is kept by the content, hidden.
    QList<QWidget*> unused;
    if (m_variant)
        unused << m_region << m_gains.caption[KvGainSliders::Green] << m_gains.value[KvGainSliders::Green]
               << m_gains.slider[KvGainSliders::Green];
    else
        unused << m_global << m_manual << m_region;
    for (QWidget* w : unused) {
        // The content becomes their owner, as no layout takes them in; they are deleted with it.
        w->setParent(m_content);
        w->hide();
    }
}

bool KvRGBWBPanel::gated(bool on, QRadioButton* radio) const
{
    return m_variant ? on && radio->isChecked() : on;
}

void KvRGBWBPanel::enableWBButton(bool on)
{
    m_wb->setEnabled(on);
    // In the variant the defaults button belongs to region mode, so it stays off in the other
    // modes even when on is true.
    m_defaults->setEnabled(gated(on, m_region));
}

void KvRGBWBPanel::enableWBDefault(bool on)
{
    m_defaults->setEnabled(gated(on, m_region));
}

void KvRGBWBPanel::enableWBModeCtrl(bool on)
{
    // Not tied to a radio, unlike the defaults button and the gain sliders.
    m_wb->setEnabled(on);
}

void KvRGBWBPanel::enableR(bool on)
{
    m_gains.slider[KvGainSliders::Red]->setEnabled(gated(on, m_manual));
}

void KvRGBWBPanel::enableG(bool on)
{
    m_gains.slider[KvGainSliders::Green]->setEnabled(gated(on, m_manual));
}

void KvRGBWBPanel::enableB(bool on)
{
    m_gains.slider[KvGainSliders::Blue]->setEnabled(gated(on, m_manual));
}

void KvRGBWBPanel::enableWBModeRadios(bool on)
{
    for (QRadioButton* r : { m_global, m_manual, m_region })
        r->setEnabled(on);
}

void KvRGBWBPanel::setR(int value, int min, int max)
{
    m_gains.setGain(KvGainSliders::Red, value, min, max);
}

void KvRGBWBPanel::setG(int value, int min, int max)
{
    m_gains.setGain(KvGainSliders::Green, value, min, max);
}

void KvRGBWBPanel::setB(int value, int min, int max)
{
    m_gains.setGain(KvGainSliders::Blue, value, min, max);
}

void KvRGBWBPanel::setAutoWBState(int mode)
{
    if (!m_variant)
        return;
    // Modes other than manual and region are shown as global.
    const eWbMode m = mode == eWbManual ? eWbManual : (mode == eWbRegion ? eWbRegion : eWbGlobal);
    // Must come before the enable calls: enableR and enableB look at the manual radio, and with
    // the old mode still checked they would leave the sliders off.
    setWBMode(m);
    // As the container enables the controls when the camera reports a mode.
    const bool manual = m == eWbManual;
    enableR(manual);
    enableB(manual);
    // Manual mode ends with the sliders and the one-push button on and defaults off; global has
    // all of them off; region has only defaults on.
    if (manual) {
        enableWBModeCtrl(true);
        enableWBDefault(false);
    } else if (m == eWbGlobal) {
        enableWBButton(false);
    } else {
        enableWBModeCtrl(false);
        enableWBDefault(true);
    }
}

bool KvRGBWBPanel::isModeSelected() const
{
    // True for manual mode only, not for just any checked radio.
    return m_manual->isChecked();
}

void KvRGBWBPanel::setWBMode(eWbMode mode)
{
    switch (mode) {
    case eWbManual: m_manual->setChecked(true); break;
    case eWbGlobal: m_global->setChecked(true); break;
    case eWbRegion: m_region->setChecked(true); break;
    // Other codes leave the current radio checked.
    default: break;
    }
}

int KvRGBWBPanel::r() const { return m_gains.gain(KvGainSliders::Red); }
int KvRGBWBPanel::g() const { return m_gains.gain(KvGainSliders::Green); }
int KvRGBWBPanel::b() const { return m_gains.gain(KvGainSliders::Blue); }
void KvRGBWBPanel::showRValue(int value) { m_gains.showGain(KvGainSliders::Red, value); }
void KvRGBWBPanel::showGValue(int value) { m_gains.showGain(KvGainSliders::Green, value); }
void KvRGBWBPanel::showBValue(int value) { m_gains.showGain(KvGainSliders::Blue, value); }




void KvRGBWBPanel::onRadioClickedWB()
{
    // Read from the group, so one slot serves all three radios; an id other than manual or region
    // is sent as global.
    switch (m_group->checkedId()) {
    case kManualId: emit wbMode(eWbManual); break;
    case kRegionId: emit wbMode(eWbRegion); break;
    default: emit wbMode(eWbGlobal); break;
    }
}
