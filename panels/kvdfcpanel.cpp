/*
 * Builds the controls for taking a dark frame and for switching its correction, and passes clicks
 * on as signals. It keeps no capture state of its own: the container starts the capture, then sets
 * the button text, the progress text and the usability of the check box from outside.
 */
#include "panels/kvdfcpanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "base/texttable.h"

KvDfcPanel::KvDfcPanel(QWidget* owner)
    : KvPanel(nullptr)
    , m_owner(owner)
{
    // Virtual calls reach this class's createNavBar and createContent only once its own
    // constructor runs, and m_owner is set by then for createNavBar.
    initPanel();
}

void KvDfcPanel::createNavBar()
{
    buildNavBar(QStringLiteral(":/images/dfc.png"), "ids_dfc", m_owner);
}

void KvDfcPanel::createContent()
{
    m_enable = new QCheckBox(textById("ids_en"));
    // Unusable until enableDfc(true), which the container calls when a capture has ended and a
    // dark frame exists.
    m_enable->setEnabled(false);
    connect(m_enable, &QCheckBox::stateChanged, this, &KvDfcPanel::onStatusChanged);
    m_status = new QLabel;
    m_capture = new QPushButton(textById("ids_capture"));
    connect(m_capture, &QPushButton::clicked, this, &KvDfcPanel::onClickedDfcCapture);
    auto* caption = new QLabel(textById("ids_qu"));
    m_frames = new QSpinBox;
    m_frames->setRange(1, 99);
    m_frames->setValue(10);
    auto* tip = new QLabel(textById("IDD_CAMERADFC.tip"));
    tip->setWordWrap(true);

    auto* grid = new QGridLayout;
    grid->addWidget(m_enable, 0, 0, Qt::AlignLeft);
    grid->addWidget(m_status, 0, 1, Qt::AlignRight);
    grid->addWidget(m_capture, 1, 0, Qt::AlignLeft);
    auto* count = new QHBoxLayout;
    count->addWidget(caption);
    count->addWidget(m_frames);
    grid->addLayout(count, 1, 1, Qt::AlignRight);
    grid->addWidget(tip, 2, 0, 1, 2);
    m_content = new QGroupBox;
    m_content->setLayout(grid);
}

int KvDfcPanel::frameCount() const
{
    return m_frames->value();
}

void KvDfcPanel::setCaptureText(const QString& text)
{
    m_capture->setText(text);
}

void KvDfcPanel::setStatusText(const QString& text)
{
    m_status->setText(text);
}

void KvDfcPanel::enableDfc(bool on)
{
    m_enable->setEnabled(on);
}

// A real change of state emits dfcStatusChanged just as a click does; setting the present state
// again emits nothing.
void KvDfcPanel::setDfcState(bool on)
{
    m_enable->setChecked(on);
}

QString KvDfcPanel::progressText(int step, int total)
{
    return QStringLiteral("%1 / %2").arg(unsigned(step)).arg(unsigned(total));
}

void KvDfcPanel::onClickedDfcCapture(bool)
{
    emit clickedDfcCapture();
}

void KvDfcPanel::onStatusChanged(int)
{
    emit dfcStatusChanged(m_enable->isChecked());
}
