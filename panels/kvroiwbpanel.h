/*
 * Declares a white balance panel that answers the KvWBPanel interface with radios for the mode and
 * a KvGainSliders member for the three gains.
 */
#pragma once

#include "panels/kvgainsliders.h"
#include "panels/kvwbpanel.h"

class QPushButton;
class QRadioButton;

// White balance as manual gains, global automatic or the live page's region.
class KvROIWBPanel : public KvWBPanel
{
    Q_OBJECT

public:
    explicit KvROIWBPanel(QWidget* owner);

    void enableWBModeCtrl(bool on) override;
    void enableR(bool on) override;
    void enableG(bool on) override;
    void enableB(bool on) override;
    void enableWBModeRadios(bool on) override;
    void setAutoWBState(int mode) override;
    void setR(int value, int min, int max) override;
    void setG(int value, int min, int max) override;
    void setB(int value, int min, int max) override;
    bool isModeSelected() const override;
    bool isRoiMode() const override;
    int r() const override;
    int g() const override;
    int b() const override;
    void showRValue(int value) override;
    void showGValue(int value) override;
    void showBValue(int value) override;

    QRadioButton* globalRadio() const { return m_global; }
    QRadioButton* manualRadio() const { return m_manual; }
    QRadioButton* regionRadio() const { return m_region; }
    QPushButton* defaultsButton() const { return m_defaults; }
    // The channel indexes the slider array directly, so it must be KvGainSliders::Red, Green or
    // Blue; the same holds for gainValue().
    QSlider* gainSlider(int channel) const { return m_gains.slider[channel]; }
    QLabel* gainValue(int channel) const { return m_gains.value[channel]; }

protected:
    void createContent() override;

private slots:
    // Relies on sender() to find the radio, so it is meant to run from a radio's signal and not
    // from a plain call.
    void onWBRadioClicked();

private:
    // The widget pointers stay null until createContent() has run.
    QRadioButton* m_global = nullptr;
    QRadioButton* m_manual = nullptr;
    QRadioButton* m_region = nullptr;
    KvGainSliders m_gains;
    QPushButton* m_defaults = nullptr;
};
