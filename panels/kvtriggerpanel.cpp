// The trigger capture panel: its controls and what they send.
#include "panels/kvtriggerpanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/appglobals.h"
#include "base/texttable.h"
#include "camera/cameratypes.h"
#include "camera/iocontrolsettings.h"
#include "panels/kvexpcontrols.h"
#include "panels/kvsliderrow.h"

namespace {
QSlider* newSlider()
{
    auto* s = new QSlider(Qt::Horizontal);
    s->setMaximumHeight(16);
    return s;
}

// The entries that the source box starts with, in this order. A place in the box is not a source
// number; sourceAt() translates it.
const char* const kSourceIds[] = { "ids_ioctrlii", "ids_ioctrlg0", "ids_ioctrlg1",
                                   "ids_ioctrlco", "ids_ioctrlpw", "ids_sw" };
// Runs parallel to kUnitTexts and kUnitMax, one place per unit box. A null here means that the
// label comes from kUnitTexts, so each place needs a text in one of the two arrays.
const char* const kUnitIds[] = { nullptr, nullptr, nullptr, nullptr, "ids_us" };
const char* const kUnitTexts[] = { "h", "m", "s", "ms", nullptr };
// Minutes and seconds go up to 99 and not 59, so 90 seconds can be typed as they are, without a
// carry into the minutes.
const int kUnitMax[] = { 99, 99, 99, 999, 999 };

// The inner groups sit in the panel's own group: half the usual margins.
void tightenGroup(QGridLayout* grid)
{
    const int m = dpiScaled(5);
    grid->setContentsMargins(m, m, m, m);
}
} // namespace

KvTriggerPanel::KvTriggerPanel(QWidget* owner)
    : KvCapturePanel(owner)
{
    // Called from this constructor so that the virtual calls reach this class's overrides.
    initPanel();
}

