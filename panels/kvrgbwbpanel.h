#pragma once

#include "panels/kvgainsliders.h"
#include "panels/kvwbpanel.h"

class QButtonGroup;
class QPushButton;
class QRadioButton;

// White balance as red, green and blue gains with a one-push button.
// Variant 1 adds global and manual mode radios and shows only red and blue.
class KvRGBWBPanel : public KvWBPanel
{
    Q_OBJECT

public:
    KvRGBWBPanel(QWidget* owner, bool variant);

    void enableWBButton(bool on) override;
    void enableWBDefault(bool on) override;
    void enableWBModeCtrl(bool on) override;
    void enableR(bool on) override;
    void enableG(bool on) override;
    void enableB(bool on) override;
    void enableWBModeRadios(bool on) override;
    // Variant 1: the mode in force (the camera's automatic white balance,
    // 0 manual, 1 global, 2 region) on the radios, with the controls of
    // that mode enabled, as a mode chosen there has them. Variant 0 shows
    // no mode.
    void setAutoWBState(int mode) override;
    void setR(int value, int min, int max) override;
    void setG(int value, int min, int max) override;
    void setB(int value, int min, int max) override;
    bool isModeSelected() const override;
    void setWBMode(eWbMode mode) override;
    int r() const override;
    int g() const override;
    int b() const override;
    void showRValue(int value) override;
    void showGValue(int value) override;
    void showBValue(int value) override;

    bool variant() const { return m_variant; }
    QPushButton* wbButton() const { return m_wb; }
    QPushButton* defaultsButton() const { return m_defaults; }
    QRadioButton* globalRadio() const { return m_global; }
    QRadioButton* manualRadio() const { return m_manual; }
    QRadioButton* regionRadio() const { return m_region; }
    QSlider* gainSlider(int channel) const { return m_gains.slider[channel]; }
    QLabel* gainValue(int channel) const { return m_gains.value[channel]; }

protected:
    void createContent() override;

private slots:
    void onRadioClickedWB();

private:
    // In variant 1 a control is enabled only when on and the radio is checked.
    bool gated(bool on, QRadioButton* radio) const;

    QPushButton* m_wb = nullptr;
    QPushButton* m_defaults = nullptr;
    QButtonGroup* m_group = nullptr;
    QRadioButton* m_global = nullptr;
    QRadioButton* m_manual = nullptr;
    QRadioButton* m_region = nullptr;
    KvGainSliders m_gains;
    bool m_variant = false;
};
