// The customer capture panel: its controls and their groups.
#include "panels/kvoemcapturepanel_morwen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "base/appglobals.h"
#include "base/texttable.h"

namespace {
// Created without a parent; the layout it is added to gives it one. The same goes for the other
// controls built below.
QSpinBox* newSpin(int min, int max)
{
    auto* box = new QSpinBox;
    box->setRange(min, max);
    return box;
}

QLabel* newLabel(const char* id)
{
    return new QLabel(textById(id));
}
} // namespace

KvOemCapturePanel_MORWEN::KvOemCapturePanel_MORWEN(QWidget* owner)
    : KvOemCapturePanel(owner)
{
    initPanel();
    loadSettings();
    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, &KvOemCapturePanel_MORWEN::onInfoTimeout);
    // Started last, so the first onInfoTimeout comes about a second later, after initPanel and
    // loadSettings are done.
    m_clock->start(1000);
}

// The timer goes first, so no tick can arrive while the settings are saved. Deleting it by hand
// also removes it from this widget's children, so it is not deleted twice. saveSettings can still
// use the controls, because child widgets are destroyed only after this body, in the QWidget
// destructor.
KvOemCapturePanel_MORWEN::~KvOemCapturePanel_MORWEN()
{
    m_clock->stop();
    delete m_clock;
    m_clock = nullptr;
    saveSettings();
}

void KvOemCapturePanel_MORWEN::createContent()
{
    m_content = new QGroupBox;
    // Passing m_content installs the layout at once, so the groups added below become its children
    // in top-to-bottom order.
    auto* layout = new QVBoxLayout(m_content);
    buildButtonRow(layout);
    auto* grid = new QGridLayout;
    addResolutionRows(grid, 5);
    layout->addLayout(grid);
    layout->addWidget(buildFocusGroup());
    layout->addWidget(buildLightGroup());
    layout->addWidget(buildSeriesGroup());
    layout->addWidget(buildWatermarkGroup());
}

QWidget* KvOemCapturePanel_MORWEN::buildFocusGroup()
{
    auto* group = new QGroupBox(textById("ids_focus"));
    auto* row = new QHBoxLayout(group);
    auto* steps = new QGridLayout;
    // The index fixes each button's role: 0 and 1 are coarse plus and minus, 2 and 3 fine plus and
    // minus. The grid positions and the connections below rely on this order.
    const char* texts[] = { "+", "-", "+", "-" };
    for (int i = 0; i < 4; ++i) {
        m_focusButtons[i] = new QPushButton(QString::fromLatin1(texts[i]));
        m_focusButtons[i]->setFixedSize(dpiScaled(28), dpiScaled(28));
    }
    steps->addWidget(newLabel("IDD_CAMERAMOTOR.c"), 0, 0);
    steps->addWidget(m_focusButtons[0], 0, 1);
    steps->addWidget(m_focusButtons[1], 0, 2);
    steps->addWidget(newLabel("IDD_CAMERAMOTOR.f"), 1, 0);
    steps->addWidget(m_focusButtons[2], 1, 1);
    steps->addWidget(m_focusButtons[3], 1, 2);
    row->addLayout(steps);
    auto* limits = new QVBoxLayout;
    m_focusMaxLabel = new QLabel;
    m_focusMinLabel = new QLabel;
    limits->addWidget(m_focusMaxLabel);
    // The stretch pushes the two labels to the ends of the vertical slider, which has its maximum
    // at the top.
    limits->addStretch(1);
    limits->addWidget(m_focusMinLabel);
    row->addLayout(limits);
    m_focusSlider = new QSlider(Qt::Vertical);
    row->addWidget(m_focusSlider);

    connect(m_focusButtons[0], &QPushButton::clicked, this, &KvOemCapturePanel_MORWEN::onCoarseAddCkbClicked);
    connect(m_focusButtons[1], &QPushButton::clicked, this, &KvOemCapturePanel_MORWEN::onCoarseReduceCkbClicked);
    connect(m_focusButtons[2], &QPushButton::clicked, this, &KvOemCapturePanel_MORWEN::onFineAddCkbClicked);
    connect(m_focusButtons[3], &QPushButton::clicked, this, &KvOemCapturePanel_MORWEN::onFineReduceCkbClicked);
    // Reports once, at the end of a drag, and not for each step on the way. Setting the slider
    // from code does not trigger it.
    connect(m_focusSlider, &QSlider::sliderReleased, this, &KvOemCapturePanel_MORWEN::onFocusSliderReleased);
    return group;
}

QWidget* KvOemCapturePanel_MORWEN::buildLightGroup()
{
    auto* group = new QGroupBox(textById("ids_lightsource"));
    auto* layout = new QVBoxLayout(group);
    auto* row = new QHBoxLayout;
    m_lightValue = new QLabel(QStringLiteral("0"));
    row->addWidget(newLabel("ids_off"));
    row->addStretch(1);
    row->addWidget(m_lightValue);
    row->addStretch(1);
    row->addWidget(newLabel("ids_high"));
    layout->addLayout(row);
    m_lightSlider = new QSlider(Qt::Horizontal);
    layout->addWidget(m_lightSlider);
    // Unlike the focus slider, this one reports throughout the drag. sliderMoved stays silent on
    // setValue, so code can position the slider without calling the slot.
    connect(m_lightSlider, &QSlider::sliderMoved, this, &KvOemCapturePanel_MORWEN::onLightSliderMoved);
    return group;
}

