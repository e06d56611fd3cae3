// Keeping the window in step with the current page, and the dock toggles.
#include "app/mainwindow.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "base/appglobals.h"
#include "app/kvdockbar.h"
#include "app/kvstatusbaritem.h"
#include "app/kvtabwidget.h"
#include "measure/kvimageview.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvview.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvpanel.h"

void MainWindow::onCurTabChanged(int index)
{
    m_currentPage = qobject_cast<KvView*>(m_tabWidget->widget(index));
    // The results panel and the measurement tool bar follow the page.
    refreshMeasurePanel();

    if (KvView* page = m_currentPage) {
        if (KvMeasureManager* m = page->measureManager())
            m->setTool(eToolSelect);
        page->activate();
        if (m_zoomCombo->count() <= 1) {
            const QSignalBlocker block(m_zoomCombo);
            m_zoomCombo->clear();
            for (int i = 0; i < kv::g_zoomStepCount; ++i)
                m_zoomCombo->addItem(QStringLiteral("%1%").arg(kv::kZoomTable[i]));
        }
        m_zoomCombo->setEnabled(true);
        if (!page->isFitted())
            page->fitToWindow();
        m_zoomCombo->setCurrentIndex(page->scaleIndex());
        m_saveAct->setEnabled(page->isModified() && !page->isRunning());
        m_quickSaveAct->setEnabled(page->canQuickSave());
        m_ctrlPanel->setPanelsEnabled(page->viewType() == eVideoView);
    } else {
        m_zoomCombo->setEnabled(false);
        m_saveAct->setEnabled(false);
        m_quickSaveAct->setEnabled(false);
        m_ctrlPanel->setPanelsEnabled(false);
    }
    updateStatusBar();
}

QWidget* MainWindow::currentView() const
{
    return m_currentPage;
}

void MainWindow::onCurZoomScaleIndexChanged(int index)
{
    auto* page = qobject_cast<KvView*>(m_tabWidget->currentWidget());
    if (page && index >= 0 && index < kv::g_zoomStepCount)
        page->setScaleIndex(kv::kZoomTable[index]);
}

void MainWindow::updateStatusBar()
{
    if (KvView* page = m_currentPage) {
        m_sizeItem->setText(page->imageSizeText());
        m_resItem->setText(page->resolutionText());
        if (page->viewType() != eVideoView) {
            m_recordItem->setText(QString());
            m_tempItem->setText(QString());
            m_fpsItem->setText(QString());
        } else {
            m_fpsItem->setText(m_ctrlPanel->videoInfoText());
        }
    } else {
        m_recordItem->setText(QString());
        m_tempItem->setText(QString());
        m_fpsItem->setText(QString());
        m_sizeItem->setText(QString());
        m_resItem->setText(QString());
    }
}

void MainWindow::onCanUndoChanged(bool)
{
    // The page whose stack changed, which need not be the one shown.
    auto* page = qobject_cast<KvView*>(sender());
    if (!page)
        page = m_currentPage;
    if (!page || page->viewType() == eVideoView)
        return;
    // An image page that was never saved carries its mark from the start
    // and counts as modified whatever its stack says; a saved one shows the
    // mark while it has changes. A processing page tells it all itself: its
    // result counts as a change until saved, and no result as none.
    bool neverSaved = false;
    if (auto* image = qobject_cast<KvImageView*>(page))
        neverSaved = image->isUnsaved();
    const int index = m_tabWidget->indexOf(page);
    if (index >= 0 && !neverSaved)
        m_tabWidget->setPageModified(index, page->isModified());
    if (page == m_currentPage)
        m_saveAct->setEnabled(page->isModified() && !page->isRunning());
}

void MainWindow::onNotifyProfile()
{
    if (m_currentPage && m_currentPage->viewType() == eVideoView) {
        if (KvMeasureManager* m = m_currentPage->measureManager())
            m->notifyProfile();
    }
}

void MainWindow::onRecvProMsg(int*, int, bool)
{
    // Line profiles are not shown by the main window.
}

void MainWindow::onInfoBtnClicked()
{
    const bool visible = m_measureDock->isVisible();
    m_infoButton->setArrowType(visible ? Qt::UpArrow : Qt::DownArrow);
    m_measureDock->setVisible(!visible);
}

void MainWindow::onHideSideDocks()
{
    for (KvPanel* panel : m_ctrlPanel->panels())
        panel->toggleCompactMode();
    m_sideDock->hide();
    m_dockBar->show();
}

void MainWindow::onShowSideDocks(bool)
{
    m_ctrlPanel->showPanels();
    for (KvPanel* panel : m_ctrlPanel->panels())
        panel->toggleCompactMode();
    m_sideDock->show();
}

void MainWindow::reLayoutActions()
{
    m_dockBar->clearPanels();
    const bool folded = m_dockBar->isVisibleTo(this);
    // Only the panels chosen for the open camera: the other variants stay hidden.
    for (KvPanel* panel : m_ctrlPanel->visiblePanels()) {
        panel->setCompactMode(folded);
        panel->setVisible(!folded);
        m_dockBar->addPanel(panel);
    }
}

void MainWindow::onCameraClosed()
{
    auto* live = qobject_cast<KvView*>(videoView());
    if (!live || live->viewType() != eVideoView)
        return;
    // Taken away once the close has run its course: the camera may have
    // closed from inside its own handlers, or because this page is closing
    // already (then it is gone by now). A camera opened again meanwhile
    // takes the page up, and it stays.
    QPointer<KvView> page(live);
    QTimer::singleShot(0, this, [this, page] {
        if (!page || m_ctrlPanel->isCameraOpen())
            return;
        const int index = m_tabWidget->indexOf(page);
        if (index >= 0)
            m_tabWidget->closeWidgetAt(index);
    });
}

void MainWindow::onHistImageChanged(QImage& image)
{
    if (m_currentPage && m_currentPage->viewType() == eImageView)
        m_currentPage->setImage(image);
}

// The results list needs nothing when a file is browsed.
void MainWindow::onUpdateList(QString) {}

// The measurement dock's tabs need nothing when they switch.
void MainWindow::onCurMeasureTabChanged(int) {}
