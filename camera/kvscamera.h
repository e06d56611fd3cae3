#pragma once

#include <QPair>
#include <QRect>

#include <atomic>
#include <mutex>
#include <vector>

#include "camera/kvcamera.h"
#include "camera/kvonepushbalance.h"

class KVSCMOSWIN;
class QTimer;

// An sCMOS camera on one open KVSCMOSWIN device. Frames arrive on the
// device's streaming thread (onImageCome, a direct connection), which only
// copies the frame into the camera's buffer under the frame lock, applies
// the flips the device cannot do and queues one hand-over; the rest of the
// frame's road runs on the GUI thread on a copy taken under the lock. The
// device is polled every 500 ms while automatic exposure or white balance
// runs. The two rectangles are stored per camera in per mille of the frame.
class KvSCamera : public KvCamera
{
    Q_OBJECT

public:
    // (device path, display name) of the device list entry.
    explicit KvSCamera(const QPair<QString, QString>& device);
    ~KvSCamera() override;

    eCameraKind cameraKind() const override;
    QString title() const override;
    int open() override;
    bool isColor() const override;
    bool hasWBRect() const override;
    bool hasExpRect() const override;
    void snapToFile(bool save) override;
    void close() override;
    void applyParams(std::unique_ptr<CameraParam> record) override;
    void getAuxRects(QRect* expRect, QRect* wbRect) const override;
    void loadResolutions() override;
    int expTimeToSliderPos(int microseconds) const override;
    int sliderPosToExpTime(int position) const override;
    void setExpTimeRange(int minUs, int maxUs, int* sliderMin, int* sliderMax) override;

    KVSCMOSWIN* device() const { return m_device; }
    QString devicePath() const { return m_path; }
    QString displayName() const { return m_name; }
    QByteArray settingsGroup() const { return m_name.toUtf8(); }
    bool deviceCannotFlipV() const { return m_cannotFlipV; }
    bool deviceCannotFlipH() const { return m_cannotFlipH; }
    // A one-push white balance is under way (it runs over a few frames).
    bool isBalancingOnce() const { return m_onePush.isRunning(); }

    // The camera's panel index of the mains frequency (0 60 Hz, 1 50 Hz,
    // 2 DC) to the device's index and back; each is its own inverse.
    static int deviceFrequencyIndex(int panelIndex);
    static int panelFrequencyIndex(int deviceIndex);
    // Per mille of a frame size to an edge and back; saving what was loaded
    // gives the stored value again.
    static int edgeFromPerMille(int perMille, int size);
    static int perMilleFromEdge(int edge, int size);

public slots:
    void onAuxRectChanged(QRect rect, eAuxRectType type) override;
    void onExpTimeValueChanged(int value) override;
    void onPanelHideStatusChanged(int type) override;
    pCameraParam loadParamsCfg() override;
    void saveParamsCfg() override;
    void onCurPreviewResIndexChanged(int index) override;
    void onRecordVideoClicked(bool checked = false) override;
    void onCaptureImageClicked(bool checked = false) override;
    void onAutoExpStateChanged(int state) override;
    void onExpDftClicked(bool checked = false) override;
    void onExpTgtValueChanged(int value) override;
    void onExpGainValueChanged(int value) override;
    void onAWBStateChanged(int state) override;
    void onWBClicked(bool checked = false) override;
    void onWBDftClicked(bool checked = false) override;
    void onWBTempValueChanged(int value) override;
    void onWBRValueChanged(int value) override;
    void onWBGValueChanged(int value) override;
    void onWBBValueChanged(int value) override;
    void onColorDftClicked(bool checked = false) override;
    void onHueValueChanged(int value) override;
    void onSatValueChanged(int value) override;
    void onBriValueChanged(int value) override;
    void onContrastValueChanged(int value) override;
    void onGammaValueChanged(int value) override;
    void onLightFrequencyClicked(int index, bool checked = false) override;
    void onColorModeClicked(int mode, bool checked = false) override;
    void onVFlipClicked(bool checked = false) override;
    void onHFlipClicked(bool checked = false) override;
    void onWBMode(int mode) override;
    void onSharpnessValueChanged(int value) override;
    void onDenoiseValueChanged(int value) override;
    void onMiscDftClicked() override;

    // Streaming thread.
    void onImageCome(void* data, int w, int h);
    void onMonitor();

private:
    qint64 captureClockNowMs() override;
    void loadAuxRects();
    void refreshAuxRects();
    // A page rectangle as the device sees it under the flips in force, and back.
    QRect deviceSideRect(const QRect& rect) const;
    // Queued by name from the streaming thread: the call event is Qt's own.
    // A queued lambda would leave its slot object, built in our code, to a
    // hand-over through Qt's event lock, which ThreadSanitizer cannot see.
    Q_INVOKABLE void handleFrame();
    // The buffers of a frame size, under the frame lock; false when they
    // cannot be allocated.
    bool resizeFrame(QSize size);
    void updateSoftFlips();
    bool supported(int entry) const { return m_current[entry].supported; }
    // Stores, writes (when writable) and reports one setting.
    void setEntry(int entry, int value, int (KVSCMOSWIN::*write)(int), eEvent event);
    // A white-balance gain from the panel; one set by hand while automatic
    // balance runs switches it off (takeGainsFromAutomatic), so that it
    // takes effect and is kept.
    void setGainByHand(int entry, int value, int (KVSCMOSWIN::*write)(int), eEvent event);
    void takeGainsFromAutomatic(int byHand);
    void fillRange(CameraParam& r, int entry, int (KVSCMOSWIN::*range)(int*, int*, int*), bool has);
    void pollEntry(int entry, int value, eEvent event);
    // Reads back the colour temperature and gains the device uses and
    // reports each change.
    void pollWhiteBalance();
    // The one-push white balance (kvscamera_balance.cpp), on the GUI
    // thread: a step on each frame taken with the gains last written, then
    // the gains the device holds reported.
    void stepBalanceOnce(const uchar* rgb, int width, int height, quint64 frame);
    void writeBalanceGains();
    void endBalanceOnce();
    // A gain, the automatic balance or the mode set otherwise ends a
    // one-push balance where it is.
    void stopBalanceOnce() { m_onePush.cancel(); }

    QString m_path;
    QString m_name;
    KVSCMOSWIN* m_device = nullptr;
    QRect m_expRect;
    QRect m_wbRect;
    // The white-balance rectangle as the device was given it.
    QRect m_wbDeviceRect;
    QTimer* m_monitor = nullptr;
    bool m_cannotFlipV = false;
    bool m_cannotFlipH = false;

    // Shared with the streaming thread, under m_frameLock.
    std::mutex m_frameLock;
    bool m_streaming = false;
    bool m_pending = false;
    bool m_handoverQueued = false;
    // Capture time of the pending frame (steady clock, ms) and the frames
    // that came since the stream started, handed over or not.
    qint64 m_pendingMs = 0;
    quint64 m_arrived = 0;
    // The number (in m_arrived) of the pending frame.
    quint64 m_pendingNo = 0;
    std::atomic<bool> m_softVFlip {false};
    std::atomic<bool> m_softHFlip {false};
    // The GUI thread's copy of the pending frame.
    std::vector<uchar> m_work;
    // The one-push balance, and the last frame number that may still have
    // been taken with the gains before its last write.
    KvOnePushBalance m_onePush;
    quint64 m_onePushAfter = 0;
    // Converted exposure limits of the slider without extension unit.
    int m_expLowConv = 0;
    int m_expHighConv = 0;
};
