#pragma once

#include "panels/kvcapturepanel.h"

// The base of the customer editions' capture panels; adds nothing of its own.
class KvOemCapturePanel : public KvCapturePanel
{
    Q_OBJECT

public:
    explicit KvOemCapturePanel(QWidget* owner);
};
