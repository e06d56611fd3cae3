// The option dialogs of the main window: settings, time lapse and trigger
// options, and the CSV export of the results list. Each dialog is made once
// and loaded from the window's own values before every run; the values are
// taken back only when it is accepted.
#include "app/mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>

#include "app/csvexport.h"
#include "app/kvautocapturedlg.h"
#include "base/kvmessagebox.h"
#include "base/kvsavepanel.h"
#include "app/kvsetdlg.h"
#include "app/kvtriggeroptiondlg.h"
#include "base/texttable.h"
#include "camera/kvcamera.h"
#include "measure/kvmeasurebar.h"
#include "measure/kvmeasureinfo.h"
#include "panels/kvctrlpanel.h"

void MainWindow::buildOptionDialogs()
{
    m_setDlg = new KvSetDlg(this);
    m_setDlg->load(settingsContents());
    m_triggerDlg = new KvTriggerOptionDlg(this);
    // The trigger save names its files with the dialog's own save panel:
    // it holds the stored save settings from the start, before the dialog
    // ever ran.
    m_triggerDlg->setShowMode(m_settings.triggerShowMode);
    m_triggerDlg->savePanel()->setSettings(m_settings.saveSettings());
    m_ioSettings = ioSettingsFromStore();
    m_triggerDlg->setIoSettings(m_ioSettings);
    connect(m_triggerDlg, &KvTriggerOptionDlg::counterReset, this, &MainWindow::onTriggerCounterReset);
    m_autoCaptureDlg = new KvAutoCaptureDlg(this);
}

KvSetDlg::Contents MainWindow::settingsContents() const
{
    KvSetDlg::Contents c;
    c.save = m_settings.saveSettings();
    c.language = m_settings.settingLang;
    c.columns = m_settings.measureState;
    c.pens = m_settings.defaultProperties;
    c.calibrations = m_settings.calibrations;
    return c;
}

void MainWindow::onSetting()
{
    m_setDlg->load(settingsContents());
    if (m_setDlg->exec() != QDialog::Accepted)
        return;
    const KvSetDlg::Contents c = m_setDlg->contents();
    m_settings.setSaveSettings(c.save);
    m_settings.settingLang = c.language;
    m_settings.measureState = c.columns;
    m_settings.defaultProperties = c.pens;
    m_settings.calibrations = c.calibrations;
    if (m_measureInfo)
        m_measureInfo->setColumnsVisible(c.columns);
    if (m_measureBar)
        m_measureBar->setMagnifyList(c.calibrations);
}

QString MainWindow::nextTimeLapseFileName()
{
    // Asked while the camera's frame or timer handler runs; an empty name
    // is reported by the caller, once for the series.
    if (m_timedCapture)
        return nextSaveFileName(SaveSettings::Image);
    return m_autoCaptureDlg->savePanel()->makeFileName(SaveSettings::Image);
}

void MainWindow::showTimeLapseState(bool running)
{
    m_timeLapseAct->setIcon(QIcon(running ? ":/images/acstop.svg" : ":/images/acstart.svg"));
    m_timeLapseAct->setText(textById(running ? "ids_videostoptimelapse" : "ids_videostarttimelapse"));
}

void MainWindow::onAutoCap()
{
    KvCamera* camera = m_ctrlPanel ? m_ctrlPanel->camera() : nullptr;
    if (camera && camera->isAutoCapture()) {
        if (!m_timedCapture) {
            showTimeLapseState(false);
            m_autoCaptureDlg->savePanel()->setCounter(0);
        }
        camera->setAutoCapture(false);
        return;
    }
    // Without a camera there is nothing to start: the action stays as it is.
    if (!camera)
        return;
    m_autoCaptureDlg->savePanel()->setSettings(m_settings.saveSettings());
    if (m_autoCaptureDlg->exec() != QDialog::Accepted)
        return;
    // The camera may have gone while the dialog was open.
    camera = m_ctrlPanel->camera();
    m_settings.setSaveSettings(m_autoCaptureDlg->savePanel()->settings());
    if (!camera)
        return;
    showTimeLapseState(true);
    camera->setAutoCapture(true);
}

