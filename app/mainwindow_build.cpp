// The construction steps of the main window, in the order the constructor
// runs them.
#include "app/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/appglobals.h"
#include "app/kvadvbar.h"
#include "app/kvdockbar.h"
#include "app/kvdocktitle.h"
#include "base/kvsavepanel.h"
#include "app/kvstatusbaritem.h"
#include "app/kvtabwidget.h"
#include "base/texttable.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvpanel.h"
#include "panels/kvtriggerpanel.h"

// Has to run before buildSideDock, which connects control panel signals to four of these items.
// The six are assigned before the loop because statusItems() only returns the member pointers and
// would hand out nulls. As permanent widgets they stay visible while showMessage() displays a
// notice, such as the one the constructor may show right after this step.
void MainWindow::buildStatusBar()
{
    m_timeLapseItem = new KvStatusBarItem(QString());
    m_recordItem = new KvStatusBarItem(QString());
    m_fpsItem = new KvStatusBarItem(QString());
    m_tempItem = new KvStatusBarItem(QString());
    m_sizeItem = new KvStatusBarItem(QString());
    m_resItem = new KvStatusBarItem(QString());
    // A double click on the resolution item opens the calibration dialog
    // (connected with the measurement dock).
    for (KvStatusBarItem* item : statusItems())
        statusBar()->addPermanentWidget(item, 0);
}

// Creates the control panel that later steps rely on: buildToolBars, the network event relay and
// the device notifier all connect to m_ctrlPanel, so none of them can move ahead of this one.
void MainWindow::buildSideDock()
{
    m_dockBar = new KvDockBar(this);
    m_dockBar->hide();
    addToolBar(Qt::LeftToolBarArea, m_dockBar);
    connect(m_dockBar, &KvDockBar::sideBarHidden, this, &MainWindow::onShowSideDocks);

    m_sideDock = new QDockWidget(this);
    m_sideDock->setWindowTitle(textById("ids_camera"));
    m_sideDock->setAllowedAreas(Qt::LeftDockWidgetArea);
    // Closable is the only feature given, so the user can neither drag the dock elsewhere nor
    // float it.
    m_sideDock->setFeatures(QDockWidget::DockWidgetClosable);
    m_dockTitle = new KvDockTitle(1);
    // A title widget of its own replaces Qt's title bar along with the close button; hiding is
    // asked for through the hideDock signal connected below.
    m_sideDock->setTitleBarWidget(m_dockTitle);
    addDockWidget(Qt::LeftDockWidgetArea, m_sideDock);

    m_ctrlPanel = new KvCtrlPanel(this);
    connect(m_ctrlPanel, &KvCtrlPanel::notifyFpsInfo, m_fpsItem, &KvStatusBarItem::setText);
    connect(m_ctrlPanel, &KvCtrlPanel::notifyRecordInfo, m_recordItem, &KvStatusBarItem::setText);
    connect(m_ctrlPanel, &KvCtrlPanel::notifyAutoCapInfo, m_timeLapseItem, &KvStatusBarItem::setText);
    connect(m_ctrlPanel, &KvCtrlPanel::notifyTempInfo, m_tempItem, &KvStatusBarItem::setText);
    connect(m_ctrlPanel, &KvCtrlPanel::notifyProfileInfo, this, &MainWindow::onNotifyProfile);
    // The end of a run arrives at the same slot as a click on the time-lapse action, so onAutoCap
    // has to cope with both callers.
    connect(m_ctrlPanel, &KvCtrlPanel::autoCaptureFinished, this, &MainWindow::onAutoCap);
    connect(m_ctrlPanel, &KvCtrlPanel::openTriggerOptionDlg, this, &MainWindow::onOpenTriggerOptionDlg);
    connect(m_ctrlPanel, &KvCtrlPanel::errorOccured, this, &MainWindow::handleError);
    connect(m_ctrlPanel, &KvCtrlPanel::warnOccured, this, &MainWindow::handleWarning);
    connect(m_ctrlPanel, &KvCtrlPanel::cameraClosed, this, &MainWindow::onCameraClosed);
    connect(m_dockTitle, &KvDockTitle::hideDock, this, &MainWindow::onHideSideDocks);
    // A trigger run started, or trigger mode turned on: frames are written
    // to files again after a failure.
    connect(m_ctrlPanel, &KvCtrlPanel::eventTrigger, this, [this](eTriggerType type) {
        // Any type but a stop counts as a start, so a type added to the enumeration would resume
        // the writing too.
        if (type != eTriggerStop)
            resumeTriggerSaves();
    });
    connect(m_ctrlPanel->triggerPanel(), &KvCapturePanel::captureModeChanged, this, [this](bool video) {
        // Here false means trigger mode; going back to video leaves a stop after a failed write in
        // force.
        if (!video)
            resumeTriggerSaves();
    });

    m_sideDock->setWidget(m_ctrlPanel);
    m_sideDock->raise();
    keepWheelFromIdleControls(m_ctrlPanel);

    reLayoutActions();
}

