#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// A wait dialog that counts whole seconds down and closes itself one
// second after it showed 1.
class KvTimerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KvTimerDialog(QWidget* parent = nullptr);

    // Sets the count and starts the one-second timer; the caller then runs
    // the dialog modally.
    void start(int seconds);
    int remaining() const { return m_remaining; }
    QString countText() const;

private:
    void tick();

    int m_remaining = 0;
    QLabel* m_count = nullptr;
    QTimer* m_timer = nullptr;
};
