// The measurement tool bar's commands, the results panel and the measure host.
#include "app/mainwindow.h"

#include <QComboBox>
#include <QTabWidget>

#include "base/kvmessagebox.h"
#include "app/kvstatusbaritem.h"
#include "app/kvtabwidget.h"
#include "app/mainwindowmeasurehost.h"
#include "base/texttable.h"
#include "camera/kvcamera.h"
#include "panels/kvctrlpanel.h"
#include "measure/kvcalibrationdlg.h"
#include "measure/kvreadcalibdlg.h"
#include "measure/kvscalebardlg.h"
#include "measure/kvmeasurebar.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvmeasuretooltable.h"
#include "measure/kvview.h"

// Runs after the tab area and the status bar item exist, since it adds the results table to one
// and connects to the other. The host is registered before the table is created, so it is already
// reachable through KvMeasureHost::instance() while the table is being built.
void MainWindow::buildMeasurePanel()
{
    m_measureHost = new MainWindowMeasureHost(this);
    KvMeasureHost::setInstance(m_measureHost);
    // destroyed is emitted from the QObject destructor, when the MainWindow members are already
    // gone. The host pointer is therefore captured by value and not read from m_measureHost.
    connect(this, &QObject::destroyed, [host = m_measureHost] {
        // The registration is cleared only if it still points to this host; one set later by
        // someone else stays.
        if (KvMeasureHost::instance() == host)
            KvMeasureHost::setInstance(nullptr);
        delete host;
    });

    m_measureInfo = new KvMeasureInfo;
    m_measureTabs->addTab(m_measureInfo, textById("ids_measurement"));
    m_measureInfo->setColumnsVisible(m_settings.measureState);
    connect(m_measureInfo, &KvMeasureInfo::postTableMsg, this, &MainWindow::onRecvTableMsg);
    connect(m_resItem, &KvStatusBarItem::itemDoubleClicked, this, &MainWindow::onResLabelDoubleClicked);
}

void MainWindow::buildMeasureBar()
{
    m_measureBar = new KvMeasureBar(this);
    addToolBar(m_measureBar);

    connect(m_measureBar, &KvMeasureBar::clicked, this, &MainWindow::onShapeClicked);
    connect(m_measureBar, &KvMeasureBar::deleteAllClicked, this, &MainWindow::onDeleteAllClicked);
    connect(m_measureBar, &KvMeasureBar::scaleBarClicked, this, &MainWindow::onScaleBarClicked);
    connect(m_measureBar, &KvMeasureBar::calibrationClicked, this, &MainWindow::onCalibrationClicked);
    connect(m_measureBar, &KvMeasureBar::exportClicked, this, &MainWindow::onExportClicked);
    connect(m_measureBar, &KvMeasureBar::curMagnifyChanged, this, &MainWindow::onMagnifyIndexChanged);
    connect(m_measureBar, &KvMeasureBar::curUnitChanged, this, &MainWindow::onUnitIndexChanged);
    connect(m_measureBar, &KvMeasureBar::saveWithLayer, this,
            [this](bool withLayer) { m_settings.measureWithLayer = withLayer; });

    // Filled and restored only now that the combos are connected, so that the
    // stored calibration brings its unit with it. Filling the list passes
    // through "NA", which would overwrite the restored index: keep it aside.
    const int restoredMagnify = m_magnifyIndex;
    m_measureBar->setMagnifyList(m_settings.calibrations);
    m_measureBar->setLayerMode(m_settings.measureWithLayer);
    // With the signals connected, this can run onMagnifyIndexChanged, which sets the unit stored
    // with that calibration.
    m_measureBar->setCurMagnifyIndex(restoredMagnify);
    // currentUnit() is read only after the magnification is restored, so a unit that came with the
    // calibration is kept and not replaced by an older one.
    m_measureBar->setCurUnitIndex(currentUnit());
}

int MainWindow::measureToolFor(int act)
{
    return KvMeasureToolTable::toolForAction(act);
}

void MainWindow::onShapeClicked(int act)
{
    const int tool = measureToolFor(act);
    auto* page = qobject_cast<KvView*>(m_tabWidget->currentWidget());
    KvMeasureManager* m = page ? page->measureManager() : nullptr;
    // A tool number of 0 counts as no tool: such an action leaves the manager's current tool as it
    // is.
    if (tool && m)
        m->setTool(eMeasureTool(tool));
}

