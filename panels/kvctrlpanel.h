#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>

#include "camera/cameraparam.h"
#include "camera/cameratypes.h"
#include "camera/iocontrolsettings.h"
#include "measure/kvviewtypes.h"
#include "panels/kvcamlist.h"
#include "panels/kvctrltypes.h"

class KvAWBPanel;
class KvBitdepthPanel;
class KvCamera;
class KvCamListPanel;
class KvCapturePanel;
class KvChromaPanel;
class KvColorPanel;
class KvDfcPanel;
class KvExpPanel;
class KvFlipPanel;
class KvFramePanel;
class KvGainPanel;
class KvHistPanel;
class KvLLExpPanel;
class KvMiscPanel;
class KvNCapturePanel;
class KvNExpPanel;
class KvOemCapturePanel_MORWEN;
class KvPanel;
class KvPanelHost;
class KvPowerPanel;
class KvRGBWBPanel;
class KvROIWBPanel;
class KvSamplePanel;
class KvTecPanel;
class KvTriggerPanel;
class KvTWBPanel;
class KvView;
class KvWBPanel;
class QDialog;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// The widget of the side dock: the camera list and every camera control
// panel in one scrollable column. It enumerates the cameras, creates, opens,
// owns and closes the one live camera, chooses the panel variants for it,
// wires panels and camera, follows the camera's events and carries out the
// panels' actions. It reaches the window around it through KvPanelHost.
class KvCtrlPanel : public QWidget
{
    Q_OBJECT

public:
    // firm: the edition's firm constant; "Morwen" adds the customer capture panel.
    explicit KvCtrlPanel(QWidget* parent = nullptr, const char* firm = nullptr);
    ~KvCtrlPanel() override;

    // Every panel in column order; the main window walks it to fold and
    // unfold the side dock.
    const QList<KvPanel*>& panels() const { return m_allPanels; }
    // The panels not hidden after the last choice of variants.
    const QList<KvPanel*>& visiblePanels() const { return m_visiblePanels; }
    KvCamListPanel* camListPanel() const { return m_camList; }

    // The panels (current variants first).
    KvCapturePanel* capturePanel() const { return m_capture; }
    KvNCapturePanel* plainCapturePanel() const { return m_plainCapture; }
    KvTriggerPanel* triggerPanel() const { return m_triggerCapture; }
    KvOemCapturePanel_MORWEN* customerCapturePanel() const { return m_oemCapture; }
    KvExpPanel* expPanel() const { return m_exp; }
    KvWBPanel* wbPanel() const { return m_wb; }
    KvChromaPanel* chromaPanel() const { return m_chroma; }
    KvColorPanel* colorPanel() const { return m_color; }
    KvPowerPanel* powerPanel() const { return m_power; }
    KvFramePanel* framePanel() const { return m_frame; }
    KvFlipPanel* flipPanel() const { return m_flip; }
    KvSamplePanel* samplePanel() const { return m_sample; }
    KvBitdepthPanel* bitdepthPanel() const { return m_bitdepth; }
    KvHistPanel* histPanel() const { return m_hist; }
    KvDfcPanel* dfcPanel() const { return m_dfc; }
    KvMiscPanel* miscPanel() const { return m_misc; }
    KvTecPanel* tecPanel() const { return m_tec; }
    KvGainPanel* gainPanel() const { return m_gain; }

    KvCamera* camera() const { return m_camera; }
    // The picked USB device's model has I/O-control lines (false before
    // any USB camera was picked).
    bool currentUsbModelHasIoLines() const;
    bool isCameraOpen() const { return m_camera != nullptr; }
    // The open camera's video information, empty without a camera.
    QString videoInfoText() const;
    bool isTriggerCapable() const { return m_triggerCapable; }
    int expTimeStep() const { return m_expTimeStep; }
    int cachedExpTime() const { return m_cachedExpTime; }
    // How many of the camera connections the last connectCamera made.
    int wiredConnections() const { return m_wired; }
    // Rows of the camera connection table.
    static int wiringRows();

    // The open camera's trigger-time range as texts (h, m, s, ms, us parts);
    // unchanged without a camera.
    void expTimeRangeText(QString* minText, QString* maxText) const;

    // Re-inserts every panel into the column in order and shows the visible ones.
    void showPanels();
    void setPanelsEnabled(bool enable);
    void restorePanelStates();
    void savePanelStates();
    // The trigger option dialog's I/O settings for the open camera.
    void applyIoControl(const IoControlSettings& settings);
    // The exposure time rounded to the anti-flicker step, kept in range.
    int quantizeExpTime(int t) const;