IoControlSettings MainWindow::ioSettingsFromStore() const
{
    // Fields 5, 6, 7, 10, 11, 12 and 14 are kept in the settings, the others
    // start at 0.
    IoControlSettings io;
    io.debouncerTimeIsolated = m_settings.debouncerTimeIso;
    io.debouncerTimeGpio0 = m_settings.debouncerTimeG0;
    io.triggerDelay = m_settings.triggerDelay;
    io.strobeDelayTime = m_settings.strobeDelayTime;
    io.strobeDuration = m_settings.strobeDuration;
    io.userValue = m_settings.userValue;
    io.counterValue = m_settings.counterValue;
    return io;
}

void MainWindow::onOpenTriggerOptionDlg()
{
    m_triggerDlg->setShowMode(m_settings.triggerShowMode);
    m_triggerDlg->savePanel()->setSettings(m_settings.saveSettings());
    m_triggerDlg->setIoPageVisible(m_ctrlPanel && m_ctrlPanel->currentUsbModelHasIoLines());
    m_triggerDlg->setIoSettings(m_ioSettings);
    if (m_triggerDlg->exec() != QDialog::Accepted)
        return;
    m_settings.triggerShowMode = m_triggerDlg->showMode();
    m_settings.setSaveSettings(m_triggerDlg->savePanel()->settings());
    m_ioSettings = m_triggerDlg->ioSettings();
    m_settings.debouncerTimeIso = m_ioSettings.debouncerTimeIsolated;
    m_settings.debouncerTimeG0 = m_ioSettings.debouncerTimeGpio0;
    m_settings.triggerDelay = m_ioSettings.triggerDelay;
    m_settings.strobeDelayTime = m_ioSettings.strobeDelayTime;
    m_settings.strobeDuration = m_ioSettings.strobeDuration;
    m_settings.userValue = m_ioSettings.userValue;
    m_settings.counterValue = m_ioSettings.counterValue;
    // The user has seen to where the trigger frames go.
    resumeTriggerSaves();
    if (m_ctrlPanel)
        m_ctrlPanel->applyIoControl(m_ioSettings);
}

void MainWindow::onTriggerCounterReset()
{
    if (KvCamera* camera = m_ctrlPanel ? m_ctrlPanel->camera() : nullptr)
        camera->resetTriggerCounter();
}

void MainWindow::setTimedCaptureMode(const bool& on)
{
    KvCamera* camera = m_ctrlPanel ? m_ctrlPanel->camera() : nullptr;
    if (camera && camera->isAutoCapture())
        return;
    if (on == m_timedCapture)
        return;
    m_timedCapture = on;
    m_timeLapseAct->setEnabled(!on && camera);
}

void MainWindow::onExportClicked()
{
    if (!m_measureInfo)
        return;
    QList<ShapeInfo> rows;
    for (int i = 0; i < m_measureInfo->rowCount(); ++i)
        rows << m_measureInfo->rowInfo(i);
    const QString text = CsvExport::csvDocument(rows);
    const QString path = exportFileName();
    if (path.isEmpty())
        return;
    QString error;
    if (!CsvExport::writeCsvFile(path, text, &error)) {
        KvMessageBox box(this, textWithPathAndReason("ids_savefilefail2", QDir::toNativeSeparators(path), error),
                         MSG_OK, MSG_OK);
        box.showModal();
        return;
    }
    setWorkDir(QFileInfo(path).absolutePath());
}

QString MainWindow::exportFileName()
{
    if (m_exportNameForTests)
        return m_exportNameForTests();
    // The filter is named and shown whole, so the dialog's file type is
    // never an empty entry.
    QString filter = CsvExport::fileDialogFilter();
    QString path = QFileDialog::getSaveFileName(this, QString(), workDir(), filter, &filter);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    return path;
}
