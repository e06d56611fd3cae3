/*
 * Offers the frame speed as a slider with four steps at first, and passes each change of its value
 * on as the panel's signal. The setter replaces both range and value, and needs the slider that
 * createContent makes.
 */
#include "panels/kvframepanel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "base/texttable.h"
#include "panels/kvsliderrow.h"

KvFramePanel::KvFramePanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
    initPanel();
}

void KvFramePanel::createNavBar()
{
    buildNavBar(QStringLiteral(":/images/speed.png"), "ids_framerate", m_owner);
}

void KvFramePanel::createContent()
{
    auto* captions = new QHBoxLayout;
    captions->addWidget(new QLabel(textById("IDD_CAMERASPEED.low")), 0, Qt::AlignLeft);
    captions->addWidget(new QLabel(textById("IDD_CAMERASPEED.high")), 0, Qt::AlignRight);
    m_slider = new QSlider(Qt::Horizontal);
    // Levels 0 to 3 hold until setFrameSpeed gives another range.
    m_slider->setRange(0, 3);
    m_slider->setTickInterval(1);
    m_slider->setTickPosition(QSlider::TicksAbove);
    m_slider->setValue(0);
    // Connected after the range and value are set, so building the panel reports no level.
    connect(m_slider, &QSlider::valueChanged, this, &KvFramePanel::onValueChangedFrameSpeedLevel);
    auto* desc = new QLabel(textById("IDD_CAMERASPEED.com"));
    // Without wrapping, the description would need its full length in one line and widen the
    // panel.
    desc->setWordWrap(true);
    auto* box = new QVBoxLayout;
    box->addLayout(captions);
    box->addWidget(m_slider);
    box->addWidget(desc);
    m_content = new QGroupBox;
    m_content->setLayout(box);
}

void KvFramePanel::setFrameSpeed(int value, int min, int max)
{
    KvSliderRow::setValue(m_slider, value, min, max);
}

void KvFramePanel::onValueChangedFrameSpeedLevel(int value)
{
    emit valueFrameSpeedChanged(value);
}
