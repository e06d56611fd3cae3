// The trigger capture panel: what the container sets and asks.
#include "panels/kvtriggerpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <vector>

#include "base/texttable.h"
#include "base/timehelpers.h"
#include "camera/iocontrolsettings.h"
#include "kovracam_api.h"

namespace {
constexpr int kModelSoftware = int(KOVRACAM_FLAG_TRIGGER_SOFTWARE);
constexpr int kModelExternal = int(KOVRACAM_FLAG_TRIGGER_EXTERNAL);

struct TriggerSourceEntry
{
    int source;       // what the camera takes
    int modelFlag;    // the model lists it when its flags hold this bit
    const char* textId;
};

// The sources in the order of the box: the I/O lines of a camera that has
// them, then software; without I/O lines software and external.
const std::vector<TriggerSourceEntry>& triggerSourceTable(bool ioLineSources)
{
    // Static, so the reference handed out stays valid after the call. The five rows before
    // software test the same bit, so a model lists all of them or none.
    static const std::vector<TriggerSourceEntry> io = {
        { eIoSourceIsolatedInput, kModelExternal, "ids_ioctrlii" }, { eIoSourceGpio0, kModelExternal, "ids_ioctrlg0" },
        { eIoSourceGpio1, kModelExternal, "ids_ioctrlg1" }, { eIoSourceCounter, kModelExternal, "ids_ioctrlco" },
        { eIoSourcePwm, kModelExternal, "ids_ioctrlpw" }, { eIoSourceSoftware, kModelSoftware, "ids_sw" },
    };
    static const std::vector<TriggerSourceEntry> plain = {
        { ePlainSourceSoftware, kModelSoftware, "ids_sw" },
        { ePlainSourceExternal, kModelExternal, "ids_extrigger" },
    };
    return ioLineSources ? io : plain;
}

// Passing 0 for both limits keeps the present range. The range goes first because QSlider clamps a
// value to the range in force: with 0..100 still set, a value of 150 meant for 0..200 would end at
// 100.
void setSlider(QSlider* slider, int value, int min, int max)
{
    if (min != 0 || max != 0)
        slider->setRange(min, max);
    slider->setValue(value);
}
} // namespace

// The request in on can only be narrowed, first by the exposure rules and then by a running
// trigger, and the result reaches both the widgets here and the base. Asking for the exposure time
// while automatic exposure is checked therefore leaves it disabled.
void KvTriggerPanel::setCtrlEnabled(int item, bool on)
{
    // As on the exposure panels, automatic exposure decides over the target,
    // time and gain whatever the caller asks: a slider it overrides does
    // nothing, so it is never offered (in trigger mode the gain applies).
    const bool autoVideo = isAutoExp() && m_videoMode->isChecked();
    if (item == ItemExpTarget)
        on = on && isAutoExp();
    else if (item == ItemExpTime)
        on = on && !isAutoExp();
    else if (item == ItemGain)
        on = on && !autoVideo;
    // A running trigger holds the recording, the live resolution, the gain
    // and the choice of mode until it ends, whoever asks.
    const bool held = m_triggerRunning && (item == ItemRecord || item == ItemPreviewRes || item == ItemGain);
    on = on && !held;
    switch (item) {
    case ItemMode:
        // The mode is held here and not through held, which would also switch off the trigger
        // group while its trigger runs.
        m_videoMode->setEnabled(on && !m_triggerRunning);
        m_triggerMode->setEnabled(on && !m_triggerRunning);
        m_videoGroup->setEnabled(on && !m_triggerMode->isChecked());
        m_triggerGroup->setEnabled(on && m_triggerMode->isChecked());
        break;
    case ItemExpTarget:
        m_targetSlider->setEnabled(on);
        break;
    case ItemExpTime:
        m_expTimeSlider->setEnabled(on);
        m_expTimeButton->setEnabled(on && expTimeEditable());
        break;
    case ItemGain:
        m_gainSlider->setEnabled(on);
        break;
    case ItemSingle:
        m_single->setEnabled(on);
        break;
    case ItemLoop:
        m_loop->setEnabled(on);
        break;
    case ItemSequence:
        m_sequence->setEnabled(on);
        break;
    // ItemRecord and ItemPreviewRes have no case here; they are narrowed above and left to
    // setBaseCtrlEnabled().
    default:
        break;
    }
    setBaseCtrlEnabled(item, on);
}

