/*
 * Makes the widgets for exposure time and gain and feeds what the user does with them into the
 * signals of the KvExpPanel that owns them. The constructor links only the auto-exposure box and
 * the defaults button; sliders, time button and grid rows are joined by separate calls. The state
 * of the auto-exposure box decides whether time positions go out and whether the sliders can be
 * used.
 */
#include "panels/kvexpcontrols.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "base/texttable.h"
#include "panels/kvexppanel.h"
#include "panels/kvsliderrow.h"

KvExpControls::KvExpControls(KvExpPanel* panel)
    : QObject(panel)
    , m_panel(panel)
{
    autoExp = new QCheckBox(textById("ids_autoe"));
    QObject::connect(autoExp, &QCheckBox::stateChanged, panel, &KvExpPanel::stateAEChanged);
    defaults = new QPushButton(textById("ids_defaults"));
    QObject::connect(defaults, &QPushButton::clicked, panel, &KvExpPanel::clickedExpDft);
    timeCaption = new QLabel(textById("ids_expti"));
    timeSlider = KvSliderRow::makeSlider();
    timeButton = newTimeButton();
    gainCaption = new QLabel(textById("ids_gain"));
    gainSlider = KvSliderRow::makeSlider();
    gainValue = new QLabel(QStringLiteral("1.00"));
}

QPushButton* KvExpControls::newTimeButton()
{
    auto* button = new QPushButton(QStringLiteral("10ms"));
    // With a border of its own the style sheet paints the whole button; a
    // transparent background alone leaves the native bevel, which the
    // disabled state fills black.
    button->setStyleSheet(QStringLiteral("QPushButton{text-align:right;background:transparent;"
                                         "border:1px solid transparent;padding:1px 3px;}"
                                         "QPushButton:hover{border:1px solid lightgray;}"
                                         "QPushButton:disabled{color:gray;}"));
    return button;
}

void KvExpControls::connectTimeAndGain()
{
    connect(timeSlider, &QSlider::valueChanged, this, &KvExpControls::onTimeMoved);
    // A step by keyboard or a click on the groove is applied like a drag
    // that ends at once: the position goes to the camera and the release
    // lets the container snap it to the time the camera took.
    KvSliderRow::onStep(timeSlider, this, [this] {
        // Under auto exposure the time is not the user's to set, so the step is not sent on.
        if (autoExp->isChecked() || !timeSlider->isEnabled())
            return;
        emit m_panel->valueExpTimeChanged(timeSlider->value());
        emit m_panel->expTimeSliderReleased();
    });
    connect(gainSlider, &QSlider::valueChanged, this, &KvExpControls::gainMoved);
    connect(timeSlider, &QSlider::sliderPressed, m_panel, &KvExpPanel::sliderPressed);
    connect(timeSlider, &QSlider::sliderReleased, m_panel, &KvExpPanel::sliderReleased);
    // Connected after the general release signal, so on letting go sliderReleased is emitted
    // before expTimeSliderReleased.
    connect(timeSlider, &QSlider::sliderReleased, m_panel, &KvExpPanel::expTimeSliderReleased);
    connect(gainSlider, &QSlider::sliderPressed, m_panel, &KvExpPanel::sliderPressed);
    connect(gainSlider, &QSlider::sliderReleased, m_panel, &KvExpPanel::sliderReleased);
}

void KvExpControls::connectTimeButton()
{
    connect(timeButton, &QPushButton::clicked, m_panel, &KvExpPanel::valueExpTimeEdit);
}

void KvExpControls::addTimeAndGainRows(QGridLayout* grid)
{
    KvSliderRow::addRow(grid, 4, timeCaption, nullptr, timeSlider);
    grid->addWidget(timeButton, 4, 7, Qt::AlignRight);
    KvSliderRow::addRow(grid, 6, gainCaption, gainValue, gainSlider);
}

// Passes on drags only. A position set by setExpTimeSlider also lands here, but with the slider
// not held down, so it is not sent back as a user's choice; keyboard and groove steps have their
// own path in connectTimeAndGain.
void KvExpControls::onTimeMoved(int position)
{
    if (timeSlider->isSliderDown() && !autoExp->isChecked())
        emit m_panel->valueExpTimeChanged(position);
}

void KvExpControls::enableExpTime(bool on, bool editable)
{
    timeSlider->setEnabled(on && !autoExp->isChecked());
    timeButton->setEnabled(timeSlider->isEnabled() && editable);
}

void KvExpControls::enableExpGain(bool on)
{
    gainSlider->setEnabled(on && !autoExp->isChecked());
}

// Shows a time that was set elsewhere. A min and max of 0 mean that the present range stays. A new
// range comes before the position, which would otherwise be clamped to the old one.
void KvExpControls::setExpTimeSlider(int position, int min, int max)
{
    if (min != 0 || max != 0)
        timeSlider->setRange(min, max);
    // A difference of one step is left alone: with the slider at 50, a position of 51 changes
    // nothing and 52 moves it.
    if (qAbs(position - timeSlider->value()) > 1)
        timeSlider->setValue(position);
}
