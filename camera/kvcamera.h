#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTime>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/pixelhelpers.h"
#include "camera/cameraparam.h"
#include "camera/cameratypes.h"
#include "camera/iocontrolsettings.h"
#include "camera/kvdfc.h"
#include "camera/kvframeratemeter.h"
#include "measure/kvviewtypes.h"

class CEdfProcessor;
class CKvProcessor;
class KvCameraHost;
class KvView;
class QTimer;

// The bitmap header of the frame buffer: 24-bit rows padded to 4 bytes.
struct FrameHeader
{
    int size = 40;
    int width = 0;
    int height = 0;
    int planes = 1;
    int bitCount = 24;
    qint64 imageSize = 0;

    qint64 stride() const { return frameStride24(width); }
    void setSize(int w, int h)
    {
        width = w;
        height = h;
        imageSize = stride() * h;
    }
};

typedef void (*KvHistogramCallback)(const float* grey, const float* blue, const float* green,
                                    const float* red, void* context);

// The one interface through which the program sees a live camera, with the
// machinery all kinds share: the frame buffer and its conversion to top-down
// R,G,B, the parameter records, frame rates, stills and quick saves, video
// recording, time lapse, dark-field correction and the EDF or stitching
// processor. Lives on the GUI thread; results leave only as signals.
class KvCamera : public QObject
{
    Q_OBJECT

public:
    KvCamera();
    ~KvCamera() override;

    // An eCameraKind: 1 USB, 2 network, 3 to 6 the sCMOS product lines.
    virtual eCameraKind cameraKind() const;
    virtual QString title() const;
    virtual QString videoInfoText() const;
    virtual int open();
    virtual bool isColor() const;
    virtual bool hasWBRect() const;
    virtual bool hasExpRect() const;
    virtual void snapToFile(bool save);
    virtual void close();
    // Sends the settings of a record to the device (none when null).
    virtual void applyParams(std::unique_ptr<CameraParam> record);
    virtual void startHistogram(KvHistogramCallback callback, void* context);
    virtual void getAuxRects(QRect* expRect, QRect* wbRect) const;
    virtual double resolutionRatio(int index) const;
    // The still resolution is chosen apart from the preview resolution.
    virtual bool hasOwnStillResolutions() const { return false; }
    virtual void applyIoConfig(const IoControlSettings& settings);
    virtual void resetTriggerCounter();
    virtual void setLightOn(const bool* on);

    // Exposure slider: microseconds on a cube-root scale of milliseconds.
    virtual int expTimeToSliderPos(int microseconds) const;
    virtual int sliderPosToExpTime(int position) const;
    virtual void setExpTimeRange(int minUs, int maxUs, int* sliderMin, int* sliderMax);
    virtual void loadResolutions();
    virtual float temperature() const;
    virtual void startRecord(int width, int height);
    virtual void stopRecord();

    bool isOpen() const { return m_handle != nullptr; }
    // The SDK's handle of the open device (diagnostics and tests).
    void* deviceHandle() const { return m_handle; }
    const CameraParam& currentParams() const { return m_current; }
    const CameraParam& defaultParams() const { return m_defaults; }
    QSize frameSize() const { return QSize(m_header.width, m_header.height); }
    const FrameHeader& frameHeader() const { return m_header; }
    const QVector<QSize>& resolutions() const { return m_resolutions; }
    QSize largestResolution() const;
    bool isProcessing() const { return m_edf != nullptr || m_stitch != nullptr; }
    // True when session is the id of the processor running now: reports
    // still in flight from a processor that has been replaced are dropped.
    bool isCurrentProcessor(std::uint64_t session) const;
    bool isRecording() const;
    bool isAutoCapture() const { return m_autoCapture; }
    float deviceFrameRate() const { return m_deviceFps; }
    float averageFrameRate() const { return m_averageFps; }
    unsigned totalFrames() const { return m_totalFrames; }
    QString videoPath() const { return m_videoPath; }
    // Frames in the file of the running or last recording through the video
    // writer (USB and sCMOS cameras).
    long long recordedFrames() const;
    // Milliseconds between the capture times of the first and the last
    // frame in that file (0 with fewer than two).
    qint64 recordedSpanMs() const;
    // Frames a second the running or last recording's file was opened with
    // (0: the writer chose).
    int recordedFileFps() const { return m_videoFps; }
    // Why the last recording failed and what became of its file, for the
    // message; empty when it did not fail.
    QString recordFailureText() const { return m_recordFailure; }
    // The rate at which the camera takes frames, as far as it is known (0
    // before): a recording's file runs at it.
    double cameraFrameRate() const { return m_cameraRate.rate(); }
    KvDfc* dfc() const { return m_dfc; }

