#pragma once

#include <QSpinBox>

// The pen width of a shape, 0 to 8.
class PenWidthItem : public QSpinBox
{
    Q_OBJECT

public:
    explicit PenWidthItem(QWidget* parent = nullptr);

signals:
    void penWidthDidChange();
};
