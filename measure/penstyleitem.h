#pragma once

#include <QComboBox>

// The pen style of a shape (solid, dashed, dotted, dash-dot, dash-dot-dot).
class PenStyleItem : public QComboBox
{
    Q_OBJECT

public:
    explicit PenStyleItem(QWidget* parent = nullptr);

signals:
    void penStyleDidChange();
};