    // Pixels of a still per pixel of the live page: the factor by which the
    // live page's calibration (pixels per metre) is scaled for a still taken
    // at the still resolution, so that a feature measures the same length.
    double stillCalibrationFactor() const;

    // Status texts (read once a second by the control panel).
    QString recordFilePath();
    QString recordInfoText() const;
    QString autoCaptureInfoText() const;
    QString temperatureText(bool withLabel) const;

    // Time lapse.
    void setAutoCapture(bool on);
    void autoCaptureTick();
    // An image of the running time lapse that was not written (no name, a
    // full disk): the series goes on, but its counter counts only the
    // images written. Returns how many this series has lost so far.
    int noteTimeLapseImageLost() { return ++m_autoLost; }
    int timeLapseImagesLost() const { return m_autoLost; }
    // A frame of the running trigger series that was not kept (written to
    // no file): the series' counter counts only the frames kept. Returns how
    // many this series has lost so far; a new series starts from none.
    int noteTriggerFrameLost() { return ++m_triggerLost; }
    int triggerFramesLost() const { return m_triggerLost; }

    // Processing (0 stitching, 1 EDF).
    void toggleProcessing(eAdvMode mode);
    void stopProcessing();

    // Dark-field capture of that many frames; Refused also when the camera
    // is closed, has no frame size yet or no corrector can be made.
    KvDfc::StartResult startDfcCapture(int frames);

    // True while one of the camera's frame or SDK-event handlers runs.
    bool isHandling() const { return m_handlerDepth > 0; }
    // Deletes the (closed) camera once none of its handlers is on the
    // stack: at once (deferred) when none runs, otherwise as soon as the
    // outermost one returns.
    void deleteWhenIdle();

    // A deep RGB888 copy of a top-down R,G,B frame with padded rows.
    static QImage makeImage(const uchar* data, int width, int height);
    // The quick-save writer; false when nothing was written.
    bool saveImage(QImage image);

signals:
    void sendEvent(eEvent event, int value);
    void startedRecVideo(int flag);
    void stopedRecVideo(int flag, QString info);
    void histLevelChanged(ushort* low, ushort* high);
    void imageCaptured(QImage img);
    void imageAutoCaptured(QImage img);
    void multiTriggerd(QImage img);
    void dfcCaptureCallback(int step, int total);
    void auxRectChanged();
    void eventOccurred(uint event, uint value);
    void showStitchImage(void* outData, int outW, int outH, int curW, int curH, int posX, int posY,
                         int quality, float sharpness, bool bupdate, bool bsize);
    void doStitchEvent(int evt);
    void showEdfImage(int result, void* outData, int stride, int outW, int outH, int outType);
    void doEdfEvent(int evt);
    // A failed image write (quick save or time-lapse frame), with the path.
    void saveFailed(QString path);

public slots:
    virtual void onAuxRectChanged(QRect rect, eAuxRectType type);
    virtual void onAuxRectChangedFini(QRect rect, eAuxRectType type);
    virtual void onLevelChanged(ushort* low, ushort* high);
    virtual void onCurHistChanneltIndexChanged(int index);
    virtual void onHistDftClicked(bool checked = false);
    virtual void onHistAutoClicked(bool checked = false);
    virtual void onExpTimeValueChanged(int value);
    virtual void onFocusValueChanged(int value);
    virtual void onLightValueChanged(int value);

