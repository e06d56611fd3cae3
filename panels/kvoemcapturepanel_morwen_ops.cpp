// The customer capture panel: focus and light steps, the timed series, the
// watermark and the stored values.
#include "panels/kvoemcapturepanel_morwen.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <climits>

#include "base/kvmessagebox.h"
#include "base/settingsstore.h"
#include "base/texttable.h"
#include "camera/kvcamera.h"
#include "panels/kvctrlpanel.h"

namespace {
// The panel's values sit at the top level of the settings store.
const char kTop[] = "";

// The full int range is allowed here, so limits on a stored value come from the code that uses it,
// such as a spin box's own range.
int readInt(const char* key, int def)
{
    return int(readSettingInRange(kTop, key, def, INT_MIN, INT_MAX));
}
} // namespace

// Fills the widgets from the store, with a default for each key. The reverse is saveSettings, and
// both must use the same keys and units.
void KvOemCapturePanel_MORWEN::loadSettings()
{
    m_dateBox->setChecked(readInt("OemCaptureWatermarkDate", 0) != 0);
    m_timeBox->setChecked(readInt("OemCaptureWatermarkTime", 0) != 0);
    m_tempBox->setChecked(readInt("OemCaptureWatermarkTemp", 0) != 0);
    // Stored as one number of seconds and split for the two boxes: the default 300 gives 5 minutes
    // and 0 seconds, and 95 would give 1 and 35.
    const int interval = readInt("OemCaptureTime", 300);
    m_intervalMin->setValue(interval / 60);
    m_intervalSec->setValue(interval % 60);
    m_count->setValue(readInt("OemCaptureNumber", 10));
    // Hours and minutes only: 86400 gives 24 and 0, while 5430 gives 1 and 30 and drops the odd 30
    // seconds.
    const int total = readInt("OemCaptureTotalTime", 86400);
    m_totalHours->setValue(total / 3600);
    m_totalMinutes->setValue((total % 3600) / 60);
    m_leadTime->setValue(readInt("OemCaptureLightComp", 3));
    // The stored number is cast without a check. An unknown one, such as 7, ends in the last
    // branch of setSeriesMode and selects the continuous radio.
    setSeriesMode(SeriesMode(readInt("OemCaptureMode", SeriesContinuous)));
    m_lightLead->setChecked(readInt("OemCaptureLight", 0) != 0);
    m_leadTime->setEnabled(m_lightLead->isChecked());
    // Only remembered here; it is applied in setLightRange, once the slider's range is known.
    m_storedLightLevel = readInt("OemCaptureLightVal", -1);
}

void KvOemCapturePanel_MORWEN::saveSettings()
{
    writeSetting(kTop, "OemCaptureWatermarkDate", m_dateBox->isChecked());
    writeSetting(kTop, "OemCaptureWatermarkTime", m_timeBox->isChecked());
    writeSetting(kTop, "OemCaptureWatermarkTemp", m_tempBox->isChecked());
    writeSetting(kTop, "OemCaptureTime", m_intervalMin->value() * 60 + m_intervalSec->value());
    writeSetting(kTop, "OemCaptureNumber", m_count->value());
    writeSetting(kTop, "OemCaptureTotalTime", m_totalHours->value() * 3600 + m_totalMinutes->value() * 60);
    writeSetting(kTop, "OemCaptureLightComp", m_leadTime->value());
    // Taken from the radios, not from m_seriesMode, so one of the three known values is written.
    writeSetting(kTop, "OemCaptureMode",
                 m_continuous->isChecked() ? SeriesContinuous : m_countMode->isChecked() ? SeriesCounted : SeriesTimed);
    writeSetting(kTop, "OemCaptureLight", m_lightLead->isChecked() ? 1 : 0);
    writeSetting(kTop, "OemCaptureLightVal", m_lightSlider->value());
}

