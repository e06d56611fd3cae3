/*
 * Builds the standard exposure controls and formats the numbers they show. Time and gain widgets
 * come from KvExpControls, while the target slider and its label belong to this class.
 */
#include "panels/kvnexppanel.h"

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

KvNExpPanel::KvNExpPanel(QWidget* owner)
    : KvExpPanel(owner)
{
    initPanel();
}

void KvNExpPanel::createContent()
{
    m_ctl = new KvExpControls(this);
    m_targetCaption = new QLabel(textById("ids_expta"));
    m_targetSlider = KvSliderRow::makeSlider(16, 220, 120);
    // The slot writes to m_targetValue, so nothing may move the slider before that label is
    // created below.
    connect(m_targetSlider, &QSlider::valueChanged, this, &KvNExpPanel::onValueChangedAETgt);
    m_targetValue = new QLabel(QStringLiteral("120"));
    m_ctl->connectTimeAndGain();
    connect(m_ctl, &KvExpControls::gainMoved, this, &KvNExpPanel::onGainMoved);
    connect(m_targetSlider, &QSlider::sliderPressed, this, &KvExpPanel::sliderPressed);
    connect(m_targetSlider, &QSlider::sliderReleased, this, &KvExpPanel::sliderReleased);
    m_ctl->connectTimeButton();

    auto* grid = new QGridLayout;
    grid->addWidget(m_ctl->autoExp, 0, 0, 1, 8, Qt::AlignLeft);
    KvSliderRow::addRow(grid, 2, m_targetCaption, m_targetValue, m_targetSlider);
    m_ctl->addTimeAndGainRows(grid);
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addWidget(m_ctl->defaults);
    m_content = new QGroupBox;
    m_content->setLayout(box);
}

void KvNExpPanel::enableExpTarget(bool on)
{
    // The target needs auto exposure as well. The box is read only at this call, so a later toggle
    // needs another call.
    m_targetSlider->setEnabled(on && m_ctl->autoExp->isChecked());
}

void KvNExpPanel::setExpTarget(int value, int min, int max)
{
    KvSliderRow::setValue(m_targetSlider, value, min, max);
}

void KvNExpPanel::showExpTargetValue(int value)
{
    m_targetValue->setText(QString::number(value));
}

void KvNExpPanel::setExpTimeText(unsigned time)
{
    // Widened before multiplying: 5,000,000 ms is 5,000,000,000 us, more than 32 bits hold.
    const quint64 us = millisecondMode ? quint64(time) * 1000 : quint64(time);
    m_ctl->timeButton->setText(timeText(us));
}

void KvNExpPanel::showExpGainValue(int value)
{
    // The value is in hundredths: 150 shows as "1.50".
    m_ctl->gainValue->setText(QStringLiteral("%1").arg(value / 100.0, 2, 'f', 2));
}

void KvNExpPanel::onValueChangedAETgt(int value)
{
    // With auto exposure off, the label still follows the slider but nothing is reported.
    if (isAutoExp())
        emit valueAETgtChanged(value);
    showExpTargetValue(value);
}
