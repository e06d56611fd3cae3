#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QSpinBox;

// Typing an exposure time in hours, minutes, seconds and milliseconds
// instead of moving the exposure slider. Shows the permitted range and keeps
// the dialog open for a time outside it. Times are microseconds, or
// milliseconds in millisecond mode.
class KvExpTimeEditDialog : public QDialog
{
    Q_OBJECT

public:
    KvExpTimeEditDialog(int value, int minimum, int maximum, bool millisecondMode, QWidget* parent = nullptr);

    // The accepted time (the initial one until OK accepted another).
    int value() const { return m_value; }

    // A range limit as shown in the dialog.
    QString formatTime(int t) const;
    QString minimumText() const { return m_minText; }
    QString maximumText() const { return m_maxText; }
    // The time the boxes hold, in the dialog's unit; false when it cannot be
    // represented (beyond the int range).
    bool enteredValue(int* value) const;
    // The message for a time outside the range: the translated text with its
    // two "%s" replaced by the limits.
    static QString outOfRangeText(const QString& format, const QString& minText, const QString& maxText);

    QSpinBox* hoursBox() const { return m_hours; }
    QSpinBox* minutesBox() const { return m_minutes; }
    QSpinBox* secondsBox() const { return m_seconds; }
    QDoubleSpinBox* millisecondsBox() const { return m_milliseconds; }

public slots:
    void onOk();

private:
    void fillBoxes(qint64 microseconds);

    int m_value;
    int m_min;
    int m_max;
    bool m_msMode;
    QString m_minText;
    QString m_maxText;
    QSpinBox* m_hours = nullptr;
    QSpinBox* m_minutes = nullptr;
    QSpinBox* m_seconds = nullptr;
    QDoubleSpinBox* m_milliseconds = nullptr;
};