// For the timed-capture item this locks or frees the whole form; other items go straight to the
// base handling, which runs in both cases.
void KvOemCapturePanel_MORWEN::setCtrlEnabled(int item, bool on)
{
    if (item == ItemTimedCapture) {
        for (QPushButton* b : m_focusButtons)
            b->setEnabled(on);
        // The list type is spelled out because the pointers have different classes and no common
        // type could be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{ m_focusSlider, m_lightSlider, m_intervalMin, m_intervalSec,
                                                           m_continuous, m_countMode, m_totalMode, m_lightLead,
                                                           m_start, m_dateBox, m_timeBox, m_tempBox })
            w->setEnabled(on);
        // These boxes also depend on their radio or tick box, so freeing the form must not open
        // the count box while, say, continuous mode is selected.
        m_count->setEnabled(on && m_countMode->isChecked());
        m_totalHours->setEnabled(on && m_totalMode->isChecked());
        m_totalMinutes->setEnabled(on && m_totalMode->isChecked());
        m_leadTime->setEnabled(on && m_lightLead->isChecked());
    }
    setBaseCtrlEnabled(item, on);
}

void KvOemCapturePanel_MORWEN::setFocusRange(int value, int min, int max)
{
    // A range of 0 to 0 is not applied, and the slider keeps the one it has.
    if (min != 0 || max != 0)
        m_focusSlider->setRange(min, max);
    // The slider runs opposite to the focus value. With a range of 0 to 100, a value of 30 puts
    // the handle at 70, and the same subtraction turns 70 back into 30 when it is sent out.
    m_focusSlider->setValue(m_focusSlider->maximum() - value);
    m_focusMaxLabel->setText(QString::number(max));
    m_focusMinLabel->setText(QString::number(min));
}

void KvOemCapturePanel_MORWEN::setLightRange(int value, int min, int max)
{
    // An empty or reversed range leaves the slider, the label and the stored level alone.
    if (min >= max)
        return;
    m_lightSlider->setRange(min, max);
    int level = value;
    if (m_storedLightLevel >= 0) {
        // A stored level wins over the reported one but is held within the range: 300 with a range
        // of 0 to 255 becomes 255. The signal goes out only if the result differs from the
        // reported value, so that the receiver learns of the change.
        level = qBound(min, m_storedLightLevel, max);
        if (level != value)
            emit lightValueChanged(level);
    }
    m_lightValue->setText(QString::number(level));
    m_lightSlider->setValue(level);
}

void KvOemCapturePanel_MORWEN::setTimedCaptureRunning(const bool* running)
{
    if (!running)
        return;
    // The button's caption is the only record of the running state. Comparing it first makes
    // repeated reports of the same state cheap and leaves the controls as they are.
    const bool shown = m_start->text() == textById("ids_stopdspz");
    if (shown == *running)
        return;
    setCtrlEnabled(ItemTimedCapture, !*running);
    // The call above disabled this button with the rest when a series began; it must be usable
    // again or the series could not be stopped from here.
    m_start->setEnabled(true);
    m_start->setText(textById(*running ? "ids_stopdspz" : "ids_strtdspz"));
    m_start->setIcon(QIcon(*running ? QStringLiteral(":/images/morwenstop.svg")
                                    : QStringLiteral(":/images/morwenstart.svg")));
}

int KvOemCapturePanel_MORWEN::captureInterval() const
{
    return m_intervalMin->value() * 60 + m_intervalSec->value();
}

int KvOemCapturePanel_MORWEN::captureCount() const
{
    return m_seriesMode == SeriesCounted ? m_count->value() : 0;
}

int KvOemCapturePanel_MORWEN::captureTotalTime() const
{
    return m_seriesMode == SeriesTimed ? m_totalHours->value() * 3600 + m_totalMinutes->value() * 60 : 0;
}

int KvOemCapturePanel_MORWEN::lightComp() const
{
    return m_lightLead->isChecked() ? m_leadTime->value() : 0;
}

// Sets the mode, its radio and the boxes that belong to it together. Both the loaded value and a
// click on a radio come through here.
void KvOemCapturePanel_MORWEN::setSeriesMode(SeriesMode mode)
{
    m_seriesMode = mode;
    if (mode == SeriesCounted) {
        m_countMode->setChecked(true);
        // Follows the radio's own enabled state, so setting a mode while the form is locked does
        // not open the box.
        m_count->setEnabled(m_countMode->isEnabled());
        m_totalHours->setEnabled(false);
        m_totalMinutes->setEnabled(false);
    } else if (mode == SeriesTimed) {
        m_totalMode->setChecked(true);
        m_count->setEnabled(false);
        m_totalHours->setEnabled(m_totalMode->isEnabled());
        m_totalMinutes->setEnabled(m_totalMode->isEnabled());
    } else {
        m_continuous->setChecked(true);
        m_count->setEnabled(false);
        m_totalHours->setEnabled(false);
        m_totalMinutes->setEnabled(false);
    }
}

