#pragma once

#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QString>
#include <functional>

#include "base/appsettings.h"
#include "app/kvsetdlg.h"
#include "camera/iocontrolsettings.h"
#include "edf/kvadditionwidget.h" // ePOS
#include "base/calibration.h"
#include "measure/kvviewhost.h"
#include "measure/kvviewtypes.h"
#include "measure/measuretypes.h"
#include "panels/kvctrltypes.h"

class KvAdvBar;
class KvAutoCaptureDlg;
class KvTriggerOptionDlg;
class KvCalibrationDlg;
class KvMeasureBar;
class KvMeasureInfo;
class MainWindowMeasureHost;
class MainWindowCameraHost;
class MainWindowPanelHost;
class KvCtrlPanel;
class KvDeviceNotifier;
class KvNetEventRelay;
class KvSavePanel;
class KvDockBar;
class KvDockTitle;
class KvStatusBarItem;
class KvTabWidget;
class KvImageView;
class KvVideoView;
class KvView;
class QAction;
class QComboBox;
class QDockWidget;
class QTabWidget;
class QToolBar;
class QToolButton;

// The program's one main window. It is built by its constructor in a fixed
// order (settings, texts, dialogs, status bar, side dock, pages, tool bars,
// network SDK registration) and stores its settings when a close is accepted.
// The cameras, the measurement core and the control panels reach it through
// their host interfaces, which it implements.
class MainWindow : public QMainWindow, public KvViewHost
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    static MainWindow* instance;

    AppSettings& settings() { return m_settings; }
    const AppSettings& settings() const { return m_settings; }

    QSize sizeHint() const override { return QSize(1000, 800); }

    void readSettings();
    // Empty when the settings are stored; else why not.
    QString writeSettings();

    // Pages (mainwindow_services.cpp). New pages have the tab widget as
    // parent and are not added yet.
    KvVideoView* createVideoView();
    KvImageView* createImageView(bool newImage);
    // Processing result pages (mainwindow_process.cpp); the EDF page's live
    // inset starts in the given corner.
    KvView* createEdfView(ePOS corner);
    KvView* createStitchView();
    void addView(KvView* page, const QString& title, int width, int height, double resolution,
                 bool makeCurrent);
    bool selectTabByTitle(const QString& title);
    // Makes the page that shows that file current; false when none does.
    bool selectTabByPath(const QString& path);
    KvView* currentPage() const { return m_currentPage; }
    KvView* videoView() const;
    KvView* runningProcessingView() const;
    void stopProcessingView();

    // Calibration and units in force.
    Calibration currentCalibration() const;
    double currentResolution() const override;
    int currentUnit() const;
    // The magnification entry (0 "NA", i > 0 calibration i - 1) and the
    // unit entry that the measurement tool bar shows.
    int magnifyIndex() const { return m_magnifyIndex; }
    int unitIndex() const { return m_unitIndex; }
    void setMagnifyIndex(int index);
    void setUnitIndex(int index);

    // File names and the rest of what pages need of the window.
    QString makeSaveFileName(SaveSettings::Kind kind) override;
    // The same name without any message: for callers that run inside a
    // camera's handlers and report an empty name themselves, later.
    QString nextSaveFileName(SaveSettings::Kind kind);
    QWidget* hostWindow() override { return this; }
    QString workDir() const override { return m_settings.defaultWorkDir; }
    void setWorkDir(const QString& folder) override { m_settings.defaultWorkDir = folder; }
    bool layerMode() const override { return m_settings.measureWithLayer; }
    QWidget* currentView() const override;

    // Time lapse: the time-lapse dialog's values, or the capture panel's in
    // timed-capture mode.
    double timeLapseInterval() const;
    int timeLapseCount() const;
    int timedCaptureTotalTime() const;
    int timedCaptureOption() const;
    // The next time-lapse image name: the time-lapse dialog's own naming,
    // or the save settings' in timed-capture mode.
    QString nextTimeLapseFileName();
    // The I/O-line settings of the trigger options.
    IoControlSettings ioControlSettings() const { return m_ioSettings; }
    // A modal message with an OK button once control is back in the event
    // loop: for messages found while a camera's frame handler may be on the
    // stack.
    void showMessageLater(const QString& text);
    // Frames of a trigger series written to files: after a frame that could
    // not be written the frames are dropped (counted in the status bar)
    // until the user acts: accepts the trigger options, starts a trigger
    // run or turns trigger mode on.
    bool triggerSavesStopped() const { return m_triggerSavesStopped; }
    int triggerFramesDropped() const { return m_triggerDropped; }
    // The control panel's timed capture takes the time lapse over.
    void setTimedCaptureMode(const bool& on);

    // The option dialogs (mainwindow_options.cpp).
    KvSetDlg* settingsDialog() const { return m_setDlg; }
    KvTriggerOptionDlg* triggerOptionDialog() const { return m_triggerDlg; }
    KvAutoCaptureDlg* timeLapseDialog() const { return m_autoCaptureDlg; }
    // Tests name the export file instead of the file dialog.
    void setExportFileNameSource(std::function<QString()> source) { m_exportNameForTests = std::move(source); }

    void setTimeLapseEnabled(bool enable);
    bool timedCaptureMode() const { return m_timedCapture; }
    void resetAdvBar(bool enable);
    void updateStatusBar();

    // The widgets other parts and the tests look at.
    KvCtrlPanel* ctrlPanel() const { return m_ctrlPanel; }
    KvNetEventRelay* netEventRelay() const { return m_netEvents; }
    KvTabWidget* tabWidget() const { return m_tabWidget; }
    QDockWidget* sideDock() const { return m_sideDock; }
    QDockWidget* measureDock() const { return m_measureDock; }
    KvDockBar* dockBar() const { return m_dockBar; }
    KvDockTitle* dockTitle() const { return m_dockTitle; }
    KvAdvBar* advBar() const { return m_advBar; }
    QToolBar* fileBar() const { return m_fileBar; }
    QComboBox* zoomCombo() const { return m_zoomCombo; }
    QToolButton* infoButton() const { return m_infoButton; }
    QAction* openAction() const { return m_openAct; }
    QAction* saveAction() const { return m_saveAct; }
    QAction* quickSaveAction() const { return m_quickSaveAct; }
    QAction* timeLapseAction() const { return m_timeLapseAct; }
    QAction* optionsAction() const { return m_optionAct; }
    QAction* aboutAction() const { return m_aboutAct; }
    // Left to right: time lapse, recording, frame rate, temperature, image
    // size, resolution.
    QList<KvStatusBarItem*> statusItems() const;
    KvMeasureBar* measureBar() const { return m_measureBar; }
    KvMeasureInfo* measureInfo() const { return m_measureInfo; }
    KvCalibrationDlg* calibrationDialog() const { return m_calibrationDlg; }

    // The manager tool of a measurement tool bar id; 0 for an id without one.
    static int measureToolFor(int act);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void reLayoutActions();

    // Measurement messages between the current page and the results panel
    // (mainwindow_switch.cpp) and the measurement commands
    // (mainwindow_measure.cpp).
    void onRecvCustomMsg(eMMsg msg, int value);
    void onRecvTableMsg(eMMsg msg, int value, int value2 = -1);
    void onShapeClicked(int act);
    void onDeleteAllClicked();
    void onScaleBarClicked();
    void onCalibrationClicked();
    void onCalibrationComplete(Calibration calibration);
    void onCalibrationApply(double resolution);
    void onMagnifyIndexChanged(int index);
    void onUnitIndexChanged(int index);
    void onResLabelDoubleClicked();
    // detail, when given, follows the error's message on lines of its own.
    void handleError(eErrors error, const QString& detail = QString());

    // Settings, time lapse, trigger options and CSV export
    // (mainwindow_options.cpp).
    void onSetting();
    void onAutoCap();
    void onOpenTriggerOptionDlg();
    void onTriggerCounterReset();
    void onExportClicked();
    // Shows an image in the current page when that is an image page.
    void onHistImageChanged(QImage& image);
    void onUpdateList(QString browseName);
    void onCurMeasureTabChanged(int index);
    void handleWarning(eWarnings warnings);

    // The trigger-time warning: the minimum at the first "%s" (up to the
    // next "<"), the maximum at every "%s" left.
    static QString triggerRangeWarning(const QString& format, const QString& minText,
                                       const QString& maxText);

    // Image commands (mainwindow_image.cpp): open a file into a new page
    // with its measurements, save the current page, the frames of a trigger
    // sequence ("Trigger_ShowMode"), the About box.
    void onOpenImage();
    void onShowImage(QFileInfo fileinfo);
    void onSaveImage();
    void onMultiTrigger(QImage img);
    void onOpenAbout();
    // The About box's rich text.
    static QString aboutText();
    // The patterns of the open dialog's one filter entry.
    static QString openImageFilter();
    // The save page that names the files of trigger show mode 2.
    KvSavePanel* triggerSavePanel();

