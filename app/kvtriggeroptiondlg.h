#pragma once

#include <QDialog>

#include "base/appsettings.h"
#include "camera/iocontrolsettings.h"

class KvSavePanel;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

// The options of a camera's trigger mode: what happens to the frames of a
// trigger sequence (show, open as pages, write to files named by the page's
// own save panel), and the camera's I/O lines. Made once by the main window,
// loaded before each run; its values are taken back only on acceptance.
class KvTriggerOptionDlg : public QDialog
{
    Q_OBJECT

public:
    explicit KvTriggerOptionDlg(QWidget* parent = nullptr);

    void setShowMode(eTriggerShowMode mode);
    eTriggerShowMode showMode() const { return m_showMode; }
    void setIoPageVisible(bool visible);
    bool ioPageVisible() const { return m_ioPageVisible; }
    void setIoSettings(const IoControlSettings& settings);
    IoControlSettings ioSettings() const { return m_io; }
    KvSavePanel* savePanel() const { return m_savePanel; }

    // The controls, for the tests: the lists and boxes by their field.
    QTabWidget* tabs() const { return m_tabs; }
    QComboBox* lineSelectorList() const { return m_lineSelector; }
    QComboBox* gpioModeList() const { return m_gpioMode; }
    QComboBox* outputInverterList() const { return m_outputInverter; }
    QComboBox* inputActivationList() const { return m_inputActivation; }
    QComboBox* outputModeList() const { return m_outputMode; }
    QComboBox* strobeDelayModeList() const { return m_strobeDelayMode; }
    QComboBox* counterSourceList() const { return m_counterSource; }
    QComboBox* psSourceList() const { return m_psSource; }
    QSpinBox* debouncerBox() const { return m_debouncer; }
    QSpinBox* triggerDelayBox() const { return m_triggerDelay; }
    QSpinBox* strobeDelayBox() const { return m_strobeDelay; }
    QSpinBox* strobeDurationBox() const { return m_strobeDuration; }
    QSpinBox* userValueBox() const { return m_userValue; }
    QSpinBox* counterValueBox() const { return m_counterValue; }
    QLabel* formatLabel() const { return m_format; }
    QPushButton* resetButton() const { return m_reset; }
    QButtonGroup* modeButtons() const { return m_modeGroup; }

signals:
    void counterReset();

public slots:
    void onTriggerModeClicked(int index);
    void onLsComboIndexChanged(int index);
    void onGmComboIndexChanged(int index);
    void onOmComboIndexChanged(int index);
    void onAccept();

private:
    QWidget* buildSequencePage();
    QWidget* buildIoPage();
    void setInputSide(bool on);
    void setOutputSide(bool on);
    void setStrobeControls(bool on);

    eTriggerShowMode m_showMode = eTriggerShowLive;
    bool m_ioPageVisible = true;
    IoControlSettings m_io;

    QTabWidget* m_tabs = nullptr;
    QWidget* m_ioPage = nullptr;
    QButtonGroup* m_modeGroup = nullptr;
    KvSavePanel* m_savePanel = nullptr;
    QComboBox* m_lineSelector = nullptr;
    QComboBox* m_gpioMode = nullptr;
    QComboBox* m_outputInverter = nullptr;
    QComboBox* m_inputActivation = nullptr;
    QComboBox* m_outputMode = nullptr;
    QComboBox* m_strobeDelayMode = nullptr;
    QComboBox* m_counterSource = nullptr;
    QComboBox* m_psSource = nullptr;
    QSpinBox* m_debouncer = nullptr;
    QSpinBox* m_triggerDelay = nullptr;
    QSpinBox* m_strobeDelay = nullptr;
    QSpinBox* m_strobeDuration = nullptr;
    QSpinBox* m_userValue = nullptr;
    QSpinBox* m_counterValue = nullptr;
    QLabel* m_format = nullptr;
    QPushButton* m_reset = nullptr;
};
