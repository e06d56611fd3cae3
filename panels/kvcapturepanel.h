#pragma once

#include <QString>

#include "camera/cameraparam.h"
#include "camera/cameratypes.h"
#include "panels/kvpanel.h"

class KvCtrlPanel;
class QComboBox;
class QGridLayout;
class QPushButton;
class QVBoxLayout;

// The capture panel family: snapshot and record buttons and the preview and
// snapshot resolution lists of the open camera. The container drives
// whichever variant is shown through these operations; a variant that has no
// such control accepts and ignores the call (queries answer false or 0).
class KvCapturePanel : public KvPanel
{
    Q_OBJECT

public:
    // Control items of setCtrlEnabled.
    enum CtrlItem : int
    {
        ItemSnap = 0,
        ItemRecord = 1,
        ItemSnapRes = 2,
        ItemPreviewRes = 3,
        ItemMode = 4,
        ItemExpTarget = 6,
        ItemExpTime = 7,
        ItemGain = 8,
        ItemSingle = 11,
        ItemLoop = 12,
        ItemSequence = 13,
        ItemTimedCapture = 15,
    };

    explicit KvCapturePanel(QWidget* owner);

    virtual void setCtrlEnabled(int item, bool on);
    virtual void clearResolutions();
    virtual void setAutoExpState(bool on) { Q_UNUSED(on) }
    virtual bool isAutoExp() const { return false; }
    virtual bool isTriggerMode() const { return false; }
    virtual void setExpTarget(int value, int min, int max) { Q_UNUSED(value) Q_UNUSED(min) Q_UNUSED(max) }
    virtual void setExpGain(int value, int min, int max) { Q_UNUSED(value) Q_UNUSED(min) Q_UNUSED(max) }
    virtual void setExpTimeSlider(int position, int min, int max) { Q_UNUSED(position) Q_UNUSED(min) Q_UNUSED(max) }
    virtual void showExpTargetValue(int value) { Q_UNUSED(value) }
    virtual void setExpTimeText(unsigned microseconds) { Q_UNUSED(microseconds) }
    virtual void showExpGainValue(int value) { Q_UNUSED(value) }
    virtual void initTrigger(bool on, const CameraParam* record) { Q_UNUSED(on) Q_UNUSED(record) }
    virtual void setCaptureMode(bool video) { Q_UNUSED(video) }
    virtual void resetTrigger() {}
    virtual void setTriggerTime(quint64 microseconds, int maximum) { Q_UNUSED(microseconds) Q_UNUSED(maximum) }
    virtual void setTriggerSources(int modelFlags, bool ioLineSources) { Q_UNUSED(modelFlags) Q_UNUSED(ioLineSources) }
    virtual void setTriggerSource(int index, bool enabled) { Q_UNUSED(index) Q_UNUSED(enabled) }
    virtual void setTriggerNumber(int count, bool enabled) { Q_UNUSED(count) Q_UNUSED(enabled) }
    virtual int expTimeSliderPos() const { return 0; }
    virtual int expGain() const { return 0; }
    virtual quint64 triggerTime() const { return 0; }
    virtual void setFocusRange(int value, int min, int max) { Q_UNUSED(value) Q_UNUSED(min) Q_UNUSED(max) }
    virtual void setLightRange(int value, int min, int max) { Q_UNUSED(value) Q_UNUSED(min) Q_UNUSED(max) }
    // Null is ignored.
    virtual void setTimedCaptureRunning(const bool* running) { Q_UNUSED(running) }
    virtual int captureInterval() const { return 0; }
    virtual int captureCount() const { return 0; }
    virtual int captureTotalTime() const { return 0; }
    virtual int lightComp() const { return 0; }

    void addPreviewResolution(const QString& text);
    void addSnapResolution(const QString& text);
    void setPreviewResIndex(int index);
    void setSnapResIndex(int index);
    void setRecording(bool recording);
    bool isRecordingShown() const { return m_recordingShown; }

    // Whether the exposure time may be typed in (the container sets it from
    // the camera's record).
    void setExpTimeEditable(bool on) { m_expTimeEditable = on; }
    bool expTimeEditable() const { return m_expTimeEditable; }

    QComboBox* previewResBox() const { return m_previewBox; }
    QComboBox* snapResBox() const { return m_snapBox; }
    QPushButton* snapButton() const { return m_snapButton; }
    QPushButton* recordButton() const { return m_recordButton; }

signals:
    void expPanelHideStatusChanged(int type);
    void curPrevResIndexChanged(int index);
    void curSnapResIndexChanged(int index);
    void clickedBtnCapture(bool checked);
    void clickedBtnRecord(bool checked);
    void sliderPressed();
    void sliderReleased();
    void expTimeSliderReleased();
    void aexpStateChanged(int state);
    void expTgtValueChanged(int value);
    void expTimeValueChanged(int value);
    void expGainValueChanged(int value);
    void captureModeChanged(bool video);
    void trigger(eTriggerType type);
    void triggerTimeChange(qulonglong microseconds);
    void triggerSourceChange(int index);
    void triggerNumberChange(int count);
    void btnOptionClicked();
    void valueExpTimeEdit();
    void focusValueChanged(int value);
    void lightValueChanged(int value);
    void startCapture(bool start);
    void showWatermark(const QString& text);

protected:
    void createNavBar() override;
    // The family's content: the button row, then the two resolution rows in
    // grid, the boxes spanning `span` columns from column 1. Variants build
    // their own content on these.
    void buildButtonRow(QVBoxLayout* layout);
    void addResolutionRows(QGridLayout* grid, int span);
    // Items 0 to 3; other numbers are ignored.
    void setBaseCtrlEnabled(int item, bool on);

    KvCtrlPanel* owner() const;

    QWidget* m_owner = nullptr;
    QComboBox* m_previewBox = nullptr;
    QComboBox* m_snapBox = nullptr;
    QPushButton* m_snapButton = nullptr;
    QPushButton* m_recordButton = nullptr;

private:
    bool m_expTimeEditable = false;
    bool m_recordingShown = false;
};
