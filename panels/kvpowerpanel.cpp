/*
 * Turns a choice among three radios into a frequency code and an exposure step. User clicks and
 * setLightFrequency both end in the same toggled slot, which sends the code first and the step
 * second.
 */
#include "panels/kvpowerpanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/texttable.h"

KvPowerPanel::KvPowerPanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
    initPanel();
}

void KvPowerPanel::createNavBar()
{
    buildNavBar(QStringLiteral(":/images/light.png"), "ids_power", m_owner);
}

void KvPowerPanel::createContent()
{
    m_ac50 = new QRadioButton(textById("IDD_CAMERALS.ac50"));
    m_ac60 = new QRadioButton(textById("IDD_CAMERALS.ac60"));
    m_dc = new QRadioButton(textById("IDD_CAMERALS.dc"));
    auto* desc = new QLabel(textById("IDD_CAMERALS.desc"));
    desc->setWordWrap(true);
    auto* box = new QVBoxLayout;
    for (QRadioButton* r : { m_ac50, m_ac60, m_dc }) {
        connect(r, &QRadioButton::toggled, this, &KvPowerPanel::onClickedLightFrequency);
        box->addWidget(r);
    }
    box->addWidget(desc);
    m_content = new QGroupBox;
    m_content->setLayout(box);
}

void KvPowerPanel::setLightFrequency(eLightFrequency code, bool checked)
{
    // An unknown code finds no radio and changes nothing.
    QRadioButton* radio = code == eLightAc60 ? m_ac60 : code == eLightAc50 ? m_ac50 : code == eLightDc ? m_dc : nullptr;
    if (radio)
        radio->setChecked(checked);
}

void KvPowerPanel::onClickedLightFrequency(bool checked)
{
    // A switch toggles two radios; skipping the one going off leaves a single report.
    if (!checked)
        return;
    int code = -1;
    float step = 0.001f;
    if (m_ac50->isChecked()) {
        code = eLightAc50;
        // Lamps flicker twice per mains cycle: 1000 / (2 * 50) = 10 ms, and 1000 / (2 * 60) =
        // 8.333333 ms for 60 Hz.
        step = 10.0f;
    } else if (m_ac60->isChecked()) {
        code = eLightAc60;
        step = 8.333333f;
    } else if (m_dc->isChecked()) {
        code = eLightDc;
    }
    emit clickedLightFrequency(code, checked);
    emit expTimeStepChanged(step);
}
