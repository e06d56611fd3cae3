#pragma once

#include "measure/cbuttonitem.h"

// The visible toggle of a results-table row; its icon follows the state.
class VisibleItem : public CButtonItem
{
    Q_OBJECT

public:
    explicit VisibleItem(QWidget* parent = nullptr);
    void setState(bool on) override;
};
