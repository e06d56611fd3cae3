#pragma once

#include "panels/kvexppanel.h"

class QCheckBox;

// The low-light exposure panel: the standard controls without the target,
// with a low-light compensation box.
class KvLLExpPanel : public KvExpPanel
{
    Q_OBJECT

public:
    explicit KvLLExpPanel(QWidget* owner);

    void enableLowLightComp(bool on) override;
    void setLowLightCompState(bool on) override;
    void showExpGainValue(int value) override;

    QCheckBox* lowLightBox() const { return m_lowLight; }

protected:
    void createContent() override;

private:
    QCheckBox* m_lowLight = nullptr;
};