// Builds the widgets from top to bottom and makes the connections at the end. Starting values are
// set before the widget concerned is connected, so building the panel sends nothing to the capture
// signals. A new control should keep to that order.
void KvTriggerPanel::createContent()
{
    m_content = new QGroupBox;
    auto* layout = new QVBoxLayout(m_content);
    buildButtonRow(layout);

    // Resolutions and gain, visible in both modes. The grids use only the
    // columns they fill: every column of a grid adds its spacing to the
    // panel's width, and the panel has to fit the side dock.
    auto* top = new QGridLayout;
    addResolutionRows(top, 2);
    m_gainLabel = new QLabel(textById("ids_gain"));
    m_gainValue = new QLabel(QStringLiteral("1.00"));
    m_gainSlider = newSlider();
    top->addWidget(m_gainLabel, 2, 0, 1, 2, Qt::AlignLeft);
    top->addWidget(m_gainValue, 2, 2, Qt::AlignRight);
    top->addWidget(m_gainSlider, 3, 0, 1, 3);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    // Video mode.
    m_videoMode = new QRadioButton(textById("IDD_CAMERATRIGGER.vm"));
    // Video mode is the starting state; it goes together with the trigger group being disabled
    // further down.
    m_videoMode->setChecked(true);
    layout->addWidget(m_videoMode);
    m_videoGroup = new QGroupBox;
    auto* video = new QGridLayout(m_videoGroup);
    tightenGroup(video);
    m_autoExp = new QCheckBox(textById("ids_autoe"));
    m_targetLabel = new QLabel(textById("ids_expta"));
    m_targetSlider = newSlider();
    m_targetSlider->setRange(16, 220);
    // The label below repeats this 120 by hand, because the slot that keeps the two in step is
    // connected later.
    m_targetSlider->setValue(120);
    m_targetValue = new QLabel(QStringLiteral("120"));
    m_expTimeLabel = new QLabel(textById("ids_expti"));
    m_expTimeButton = KvExpControls::newTimeButton();
    m_expTimeSlider = newSlider();
    video->addWidget(m_autoExp, 0, 0, 1, 2);
    video->addWidget(m_targetLabel, 1, 0, Qt::AlignLeft);
    video->addWidget(m_targetValue, 1, 1, Qt::AlignRight);
    video->addWidget(m_targetSlider, 2, 0, 1, 2);
    video->addWidget(m_expTimeLabel, 3, 0, Qt::AlignLeft);
    video->addWidget(m_expTimeButton, 3, 1, Qt::AlignRight);
    video->addWidget(m_expTimeSlider, 4, 0, 1, 2);
    layout->addWidget(m_videoGroup);

    // Trigger mode.
    m_triggerMode = new QRadioButton(textById("IDD_CAMERATRIGGER.tr"));
    layout->addWidget(m_triggerMode);
    m_triggerGroup = new QGroupBox;
    auto* trig = new QGridLayout(m_triggerGroup);
    tightenGroup(trig);
    m_sourceBox = new QComboBox;
    for (const char* id : kSourceIds)
        m_sourceBox->addItem(textById(id));
    // The source list gets a row of its own: with its label beside it, the
    // longest source name would not fit the dock.
    trig->addWidget(new QLabel(textById("IDD_CAMERATRIGGER.ts")), 0, 0, 1, 2, Qt::AlignLeft);
    trig->addWidget(m_sourceBox, 1, 0, 1, 2);
    m_triggerTimeLabel = new QLabel(textById("ids_expti"));
    trig->addWidget(m_triggerTimeLabel, 2, 0, 1, 2);
    auto* units = new QGridLayout;
    units->setHorizontalSpacing(dpiScaled(4));
    for (int i = 0; i < 5; ++i) {
        m_units[i] = new QSpinBox;
        m_units[i]->setRange(0, kUnitMax[i]);
        // Typed, or stepped with the arrow keys: five boxes with arrows
        // do not fit side by side in the dock.
        m_units[i]->setButtonSymbols(QAbstractSpinBox::NoButtons);
        m_units[i]->setAlignment(Qt::AlignRight);
        const QString unit = kUnitIds[i] ? textById(kUnitIds[i]) : QString::fromLatin1(kUnitTexts[i]);
        units->addWidget(new QLabel(unit), 0, i, Qt::AlignHCenter);
        units->addWidget(m_units[i], 1, i);
        units->setColumnStretch(i, 1);
        // Connected after setRange(), so setting the limits does not send a trigger time.
        connect(m_units[i], QOverload<int>::of(&QSpinBox::valueChanged), this, &KvTriggerPanel::onTriggerTimeChanged);
    }
    trig->addLayout(units, 3, 0, 1, 2);
    m_single = new QPushButton(textById("IDD_CAMERATRIGGER.si"));
    m_loop = new QPushButton(textById("IDD_CAMERATRIGGER.lp"));
    m_sequence = new QPushButton(textById("IDD_CAMERATRIGGER.sq"));
    m_option = new QPushButton(textById("ids_option"));
    m_frameCount = new QSpinBox;
    // The lower limit also lifts the box from its default of 0, so the count starts at 1.
    m_frameCount->setRange(1, 65534);
    trig->addWidget(m_single, 4, 0);
    trig->addWidget(m_loop, 4, 1);
    trig->addWidget(m_sequence, 5, 0);
    trig->addWidget(m_frameCount, 5, 1);
    trig->addWidget(m_option, 6, 1);
    layout->addWidget(m_triggerGroup);
    m_triggerGroup->setEnabled(false);

    connect(m_gainSlider, &QSlider::valueChanged, this, &KvTriggerPanel::onExpGainValueChanged);
    // clicked() reports the user's choice and not setChecked(), so code can switch the radios
    // without coming back into setCaptureMode() this way.
    connect(m_videoMode, &QRadioButton::clicked, this, [this](bool) { setCaptureMode(true); });
    connect(m_triggerMode, &QRadioButton::clicked, this, [this](bool) { setCaptureMode(false); });
    connect(m_autoExp, &QCheckBox::stateChanged, this, &KvCapturePanel::aexpStateChanged);
    connect(m_targetSlider, &QSlider::valueChanged, this, &KvTriggerPanel::onExpTgtValueChanged);
    connect(m_expTimeSlider, &QSlider::valueChanged, this, &KvTriggerPanel::onExpTimeValueChanged);
    connect(m_expTimeSlider, &QSlider::sliderReleased, this, &KvCapturePanel::expTimeSliderReleased);
    // Keyboard and page steps apply as a drag that ends at once, as on the
    // exposure panel.
    KvSliderRow::onStep(m_expTimeSlider, this, [this] {
        // The step arrives through the event queue, so auto exposure may have come on or the
        // slider may have been disabled since the key press; both are checked at this point.
        if (isAutoExp() || !m_expTimeSlider->isEnabled())
            return;
        // Sent directly because onExpTimeValueChanged() ignores changes made while the slider is
        // not held down. The release signal follows, so that receivers see a complete drag.
        emit expTimeValueChanged(m_expTimeSlider->value());
        emit expTimeSliderReleased();
    });
    connect(m_expTimeButton, &QPushButton::clicked, this, &KvCapturePanel::valueExpTimeEdit);
    // The three trigger buttons act on pressed(), when the button goes down, and do not wait for
    // the release.
    connect(m_single, &QPushButton::pressed, this, &KvTriggerPanel::onBtnSingleClicked);
    connect(m_loop, &QPushButton::pressed, this, &KvTriggerPanel::onBtnLoopClicked);
    connect(m_sequence, &QPushButton::pressed, this, &KvTriggerPanel::onBtnSeqClicked);
    connect(m_option, &QPushButton::clicked, this, &KvCapturePanel::btnOptionClicked);
    connect(m_frameCount, QOverload<int>::of(&QSpinBox::valueChanged), this, &KvCapturePanel::triggerNumberChange);
}

