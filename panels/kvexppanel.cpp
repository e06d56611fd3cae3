/*
 * Passes the container's calls on to the shared controls and holds the rules common to the
 * exposure panels. Everything goes through m_ctl, which stays null until a derived panel creates
 * it, and the methods here use it without a check, so the content has to be built first. Switching
 * automatic exposure goes through the virtual enable methods, so overrides in derived panels take
 * part.
 */
#include "panels/kvexppanel.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>

#include "base/texttable.h"
#include "base/timehelpers.h"
#include "camera/cameratypes.h"
#include "panels/kvexpcontrols.h"
#include "panels/kvnavbar.h"
#include "panels/kvsliderrow.h"

KvExpPanel::KvExpPanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
}

void KvExpPanel::createNavBar()
{
    buildNavBar(QStringLiteral(":/images/exposure.png"), "ids_expandgain", m_owner);
}

void KvExpPanel::onCollapseChanged()
{
    emit expPanelHideStatusChanged(eHideExposure);
}

QString KvExpPanel::timeText(quint64 microseconds)
{
    uint hours = 0, minutes = 0, seconds = 0, micros = 0;
    int millis = 0;
    splitMicroseconds(microseconds, hours, minutes, seconds, millis, micros);
    const QChar zero('0');
    // The hour and minute forms show whole milliseconds followed by two zeros: 61500000 us gives
    // "01m01s500.00ms".
    const QString ms = QString::number(double(millis), 'f', 2) + QStringLiteral("ms");
    if (hours != 0)
        return QStringLiteral("%1h%2m%3s").arg(hours, 2, 10, zero).arg(minutes, 2, 10, zero).arg(seconds, 2, 10, zero)
            + ms;
    if (minutes != 0)
        return QStringLiteral("%1m%2s").arg(minutes, 2, 10, zero).arg(seconds, 2, 10, zero) + ms;
    // Below one minute the seconds are folded into milliseconds, so 2 s, 500 ms and 10 us read
    // "2500.01ms".
    const double total = seconds * 1000.0 + millis + micros / 1000.0;
    return QString::number(total, 'f', 2) + QStringLiteral("ms");
}

void KvExpPanel::enableExpTime(bool on)
{
    m_ctl->enableExpTime(on, expTimeEditable);
}

void KvExpPanel::enableExpGain(bool on)
{
    m_ctl->enableExpGain(on);
}

void KvExpPanel::enableAutoExp(bool on)
{
    m_ctl->autoExp->setEnabled(on);
}

void KvExpPanel::enableDefaults(bool on)
{
    m_ctl->defaults->setEnabled(on);
}

void KvExpPanel::setAutoExpState(bool on)
{
    m_ctl->autoExp->setChecked(on);
    // Time and gain can be set by hand only while automatic exposure is off; the target matters
    // only while it is on, so it gets the opposite state.
    enableExpTime(!on);
    enableExpGain(!on);
    enableExpTarget(on);
}

bool KvExpPanel::isAutoExp() const
{
    return m_ctl->autoExp->isChecked();
}

void KvExpPanel::setExpGain(int value, int min, int max)
{
    KvSliderRow::setValue(m_ctl->gainSlider, value, min, max);
}

void KvExpPanel::setExpTimeSlider(int position, int min, int max)
{
    m_ctl->setExpTimeSlider(position, min, max);
}

int KvExpPanel::expTimeSliderPos() const
{
    return m_ctl->timeSlider->sliderPosition();
}

int KvExpPanel::expGain() const
{
    return m_ctl->gainSlider->sliderPosition();
}

void KvExpPanel::setExpTimeText(unsigned time)
{
    m_ctl->timeButton->setText(timeText(time));
}

void KvExpPanel::onGainMoved(int value)
{
    // With automatic exposure checked, a slider movement updates the label but is not sent on as a
    // manual gain.
    if (!isAutoExp())
        emit valueExpGainChanged(value);
    showExpGainValue(value);
}