private slots:
    void onCurTabChanged(int index);
    void onCurZoomScaleIndexChanged(int index);
    void onHideSideDocks();
    void onShowSideDocks(bool bFolder);
    void onInfoBtnClicked();
    void onNotifyProfile();
    void onCanUndoChanged(bool canUndo);
    void onRecvProMsg(int* pdata, int row, bool gray);
    // The camera closed: its live page goes too (mainwindow_pages.cpp).
    void onCameraClosed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

private:
    // Construction steps (mainwindow_build.cpp).
    void buildOptionDialogs();
    KvSetDlg::Contents settingsContents() const;
    IoControlSettings ioSettingsFromStore() const;
    void showTimeLapseState(bool running);
    QString exportFileName();
    void buildStatusBar();
    void buildSideDock();
    void buildCentralArea();
    void buildToolBars();
    void registerNetworkSdk();
    void watchDevices();
    void buildMeasurePanel();
    void buildMeasureBar();
    void refreshMeasurePanel();
    void refreshResultRows(bool all);
    // The row of the shape at that index of the current page's list.
    void refreshResultRow(int index);
    void addResultRow(int index);

    // The wheel over the panel column (mainwindow_events.cpp): its spin and
    // combo boxes take it only with the focus, which the wheel never gives.
    static void keepWheelFromIdleControls(QWidget* column);
    bool inPanelColumn(const QWidget* w) const;

    bool m_netSdkFinished = false; // Kovranam_Fini called by an accepted close
    // Trigger frames to files (mainwindow_image.cpp).
    void writeTriggerFrame(const QImage& img);
    void dropTriggerFrame(const QString& message);
    void resumeTriggerSaves();
    bool m_triggerSavesStopped = false;
    int m_triggerDropped = 0;
    QString m_triggerStatus; // the status bar's text about them, while shown
    // Shows a modal message with an OK button.
    void showMessage(const QString& text);

    AppSettings m_settings;

    KvTabWidget* m_tabWidget = nullptr;
    QTabWidget* m_measureTabs = nullptr;
    KvCtrlPanel* m_ctrlPanel = nullptr;
    KvNetEventRelay* m_netEvents = nullptr; // the network library's events
    QComboBox* m_zoomCombo = nullptr;
    QAction* m_openAct = nullptr;
    QAction* m_saveAct = nullptr;
    QAction* m_quickSaveAct = nullptr;
    QAction* m_timeLapseAct = nullptr;
    QAction* m_optionAct = nullptr;
    QAction* m_aboutAct = nullptr;

    KvStatusBarItem* m_timeLapseItem = nullptr;
    KvStatusBarItem* m_recordItem = nullptr;
    KvStatusBarItem* m_fpsItem = nullptr;
    KvStatusBarItem* m_tempItem = nullptr;
    KvStatusBarItem* m_sizeItem = nullptr;
    KvStatusBarItem* m_resItem = nullptr;

    QDockWidget* m_sideDock = nullptr;
    QDockWidget* m_measureDock = nullptr;
    KvDockBar* m_dockBar = nullptr;
    KvDockTitle* m_dockTitle = nullptr;
    QToolButton* m_infoButton = nullptr;
    QToolBar* m_fileBar = nullptr;
    KvAdvBar* m_advBar = nullptr;
    KvDeviceNotifier* m_deviceNotifier = nullptr;
    MainWindowCameraHost* m_cameraHost = nullptr;
    MainWindowPanelHost* m_panelHost = nullptr;

    KvView* m_currentPage = nullptr;
    int m_untitledCount = 0;
    int m_edfCount = 0;
    int m_stitchCount = 0;
    bool m_mouseHeld = false;
    int m_measureDockHeight = 0;
    bool m_timedCapture = false;
    int m_magnifyIndex = 0;
    int m_unitIndex = 0;

    KvSetDlg* m_setDlg = nullptr;
    KvTriggerOptionDlg* m_triggerDlg = nullptr;
    KvAutoCaptureDlg* m_autoCaptureDlg = nullptr;
    IoControlSettings m_ioSettings;
    std::function<QString()> m_exportNameForTests;

    KvMeasureInfo* m_measureInfo = nullptr;
    KvMeasureBar* m_measureBar = nullptr;
    KvCalibrationDlg* m_calibrationDlg = nullptr;
    MainWindowMeasureHost* m_measureHost = nullptr;
};