void MainWindow::onDeleteAllClicked()
{
    KvMeasureManager* m = m_currentPage ? m_currentPage->measureManager() : nullptr;
    // With nothing to delete there is nothing to ask and no undo step.
    if (!m || m->shapeCount() == 0)
        return;
    KvMessageBox box(this, textById("ids_deleteallitem"), MSG_OK | MSG_CANCEL, MSG_OK);
    if (!(box.showModal() & MSG_OK))
        return;
    // The page may have gone while the question was open.
    m = m_currentPage ? m_currentPage->measureManager() : nullptr;
    // Counted again because the shapes may have changed during the question; an empty page must
    // not get an undo step.
    if (m && m->shapeCount() > 0)
        m->deleteAll();
}

void MainWindow::onScaleBarClicked()
{
    KvMeasureManager* m = m_currentPage ? m_currentPage->measureManager() : nullptr;
    if (!m)
        return;
    // Done before the dialog opens, so the select tool stays active even when the dialog is
    // cancelled.
    m->setTool(eToolSelect);
    // The bar is converted with the page's own resolution, so that decides
    // whether a physical length can be entered; the magnification of the
    // tool bar only proposes its unit.
    const double resolution = currentResolution();
    KvScaleBarDlg dlg(resolution > 0, currentCalibration().unit, this);
    dlg.setResolution(resolution);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The page may have gone while the dialog was open.
    m = m_currentPage ? m_currentPage->measureManager() : nullptr;
    if (m && dlg.length() > 0)
        m->addScaleBar(dlg.length(), dlg.unitIndex());
}

namespace {

// Replaces the numbered markers %1.. of a translated text, and the C-style
// %d / %f / %.Nf ones in order, without ever using the text as a format.
QString substituteNumbers(const QString& text, const QStringList& values)
{
    // Example: "%.1f%%" with the value "50.0" gives "50.0%". The values arrive as finished text,
    // so a width or precision in the marker is skipped, not applied. Numbered markers do not
    // advance next, which counts only the C-style ones.
    QString out;
    int next = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A percent sign at the very end has nothing after it to inspect and is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        int j = i + 1;
        if (text.at(j) == QLatin1Char('%')) {
            out += c;
            i = j;
            continue;
        }
        // Only one digit is read, so "%12" gives the first value followed by "2". A number without
        // a matching value, such as "%0", falls through to the C-style test below.
        if (text.at(j).isDigit()) {
            const int n = text.at(j).digitValue();
            if (n >= 1 && n <= values.size()) {
                out += values.at(n - 1);
                i = j;
                continue;
            }
        }
        // Steps over width, precision and length letters: for "%.1f", j passes "." and "1" and
        // stops at "f".
        while (j < text.size() && (text.at(j).isDigit() || text.at(j) == QLatin1Char('.')
                                   || text.at(j) == QLatin1Char('l')))
            ++j;
        if (j < text.size() && QStringLiteral("dfigsu").contains(text.at(j)) && next < values.size()) {
            out += values.at(next++);
            i = j;
            continue;
        }
        // No marker was recognised, or the values have run out. Only the percent sign is copied; i
        // has not moved, so the characters after it go through the loop as ordinary text.
        out += c;
    }
    return out;
}

} // namespace

void MainWindow::onCalibrationClicked()
{
    KvView* page = m_currentPage;
    KvMeasureManager* m = page ? page->measureManager() : nullptr;
    if (!m)
        return;

    // Without a camera both sizes keep width -1, the widths compare equal and the question below
    // is skipped. A largest size of 0 x 0 skips it too.
    QSize largest(-1, -1);
    QSize frame(-1, -1);
    if (KvCamera* camera = m_ctrlPanel->camera()) {
        largest = camera->largestResolution();
        frame = camera->frameSize();
    }
    // Only the widths are compared: a frame 1024 wide against a largest size 4096 wide brings up
    // the question.
    if (!(largest.width() == 0 && largest.height() == 0) && frame.width() != largest.width()) {
        QString text = substituteNumbers(textById("ids_videocalibratemax1"),
                                         { QString::number(frame.width()), QString::number(frame.height()),
                                           QString::number(largest.width()), QString::number(largest.height()) });
        // The text can hold the line break as four typed characters, backslash r backslash n; they
        // become one real newline.
        text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\n"));
        KvMessageBox box(this, text, MSG_YES, MSG_OK);
        if (box.showModal() == MSG_YES)
            return;
    }
    if (page->scale() != 1.0) {
        // A scale of 0.5 is shown as "50.0".
        const QString text = substituteNumbers(textById("ids_videozoomfloat"),
                                               { QString::number(page->scale() * 100.0, 'f', 1) });
        KvMessageBox box(this, text, MSG_YES | MSG_NO, MSG_OK);
        if (box.showModal() == MSG_NO)
            return;
    }
    // The page may have gone while a question was open.
    if (page != m_currentPage)
        return;

    // From here the page is in calibration mode and the tools are off until onCalibrationComplete
    // undoes both. Every early exit therefore has to come before this line.
    m->setCalibrationMode(true);
    m_measureBar->setToolsEnabled(false);
    m->setTool(eToolSelect);

    auto* dialog = new KvCalibrationDlg(m_settings.calibrations, page->viewType() == eImageView, this);
    m_calibrationDlg = dialog;
    dialog->setUnit(m_measureBar->unitCombo()->currentIndex());
    const int w = page->width();
    const int h = page->height();
    const int d = dialog->width();
    // Centred across the page with its top edge at mid-height: a page 801 wide and a dialog 300
    // wide give x = 400 - 150 = 250.
    dialog->move(page->mapToGlobal(QPoint((w - 1) / 2 - d / 2, (h - 1) / 2)));
    // The length comes from the manager of the page the calibration started on, even if another
    // tab becomes current meanwhile.
    connect(m, &KvMeasureManager::calibrationLengthChanged, dialog, &KvCalibrationDlg::onLengthChanged);
    connect(dialog, &KvCalibrationDlg::calibrationComplete, this, &MainWindow::onCalibrationComplete);
    connect(dialog, &KvCalibrationDlg::calibrationApply, this, &MainWindow::onCalibrationApply);
    // The dialog is shown without blocking, so its results arrive later through the two slots
    // connected above, and the current page may differ by then.
    dialog->show();
}

