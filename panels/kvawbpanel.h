/*
 * Declares the white balance variant that pairs an automatic switch with a temperature slider. It
 * overrides the operations of its base class, so a caller can drive it through a KvWBPanel
 * pointer, while two private slots turn widget changes into the base's signals.
 */
#pragma once

#include "panels/kvwbpanel.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

// White balance as an automatic switch with a colour temperature.
class KvAWBPanel : public KvWBPanel
{
    Q_OBJECT

public:
    explicit KvAWBPanel(QWidget* owner);

    void enableTemp(bool on) override;
    void enableAutoWB(bool on) override;
    void enableWBButton(bool on) override;
    // Any nonzero state means automatic and locks the temperature and tint controls.
    void setAutoWBState(int state) override;
    void setTemp(int value, int min, int max) override;
    bool isAutoWB() const override;
    int temp() const override;
    void showTempValue(int value) override;

    // These accessors return null until createContent has run.
    QCheckBox* autoBox() const { return m_auto; }
    QPushButton* defaultsButton() const { return m_defaults; }
    QSlider* tempSlider() const { return m_tempSlider; }
    QLabel* tempValue() const { return m_tempValue; }

protected:
    void createContent() override;

private slots:
    void onStateChangedAWB(int state);
    void onValueChangedWBTemp(int value);

private:
    QCheckBox* m_auto = nullptr;
    QPushButton* m_defaults = nullptr;
    QLabel* m_tempCaption = nullptr;
    QSlider* m_tempSlider = nullptr;
    QLabel* m_tempValue = nullptr;
};