    void enumerateCameras(bool initial);
    void enumerateScmos();

    // The narrowest the scrolling column lets itself be: the standard dock
    // width, or more when a panel needs more (a longer translation, a large
    // font), so that no panel is ever cut off at the right edge.
    int columnMinimumWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void notifyFpsInfo(const QString& str);
    void notifyRecordInfo(const QString& str);
    void notifyAutoCapInfo(const QString& str);
    void notifyTempInfo(const QString& str);
    void notifyProfileInfo();
    void openTriggerOptionDlg();
    void autoCaptureFinished();
    // detail: what the camera said beyond the error's own message (the
    // file and the reason of a failed recording); empty for most.
    void errorOccured(eErrors error, const QString& detail = QString());
    void warnOccured(eWarnings warn);
    void eventTrigger(eTriggerType type);
    // The open camera has closed, however it went (its live page closed,
    // unplugged, failed); the window takes the live page away.
    void cameraClosed();
    // Emitted by the main window when the set of devices changed.
    void eventHotPlug(const QString& str = QString());

public slots:
    void onCamClicked(const KVCamList& entry);
    void onEventHotPlug(const QString& str);
    void onEventEnum();
    void onNetworkEvent(unsigned event, unsigned value);
    void onViewClose(eViewType type);
    void onShowVideoInfo();
    void onQuickSaveImage();
    void onProcess(eAdvMode mode);
    // The camera's state changes, written into the panels.
    void handleEvent(eEvent event, int value);
    // Asks the open camera for one still; it arrives through onImageCaptured.
    void onCaptureStill();
    // A still from the camera opens as a new, unsaved image page.
    void onImageCaptured(QImage img);
    void onImageAutoCaptured(QImage img);

    void onExpTimeStepChanged(float step);
    void onSliderExpTimeChanged(int sliderValue);
    void onSliderExpTimeReleased();
    void onValueExpTimeEdit();
    void onExpDftClicked(bool checked = false);
    void onAutoExpStateChanged(int state);
    void onTrigger(eTriggerType type);
    void onCaptureModeChanged(bool videoMode);
    void onStartedRecVideo(int flag);
    void onStopedRecVideo(int flag, QString info);
    void onStartCapture(bool start);
    void onShowWatermark(const QString& text);
    void onDfcCaptureClicked();
    void onDfcCaptureCallback(int step, int total);
    void onDfcEnabled(bool status);
    void onAuxRectChanged();
    void onLevelChanged(ushort* low, ushort* high);
    void onHistPanelHideStatusChanged(int type);
    void onHFlipClicked(bool checked);
    void onVFlipClicked(bool checked);
    void onMultiTrigger(QImage img);

private:
    // Longest exposure time (us) offered to cameras with a trigger.
    static constexpr int kTriggerExposureMax = 5000000;
    // The panel set (kvctrlpanel_panelset.cpp).
    void createPanels(bool customer);
    void buildLayout();
    // Keeps the scroll area at least as wide as the panels need.
    void fitColumn();
    void showCameraPanels();
    void chooseVariants(eCameraKind kind, const CameraParam& p);
    void loadPanelsFromCamera();
    void loadCapturePanel(const CameraParam& p);

    // Camera connections (kvctrlpanel_wiring.cpp).
    void connectCamera();
    void disconnectCamera();
    QObject* wiringEnd(int role) const;

    void openCamera();
    void closeCamera();
    // Runs a dialog that belongs to the open camera modally; it is closed
    // (rejected) when the camera goes, so that no dialog of a camera that
    // is gone stays open under the message that says so.
    int execCameraDialog(QDialog* dialog);
    void closeCameraDialogs();
    // A running time lapse has ended (finished, or its camera goes): the
    // panel and the window around it are told, while the camera still
    // exists, so that both come back to their idle state.
    void endTimeLapse();
    // A time-lapse image that was not written; message says why.
    void timeLapseImageLost(const QString& message);
    // Re-reads the network devices; true when the open network camera is gone.
    bool refreshNetworkDevices();
    bool openCameraIsListed() const;
    // Capability flags of the picked network device.
    quint32 netDeviceFlags() const;

    // Copies the device record of the picked entry; false when the entry
    // names no enumerated device.
    bool selectDevice(const KVCamList& entry);