QWidget* KvOemCapturePanel_MORWEN::buildSeriesGroup()
{
    auto* group = new QGroupBox(textById("ids_dspz"));
    auto* layout = new QVBoxLayout(group);
    auto* grid = new QGridLayout;
    // The interval runs from 0 to 999 min 60 s, which is 60000 s. Seconds go up to 60, so one
    // minute can be entered as 0:60 or 1:00, and code reading the boxes has to add them up and
    // allow for 0.
    m_intervalMin = newSpin(0, 999);
    m_intervalSec = newSpin(0, 60);
    grid->addWidget(newLabel("ids_capspan"), 0, 0);
    grid->addWidget(m_intervalMin, 0, 1);
    grid->addWidget(newLabel("ids_ssmi"), 0, 2);
    grid->addWidget(m_intervalSec, 0, 3);
    grid->addWidget(newLabel("ids_ssec"), 0, 4);
    // The three mode buttons end up with the same parent, so Qt lets only one be checked at a
    // time. None is checked here.
    m_continuous = new QRadioButton(textById("IDD_CAMERATRIGGER.lp"));
    grid->addWidget(m_continuous, 1, 0, 1, 5);
    m_countMode = new QRadioButton(textById("ids_capnum"));
    m_count = newSpin(1, 9999);
    grid->addWidget(m_countMode, 2, 0);
    grid->addWidget(m_count, 2, 1);
    m_totalMode = new QRadioButton(textById("ids_captt"));
    // The longest total is 199 h 59 min, or 11999 minutes; 0 h 0 min can be entered too.
    m_totalHours = newSpin(0, 199);
    m_totalMinutes = newSpin(0, 59);
    grid->addWidget(m_totalMode, 3, 0);
    grid->addWidget(m_totalHours, 3, 1);
    grid->addWidget(newLabel("ids_sshr"), 3, 2);
    grid->addWidget(m_totalMinutes, 3, 3);
    grid->addWidget(newLabel("ids_ssmi"), 3, 4);
    m_lightLead = new QCheckBox(textById("ids_capls"));
    // The lowest value is 1, so an enabled lead time is never zero.
    m_leadTime = newSpin(1, 3600);
    grid->addWidget(m_lightLead, 4, 0);
    grid->addWidget(m_leadTime, 4, 1);
    grid->addWidget(newLabel("ids_ssec"), 4, 2);
    layout->addLayout(grid);
    m_start = new QPushButton(QIcon(QStringLiteral(":/images/morwenstart.svg")), textById("ids_strtdspz"));
    m_start->setFixedHeight(dpiScaled(48));
    layout->addWidget(m_start);

    // All three share one slot, which therefore has to look at the buttons to learn the mode.
    // clicked fires on user action but not on setChecked, so restoring a mode from code does not
    // run the slot.
    for (QRadioButton* b : { m_continuous, m_countMode, m_totalMode })
        connect(b, &QRadioButton::clicked, this, &KvOemCapturePanel_MORWEN::onCapModeRadioClicked);
    connect(m_lightLead, &QCheckBox::clicked, this, &KvOemCapturePanel_MORWEN::onCapCompCkbClicked);
    connect(m_start, &QPushButton::clicked, this, &KvOemCapturePanel_MORWEN::onCapBtnClicked);
    return group;
}

QWidget* KvOemCapturePanel_MORWEN::buildWatermarkGroup()
{
    auto* group = new QGroupBox;
    auto* layout = new QVBoxLayout(group);
    auto* values = new QHBoxLayout;
    // The three value labels start empty and are kept as members so that their text can be set
    // later; the captions beside them are fixed.
    m_dateValue = new QLabel;
    m_timeValue = new QLabel;
    m_tempValue = new QLabel;
    values->addWidget(new QLabel(textById("ids_date") + QLatin1Char(':')));
    values->addWidget(m_dateValue);
    values->addStretch(1);
    values->addWidget(new QLabel(textById("ids_time") + QLatin1Char(':')));
    values->addWidget(m_timeValue);
    values->addStretch(1);
    values->addWidget(new QLabel(textById("ids_stemp") + QLatin1Char(':')));
    values->addWidget(m_tempValue);
    layout->addLayout(values);
    layout->addWidget(newLabel("ids_watermark"));
    auto* boxes = new QHBoxLayout;
    m_dateBox = new QCheckBox(textById("ids_date"));
    m_timeBox = new QCheckBox(textById("ids_time"));
    m_tempBox = new QCheckBox(textById("ids_stemp"));
    boxes->addWidget(m_dateBox);
    boxes->addStretch(1);
    boxes->addWidget(m_timeBox);
    boxes->addStretch(1);
    boxes->addWidget(m_tempBox);
    layout->addLayout(boxes);
    // One slot serves the three boxes, so it must read their states itself. As with the mode
    // buttons, setChecked does not reach it.
    for (QCheckBox* b : { m_dateBox, m_timeBox, m_tempBox })
        connect(b, &QCheckBox::clicked, this, &KvOemCapturePanel_MORWEN::onInfoCkbClicked);
    return group;
}