void KvTriggerPanel::setAutoExpState(bool on)
{
    // The box changes first, because setCtrlEnabled() reads it back through isAutoExp(); in the
    // other order the calls would judge by the old state.
    m_autoExp->setChecked(on);
    setCtrlEnabled(ItemExpTime, !on);
    setCtrlEnabled(ItemGain, !on);
    setCtrlEnabled(ItemExpTarget, on);
}

bool KvTriggerPanel::isAutoExp() const
{
    return m_autoExp->isChecked();
}

bool KvTriggerPanel::isTriggerMode() const
{
    return m_triggerMode->isChecked();
}

void KvTriggerPanel::setExpTarget(int value, int min, int max)
{
    setSlider(m_targetSlider, value, min, max);
}

void KvTriggerPanel::setExpGain(int value, int min, int max)
{
    setSlider(m_gainSlider, value, min, max);
}

void KvTriggerPanel::setExpTimeSlider(int position, int min, int max)
{
    // The range is set before the comparison, since narrowing it can itself move the value. With
    // the slider at 50, position 51 is ignored and 52 is applied.
    if (min != 0 || max != 0)
        m_expTimeSlider->setRange(min, max);
    // A move of one step is the slider's own rounding: left alone.
    if (qAbs(position - m_expTimeSlider->value()) > 1)
        m_expTimeSlider->setValue(position);
}

void KvTriggerPanel::showExpTargetValue(int value)
{
    m_targetValue->setText(QString::number(value));
}

// Without hours or minutes everything is folded into milliseconds: 1500 gives ms 1 and us 500,
// shown as 1.50ms, and 2.5 seconds is shown as 2500.00ms.
QString KvTriggerPanel::expTimeText(unsigned microseconds)
{
    uint h = 0, m = 0, s = 0, us = 0;
    int ms = 0;
    splitMicroseconds(microseconds, h, m, s, ms, us);
    if (h)
        return QString::asprintf("%.2uh%.2um%.2us%.2fms", h, m, s, double(ms));
    if (m)
        return QString::asprintf("%.2um%.2us%.2fms", m, s, double(ms));
    return QString::asprintf("%.2fms", s * 1000.0 + ms + us / 1000.0);
}

void KvTriggerPanel::setExpTimeText(unsigned microseconds)
{
    m_expTimeButton->setText(expTimeText(microseconds));
}

void KvTriggerPanel::showExpGainValue(int value)
{
    m_gainValue->setText(QStringLiteral("%1").arg(value / 100.0, 2, 'f', 1));
}

// record may be null: the source then counts as 0, the source box is disabled and the maximum time
// is 0, which leaves the time units disabled even when on is true.
void KvTriggerPanel::initTrigger(bool on, const CameraParam* record)
{
    const int source = record ? int((*record)[CameraParam::TriggerSource].value) : 0;
    const bool software = softwareSelected(source);
    m_videoMode->setEnabled(on);
    m_triggerMode->setEnabled(on);
    m_single->setEnabled(on && software);
    m_loop->setEnabled(on && software);
    m_sequence->setEnabled(on);
    m_option->setEnabled(on);
    m_sourceBox->setEnabled(on && record && (*record)[CameraParam::TriggerSource].supported);
    m_frameCount->setEnabled(on);
    // A negative maximum is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    m_maxTriggerTime = record ? quint64(qMax<qint64>(0, (*record)[CameraParam::TriggerSwitch].max)) : 0;
    if (on) {
        enableTriggerTimeUnits(m_maxTriggerTime);
    } else {
        for (QSpinBox* box : m_units)
            box->setEnabled(false);
    }
    repaint();
}

// Checks the radio button, enables just the group of the chosen mode, and emits
// captureModeChanged() even if that mode was already selected.
void KvTriggerPanel::setCaptureMode(bool video)
{
    if (video)
        m_videoMode->setChecked(true);
    else
        m_triggerMode->setChecked(true);
    const bool software = softwareSelected(currentSource());
    m_single->setEnabled(software);
    m_loop->setEnabled(software);
    m_videoGroup->setEnabled(video);
    m_triggerGroup->setEnabled(!video);
    m_gainSlider->setEnabled(!(video && isAutoExp()));
    emit captureModeChanged(video);
}

