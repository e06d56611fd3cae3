/*
 * Passes the camera code's requests on to the main window, so that cameras depend on the
 * KvCameraHost interface and not on the window itself. It keeps only the window pointer, and each
 * answer is read from the window at the time of the call. The window therefore has to outlive this
 * object.
 */
#include "app/mainwindowcamerahost.h"

#include "app/mainwindow.h"

MainWindowCameraHost::MainWindowCameraHost(MainWindow* window)
    : m_window(window)
{
}

QString MainWindowCameraHost::makeSaveFileName(SaveSettings::Kind kind)
{
    // The camera reports an empty name itself once its handler has returned.
    return m_window->nextSaveFileName(kind);
}

KvView* MainWindowCameraHost::currentPage()
{
    return m_window->currentPage();
}

// An image or processing page answers with its own resolution, otherwise the chosen calibration
// counts; 0 means none is in force.
double MainWindowCameraHost::currentResolution()
{
    return m_window->currentResolution();
}

bool MainWindowCameraHost::layerMode()
{
    return m_window->layerMode();
}

QWidget* MainWindowCameraHost::messageParent()
{
    return m_window;
}

double MainWindowCameraHost::timeLapseInterval()
{
    return m_window->timeLapseInterval();
}

int MainWindowCameraHost::timeLapseCount()
{
    return m_window->timeLapseCount();
}

// Gives -1 unless timed-capture mode is on and a capture panel exists.
int MainWindowCameraHost::timedCaptureTotalTime()
{
    return m_window->timedCaptureTotalTime();
}

int MainWindowCameraHost::timedCaptureOption()
{
    return m_window->timedCaptureOption();
}

IoControlSettings MainWindowCameraHost::ioControlSettings()
{
    return m_window->ioControlSettings();
}

KvView* MainWindowCameraHost::createStitchView()
{
    return m_window->createStitchView();
}

KvView* MainWindowCameraHost::createEdfView(ePOS corner)
{
    return m_window->createEdfView(corner);
}

// If a tab for the same file or title is already open, the window selects that one and doesn't add
// the page.
void MainWindowCameraHost::addView(KvView* page, const QString& title, int width, int height,
                                   double resolution, bool makeCurrent)
{
    m_window->addView(page, title, width, height, resolution, makeCurrent);
}

// When no processing page is running this falls back to the last tab, so callers must check the
// type of page they get.
KvView* MainWindowCameraHost::runningProcessingView()
{
    return m_window->runningProcessingView();
}

void MainWindowCameraHost::stopProcessingView()
{
    m_window->stopProcessingView();
}

void MainWindowCameraHost::resetAdvBar(bool enable)
{
    m_window->resetAdvBar(enable);
}
