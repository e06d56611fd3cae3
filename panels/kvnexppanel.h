#pragma once

#include "panels/kvexppanel.h"

class QLabel;
class QSlider;

// The standard exposure panel: auto-exposure box, target slider, exposure
// time and gain; shows times in milliseconds for cameras that report them so.
class KvNExpPanel : public KvExpPanel
{
    Q_OBJECT

public:
    explicit KvNExpPanel(QWidget* owner);

    void enableExpTarget(bool on) override;
    void setExpTarget(int value, int min, int max) override;
    void showExpTargetValue(int value) override;
    void setExpTimeText(unsigned time) override;
    void showExpGainValue(int value) override;

    QSlider* targetSlider() const { return m_targetSlider; }
    QLabel* targetValue() const { return m_targetValue; }

protected:
    void createContent() override;

private slots:
    void onValueChangedAETgt(int value);

private:
    QLabel* m_targetCaption = nullptr;
    QSlider* m_targetSlider = nullptr;
    QLabel* m_targetValue = nullptr;
};
