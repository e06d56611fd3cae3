// What the rest of the program asks of the main window: pages, the
// calibration in force, file names, time lapse, error reports.
#include "app/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QRegularExpression>
#include <QTabWidget>

#include "app/kvadvbar.h"
#include "app/kvautocapturedlg.h"
#include "base/kvsavepanel.h"
#include "app/kvtabwidget.h"
#include "base/texttable.h"
#include "measure/kvimageview.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvvideoview.h"
#include "measure/kvview.h"
#include "camera/kvcamera.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvctrlpanel.h"

KvVideoView* MainWindow::createVideoView()
{
    return new KvVideoView(m_tabWidget);
}

KvImageView* MainWindow::createImageView(bool newImage)
{
    return new KvImageView(newImage, m_tabWidget);
}

namespace {
// The file an image page shows; empty for other pages and new images.
QString shownFile(KvView* page)
{
    auto* image = qobject_cast<KvImageView*>(page);
    return image ? image->filePath : QString();
}
} // namespace

void MainWindow::addView(KvView* page, const QString& title, int width, int height, double resolution,
                         bool makeCurrent)
{
    if (!page)
        return;
    // A page of a file is found by the file's path, so another folder's
    // file of the same name gets a page of its own; other pages by title.
    const QString path = shownFile(page);
    if (path.isEmpty() ? selectTabByTitle(title) : selectTabByPath(path))
        return;
    if (m_currentPage) {
        if (KvMeasureManager* m = m_currentPage->measureManager())
            m->setTool(eToolSelect);
    }

    setUpdatesEnabled(false);
    // The page's measurement messages feed the results panel (only the
    // current page's are used there).
    connect(page, &KvView::profileMsg, this, &MainWindow::onRecvProMsg);
    connect(page, &KvView::customMeasureMsg, this, &MainWindow::onRecvCustomMsg);
    connect(page, &KvView::scaleIndexChanged, m_zoomCombo, &QComboBox::setCurrentIndex);
    connect(page, &KvView::close, m_ctrlPanel, &KvCtrlPanel::onViewClose);
    connect(page, &KvView::canvChanged, this, &MainWindow::updateStatusBar);
    connect(page, &KvView::canUndoChanged, this, &MainWindow::onCanUndoChanged);
    connect(page, &KvView::modifiedChanged, this, &MainWindow::onCanUndoChanged);

    QString text = title;
    if (text.isEmpty())
        text = QString::number(++m_untitledCount);
    else if (text == textById("ids_edf"))
        text += QString::number(++m_edfCount);
    else if (text == textById("ids_stitch"))
        text += QString::number(++m_stitchCount);

    page->resetImage(width, height);
    // The page keeps the resolution it was given: image and processing pages
    // measure in it whatever the magnification shows.
    if (KvMeasureManager* m = page->measureManager()) {
        m->setResolution(resolution);
        m->refresh();
    }

    const int index = m_tabWidget->addTab(page, text);
    // A page with changes from the start shows the modified mark ("*").
    if (page->isModified())
        m_tabWidget->setPageModified(index, true);
    if (!path.isEmpty())
        m_tabWidget->setPagePath(index, path);
    if (makeCurrent)
        m_tabWidget->setCurrentIndex(index);
    setUpdatesEnabled(true);
}