void KvOemCapturePanel_MORWEN::stepFocus(int step)
{
    // The slider limits the sum to its range, so the value must be read back for the signal: with
    // 0 to 100, a step of 10 from 95 stops at 100 and sends 0.
    m_focusSlider->setValue(m_focusSlider->value() + step);
    emit focusValueChanged(m_focusSlider->maximum() - m_focusSlider->value());
}

void KvOemCapturePanel_MORWEN::onCoarseAddCkbClicked() { stepFocus(kCoarseStep); }
void KvOemCapturePanel_MORWEN::onCoarseReduceCkbClicked() { stepFocus(-kCoarseStep); }
void KvOemCapturePanel_MORWEN::onFineAddCkbClicked() { stepFocus(kFineStep); }
void KvOemCapturePanel_MORWEN::onFineReduceCkbClicked() { stepFocus(-kFineStep); }

void KvOemCapturePanel_MORWEN::onFocusSliderReleased()
{
    emit focusValueChanged(m_focusSlider->maximum() - m_focusSlider->value());
}

void KvOemCapturePanel_MORWEN::onLightSliderMoved(int value)
{
    m_lightValue->setText(QString::number(value));
    emit lightValueChanged(value);
}

void KvOemCapturePanel_MORWEN::onCapModeRadioClicked()
{
    // Valid only while a signal is running this slot. A sender other than the first two radios
    // counts as timed mode.
    const QObject* from = sender();
    setSeriesMode(from == m_continuous ? SeriesContinuous : from == m_countMode ? SeriesCounted : SeriesTimed);
}

void KvOemCapturePanel_MORWEN::onCapCompCkbClicked()
{
    m_leadTime->setEnabled(m_lightLead->isChecked());
}

// Checks the series values first, then switches the form, and only then announces the start or
// stop. A failed check shows one message and leaves everything unchanged.
void KvOemCapturePanel_MORWEN::onCapBtnClicked()
{
    const char* message = nullptr;
    if (captureInterval() <= 0)
        message = "ids_capspanerr";
    else if (m_totalMode->isChecked() && captureTotalTime() <= 0)
        message = "ids_captterr";
    else if (!m_totalMode->isChecked() && m_lightLead->isChecked() && 2 * lightComp() >= captureInterval())
        message = "ids_capstless";
    if (message) {
        KvMessageBox box(this, textById(message), MSG_OK, MSG_OK);
        box.showModal();
        return;
    }
    // A button still captioned "start" means this click begins a series. The caption must be read
    // before the next call replaces it.
    const bool start = m_start->text() == textById("ids_strtdspz");
    setTimedCaptureRunning(&start);
    emit startCapture(start);
}

void KvOemCapturePanel_MORWEN::onInfoCkbClicked()
{
    updateWatermark();
}

void KvOemCapturePanel_MORWEN::onInfoTimeout()
{
    updateWatermark();
}

void KvOemCapturePanel_MORWEN::updateWatermark()
{
    // Date and time come from one reading of the clock, so they cannot disagree around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = now.toString(QStringLiteral("yyyy.MM.dd"));
    const QString time = now.toString(QStringLiteral("hh:mm:ss"));
    QString temperature;
    // Without an owner or a camera the temperature stays empty.
    if (KvCtrlPanel* ctrl = owner()) {
        if (KvCamera* camera = ctrl->camera())
            temperature = camera->temperatureText(false);
    }
    m_dateValue->setText(date);
    m_timeValue->setText(time);
    m_tempValue->setText(temperature);

    QString text;
    // Puts a space before each part except the first.
    const auto append = [&text](const QString& part) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += part;
    };
    if (m_dateBox->isChecked())
        append(date);
    if (m_timeBox->isChecked())
        append(time);
    if (m_tempBox->isChecked())
        append(temperature);
    // Sent even when no box is ticked; the text is then empty.
    emit showWatermark(text);
}
