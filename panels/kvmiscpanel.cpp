/*
 * Builds two labelled sliders and a defaults button and reports their use through signals. A
 * slider change runs the matching onValue slot, which emits the new value and then updates the
 * number beside the slider. Values and ranges coming from outside go through setSharpness and
 * setDenoise to the sliders.
 */
#include "panels/kvmiscpanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "base/texttable.h"
#include "panels/kvsliderrow.h"

KvMiscPanel::KvMiscPanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
    // m_owner is already set by the initialiser list at this point, as createNavBar needs it.
    initPanel();
}

void KvMiscPanel::createNavBar()
{
    buildNavBar(QStringLiteral(":/images/misc.png"), "ids_misc", m_owner);
}

void KvMiscPanel::createContent()
{
    m_sharpCaption = new QLabel(textById("ids_srp"));
    m_sharpValue = new QLabel(QStringLiteral("0"));
    m_sharpSlider = KvSliderRow::makeSlider();
    m_denoiseCaption = new QLabel(textById("ids_den"));
    m_denoiseValue = new QLabel(QStringLiteral("0"));
    m_denoiseSlider = KvSliderRow::makeSlider();
    connect(m_sharpSlider, &QSlider::valueChanged, this, &KvMiscPanel::onValueSharpnessChanged);
    connect(m_denoiseSlider, &QSlider::valueChanged, this, &KvMiscPanel::onValueDenoiseChanged);
    m_defaults = new QPushButton(textById("ids_defaults"));
    // The lambda drops the checked flag that clicked carries.
    connect(m_defaults, &QPushButton::clicked, this, [this] { emit clickedMiscDefault(); });

    auto* grid = new QGridLayout;
    KvSliderRow::addRow(grid, 0, m_sharpCaption, m_sharpValue, m_sharpSlider);
    KvSliderRow::addRow(grid, 2, m_denoiseCaption, m_denoiseValue, m_denoiseSlider);
    auto* box = new QVBoxLayout;
    box->addLayout(grid);
    box->addWidget(m_defaults);
    m_content = new QGroupBox;
    m_content->setLayout(box);
}

// Only the slider is switched; its caption and number keep their look.
void KvMiscPanel::enableSharpness(bool on) { m_sharpSlider->setEnabled(on); }
void KvMiscPanel::enableDenoise(bool on) { m_denoiseSlider->setEnabled(on); }

void KvMiscPanel::setSharpness(int value, int min, int max)
{
    KvSliderRow::setValue(m_sharpSlider, value, min, max);
}

void KvMiscPanel::setDenoise(int value, int min, int max)
{
    KvSliderRow::setValue(m_denoiseSlider, value, min, max);
}

void KvMiscPanel::onValueSharpnessChanged(int value)
{
    emit valueSharpnessChanged(value);
    // Written after the emit, so directly connected receivers run while the label still shows the
    // previous number.
    m_sharpValue->setText(QString::number(value));
}

void KvMiscPanel::onValueDenoiseChanged(int value)
{
    emit valueDenoiseChanged(value);
    m_denoiseValue->setText(QString::number(value));
}