// Stacks the page tabs over the small arrow button as the central widget and puts the measurement
// dock beneath, hidden at first.
void MainWindow::buildCentralArea()
{
    auto* layout = new QVBoxLayout;
    m_tabWidget = new KvTabWidget(this);
    // Connected while no page has been added here, so the first page, which Qt makes current by
    // itself, also reaches onCurTabChanged.
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &MainWindow::onCurTabChanged);
    layout->addWidget(m_tabWidget, 0);

    m_infoButton = new QToolButton;
    m_infoButton->setFixedSize(dpiScaled(20), dpiScaled(12));
    m_infoButton->setStyleSheet(
        "QToolButton:hover{ background:light gray } QToolButton{ border-radius:6px; background:transparent}");
    layout->addWidget(m_infoButton, 0, Qt::AlignHCenter | Qt::AlignBottom);

    // The results panel goes into the measurement tab widget here, as the
    // tab "ids_measurement", with its 19 column flags.
    m_measureTabs = new QTabWidget;
    m_measureTabs->setTabPosition(QTabWidget::South);

    m_measureDock = new QDockWidget(this);
    m_measureDock->setAllowedAreas(Qt::BottomDockWidgetArea);
    m_measureDock->setFeatures(QDockWidget::DockWidgetClosable);
    // An empty widget in the title bar's place removes the bar, close button included.
    m_measureDock->setTitleBarWidget(new QWidget);
    addDockWidget(Qt::BottomDockWidgetArea, m_measureDock);
    m_measureDock->setWidget(m_measureTabs);
    buildMeasurePanel();

    m_infoButton->setArrowType(Qt::UpArrow);
    m_measureDock->hide();
    // Taken after buildMeasurePanel so that the hint can account for the results panel's content.
    m_measureDockHeight = m_measureDock->sizeHint().height();

    connect(m_infoButton, &QToolButton::clicked, this, &MainWindow::onInfoBtnClicked);

    auto* holder = new QWidget;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // Makes the holder the parent of the tab widget and the button; setCentralWidget then gives
    // the holder to the window, which deletes them all with itself.
    holder->setLayout(layout);
    setCentralWidget(holder);
}

// Needs m_ctrlPanel from buildSideDock, since quick save and image processing are connected
// straight to it, and kv::g_toolIconSize, which main() sets before the window is made.
void MainWindow::buildToolBars()
{
    // Turns off QMainWindow's own right-click menu, which would let the user show and hide the
    // docks and tool bars one by one.
    setContextMenuPolicy(Qt::NoContextMenu);

    m_fileBar = new QToolBar;
    m_fileBar->setStyleSheet(";");
    m_fileBar->setIconSize(QSize(kv::g_toolIconSize, kv::g_toolIconSize));
    m_fileBar->setAllowedAreas(Qt::TopToolBarArea);
    m_fileBar->setFloatable(false);
    addToolBar(m_fileBar);

    m_openAct = new QAction(QIcon(":/images/open.svg"), textById("ids_open"), this);
    m_openAct->setShortcut(QKeySequence::Open);
    m_saveAct = new QAction(QIcon(":/images/save.svg"), textById("ids_save"), this);
    m_saveAct->setShortcut(QKeySequence::Save);
    // Save, quick save and time lapse start disabled, unlike the other actions, and this function
    // does not enable them.
    m_saveAct->setEnabled(false);
    m_quickSaveAct = new QAction(QIcon(":/images/qsave.svg"), textById("ids_quicksave"), this);
    m_quickSaveAct->setEnabled(false);
    m_timeLapseAct = new QAction(QIcon(":/images/acstart.svg"), textById("ids_videostarttimelapse"), this);
    m_timeLapseAct->setEnabled(false);
    m_optionAct = new QAction(QIcon(":/images/set.svg"), textById("ids_option"), this);
    m_aboutAct = new QAction(QIcon(":/images/about.svg"), textById("ids_about"), this);

    m_zoomCombo = new QComboBox;
    m_zoomCombo->setToolTip(textById("ids_zoom"));

    // The order of these calls is the order on the bar, with the zoom list between time lapse and
    // options.
    m_fileBar->addAction(m_openAct);
    m_fileBar->addAction(m_saveAct);
    m_fileBar->addAction(m_quickSaveAct);
    m_fileBar->addAction(m_timeLapseAct);
    m_fileBar->addWidget(m_zoomCombo);
    m_fileBar->addAction(m_optionAct);
    m_fileBar->addAction(m_aboutAct);

    connect(m_openAct, &QAction::triggered, this, &MainWindow::onOpenImage);
    connect(m_saveAct, &QAction::triggered, this, &MainWindow::onSaveImage);
    connect(m_aboutAct, &QAction::triggered, this, &MainWindow::onOpenAbout);
    connect(m_timeLapseAct, &QAction::triggered, this, &MainWindow::onAutoCap);
    connect(m_optionAct, &QAction::triggered, this, &MainWindow::onSetting);
    connect(m_quickSaveAct, &QAction::triggered, m_ctrlPanel, &KvCtrlPanel::onQuickSaveImage);
    // The list is still empty here. Qt makes the first entry added to an empty list current, so
    // filling it calls the slot unless its signals are blocked meanwhile.
    connect(m_zoomCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::onCurZoomScaleIndexChanged);

    // The measurement tool bar stands between the file and the processing
    // tool bars.
    buildMeasureBar();

    // Made without a parent, like the file bar; addToolBar hands each of them to the window.
    m_advBar = new KvAdvBar;
    addToolBar(m_advBar);
    connect(m_advBar, &KvAdvBar::process, m_ctrlPanel, &KvCtrlPanel::onProcess);
}
