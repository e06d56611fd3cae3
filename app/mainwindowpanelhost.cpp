/*
 * Passes requests from the panels on to the main window through a pointer it does not own, so the
 * window must outlive this object. Nothing is cached here: an answer reflects the window's state
 * at the time of the call. Adding a page and fetching the video page also check the outcome before
 * answering.
 */
#include "app/mainwindowpanelhost.h"

#include <QStatusBar>

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "measure/kvimageview.h"
#include "measure/kvvideoview.h"

MainWindowPanelHost::MainWindowPanelHost(MainWindow* window)
    : m_window(window)
{
}

KvView* MainWindowPanelHost::createVideoView()
{
    return m_window->createVideoView();
}

KvView* MainWindowPanelHost::createImageView(bool unsaved)
{
    return m_window->createImageView(unsaved);
}

bool MainWindowPanelHost::addView(KvView* page, const QString& title, int width, int height, double resolution,
                                  bool makeCurrent)
{
    m_window->addView(page, title, width, height, resolution, makeCurrent);
    // The tab widget is asked afterwards, as indexOf gives -1 for a page it does not hold; false
    // thus tells the caller the page got no tab.
    return m_window->tabWidget()->indexOf(page) >= 0;
}

KvView* MainWindowPanelHost::videoView()
{
    KvView* page = m_window->videoView();
    return page && page->viewType() == eVideoView ? page : nullptr;
}

KvView* MainWindowPanelHost::currentPage()
{
    return m_window->currentPage();
}

double MainWindowPanelHost::calibrationResolution()
{
    // Pixels per metre, handed on as stored: 0 or below means uncalibrated, so callers test before
    // dividing.
    return m_window->currentCalibration().resolution;
}

bool MainWindowPanelHost::layerMode()
{
    return m_window->layerMode();
}

void MainWindowPanelHost::resetAdvBar(bool enable)
{
    m_window->resetAdvBar(enable);
}

void MainWindowPanelHost::setTimeLapseEnabled(bool enable)
{
    m_window->setTimeLapseEnabled(enable);
}

void MainWindowPanelHost::setTimedCaptureMode(bool on)
{
    m_window->setTimedCaptureMode(on);
}

QString MainWindowPanelHost::nextTimeLapseFileName()
{
    return m_window->nextTimeLapseFileName();
}

void MainWindowPanelHost::reLayoutActions()
{
    m_window->reLayoutActions();
}

void MainWindowPanelHost::updateStatusBar()
{
    m_window->updateStatusBar();
}

void MainWindowPanelHost::showStatusMessage(const QString& text)
{
    // A timeout of 0 keeps the text up until another message replaces it or it is cleared.
    m_window->statusBar()->showMessage(text, 0);
}

void MainWindowPanelHost::showMessageLater(const QString& text)
{
    m_window->showMessageLater(text);
}

void MainWindowPanelHost::showTriggerImage(const QImage& image)
{
    m_window->onMultiTrigger(image);
}

QWidget* MainWindowPanelHost::dialogParent()
{
    return m_window;
}