bool MainWindow::selectTabByTitle(const QString& title)
{
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        if (m_tabWidget->pageTitle(i) == title) { // the title without the modified mark
            m_tabWidget->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

bool MainWindow::selectTabByPath(const QString& path)
{
    const int index = m_tabWidget->indexOfPath(path);
    if (index < 0)
        return false;
    m_tabWidget->setCurrentIndex(index);
    return true;
}

KvView* MainWindow::videoView() const
{
    const int n = m_tabWidget->count();
    for (int i = 0; i < n; ++i) {
        auto* page = qobject_cast<KvView*>(m_tabWidget->widget(i));
        if (page && page->viewType() == eVideoView)
            return page;
    }
    return n ? qobject_cast<KvView*>(m_tabWidget->widget(n - 1)) : nullptr;
}

KvView* MainWindow::runningProcessingView() const
{
    const int n = m_tabWidget->count();
    for (int i = 0; i < n; ++i) {
        auto* page = qobject_cast<KvView*>(m_tabWidget->widget(i));
        if (page && page->viewType() == eProcessView && page->isRunning())
            return page;
    }
    return n ? qobject_cast<KvView*>(m_tabWidget->widget(n - 1)) : nullptr;
}

void MainWindow::stopProcessingView()
{
    KvView* page = runningProcessingView();
    if (!page || page->viewType() != eProcessView)
        return;
    page->setRunning(false);
    if (page == m_currentPage) {
        page->fitToWindow();
        m_saveAct->setEnabled(page->isModified());
        updateStatusBar();
    }
}

Calibration MainWindow::currentCalibration() const
{
    const QList<Calibration>& list = m_settings.calibrations;
    if (m_magnifyIndex < 1 || m_magnifyIndex > list.size())
        return Calibration{ QString(), 0.0, 0 };
    return list.at(m_magnifyIndex - 1);
}

double MainWindow::currentResolution() const
{
    if (m_currentPage && m_currentPage->viewType() != eVideoView)
    {
        KvMeasureManager* m = m_currentPage->measureManager();
        return m ? m->resolution() : 0.0;
    }
    return currentCalibration().resolution;
}

int MainWindow::currentUnit() const
{
    return currentResolution() > 0 ? m_unitIndex : 0;
}

void MainWindow::setMagnifyIndex(int index)
{
    if (index < 0 || index > m_settings.calibrations.size())
        index = 0;
    m_magnifyIndex = index;
    updateStatusBar();
}

void MainWindow::setUnitIndex(int index)
{
    m_unitIndex = index < 0 ? 0 : index;
    updateStatusBar();
}

QString MainWindow::makeSaveFileName(SaveSettings::Kind kind)
{
    const QString name = nextSaveFileName(kind);
    if (name.isEmpty())
        showMessage(QStringLiteral("Failed to make path"));
    return name;
}

QString MainWindow::nextSaveFileName(SaveSettings::Kind kind)
{
    // The settings page names the files; it follows the window's record,
    // which the time-lapse and trigger dialogs may have changed since (not
    // while the user edits it).
    KvSavePanel* panel = m_setDlg->savePanel();
    if (!m_setDlg->isVisible())
        panel->setSettings(m_settings.saveSettings());
    return panel->makeFileName(kind);
}

// Time lapse. In timed-capture mode the values come from the current
// capture panel, otherwise from the time-lapse dialog.
double MainWindow::timeLapseInterval() const
{
    if (m_timedCapture && m_ctrlPanel->capturePanel())
        return m_ctrlPanel->capturePanel()->captureInterval();
    return m_autoCaptureDlg ? double(m_autoCaptureDlg->interval()) : 0.0;
}

int MainWindow::timeLapseCount() const
{
    if (m_timedCapture && m_ctrlPanel->capturePanel())
        return m_ctrlPanel->capturePanel()->captureCount();
    return m_autoCaptureDlg ? m_autoCaptureDlg->count() : 0;
}

int MainWindow::timedCaptureTotalTime() const
{
    if (m_timedCapture && m_ctrlPanel->capturePanel())
        return m_ctrlPanel->capturePanel()->captureTotalTime();
    return -1;
}

int MainWindow::timedCaptureOption() const
{
    if (m_timedCapture && m_ctrlPanel->capturePanel())
        return m_ctrlPanel->capturePanel()->lightComp();
    return -1;
}

void MainWindow::setTimeLapseEnabled(bool enable)
{
    m_timeLapseAct->setEnabled(enable);
}

void MainWindow::resetAdvBar(bool enable)
{
    m_advBar->stopRunning();
    m_advBar->setActionsEnabled(enable);
}

void MainWindow::handleError(eErrors error, const QString& detail)
{
    const char* id = nullptr;
    switch (int(error)) {
    case eErrPreviewFailed:
    case eErrResolutionFailed: id = "ids_previewfail"; break;
    case eErrCamera: id = "ids_streamfail"; break;
    case eErrRemoved: id = "ids_surpriseremoval"; break;
    case eErrSnapFailed: id = "ids_captureerror"; break;
    case eErrRecordStart:
    case eErrRecordEnd: id = "ids_recordfail1"; break;
    default: return;
    }
    QString text = textById(id);
    if (!text.isEmpty() && !detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    if (!text.isEmpty())
        showMessage(text);
}

QString MainWindow::triggerRangeWarning(const QString& format, const QString& minText, const QString& maxText)
{
    // Each "%s" with what follows it up to the next "<" becomes the minimum
    // and that following text; the "%s" left in the format's own text then
    // take the maximum. The texts are inserted as they stand, so a "%" or a
    // backslash in a translation or a number is never read as a directive.
    static const QRegularExpression placeholder(QStringLiteral("%s([^<]*)"));
    const auto withMax = [&maxText](QString part) { return part.replace(QStringLiteral("%s"), maxText); };
    QString text;
    int from = 0;
    QRegularExpressionMatchIterator it = placeholder.globalMatch(format);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        text += withMax(format.mid(from, m.capturedStart() - from));
        text += minText;
        text += withMax(m.captured(1));
        from = m.capturedEnd();
    }
    text += withMax(format.mid(from));
    return text;
}

void MainWindow::handleWarning(eWarnings warnings)
{
    if (warnings == eWarnTriggerTimeRange) {
        QString minText, maxText;
        m_ctrlPanel->expTimeRangeText(&minText, &maxText);
        showMessage(triggerRangeWarning(textById("ids_exptimeoutofrange"), minText, maxText));
    } else if (warnings == eWarnMakePath) {
        showMessage(QStringLiteral("Failed to make path"));
    }
}
