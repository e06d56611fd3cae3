/*
 * Shows white balance as a temperature slider and a tint slider, with a value label for each and
 * two buttons. A slider's valueChanged runs a private slot that emits the family's signal and then
 * rewrites the label, while the buttons' clicks are connected straight to signals of KvWBPanel.
 * The setters, enablers and readers work on the widgets, so createContent() must have run before
 * they are called.
 */
#include "panels/kvtwbpanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "base/texttable.h"
#include "panels/kvsliderrow.h"

KvTWBPanel::KvTWBPanel(QWidget* owner)
    : KvWBPanel(owner)
{
    // From this point virtual calls reach the overrides of this class; during the KvWBPanel
    // constructor they would not reach createContent().
    initPanel();
}

void KvTWBPanel::createContent()
{
    m_wb = new QPushButton(textById("ids_whitebalance"));
    connect(m_wb, &QPushButton::clicked, this, &KvWBPanel::clickedWB);
    m_defaults = new QPushButton(textById("ids_defaults"));
    connect(m_defaults, &QPushButton::clicked, this, &KvWBPanel::clickedWBDft);
    m_tempCaption = new QLabel(textById("IDD_CAMERAWB.tem"));
    m_tempSlider = KvSliderRow::makeSlider(2000, 15000, 6503);
    connect(m_tempSlider, &QSlider::valueChanged, this, &KvTWBPanel::onValueChangedWBTemp);
    // Written by hand, because the slider gets its starting value before valueChanged is
    // connected; this text and the slider's starting value have to be changed together.
    m_tempValue = new QLabel(QStringLiteral("6503"));
    m_tintCaption = new QLabel(textById("IDD_CAMERAWB.tint"));
    m_tintSlider = KvSliderRow::makeSlider(200, 2500, 1000);
    connect(m_tintSlider, &QSlider::valueChanged, this, &KvTWBPanel::onValueChangedWBTint);
    m_tintValue = new QLabel(QStringLiteral("1000"));
    forwardPressRelease(m_tempSlider);
    forwardPressRelease(m_tintSlider);
    m_comment = new QLabel(textById("IDD_CAMERAWB.com"));
    m_comment->setWordWrap(true);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    KvSliderRow::addRow(grid, 1, m_tempCaption, m_tempValue, m_tempSlider);
    KvSliderRow::addRow(grid, 3, m_tintCaption, m_tintValue, m_tintSlider);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_wb);
    buttons->addWidget(m_defaults);
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addLayout(buttons);
    box->addWidget(m_comment);
    m_content = new QGroupBox;
    m_content->setLayout(box);
}

void KvTWBPanel::enableTemp(bool on)
{
    m_tempSlider->setEnabled(on);
}

void KvTWBPanel::enableTint(bool on)
{
    m_tintSlider->setEnabled(on);
}

void KvTWBPanel::enableWBButton(bool on)
{
    m_wb->setEnabled(on);
    m_defaults->setEnabled(on);
}

void KvTWBPanel::setTemp(int value, int min, int max)
{
    KvSliderRow::setValue(m_tempSlider, value, min, max);
}

void KvTWBPanel::setTint(int value, int min, int max)
{
    KvSliderRow::setValue(m_tintSlider, value, min, max);
}

int KvTWBPanel::temp() const
{
    // The position of the handle, which is current during a drag even if tracking is off.
    return m_tempSlider->sliderPosition();
}

int KvTWBPanel::tint() const
{
    return m_tintSlider->sliderPosition();
}

void KvTWBPanel::showTempValue(int value)
{
    // Writes the label only; the slider stays where it is.
    m_tempValue->setText(QString::number(value));
}

void KvTWBPanel::showTintValue(int value)
{
    m_tintValue->setText(QString::number(value));
}

void KvTWBPanel::onValueChangedWBTemp(int value)
{
    emit valueWBTempChanged(value);
    showTempValue(value);
}

void KvTWBPanel::onValueChangedWBTint(int value)
{
    emit valueWBTintChanged(value);
    showTintValue(value);
}
