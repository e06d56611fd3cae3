#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>

#include "camera/cameratypes.h"
#include "measure/kvviewtypes.h"
#include "panels/kvcamlist.h"
#include "panels/kvctrltypes.h"

class KvCamera;
class KvCamListPanel;
class KvPanel;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// The widget of the side dock: the camera list and every camera control
// panel in one scrollable column. It enumerates the cameras, creates, opens,
// owns and closes the one live camera, re-enumerates on device changes and
// feeds the status bar once a second while a camera is open.
class KvCtrlPanel : public QWidget
{
    Q_OBJECT

public:
    explicit KvCtrlPanel(QWidget* parent = nullptr);
    ~KvCtrlPanel() override;

    // Every panel in column order; the main window walks it to fold and
    // unfold the side dock.
    const QList<KvPanel*>& panels() const { return m_allPanels; }
    // The panels not hidden after the last choice of variants.
    const QList<KvPanel*>& visiblePanels() const { return m_visiblePanels; }
    KvCamListPanel* camListPanel() const { return m_camList; }

    KvCamera* camera() const { return m_camera; }
    bool isCameraOpen() const { return m_camera != nullptr; }
    // The open camera's video information, empty without a camera.
    QString videoInfoText() const;

    // The open camera's trigger-time range as texts (h, m, s, ms, us parts);
    // unchanged without a camera.
    void expTimeRangeText(QString* minText, QString* maxText) const;

    // Re-inserts every panel into the column in order and shows the visible ones.
    void showPanels();
    void setPanelsEnabled(bool enable);

    void enumerateCameras(bool initial);
    void enumerateScmos();

signals:
    void notifyFpsInfo(const QString& str);
    void notifyRecordInfo(const QString& str);
    void notifyAutoCapInfo(const QString& str);
    void notifyTempInfo(const QString& str);
    void notifyProfileInfo();
    void openTriggerOptionDlg();
    void autoCaptureFinished();
    void errorOccured(eErrors error);
    void warnOccured(eWarnings warn);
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
    void onProcess(int mode);
    // The camera's state changes; errors close it, warnings are passed on.
    void handleEvent(eEvent event, int value);
    // Asks the open camera for one still; it arrives through onImageCaptured.
    void onCaptureStill();
    // A still from the camera opens as a new, unsaved image page.
    void onImageCaptured(QImage img);

private:
    void createPanels();
    void buildLayout();

    void openCamera();
    void closeCamera();
    // Re-reads the network devices; true when the open network camera is gone.
    bool refreshNetworkDevices();
    bool openCameraIsListed() const;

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
    QSize cameraFrameSize() const;
    QString cameraTitle() const;
    CameraTexts cameraTexts() const;
    class KvView* createLivePage();
    KvCamera* createUsbCamera();
    KvCamera* createNetCamera();
    KvCamera* createScmosCamera();
    void forwardNetworkEvent(unsigned event, unsigned value);

    KvCamListPanel* m_camList = nullptr;
    KvCamera* m_camera = nullptr;
    int m_openKind = 0;
    QTimer* m_infoTimer = nullptr;

    // The SDKs' device records and the copies of the picked ones.
    struct DeviceTables;
    static DeviceTables* newDeviceTables();
    DeviceTables* m_devices = nullptr; // owned

    QList<KvPanel*> m_allPanels;
    QList<KvPanel*> m_visiblePanels;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_holder = nullptr;
    QVBoxLayout* m_column = nullptr;
};
