#pragma once

#include "panels/kvcapturepanel.h"

// The standard capture panel: snapshot and record buttons and the two
// resolution lists, nothing else.
class KvNCapturePanel : public KvCapturePanel
{
    Q_OBJECT

public:
    explicit KvNCapturePanel(QWidget* owner);

protected:
    void createContent() override;
};
