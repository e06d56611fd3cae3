#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QStatusBar>

#include "base/kvmessagebox.h"
#include "app/kvstatusbaritem.h"
#include "app/mainwindowcamerahost.h"
#include "app/mainwindowpanelhost.h"
#include "base/texttable.h"
#include "camera/kvneteventrelay.h"
#include "camera/sdkentrytable.h"
#include "kovranam_api.h"
#include "panels/kvctrlpanel.h"
#include "platform/host/kvdevicenotifier.h"
#include "kvvideoinput.h"
#include "measure/kvviewprompt.h"

MainWindow* MainWindow::instance = nullptr;

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    qRegisterMetaType<QFileInfo>("QFileInfo");
    qRegisterMetaType<eErrors>("eErrors");
    qRegisterMetaType<eWarnings>("eWarnings");
    qRegisterMetaType<eViewType>("eViewType");

    readSettings();
    instance = this;
    KvViewHost::setInstance(this);
    m_cameraHost = new MainWindowCameraHost(this);
    KvCameraHost::setInstance(m_cameraHost);
    m_panelHost = new MainWindowPanelHost(this);
    KvPanelHost::setInstance(m_panelHost);
    // A language file that could not be read is said once, in English (its
    // own texts may be what is missing), in the status bar.
    const QString languageNotice = loadLanguage(textTable());

    // The settings, trigger-option and time-lapse dialogs, made once.
    buildOptionDialogs();

    buildStatusBar();
    // Stored settings the program could not use are said once, in the same
    // place; the values in force are written back at the next close.
    QStringList notices;
    if (!languageNotice.isEmpty())
        notices << languageNotice;
    const QString settingsNotice = m_settings.ignoredNotice();
    if (!settingsNotice.isEmpty())
        notices << settingsNotice;
    if (!notices.isEmpty())
        statusBar()->showMessage(notices.join(QLatin1Char(' ')));
    buildSideDock();
    buildCentralArea();
    buildToolBars();

    setStyleSheet(";");
    m_netEvents = new KvNetEventRelay(this);
    connect(m_netEvents, &KvNetEventRelay::received, m_ctrlPanel, &KvCtrlPanel::onNetworkEvent);
    registerNetworkSdk();
    watchDevices();

    setFocusPolicy(Qt::ClickFocus);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
}

MainWindow::~MainWindow()
{
    // A window that goes without an accepted close (a failed start, a test)
    // still leaves the network SDK, so no SDK thread calls into it later.
    if (!m_netSdkFinished)
        if (auto fini = sdkEntry<PKovranam_Fini>(&SdkEntryTable::Kovranam_Fini))
            fini();
    if (KvCameraHost::instance() == m_cameraHost)
        KvCameraHost::setInstance(nullptr);
    delete m_cameraHost;
    if (KvPanelHost::instance() == m_panelHost)
        KvPanelHost::setInstance(nullptr);
    delete m_panelHost;
    if (KvViewHost::instance() == this)
        KvViewHost::setInstance(nullptr);
    if (instance == this)
        instance = nullptr;
}

void MainWindow::readSettings()
{
    m_settings.read();
    // Clamped to the entries present: past the list, the last calibration.
    m_magnifyIndex = qBound(0, m_settings.calibrationIndex, int(m_settings.calibrations.size()));
}

QString MainWindow::writeSettings()
{
    m_settings.calibrationIndex = m_magnifyIndex;
    return m_settings.write();
}

void MainWindow::registerNetworkSdk()
{
    if (auto init = sdkEntry<PKovranam_Init>(&SdkEntryTable::Kovranam_Init))
        init(&KvNetEventRelay::callback, m_netEvents);
    if (auto flag = sdkEntry<PKovranam_PriFlag>(&SdkEntryTable::Kovranam_PriFlag))
        flag(0, 1);
}

void MainWindow::watchDevices()
{
    // The libraries' device notices stand in for the system's device-change
    // message: each one makes the control panel re-enumerate.
    m_deviceNotifier = new KvDeviceNotifier(this);
    if (SdkEntryTable* sdk = sdkTable()) {
        if (sdk->usbLib)
            m_deviceNotifier->attach(sdk->usbLib);
        if (sdk->netLib)
            m_deviceNotifier->attach(sdk->netLib);
    }
    // sCMOS cameras come and go through the video-input layer.
    m_deviceNotifier->attach(&kvvin::setDeviceNotify);
    connect(m_deviceNotifier, &KvDeviceNotifier::devicesChanged, m_ctrlPanel,
            [this] { emit m_ctrlPanel->eventHotPlug(QString()); });
}

void MainWindow::showMessage(const QString& text)
{
    KvMessageBox box(this, text, MSG_OK, MSG_OK);
    box.showModal();
}

void MainWindow::showMessageLater(const QString& text)
{
    QMetaObject::invokeMethod(
        this, [this, text] { KvViewPrompt::ask(this, text, MSG_OK, MSG_OK); }, Qt::QueuedConnection);
}

QList<KvStatusBarItem*> MainWindow::statusItems() const
{
    return { m_timeLapseItem, m_recordItem, m_fpsItem, m_tempItem, m_sizeItem, m_resItem };
}
