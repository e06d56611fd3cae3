#pragma once

#include <QWidget>

class QPushButton;

// Title strip of the side dock: only a hide button at its right end.
class KvDockTitle : public QWidget
{
    Q_OBJECT

public:
    explicit KvDockTitle(int index, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(250, 20); }
    QSize minimumSizeHint() const override { return QSize(250, 20); }

    int index() const { return m_index; }
    QPushButton* hideButton() const { return m_hide; }

signals:
    void hideDock();

private:
    int m_index = 0;
    QPushButton* m_hide = nullptr;
};