    // The remaining panel slots. The control panel's wiring table
    // (panels/kvctrlpanel_wiring.cpp) connects most of them by name, with
    // SIGNAL and SLOT, which works whatever their access.
    virtual pCameraParam loadParamsCfg();
    virtual void saveParamsCfg();
    virtual void onSliderPressed();
    virtual void onSliderReleased();
    virtual void onCurPreviewResIndexChanged(int index);
    virtual void onCurSnapResIndexChanged(int index);
    virtual void onRecordVideoClicked(bool checked = false);
    virtual void onCaptureImageClicked(bool checked = false);
    virtual void onAutoExpStateChanged(int state);
    virtual void onLowLightCompStateChanged(int state);
    virtual void onExpDftClicked(bool checked = false);
    virtual void onExpTgtValueChanged(int value);
    virtual void onExpGainValueChanged(int value);
    virtual void onPanelHideStatusChanged(int type);
    virtual void onAWBStateChanged(int state);
    virtual void onWBClicked(bool checked = false);
    virtual void onWBDftClicked(bool checked = false);
    virtual void onWBTempValueChanged(int value);
    virtual void onWBTintValueChanged(int value);
    virtual void onWBRValueChanged(int value);
    virtual void onWBGValueChanged(int value);
    virtual void onWBBValueChanged(int value);
    virtual void onWBMode(int mode);
    virtual void onColorDftClicked(bool checked = false);
    virtual void onHueValueChanged(int value);
    virtual void onSatValueChanged(int value);
    virtual void onBriValueChanged(int value);
    virtual void onContrastValueChanged(int value);
    virtual void onGammaValueChanged(int value);
    virtual void onLightFrequencyClicked(int index, bool checked = false);
    virtual void onFrameSpeedLevelChanged(int value);
    virtual void onColorModeClicked(int mode, bool checked = false);
    virtual void onSubsampleClicked(int mode, bool checked = false);
    virtual void onBitdepthClicked(int mode, bool checked = false);
    virtual void onGainClicked(int mode, bool checked = false);
    virtual void onVFlipClicked(bool checked = false);
    virtual void onHFlipClicked(bool checked = false);
    virtual void onSharpnessValueChanged(int value);
    virtual void onDenoiseValueChanged(int value);
    virtual void onMiscDftClicked();
    virtual void onCurTabWidgetIndexChanged(int index);
    virtual void onImageCaptured(QImage img);
    virtual void onReceiveFrame(unsigned char* data);
    virtual void onCaptureModeChanged(bool videoMode);
    virtual void onTecStatusChanged(bool on, int target);
    virtual void onTecTempChanged(int target);
    virtual void onFanSpeedLevelChanged(int value);
    virtual void onEventTrigger(eTriggerType type);
    virtual void onTriggerTimeChanged(qulonglong microseconds);
    virtual void onTriggerSourceChanged(int source);
    virtual void onTriggerNumberChanged(int number);
    virtual void onEventCome(uint event, uint param);

    void onShowStitchImage(void* outData, int outW, int outH, int curW, int curH, int posX, int posY,
                           int quality, float sharpness, bool bupdate, bool bsize);
    void onDoStitchEvent(int evt);
    void onShowEdfImage(int result, void* outData, int stride, int outW, int outH, int outType);
    void onDoEdfEvent(int evt);

protected:
    // Marks a frame or SDK-event handler of the camera for its lifetime.
    class HandlerScope
    {
    public:
        explicit HandlerScope(KvCamera* camera);
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        KvCamera* m_camera;
    };

    // Runs report with the camera host once control is back in the event
    // loop: messages found inside a handler never open a modal box under
    // it. The report must not use the camera, which may be gone by then.
    static void reportLater(std::function<void(KvCameraHost*)> report);

