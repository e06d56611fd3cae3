/*
 * Offers white balance as three exclusive radios, three gain sliders and a defaults button. A
 * click on a radio runs onWBRadioClicked(), which works out the mode, brings the widgets in line
 * through setAutoWBState() and then emits stateAutoWBChanged(). A caller that uses
 * setAutoWBState() directly gets the same widget state without that signal. The gain values and
 * their labels live in m_gains, and the gain methods here pass a channel on to it.
 */
#include "panels/kvroiwbpanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "base/texttable.h"

KvROIWBPanel::KvROIWBPanel(QWidget* owner)
    : KvWBPanel(owner)
{
    // Virtual calls made while a base constructor runs do not reach this class's overrides, so
    // initPanel() is called from here.
    initPanel();
}

void KvROIWBPanel::createContent()
{
    m_global = new QRadioButton(textById("ids_glauto"));
    m_manual = new QRadioButton(textById("ids_mau"));
    m_region = new QRadioButton(textById("ids_roi"));
    // clicked() stays silent when setChecked() is called, so setAutoWBState() can switch the
    // radios without running the slot again.
    for (QRadioButton* r : { m_global, m_manual, m_region })
        connect(r, &QRadioButton::clicked, this, &KvROIWBPanel::onWBRadioClicked);
    m_defaults = new QPushButton(textById("ids_defaults"));
    connect(m_defaults, &QPushButton::clicked, this, &KvWBPanel::clickedWBDft);
    m_gains.create();
    connectGains(m_gains);

    auto* grid = new QGridLayout;
    m_gains.layout(grid, 0);
    auto* box = new QVBoxLayout;
    for (QRadioButton* r : { m_global, m_manual, m_region })
        box->addWidget(r, 1, Qt::AlignLeft);
    box->addLayout(grid);
    box->addWidget(m_defaults);
    m_content = new QGroupBox;
    // Setting the layout makes the group box the parent of all three radios; radios exclude each
    // other only among siblings.
    m_content->setLayout(box);
}

void KvROIWBPanel::enableWBModeCtrl(bool on)
{
    m_defaults->setEnabled(on);
}

void KvROIWBPanel::enableR(bool on)
{
    m_gains.slider[KvGainSliders::Red]->setEnabled(on);
}

void KvROIWBPanel::enableG(bool on)
{
    m_gains.slider[KvGainSliders::Green]->setEnabled(on);
}

void KvROIWBPanel::enableB(bool on)
{
    m_gains.slider[KvGainSliders::Blue]->setEnabled(on);
}

// Disabled radios keep their checked state, so isModeSelected() and isRoiMode() go on answering
// for the mode last set.
void KvROIWBPanel::enableWBModeRadios(bool on)
{
    for (QRadioButton* r : { m_global, m_manual, m_region })
        r->setEnabled(on);
}

void KvROIWBPanel::setAutoWBState(int mode)
{
    // Auto-exclusive radios only switch on; the one that goes on turns the
    // others off.
    if (mode == eWbManual)
        m_manual->setChecked(true);
    else if (mode == eWbRegion)
        m_region->setChecked(true);
    else
        m_global->setChecked(true);
    // The gains can be moved in manual mode alone. This overrides earlier enableR(), enableG() and
    // enableB() calls.
    enableR(mode == eWbManual);
    enableG(mode == eWbManual);
    enableB(mode == eWbManual);
}

void KvROIWBPanel::setR(int value, int min, int max)
{
    m_gains.setGain(KvGainSliders::Red, value, min, max);
}

void KvROIWBPanel::setG(int value, int min, int max)
{
    m_gains.setGain(KvGainSliders::Green, value, min, max);
}

void KvROIWBPanel::setB(int value, int min, int max)
{
    m_gains.setGain(KvGainSliders::Blue, value, min, max);
}

// True for manual gains only; global and region both give false, and isRoiMode() tells those two
// apart.
bool KvROIWBPanel::isModeSelected() const
{
    return m_manual->isChecked();
}

bool KvROIWBPanel::isRoiMode() const
{
    return m_region->isChecked();
}

int KvROIWBPanel::r() const { return m_gains.gain(KvGainSliders::Red); }
int KvROIWBPanel::g() const { return m_gains.gain(KvGainSliders::Green); }
int KvROIWBPanel::b() const { return m_gains.gain(KvGainSliders::Blue); }
void KvROIWBPanel::showRValue(int value) { m_gains.showGain(KvGainSliders::Red, value); }
void KvROIWBPanel::showGValue(int value) { m_gains.showGain(KvGainSliders::Green, value); }
void KvROIWBPanel::showBValue(int value) { m_gains.showGain(KvGainSliders::Blue, value); }

void KvROIWBPanel::onWBRadioClicked()
{
    // Manual is what remains when the sender is neither of the other two radios.
    eWbMode mode = eWbManual;
    if (sender() == m_global)
        mode = eWbGlobal;
    else if (sender() == m_region)
        mode = eWbRegion;
    // The widgets change before the signal goes out, so a receiver that queries the panel already
    // sees the new mode.
    setAutoWBState(mode);
    emit stateAutoWBChanged(mode);
}
