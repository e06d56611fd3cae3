/*
 * Builds and drives the controls for automatic white balance and colour temperature. User changes
 * go out through the signals of the base class, and the container sets the controls through the
 * overridden setters. Those setters use the widgets without a null check, so createContent must
 * have run first.
 */
#include "panels/kvawbpanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "base/texttable.h"
#include "panels/kvsliderrow.h"

KvAWBPanel::KvAWBPanel(QWidget* owner)
    : KvWBPanel(owner)
{
    // Called in this constructor because a virtual call made from the base constructor would not
    // reach the createContent below.
    initPanel();
}

void KvAWBPanel::createContent()
{
    m_defaults = new QPushButton(textById("ids_defaults"));
    connect(m_defaults, &QPushButton::clicked, this, &KvWBPanel::clickedWBDft);
    m_auto = new QCheckBox(textById("ids_auto"));
    connect(m_auto, &QCheckBox::stateChanged, this, &KvAWBPanel::onStateChangedAWB);
    // Stays disabled until enableAutoWB(true) is called.
    m_auto->setEnabled(false);
    m_tempCaption = new QLabel(textById("IDD_CAMERAWB.tem"));
    m_tempSlider = KvSliderRow::makeSlider(2000, 15000, 6503);
    connect(m_tempSlider, &QSlider::valueChanged, this, &KvAWBPanel::onValueChangedWBTemp);
    // Written by hand to match the slider's start value, since valueChanged reports only later
    // changes.
    m_tempValue = new QLabel(QStringLiteral("6503"));
    forwardPressRelease(m_tempSlider);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_auto, 0, 0, 1, 8, Qt::AlignLeft);
    KvSliderRow::addRow(grid, 1, m_tempCaption, m_tempValue, m_tempSlider);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_defaults);
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addLayout(buttons);
    m_content = new QGroupBox;
    m_content->setLayout(box);
}

void KvAWBPanel::enableTemp(bool on)
{
    m_tempSlider->setEnabled(on);
}

void KvAWBPanel::enableAutoWB(bool on)
{
    m_auto->setEnabled(on);
}

void KvAWBPanel::enableWBButton(bool on)
{
    m_defaults->setEnabled(on);
}

// A change of the check mark also emits stateAutoWBChanged through the slot, as a click does; an
// unchanged mark emits nothing. The manual sliders are usable only while automatic is off.
void KvAWBPanel::setAutoWBState(int state)
{
    m_auto->setChecked(state != 0);
    enableTemp(state == 0);
    enableTint(state == 0);
}

void KvAWBPanel::setTemp(int value, int min, int max)
{
    KvSliderRow::setValue(m_tempSlider, value, min, max);
}

bool KvAWBPanel::isAutoWB() const
{
    return m_auto->isChecked();
}

int KvAWBPanel::temp() const
{
    // The handle's position, which runs ahead of value() during a drag if the slider's tracking is
    // off.
    return m_tempSlider->sliderPosition();
}

void KvAWBPanel::showTempValue(int value)
{
    m_tempValue->setText(QString::number(value));
}

void KvAWBPanel::onStateChangedAWB(int state)
{
    // Qt reports a checked box as 2; receivers get 1.
    emit stateAutoWBChanged(state != 0 ? 1 : 0);
}

void KvAWBPanel::onValueChangedWBTemp(int value)
{
    emit valueWBTempChanged(value);
    showTempValue(value);
}
