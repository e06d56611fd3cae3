#pragma once

#include "panels/kvcapturepanel.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;

// The capture panel of a USB camera with a trigger mode: video mode with the
// exposure controls (auto exposure, target, time, gain) or trigger mode with
// source, trigger time, frame count and the single, loop and sequence
// buttons. Trigger starts and stops go to the container, which checks them.
class KvTriggerPanel : public KvCapturePanel
{
    Q_OBJECT

public:
    explicit KvTriggerPanel(QWidget* owner);

    void setCtrlEnabled(int item, bool on) override;
    void setAutoExpState(bool on) override;
    bool isAutoExp() const override;
    bool isTriggerMode() const override;
    void setExpTarget(int value, int min, int max) override;
    void setExpGain(int value, int min, int max) override;
    void setExpTimeSlider(int position, int min, int max) override;
    void showExpTargetValue(int value) override;
    void setExpTimeText(unsigned microseconds) override;
    void showExpGainValue(int value) override;
    void initTrigger(bool on, const CameraParam* record) override;
    void setCaptureMode(bool video) override;
    void resetTrigger() override;
    void setTriggerTime(quint64 microseconds, int maximum) override;
    void setTriggerSources(int modelFlags, bool ioLineSources) override;
    // Selects the entry of that source number (not a place in the box).
    void setTriggerSource(int source, bool enabled) override;
    void setTriggerNumber(int count, bool enabled) override;
    int expTimeSliderPos() const override;
    int expGain() const override;
    quint64 triggerTime() const override;

    // The exposure-time button's text for a time.
    static QString expTimeText(unsigned microseconds);

    bool isTriggerRunning() const { return m_triggerRunning; }
    QCheckBox* autoExpBox() const { return m_autoExp; }
    QSlider* targetSlider() const { return m_targetSlider; }
    QSlider* expTimeSlider() const { return m_expTimeSlider; }
    QSlider* gainSlider() const { return m_gainSlider; }
    QPushButton* expTimeButton() const { return m_expTimeButton; }
    QLabel* gainValueLabel() const { return m_gainValue; }
    QLabel* targetValueLabel() const { return m_targetValue; }
    QRadioButton* videoModeButton() const { return m_videoMode; }
    QRadioButton* triggerModeButton() const { return m_triggerMode; }
    QComboBox* sourceBox() const { return m_sourceBox; }
    // The source number of the selected entry, -1 when none is.
    int currentSource() const;
    // Hours, minutes, seconds, milliseconds, microseconds.
    QSpinBox* unitBox(int i) const { return m_units[i]; }
    QPushButton* singleButton() const { return m_single; }
    QPushButton* loopButton() const { return m_loop; }
    QPushButton* sequenceButton() const { return m_sequence; }
    QPushButton* optionButton() const { return m_option; }
    QSpinBox* frameCountBox() const { return m_frameCount; }
    QGroupBox* videoGroup() const { return m_videoGroup; }
    QGroupBox* triggerGroup() const { return m_triggerGroup; }

protected:
    void createContent() override;
    void onCollapseChanged() override;

private slots:
    void onExpGainValueChanged(int value);
    void onExpTgtValueChanged(int value);
    void onExpTimeValueChanged(int value);
    void onTriggerTimeChanged(int);
    void onTriggerSourceChanged(int index);
    void onBtnSingleClicked();
    void onBtnLoopClicked();
    void onBtnSeqClicked();

private:
    bool softwareSelected(int source) const;
    int sourceAt(int index) const;
    void enableTriggerTimeUnits(quint64 maximum);
    // Press of a trigger button: toggles the shared run flag.
    void toggleRun(QPushButton* button, const char* idleText, eTriggerType type);

    bool m_triggerRunning = false;
    bool m_ioLineSources = false;
    quint64 m_maxTriggerTime = 0;

    QCheckBox* m_autoExp = nullptr;
    QLabel* m_targetLabel = nullptr;
    QSlider* m_targetSlider = nullptr;
    QLabel* m_targetValue = nullptr;
    QLabel* m_expTimeLabel = nullptr;
    QLabel* m_triggerTimeLabel = nullptr;
    QSlider* m_expTimeSlider = nullptr;
    QPushButton* m_expTimeButton = nullptr;
    QLabel* m_gainLabel = nullptr;
    QSlider* m_gainSlider = nullptr;
    QLabel* m_gainValue = nullptr;
    QRadioButton* m_videoMode = nullptr;
    QRadioButton* m_triggerMode = nullptr;
    QComboBox* m_sourceBox = nullptr;
    QSpinBox* m_units[5] = {};
    QPushButton* m_single = nullptr;
    QPushButton* m_loop = nullptr;
    QPushButton* m_sequence = nullptr;
    QPushButton* m_option = nullptr;
    QSpinBox* m_frameCount = nullptr;
    QGroupBox* m_videoGroup = nullptr;
    QGroupBox* m_triggerGroup = nullptr;
};
