/*
 * Lets the user type an exposure time into up to four boxes and accepts it only within the given
 * limits. The constructor splits the initial time over the boxes and lays out those the maximum
 * needs; OK adds all boxes up again and compares the sum with the limits. Splitting and adding
 * work in microseconds, while the value and the limits stay in the caller's unit, so millisecond
 * mode converts by 1000 on the way in and out.
 */
#include "panels/kvexptimeeditdialog.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

#include "base/dialogflags.h"
#include "base/kvmessagebox.h"
#include "base/texttable.h"
#include "base/timehelpers.h"

namespace {
struct Parts
{
    uint h = 0, m = 0, s = 0, us = 0;
    int ms = 0;
};

Parts split(qint64 microseconds)
{
    Parts p;
    // Negative times count as 0; cast to unsigned as they are, they would turn into enormous ones.
    splitMicroseconds(quint64(qMax<qint64>(0, microseconds)), p.h, p.m, p.s, p.ms, p.us);
    return p;
}

QSpinBox* newBox(int max)
{
    auto* box = new QSpinBox;
    box->setRange(0, max);
    box->setFixedWidth(100);
    return box;
}
} // namespace

KvExpTimeEditDialog::KvExpTimeEditDialog(int value, int minimum, int maximum, bool millisecondMode, QWidget* parent)
    : QDialog(parent)
    , m_value(value)
    , m_min(minimum)
    , m_max(maximum)
    , m_msMode(millisecondMode)
{
    setWindowTitle(textById("ids_expti"));
    setDialogWindowFlags(this, Qt::WindowStaysOnTopHint);
    m_minText = formatTime(minimum);
    m_maxText = formatTime(maximum);

    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(textById("ids_range") + QLatin1Char(':')));
    range->addStretch(1);
    range->addWidget(new QLabel(QLatin1Char('[') + m_minText + QLatin1Char(',') + m_maxText + QLatin1Char(']')));

    m_hours = newBox(24);
    m_minutes = newBox(59);
    m_seconds = newBox(59);
    m_milliseconds = new QDoubleSpinBox;
    m_milliseconds->setRange(0, 1000);
    m_milliseconds->setSingleStep(0.01);
    m_milliseconds->setDecimals(2);
    m_milliseconds->setFixedWidth(100);
    // Factor from the dialog's unit to microseconds. It is 64 bits wide because an int count of
    // milliseconds times 1000 can exceed the int range.
    const qint64 unit = m_msMode ? 1000 : 1;
    fillBoxes(qint64(value) * unit);

    auto* grid = new QGridLayout;
    grid->setSpacing(5);
    // The maximum, not the current value, decides which boxes appear. With a maximum of 15000000
    // us the largest unit is 15 s, so only seconds and milliseconds are laid out.
    const Parts top = split(qint64(maximum) * unit);
    if (top.h) {
        grid->addWidget(m_hours, 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("(h)")), 0, 1);
        grid->addWidget(m_minutes, 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("(min)")), 1, 1);
        grid->addWidget(m_seconds, 2, 0);
        grid->addWidget(new QLabel(QStringLiteral("(s)")), 2, 1);
        grid->addWidget(m_milliseconds, 3, 0);
        grid->addWidget(new QLabel(QStringLiteral("(ms)")), 3, 1);
    } else if (top.m) {
        grid->addWidget(m_minutes, 0, 0);
        grid->addWidget(m_seconds, 0, 1);
        grid->addWidget(m_milliseconds, 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("(min)")), 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("(s)")), 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("(ms)")), 1, 2);
    } else if (top.s) {
        grid->addWidget(m_seconds, 0, 0);
        grid->addWidget(m_milliseconds, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("(s)")), 1, 0);
        grid->addWidget(new QLabel(QStringLiteral("(ms)")), 1, 1);
    } else {
        grid->addWidget(m_milliseconds, 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("(ms)")), 0, 1);
    }
    // Boxes of units the maximum does not reach stay hidden and at 0.
    for (QWidget* w : std::initializer_list<QWidget*>{ m_hours, m_minutes, m_seconds }) {
        // The grid belongs to no widget yet, so even boxes placed in it have no parent; the index
        // lookup is what tells the unused ones apart. Those get the dialog as parent, so that they
        // are deleted with it and never show as windows of their own.
        if (!w->parentWidget() && grid->indexOf(w) < 0) {
            w->hide();
            w->setParent(this);
        }
    }
    // OK adds up the hidden boxes too. An initial value above the maximum could have filled one,
    // and the user could neither see nor clear it.
    if (!top.h)
        m_hours->setValue(0);
    if (!top.h && !top.m)
        m_minutes->setValue(0);
    if (!top.h && !top.m && !top.s)
        m_seconds->setValue(0);

    auto* second = new QHBoxLayout;
    second->addStretch(1);
    second->addLayout(grid);
    auto* group = new QGroupBox;
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(20);
    groupLayout->addLayout(range);
    groupLayout->addLayout(second);

    auto* cancel = new QPushButton(textById("ids_cancel"));
    // Push buttons in a dialog are auto-default, and Cancel comes first; without this, Enter could
    // cancel instead of pressing OK.
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(textById("ids_ok"));
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    connect(ok, &QPushButton::released, this, &KvExpTimeEditDialog::onOk);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
}

