#pragma once

#include "camera/kvcamera.h"
#include "camera/kvframenoticegate.h"
#include "kovracam_api.h"

// A USB camera driven through the USB camera SDK in pull mode. The SDK's
// callback only emits eventOccurred, which reaches onEventCome queued on the
// GUI thread: there live frames and stills are pulled and sent down the
// frame road, and device state changes become events.
class KvUCamera : public KvCamera
{
    Q_OBJECT

public:
    explicit KvUCamera(const UsbDeviceInfo& info);
    ~KvUCamera() override;

    eCameraKind cameraKind() const override { return eCameraUsb; }
    QString title() const override;
    QString videoInfoText() const override;
    int open() override;
    bool isColor() const override;
    bool hasWBRect() const override { return true; }
    bool hasExpRect() const override { return true; }
    void snapToFile(bool save) override;
    void close() override;
    void applyParams(std::unique_ptr<CameraParam> record) override;
    void startHistogram(KvHistogramCallback callback, void* context) override;
    void getAuxRects(QRect* expRect, QRect* wbRect) const override;
    double resolutionRatio(int index) const override;
    bool hasOwnStillResolutions() const override { return m_stillMatchesPreview; }
    void applyIoConfig(const IoControlSettings& settings) override;
    void resetTriggerCounter() override;
    void setLightOn(const bool* on) override;
    void loadResolutions() override;
    float temperature() const override;

    // The settings group: the display name.
    QByteArray settingsGroup() const;
    const UsbDeviceInfo& deviceInfo() const { return m_info; }
    bool inTriggerMode() const { return m_captureMode == eCaptureTrigger; }
    // One I/O-control value as the device reports it (a GET code); -1 when
    // the device gives none.
    int readIoControl(unsigned line, unsigned code) const;
    int sequenceCount() const { return m_seqCount; }
    // The library's number of the last frame pulled; -1 when it gives none.
    qint64 lastFrameNumber() const { return m_haveSeq ? qint64(m_lastSeq) : -1; }
    // Frames pulled from the device since the stream (re)started.
    unsigned pulledFrames() const { return m_ownFrames; }
    bool hasTriggerTimer() const { return m_triggerTimer != 0; }

    // Reads both rectangles back from the device (into image pixels).
    void readAuxRects();
    void loadAuxRects();

    // Option 17 for a frame of that many pixels.
    static int bandwidthFor(qint64 pixels);

public slots:
    void onAuxRectChanged(QRect rect, eAuxRectType type) override;
    void onLevelChanged(ushort* low, ushort* high) override;
    void onCurHistChanneltIndexChanged(int index) override;
    void onHistDftClicked(bool checked = false) override;
    void onHistAutoClicked(bool checked = false) override;
    void onExpTimeValueChanged(int value) override;
    void onFocusValueChanged(int value) override;
    void onLightValueChanged(int value) override;
    pCameraParam loadParamsCfg() override;
    void saveParamsCfg() override;
    void onCurPreviewResIndexChanged(int index) override;
    void onCurSnapResIndexChanged(int index) override;
    void onRecordVideoClicked(bool checked = false) override;
    void onCaptureImageClicked(bool checked = false) override;
    void onAutoExpStateChanged(int state) override;
    void onExpTgtValueChanged(int value) override;
    void onExpGainValueChanged(int value) override;
    void onPanelHideStatusChanged(int type) override;
    void onWBClicked(bool checked = false) override;
    void onWBDftClicked(bool checked = false) override;
    void onWBTempValueChanged(int value) override;
    void onWBTintValueChanged(int value) override;
    void onColorDftClicked(bool checked = false) override;
    void onHueValueChanged(int value) override;
    void onSatValueChanged(int value) override;
    void onBriValueChanged(int value) override;
    void onContrastValueChanged(int value) override;
    void onGammaValueChanged(int value) override;
    void onLightFrequencyClicked(int index, bool checked = false) override;
    void onFrameSpeedLevelChanged(int value) override;
    void onColorModeClicked(int mode, bool checked = false) override;
    void onSubsampleClicked(int mode, bool checked = false) override;
    void onBitdepthClicked(int mode, bool checked = false) override;
    void onGainClicked(int mode, bool checked = false) override;
    void onVFlipClicked(bool checked = false) override;
    void onHFlipClicked(bool checked = false) override;
    void onSharpnessValueChanged(int value) override;
    void onDenoiseValueChanged(int value) override;
    void onMiscDftClicked() override;
    void onCaptureModeChanged(bool videoMode) override;
    void onTecStatusChanged(bool on, int target) override;
    void onTecTempChanged(int target) override;
    void onFanSpeedLevelChanged(int value) override;
    void onEventTrigger(eTriggerType type) override;
    void onTriggerTimeChanged(qulonglong microseconds) override;
    void onTriggerSourceChanged(int source) override;
    void onTriggerNumberChanged(int number) override;
    void onEventCome(uint event, uint param) override;

signals:
    // The one-shot white balance's result, from an SDK thread.
    void awbDone(int temperature, int tint);

private slots:
    void onAwbResult(int temperature, int tint);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // The values of KOVRACAM_OPTION_TRIGGER.
    enum TriggerOption : int
    {
        kTriggerOptionVideo = 0,
        kTriggerOptionSoftware = 1,
        kTriggerOptionExternal = 2,
    };

    static void sdkCallback(unsigned event, void* context);
    static void awbCallback(int temperature, int tint, void* context);

    quint64 modelFlags() const { return m_info.model ? m_info.model->flag : 0; }
    // flag: one of the KOVRACAM_FLAG_* bits.
    bool hasFlag(quint64 flag) const { return (modelFlags() & flag) != 0; }
    unsigned ioLines() const { return m_info.model ? m_info.model->ioctrol : 0; }
    bool isSoftwareSource() const;
    bool isMonochromeModel() const { return hasFlag(KOVRACAM_FLAG_MONO); }
    int putOption(unsigned option, int value);
    int getOption(unsigned option, int* value) const;
    int ioControl(unsigned line, unsigned code, int value, int* out = nullptr);
    bool flips(bool* h, bool* v) const;
    QSize deviceSize() const;
    // Makes the frame buffer fit the device's frame; false when it cannot.
    bool fitFrameBuffer(int width, int height);
    // A live frame's number and capture time, as far as the library gives them.
    struct FrameStamp
    {
        bool hasNumber = false;
        bool hasTime = false;
        quint64 number = 0;
        quint64 timeUs = 0;
    };
    // Pulls the new live frame into the frame buffer; false when there is
    // none (or it is one already handled).
    bool pullFrame(unsigned* width, unsigned* height, FrameStamp* stamp);
    bool isRepeat(const KovracamFrameInfoV2& info) const;
    qint64 captureClockNowMs() override;
    void handleLiveFrame();
    void handleStill();
    void triggerBookkeeping();
    void stopTriggerTimer();
    void writeAuxRect(const QRect& rect, eAuxRectType type);

    UsbDeviceInfo m_info;
    KvFrameNoticeGate m_frameNotices;
    QRect m_wbRect;
    QRect m_expRect;
    unsigned m_ownFrames = 0;
    eCaptureMode m_captureMode = eCaptureVideo;
    eTriggerType m_triggerType = eTriggerStop;
    int m_seqCount = 0;
    int m_triggerTimer = 0;
    qint64 m_maxFrameBytes = 0;
    // The number of the last frame pulled, when the library numbers them.
    uint32_t m_lastSeq = 0;
    bool m_haveSeq = false;
    // Frames the camera took from the one pulled before to the last one.
    int m_seqStep = 1;
};
