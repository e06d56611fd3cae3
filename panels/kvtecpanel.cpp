/*
 * Shows the cooler switch, the target temperature and the fan level, and reports changes to them
 * as signals. The radios and the fan slider are watched through toggled() and valueChanged(),
 * which also fire for changes made by code, so setTecState() and setFanLevel() emit just as the
 * user's action does when they change something. The target is different: it goes out with the
 * apply button or when the cooler is switched on. Fan level 0 also switches the cooler off.
 */
#include "panels/kvtecpanel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/texttable.h"
#include "panels/kvsliderrow.h"

KvTecPanel::KvTecPanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
    initPanel();
}

void KvTecPanel::createNavBar()
{
    buildNavBar(QStringLiteral(":/images/cooling.png"), "ids_cool", m_owner);
}

void KvTecPanel::createContent()
{
    auto* tec = new QGroupBox(textById("ids_tec"));
    m_on = new QRadioButton(textById("IDD_CAMERACOOL.on"));
    m_off = new QRadioButton(textById("IDD_CAMERACOOL.off"));
    auto* caption = new QLabel(textById("ids_ttemp") + QStringLiteral("(") + textById("ids_ucelsius")
                               + QStringLiteral("):"));
    m_target = new QSpinBox;
    m_apply = new QPushButton(textById("ids_apply"));
    auto* target = new QHBoxLayout;
    target->addWidget(caption);
    target->addWidget(m_target);
    target->addWidget(m_apply);
    // Both radios become children of this one group box, which makes them exclude each other.
    auto* tecBox = new QVBoxLayout(tec);
    tecBox->addWidget(m_on);
    tecBox->addLayout(target);
    tecBox->addWidget(m_off);

    auto* fan = new QGroupBox(textById("ids_fan"));
    m_fan = new QSlider(Qt::Horizontal);
    m_fan->setTickInterval(1);
    m_fan->setTickPosition(QSlider::TicksAbove);
    auto* fanGrid = new QGridLayout(fan);
    fanGrid->addWidget(new QLabel(textById("IDD_CAMERACOOL.off")), 0, 0, Qt::AlignLeft);
    fanGrid->addWidget(new QLabel(textById("IDD_CAMERACOOL.h")), 0, 1, Qt::AlignRight);
    fanGrid->addWidget(m_fan, 1, 0, 1, 2);

    auto* box = new QVBoxLayout;
    box->addWidget(tec);
    box->addWidget(fan);
    m_content = new QGroupBox;
    m_content->setLayout(box);
    // A starting range in whole degrees, which setTecTemp() can replace.
    m_target->setRange(-30, 40);
    m_target->setValue(0);

    // Both radios are connected, so a change from one to the other runs the slot for each of them.
    connect(m_on, &QRadioButton::toggled, this, &KvTecPanel::onTecStatusChanged);
    connect(m_off, &QRadioButton::toggled, this, &KvTecPanel::onTecStatusChanged);
    connect(m_apply, &QPushButton::clicked, this, &KvTecPanel::onTecTempChanged);
    connect(m_fan, &QSlider::valueChanged, this, &KvTecPanel::onFanSpeedLevelChanged);
}

void KvTecPanel::onTecStatusChanged()
{
    const bool on = m_on->isChecked();
    m_target->setEnabled(on);
    m_apply->setEnabled(on);
    // With neither radio checked nothing is sent. Switching on carries the target along, so the
    // receiver needs no separate temperature signal.
    if (on)
        emit tecStatusChanged(true, m_target->value());
    else if (m_off->isChecked())
        emit tecStatusChanged(false, 0);
}

void KvTecPanel::onTecTempChanged()
{
    emit tecTempChanged(m_target->value());
}

void KvTecPanel::onFanSpeedLevelChanged(int level)
{
    // This comes first, so if the cooler was on, tecStatusChanged(false, 0) is emitted before
    // fanSpeedLevelChanged(0).
    if (level == 0)
        m_off->setChecked(true);
    emit fanSpeedLevelChanged(level);
}

void KvTecPanel::enableTec(bool on)
{
    m_on->setEnabled(on);
    m_off->setEnabled(on);
    // Switching on leaves the target and the apply button alone, as they follow the on radio in
    // onTecStatusChanged().
    if (!on) {
        m_target->setEnabled(false);
        m_apply->setEnabled(false);
    }
}

void KvTecPanel::enableFan(bool on)
{
    m_fan->setEnabled(on);
}

void KvTecPanel::setTecState(bool on)
{
    (on ? m_on : m_off)->setChecked(true);
}

void KvTecPanel::setTecTemp(int value, int min, int max)
{
    // Tenths become whole degrees by integer division, which drops the fraction toward zero: -155
    // gives -15. A range of 0 to 0 means that the present one is kept.
    if (min != 0 || max != 0)
        m_target->setRange(min / 10, max / 10);
    m_target->setValue(value / 10);
}

void KvTecPanel::setFanLevel(int value, int min, int max)
{
    KvSliderRow::setValue(m_fan, value, min, max);
}
