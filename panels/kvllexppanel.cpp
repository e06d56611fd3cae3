/*
 * Builds the low-light exposure controls and forwards their changes to the exposure panel. The
 * time and gain widgets come from KvExpControls; this class adds the compensation box and its own
 * gain format.
 */
#include "panels/kvllexppanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "base/texttable.h"
#include "panels/kvexpcontrols.h"
#include "panels/kvsliderrow.h"

KvLLExpPanel::KvLLExpPanel(QWidget* owner)
    : KvExpPanel(owner)
{
    // Called here and not left to the base constructor, where virtual calls would not yet reach
    // this class's overrides.
    initPanel();
}

void KvLLExpPanel::createContent()
{
    m_lowLight = new QCheckBox(textById("IDD_CAMERAEXPOSURE.ll"));
    m_ctl = new KvExpControls(this);
    connect(m_lowLight, &QCheckBox::stateChanged, this, &KvExpPanel::stateLLCChanged);
    // Stays disabled until enableLowLightComp(true).
    m_lowLight->setEnabled(false);
    m_ctl->connectTimeAndGain();
    connect(m_ctl, &KvExpControls::gainMoved, this, &KvLLExpPanel::onGainMoved);
    m_ctl->connectTimeButton();

    auto* grid = new QGridLayout;
    grid->addWidget(m_ctl->autoExp, 0, 0, 1, 8, Qt::AlignLeft);
    grid->addWidget(m_lowLight, 1, 0, 1, 8, Qt::AlignLeft);
    m_ctl->addTimeAndGainRows(grid);
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addWidget(m_ctl->defaults);
    m_content = new QGroupBox;
    m_content->setLayout(box);
}

void KvLLExpPanel::enableLowLightComp(bool on)
{
    m_lowLight->setEnabled(on);
}

void KvLLExpPanel::setLowLightCompState(bool on)
{
    // A real change fires stateChanged, so setting the box from code also reaches stateLLCChanged.
    m_lowLight->setChecked(on);
}

void KvLLExpPanel::showExpGainValue(int value)
{
    // Shown with one decimal: 5 becomes "5.0".
    m_ctl->gainValue->setText(QStringLiteral("%1").arg(double(value), 2, 'f', 1));
}
