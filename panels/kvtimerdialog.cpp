/*
 * Counts a number of seconds down in a label, one tick per second, and accepts the dialog when the
 * count runs out.
 */
#include "panels/kvtimerdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "base/dialogflags.h"
#include "base/appglobals.h"
#include "base/texttable.h"

KvTimerDialog::KvTimerDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(textById("IDD_WAIT.t"));
    setDialogWindowFlags(this);
    m_count = new QLabel;
    m_count->setFixedSize(dpiScaled(120), dpiScaled(40));
    m_count->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(textById("IDD_WAIT.p") + QLatin1Char(':')));
    layout->addWidget(m_count);
    // The size is fixed once both labels are in the layout; the count label has a fixed size too,
    // so changing digits move nothing.
    setFixedSize(sizeHint());
    m_timer = new QTimer(this);
    // A coarse timer may fire up to 5 % early; the wait must last its seconds.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &KvTimerDialog::tick);
}

// With 3 the label shows 3, 2 and 1 for a second each, and the third tick accepts the dialog.
void KvTimerDialog::start(int seconds)
{
    m_remaining = seconds;
    m_count->setText(QString::number(seconds));
    m_timer->start(1000);
}

QString KvTimerDialog::countText() const
{
    return m_count->text();
}

void KvTimerDialog::tick()
{
    --m_remaining;
    m_count->setText(QString::number(m_remaining));
    // A start at 0 reaches -1 on the first tick, so the test must cover values below 0 as well.
    if (m_remaining <= 0) {
        m_timer->stop();
        accept();
    }
}
