#pragma once

#include <QPushButton>

// A flat two-state button of the results table (visibility, lock).
class CButtonItem : public QPushButton
{
    Q_OBJECT

public:
    explicit CButtonItem(QWidget* parent = nullptr);

    bool state() const { return m_state; }
    virtual void setState(bool on);

signals:
    void buttonStateDidChange();

public slots:
    void onClicked();

protected:
    bool m_state = false;
};