void KvTriggerPanel::onCollapseChanged()
{
    emit expPanelHideStatusChanged(eHideExposure);
}

void KvTriggerPanel::onExpGainValueChanged(int value)
{
    // Auto exposure holds the gain back in video mode only. In trigger mode the gain is sent even
    // if the auto exposure box is still checked.
    if (!(isAutoExp() && m_videoMode->isChecked()))
        emit expGainValueChanged(value);
    // The label follows the slider however it moved, as on the exposure
    // panels; the camera's answer shows the same value again.
    showExpGainValue(value);
}

void KvTriggerPanel::onExpTgtValueChanged(int value)
{
    // The target matters to auto exposure alone, so without it a move changes just the label.
    if (isAutoExp())
        emit expTgtValueChanged(value);
    showExpTargetValue(value);
}

// Passes on values from a manual drag and nothing else. A slider moved by code, for instance to
// follow the camera's own exposure time, is not held down and so is not sent back as a request.
// Keyboard and groove steps take the onStep() path set up in createContent().
void KvTriggerPanel::onExpTimeValueChanged(int value)
{
    if (m_expTimeSlider->isSliderDown() && !isAutoExp())
        emit expTimeValueChanged(value);
}

void KvTriggerPanel::onTriggerTimeChanged(int)
{
    // A change in one box sends the whole time from all the boxes, not just that box's part.
    emit triggerTimeChange(triggerTime());
}

// The software source has a different number in each of the two numbering schemes, and
// m_ioLineSources tells which scheme is in use. Compare source numbers through this method and not
// with one of the constants directly.
bool KvTriggerPanel::softwareSelected(int source) const
{
    return m_ioLineSources ? source == eIoSourceSoftware : source == ePlainSourceSoftware;
}

// Takes a place in the box, turns it into a source number and sets the controls to suit that
// source before announcing it. The single, loop and sequence buttons work for the software source
// alone.
void KvTriggerPanel::onTriggerSourceChanged(int index)
{
    const int source = sourceAt(index);
    const bool software = softwareSelected(source);
    m_single->setEnabled(software);
    m_loop->setEnabled(software);
    m_sequence->setEnabled(software);
    // The PWM number has its meaning in the I/O line scheme only, hence the test of the flag
    // first.
    if (m_ioLineSources && source == eIoSourcePwm) {
        for (QSpinBox* box : m_units)
            box->setEnabled(false);
    } else {
        // Coming back from PWM, the boxes are not all switched on blindly; the stored maximum
        // decides which of them are usable.
        enableTriggerTimeUnits(m_maxTriggerTime);
    }
    // With the I/O line scheme, the counter source keeps its time boxes but loses the frame count,
    // while PWM loses both. In the plain scheme the count stays enabled for every source.
    m_frameCount->setEnabled(!(m_ioLineSources && (source == eIoSourcePwm || source == eIoSourceCounter)));
    emit triggerSourceChange(source);
}

// One flag serves all three buttons. The first press of the loop button, for example, shows the
// stop text and sends eTriggerLoop; the second puts the idle text back and sends eTriggerStop. The
// type is used for a start only.
void KvTriggerPanel::toggleRun(QPushButton* button, const char* idleText, eTriggerType type)
{
    if (!m_triggerRunning) {
        // The flag and the text change before the signal, so a receiver called from within the
        // emit already finds isTriggerRunning() true.
        m_triggerRunning = true;
        button->setText(textById("ids_stop"));
        emit trigger(type);
    } else {
        m_triggerRunning = false;
        button->setText(textById(idleText));
        emit trigger(eTriggerStop);
    }
}

void KvTriggerPanel::onBtnSingleClicked()
{
    toggleRun(m_single, "IDD_CAMERATRIGGER.si", eTriggerSingle);
}

void KvTriggerPanel::onBtnLoopClicked()
{
    toggleRun(m_loop, "IDD_CAMERATRIGGER.lp", eTriggerLoop);
}

void KvTriggerPanel::onBtnSeqClicked()
{
    // Leaves before toggleRun(), so with another source neither the run flag nor the button text
    // changes.
    if (!softwareSelected(currentSource()))
        return;
    toggleRun(m_sequence, "IDD_CAMERATRIGGER.sq", eTriggerSequence);
}