    // Camera object operations (kvctrlpanel_cameraops.cpp).
    struct CameraTexts
    {
        QString video, temperature, record, autoCapture;
    };
    KvCamera* createCamera(const KVCamList& entry);
    int startCamera();
    // Closes the camera and hands it to the event loop for deletion, so a
    // camera whose own method is on the stack is never deleted under it.
    void releaseCamera();
    CameraTexts cameraTexts() const;
    KvCamera* createUsbCamera();
    KvCamera* createNetCamera();
    KvCamera* createScmosCamera();
    void forwardNetworkEvent(unsigned event, unsigned value);
    // Errors and warnings leave queued: the main window's message box runs
    // an event loop of its own, which must not run inside a camera's call.
    void reportError(eErrors error, const QString& detail = QString());
    void reportWarning(eWarnings warn);

    // Actions (kvctrlpanel_actions.cpp).
    CameraParam params() const;
    KvView* livePageIfCurrent() const;
    void showQuantizedExpTime(int t);
    static void onHistogramData(const float* grey, const float* blue, const float* green, const float* red,
                                void* context);
    void startHistogramIfShown();
    void onResolutionChanged();
    // The live page shows frames of the camera's size from now on: a grey
    // picture of that size until they come, fitted, the status bar told;
    // its shapes go when the size changes (clearShapes) or always.
    void fitLivePage(KvView* live, bool clearShapes);

    KvPanelHost* host() const;

    KvCamListPanel* m_camList = nullptr;
    KvCamera* m_camera = nullptr;
    eCameraKind m_openKind = eCameraNone; // the camera list's kind of the open camera
    QString m_openName;                   // and the name of its entry
    QTimer* m_infoTimer = nullptr;
    int m_cachedExpTime = 0;
    int m_expTimeStep = 1;
    bool m_triggerCapable = false;
    // Collapse states were restored for the open camera (and may be saved).
    bool m_statesRestored = false;
    int m_wired = 0;
    // The ends the camera connections were made with.
    KvCamera* m_wiredCamera = nullptr;
    QObject* m_wiredCapture = nullptr;
    QObject* m_wiredExp = nullptr;
    QObject* m_wiredWb = nullptr;
    QObject* m_wiredChroma = nullptr;
    // Camera events being dispatched; a camera closed meanwhile is deleted
    // only once the outermost dispatch has returned.
    int m_dispatchDepth = 0;
    QList<KvCamera*> m_retired;
    // The camera's dialogs being run.
    QList<QPointer<QDialog>> m_cameraDialogs;

    // The SDKs' device records and the copies of the picked ones.
    struct DeviceTables;
    static DeviceTables* newDeviceTables();
    DeviceTables* m_devices = nullptr; // owned

    KvCapturePanel* m_capture = nullptr;
    KvNCapturePanel* m_plainCapture = nullptr;
    KvTriggerPanel* m_triggerCapture = nullptr;
    KvOemCapturePanel_MORWEN* m_oemCapture = nullptr;
    KvExpPanel* m_exp = nullptr;
    KvNExpPanel* m_plainExp = nullptr;
    KvLLExpPanel* m_llExp = nullptr;
    KvWBPanel* m_wb = nullptr;
    KvAWBPanel* m_awb = nullptr;
    KvTWBPanel* m_twb = nullptr;
    KvRGBWBPanel* m_rgbWb0 = nullptr;
    KvRGBWBPanel* m_rgbWb1 = nullptr;
    KvROIWBPanel* m_roiWb = nullptr;
    KvColorPanel* m_color = nullptr;
    KvPowerPanel* m_power = nullptr;
    KvFramePanel* m_frame = nullptr;
    KvChromaPanel* m_chroma = nullptr;
    KvChromaPanel* m_chroma0 = nullptr;
    KvChromaPanel* m_chroma1 = nullptr;
    KvFlipPanel* m_flip = nullptr;
    KvSamplePanel* m_sample = nullptr;
    KvBitdepthPanel* m_bitdepth = nullptr;
    KvHistPanel* m_hist = nullptr;
    KvDfcPanel* m_dfc = nullptr;
    KvMiscPanel* m_misc = nullptr;
    KvTecPanel* m_tec = nullptr;
    KvGainPanel* m_gain = nullptr;

    QList<KvPanel*> m_allPanels;
    QList<KvPanel*> m_visiblePanels;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_holder = nullptr;
    QVBoxLayout* m_column = nullptr;
};