    // Frame pipeline steps.
    // A converted (top-down R,G,B) frame to the current page.
    void showOnLiveView(const uchar* data, int width, int height);
    // The conversion and showOnLiveView of the raw frame in the frame
    // buffer (bottom-up B,G,R), after the steps that read it raw: the live
    // page converts it while it copies it into its canvas, and the buffer is
    // then converted in place only when a later step reads it (rgbData);
    // other pages get the frame converted.
    void showRawOnLiveView(uchar* data, int width, int height);
    // data as top-down R,G,B: the frame buffer is converted in place first
    // when it still holds the raw frame that the live page showed.
    const uchar* rgbData(const uchar* data);
    // The frame buffer as top-down R,G,B (see rgbData).
    uchar* rgbFrame();
    void emitCaptureIfRequested(const uchar* data, int width, int height);
    void saveIfRequested(const uchar* data, int width, int height);
    void pushToProcessor(const uchar* data, int width, int height, int bits);
    // A raw frame to the running recording; captureMs: when the camera took
    // it (milliseconds on a clock that does not go back). A frame taken
    // before the file was open is not part of the recording.
    void writeVideoFrame(const uchar* data, int width, int height, qint64 captureMs);
    // The time, on the clock of the capture times the camera hands to
    // writeVideoFrame, from which on the frames it takes are new; called
    // once the recording's file is open (camera mutex held). The default
    // lets every frame in.
    virtual qint64 captureClockNowMs();
    // The recording failed: keeps the message's text (the reason, and the
    // file if one is left) and emits the signal that reports it.
    void reportRecordFailure(eRecordFault fault, bool started);
    // The reason a video writer's or recorder's failure result stands for.
    static eRecordFault recordFaultOf(int result);
    // Closes the video writer's file (camera mutex held): the writer's result.
    int closeVideoLocked();
    // Raw bottom-up B,G,R frame to top-down R,G,B, in place.
    static void convertFrame(uchar* data, int width, int height);
    // A rectangle of inclusive pixel edges as the other side of the active
    // flips sees it (page to device and back): x becomes width - 1 - x, y
    // becomes height - 1 - y. Its own inverse; an invalid rectangle stays.
    static QRect mirroredRect(const QRect& rect, QSize frame, bool horizontal, bool vertical);

    // Frame buffer of at least the header's size (and of `capacity` bytes);
    // false when it cannot be allocated.
    bool allocateFrame(int width, int height, qint64 capacity = 0);
    void freeFrame();
    uchar* frameData() { return m_frame.empty() ? nullptr : m_frame.data(); }
    qint64 frameCapacity() const { return qint64(m_frame.size()); }
    void restartStream();
    void startStreamTimer();

    // The dark-field corrector's report (progress or the finished frame).
    static void dfcProgress(void* context, int step, int total, const uchar* darkFrame);
    void deleteDfc();

    void onProcessingError();
    void startStitching();
    void startEdf();
    void stopStitching();
    void releaseStitchPage();
    void stopEdf();
    void pushEdfFrame(const uchar* data, int width, int height, int bits);
    void lightOnTick();
    void startLightTimer();

    KvDfc* m_dfc = nullptr;
    std::vector<uchar> m_frame;
    // Size of the raw frame the buffer still holds; empty once converted.
    QSize m_rawFrame;
    FrameHeader m_header;
    CameraParam m_defaults;
    CameraParam m_current;
    QElapsedTimer m_streamTimer;
    unsigned m_totalFrames = 0;
    float m_deviceFps = 25.0f;
    float m_averageFps = 0.0f;
    bool m_stillMatchesPreview = true;
    bool m_captureRequested = false;
    bool m_autoCapture = false;
    bool m_recording = false;
    bool m_saveRequested = false;
    bool m_sliderDrag = false;
    int m_expMinUs = 0;
    int m_expMaxUs = 0;
    int m_sliderMin = 0;
    int m_sliderMax = 0;
    int m_autoCount = 0;
    int m_autoSeconds = 0;
    int m_autoLost = 0;
    int m_triggerLost = 0;
    QVector<QSize> m_resolutions;
    void* m_video = nullptr;
    QSize m_videoSize;
    int m_videoFps = 0;
    QTime m_recordStart;
    QString m_videoPath;
    QString m_recordFailure;
    long long m_videoFrames = 0;
    qint64 m_recordFromMs = 0; // see captureClockNowMs
    qint64 m_firstWrittenMs = 0, m_lastWrittenMs = 0;
    // Fed by each kind's frame handler with the frames' numbers and capture times.
    KvFrameRateMeter m_cameraRate;
    mutable std::mutex m_mutex;
    CEdfProcessor* m_edf = nullptr;
    CKvProcessor* m_stitch = nullptr;
    QTimer* m_autoTimer = nullptr;
    QTimer* m_lightTimer = nullptr;
    std::vector<uchar> m_edfResult;
    // The page of the running processing; cleared when its tab closes.
    QPointer<KvView> m_processPage;
    void* m_handle = nullptr;
    int m_handlerDepth = 0;
    bool m_deleteWhenIdle = false;
};