void KvExpTimeEditDialog::fillBoxes(qint64 microseconds)
{
    const Parts p = split(microseconds);
    QAbstractSpinBox* largest = m_milliseconds;
    if (p.h) {
        m_hours->setValue(int(p.h));
        m_minutes->setValue(int(p.m));
        m_seconds->setValue(int(p.s));
        m_milliseconds->setValue(p.ms);
        largest = m_hours;
    } else if (p.m) {
        m_minutes->setValue(int(p.m));
        m_seconds->setValue(int(p.s));
        m_milliseconds->setValue(p.ms);
        largest = m_minutes;
    } else if (p.s) {
        m_seconds->setValue(int(p.s));
        m_milliseconds->setValue(p.ms);
        largest = m_seconds;
    } else {
        // Below one second the box also takes the microseconds as a fraction: 10 ms and 250 us
        // show as 10.25.
        m_milliseconds->setValue(p.ms + p.us / 1000.0);
    }
    // The box of the largest unit in use is selected, so that typing replaces its number at once.
    largest->selectAll();
    largest->setFocus();
}

QString KvExpTimeEditDialog::formatTime(int t) const
{
    const Parts p = split(qint64(t) * (m_msMode ? 1000 : 1));
    const double f = p.us / 1000.0 + p.ms;
    // True when no fraction of a millisecond is left to show. 10000 us gives "10ms", 10250 us
    // gives "10.25ms", and 2500250 us gives "02s500.25ms".
    const bool whole = (p.ms == 0 && p.us == 0) || f == std::floor(f);
    if (p.h)
        return QString::asprintf("%.2uh%.2um%.2us%.2dms", p.h, p.m, p.s, p.ms);
    if (p.m)
        return QString::asprintf("%.2um%.2us%.2dms", p.m, p.s, p.ms);
    if (p.s)
        return whole ? QString::asprintf("%.2us%.2dms", p.s, p.ms) : QString::asprintf("%.2us%.2fms", p.s, f);
    return whole ? QString::asprintf("%.2dms", p.ms) : QString::asprintf("%.2fms", f);
}

// Widening the hours to 64 bits first carries the whole sum in 64 bits; 24 hours alone are
// 86400000000 us. 1 min, 1 s and 500 ms give 61500000, or 61500 in millisecond mode, where the
// division drops any fraction of a millisecond. On failure the output is left untouched.
bool KvExpTimeEditDialog::enteredValue(int* value) const
{
    // The milliseconds box holds hundredths: rounded, so 2.01 ms is 2010 us.
    const qint64 total = ((qint64(m_hours->value()) * 60 + m_minutes->value()) * 60 + m_seconds->value()) * 1000000
                         + qRound64(m_milliseconds->value() * 1000.0);
    if (total > INT_MAX)
        return false;
    *value = m_msMode ? int(total / 1000) : int(total);
    return true;
}

QString KvExpTimeEditDialog::outOfRangeText(const QString& format, const QString& minText, const QString& maxText)
{
    // The first "%s" of the format takes the minimum, the second the
    // maximum; the limits are inserted as they stand and any other "%" in
    // the translation stays as it is.
    const QString mark = QStringLiteral("%s");
    QString text;
    int from = 0;
    int filled = 0;
    // The search runs over the format alone, so a "%s" inside an inserted limit is not replaced.
    // "%s to %s" with 1ms and 10ms becomes "1ms to 10ms"; a format with a single mark shows just
    // the minimum.
    for (int at = format.indexOf(mark); at >= 0 && filled < 2; at = format.indexOf(mark, from)) {
        text += format.midRef(from, at - from);
        text += filled == 0 ? minText : maxText;
        from = at + mark.size();
        ++filled;
    }
    text += format.midRef(from);
    return text;
}

void KvExpTimeEditDialog::onOk()
{
    int v = 0;
    // The entered number is compared only if it could be represented; both limits themselves are
    // accepted. After the message the boxes keep what was typed.
    if (!enteredValue(&v) || v < m_min || v > m_max) {
        KvMessageBox box(this, outOfRangeText(textById("ids_exptimeentryoutofrange"), m_minText, m_maxText), MSG_OK, MSG_OK);
        box.showModal();
        return;
    }
    // Stored before accepting, so that whoever reacts to the dialog's end already reads the new
    // time.
    m_value = v;
    accept();
}
