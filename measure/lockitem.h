#pragma once

#include "measure/cbuttonitem.h"

// The lock toggle of a results-table row; its icon follows the state.
class LockItem : public CButtonItem
{
    Q_OBJECT

public:
    explicit LockItem(QWidget* parent = nullptr);
    void setState(bool on) override;
};