void KvTriggerPanel::resetTrigger()
{
    // Cleared before the signal, so that a slot run by trigger() which calls setCtrlEnabled() is
    // no longer stopped by the hold.
    m_triggerRunning = false;
    m_single->setText(textById("IDD_CAMERATRIGGER.si"));
    m_sequence->setText(textById("IDD_CAMERATRIGGER.sq"));
    m_loop->setText(textById("IDD_CAMERATRIGGER.lp"));
    emit trigger(eTriggerStop);
}

// Enables the five boxes, then disables from hours downwards until the first part of the maximum
// that is not 0. A maximum of 5 seconds splits into 0, 0, 5, 0, 0: hours and minutes go off while
// seconds, milliseconds and microseconds stay usable. A maximum of 0 disables all five.
void KvTriggerPanel::enableTriggerTimeUnits(quint64 maximum)
{
    for (QSpinBox* box : m_units)
        box->setEnabled(true);
    uint parts[5] = {};
    int ms = 0;
    splitMicroseconds(maximum, parts[0], parts[1], parts[2], ms, parts[4]);
    parts[3] = uint(ms);
    for (int i = 0; i < 5; ++i) {
        if (parts[i] != 0)
            break;
        m_units[i]->setEnabled(false);
    }
}

// The boxes of m_units run from hours to microseconds, an order enableTriggerTimeUnits() and
// triggerTime() rely on too.
void KvTriggerPanel::setTriggerTime(quint64 microseconds, int maximum)
{
    m_maxTriggerTime = quint64(qMax(0, maximum));
    enableTriggerTimeUnits(m_maxTriggerTime);
    uint h = 0, m = 0, s = 0, us = 0;
    int ms = 0;
    splitMicroseconds(microseconds, h, m, s, ms, us);
    m_units[0]->setValue(int(h));
    m_units[1]->setValue(int(m));
    m_units[2]->setValue(int(s));
    m_units[3]->setValue(ms);
    m_units[4]->setValue(int(us));
}

void KvTriggerPanel::setTriggerSources(int modelFlags, bool ioLineSources)
{
    m_ioLineSources = ioLineSources;
    // clear() and the first addItem() change the current index, and the slot must not take that
    // for a choice of source. The connection is restored once the list is complete.
    disconnect(m_sourceBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &KvTriggerPanel::onTriggerSourceChanged);
    m_sourceBox->clear();
    // Each entry carries the source number the camera takes: a model with
    // only some of the sources lists fewer entries, whose places in the box
    // are not their numbers.
    for (const TriggerSourceEntry& e : triggerSourceTable(ioLineSources)) {
        if (modelFlags & e.modelFlag)
            m_sourceBox->addItem(textById(e.textId), e.source);
    }
    m_sourceBox->setEnabled(m_sourceBox->count() > 1);
    connect(m_sourceBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvTriggerPanel::onTriggerSourceChanged);
}

// A source that is not listed makes findData() return -1, which empties the selection, and
// currentSource() then returns -1. The slot is connected here, so a changed index reaches
// onTriggerSourceChanged().
void KvTriggerPanel::setTriggerSource(int source, bool enabled)
{
    m_sourceBox->setCurrentIndex(m_sourceBox->findData(source));
    m_sourceBox->setEnabled(enabled);
}

int KvTriggerPanel::currentSource() const
{
    return sourceAt(m_sourceBox->currentIndex());
}

int KvTriggerPanel::sourceAt(int index) const
{
    // itemData() gives an invalid QVariant for an index outside the list, so -1 stands for no
    // source.
    const QVariant data = m_sourceBox->itemData(index);
    return data.isValid() ? data.toInt() : -1;
}

void KvTriggerPanel::setTriggerNumber(int count, bool enabled)
{
    m_frameCount->setValue(count);
    m_frameCount->setEnabled(enabled);
}

int KvTriggerPanel::expTimeSliderPos() const
{
    return m_expTimeSlider->sliderPosition();
}

int KvTriggerPanel::expGain() const
{
    return m_gainSlider->sliderPosition();
}

// Reverses the split of setTriggerTime(): 1 h 2 min 3 s 4 ms 5 us gives 3723 seconds and then
// 3723004005. The parts are widened first because 2 hours, 7200000000, already exceeds 32 bits.
quint64 KvTriggerPanel::triggerTime() const
{
    const quint64 h = quint64(m_units[0]->value()), m = quint64(m_units[1]->value()),
                  s = quint64(m_units[2]->value()), ms = quint64(m_units[3]->value()),
                  us = quint64(m_units[4]->value());
    return (((h * 60 + m) * 60 + s) * 1000 + ms) * 1000 + us;
}