void MainWindow::onCalibrationComplete(Calibration calibration)
{
    // Whatever page is current, the tools come back; the calibration line
    // goes from every page that still shows one.
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        auto* page = qobject_cast<KvView*>(m_tabWidget->widget(i));
        KvMeasureManager* m = page ? page->measureManager() : nullptr;
        if (m && m->calibrationLine())
            m->setCalibrationMode(false);
    }
    m_measureBar->setToolsEnabled(true);
    // An empty magnification means there is no calibration to store; the mode and the tools have
    // been restored by now.
    if (calibration.magnification.isEmpty())
        return;
    // The list grows before the combo box, because selecting the new entry can run
    // onMagnifyIndexChanged, which looks the calibration up in this list.
    m_settings.calibrations.append(calibration);
    m_measureBar->magnifyCombo()->addItem(calibration.magnification);
    m_measureBar->setCurMagnifyIndex(m_measureBar->magnifyCombo()->count() - 1);
    m_measureBar->setCurUnitIndex(calibration.unit);
    if (KvMeasureManager* m = m_currentPage ? m_currentPage->measureManager() : nullptr)
        m->refresh();
}

void MainWindow::onCalibrationApply(double resolution)
{
    // The resolution is applied to image pages only; a video page is left unchanged.
    if (!m_currentPage || m_currentPage->viewType() != eImageView)
        return;
    KvMeasureManager* m = m_currentPage->measureManager();
    if (!m)
        return;
    m->setResolution(resolution);
    m->refresh();
    // Read after setResolution, so that the status bar shows the new value.
    m_resItem->setText(m_currentPage->resolutionText());
}

void MainWindow::onMagnifyIndexChanged(int index)
{
    setMagnifyIndex(index);
    // Entry 0 has no calibration behind it, so the list is shifted by one: index 3 reads
    // calibrations.at(2). At index 0 the unit stays as it was.
    if (index > 0 && index <= m_settings.calibrations.size())
        m_measureBar->setCurUnitIndex(m_settings.calibrations.at(index - 1).unit);
    if (KvMeasureManager* m = m_currentPage ? m_currentPage->measureManager() : nullptr)
        m->refresh();
}

void MainWindow::onUnitIndexChanged(int index)
{
    // Stored before the refresh, so that the shapes are redrawn with the new unit.
    setUnitIndex(index);
    if (KvMeasureManager* m = m_currentPage ? m_currentPage->measureManager() : nullptr)
        m->refresh();
}

void MainWindow::onResLabelDoubleClicked()
{
    KvMeasureManager* m = m_currentPage ? m_currentPage->measureManager() : nullptr;
    if (!m)
        return;
    KvReadCalibDlg dialog(m_settings.calibrations, m->resolution(), this);
    m_measureInfo->selectAll(false);
    if (dialog.exec() == QDialog::Accepted) {
        // The dialog runs its own event loop, so the page is looked up again and the earlier
        // pointer is not reused.
        m = m_currentPage ? m_currentPage->measureManager() : nullptr;
        if (m) {
            m->setResolution(dialog.resolution());
            m->refresh();
        }
    }
    // Reached after a cancelled dialog as well, so the status bar and the table selection are
    // brought up to date either way.
    updateStatusBar();
    m_measureInfo->clearSelection(false);
}
