/*
 * Joins a form of sliders, radios and spin boxes to the rest of the program in two directions.
 * Camera state comes in through the overridden setters, and user changes leave as signals. The
 * series values are not sent along when a capture starts: the capture getters work them out from
 * the widgets whenever they are asked. The widgets are thus the working state, and the settings
 * store only holds a copy between runs. The setters and getters use the widget pointers unchecked,
 * so the content must be built before they are called.
 */
#pragma once

#include "panels/kvoemcapturepanel.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;

// The customer edition's capture panel: motor focus, the light level, a
// timed capture series (continuous, counted or time-limited, with an
// optional light lead) and a date/time/temperature watermark refreshed every
// second. Its values are kept at the top level of the settings store.
class KvOemCapturePanel_MORWEN : public KvOemCapturePanel
{
    Q_OBJECT

public:
    explicit KvOemCapturePanel_MORWEN(QWidget* owner);
    ~KvOemCapturePanel_MORWEN() override;

    void setCtrlEnabled(int item, bool on) override;
    void setFocusRange(int value, int min, int max) override;
    void setLightRange(int value, int min, int max) override;
    // The flag is read during the call; a null pointer means no news and changes nothing.
    void setTimedCaptureRunning(const bool* running) override;
    // In seconds, put together from the minutes and seconds boxes.
    int captureInterval() const override;
    // 0 unless the mode is SeriesCounted, so a count left in the box has no effect on other modes.
    int captureCount() const override;
    // In seconds; 0 unless the mode is SeriesTimed.
    int captureTotalTime() const override;
    // 0 while the light lead is unticked, whatever its box shows.
    int lightComp() const override;

    // How a timed capture ends ("OemCaptureMode").
    enum SeriesMode : int
    {
        // These numbers are written to the settings, so renumbering them changes what stored
        // values mean.
        SeriesContinuous = 0, // when stopped
        SeriesCounted = 1,    // after the frame count
        SeriesTimed = 2,      // after the total time
    };
    void setSeriesMode(SeriesMode mode);
    SeriesMode seriesMode() const { return m_seriesMode; }
    void updateWatermark();

    QSlider* focusSlider() const { return m_focusSlider; }
    QSlider* lightSlider() const { return m_lightSlider; }
    QLabel* lightValueLabel() const { return m_lightValue; }
    // The index is not checked and must be 0 to 3.
    QPushButton* focusButton(int i) const { return m_focusButtons[i]; } // coarse +, coarse -, fine +, fine -
    QSpinBox* intervalMinutesBox() const { return m_intervalMin; }
    QSpinBox* intervalSecondsBox() const { return m_intervalSec; }
    QRadioButton* continuousButton() const { return m_continuous; }
    QRadioButton* countButton() const { return m_countMode; }
    QRadioButton* totalTimeButton() const { return m_totalMode; }
    QSpinBox* countBox() const { return m_count; }
    QSpinBox* totalHoursBox() const { return m_totalHours; }
    QSpinBox* totalMinutesBox() const { return m_totalMinutes; }
    QCheckBox* lightLeadBox() const { return m_lightLead; }
    QSpinBox* leadTimeBox() const { return m_leadTime; }
    QPushButton* startButton() const { return m_start; }
    QCheckBox* dateBox() const { return m_dateBox; }
    QCheckBox* timeBox() const { return m_timeBox; }
    QCheckBox* temperatureBox() const { return m_tempBox; }

protected:
    void createContent() override;

private slots:
    void onCoarseAddCkbClicked();
    void onCoarseReduceCkbClicked();
    void onFineAddCkbClicked();
    void onFineReduceCkbClicked();
    void onFocusSliderReleased();
    void onLightSliderMoved(int value);
    void onCapModeRadioClicked();
    void onCapCompCkbClicked();
    void onCapBtnClicked();
    void onInfoCkbClicked();
    void onInfoTimeout();

private:
    void stepFocus(int step);
    void loadSettings();
    void saveSettings();
    QWidget* buildFocusGroup();
    QWidget* buildLightGroup();
    QWidget* buildSeriesGroup();
    QWidget* buildWatermarkGroup();

    // Both steps are in slider units and are negated for the reduce buttons.
    static constexpr int kCoarseStep = 10;
    static constexpr int kFineStep = 2;

    QPushButton* m_focusButtons[4] = {};
    QSlider* m_focusSlider = nullptr;
    QLabel* m_lightValue = nullptr;
    QSlider* m_lightSlider = nullptr;
    QSpinBox* m_intervalMin = nullptr;
    QSpinBox* m_intervalSec = nullptr;
    QRadioButton* m_continuous = nullptr;
    QRadioButton* m_countMode = nullptr;
    QSpinBox* m_count = nullptr;
    QRadioButton* m_totalMode = nullptr;
    QSpinBox* m_totalHours = nullptr;
    QSpinBox* m_totalMinutes = nullptr;
    QCheckBox* m_lightLead = nullptr;
    QSpinBox* m_leadTime = nullptr;
    QPushButton* m_start = nullptr;
    // These three labels show the current values whether or not the matching box is ticked; the
    // boxes only choose what goes into the watermark text.
    QLabel* m_dateValue = nullptr;
    QLabel* m_timeValue = nullptr;
    QLabel* m_tempValue = nullptr;
    QCheckBox* m_dateBox = nullptr;
    QCheckBox* m_timeBox = nullptr;
    QCheckBox* m_tempBox = nullptr;
    QLabel* m_focusMaxLabel = nullptr;
    QLabel* m_focusMinLabel = nullptr;
    QTimer* m_clock = nullptr;
    SeriesMode m_seriesMode = SeriesContinuous;
    // Level read from the settings; a negative value means none is stored, and the level passed to
    // setLightRange is then used.
    int m_storedLightLevel = -1;
};
