// Events that do not come from the window's own widgets: the application-wide
// event filter, keys, device changes and closing.
#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QSlider>
#include <QWheelEvent>

#include "app/kvmessagebox.h"
#include "app/kvtabwidget.h"
#include "app/texttable.h"
#include "camera/sdkentrytable.h"
#include "kovranam_api.h"
#include "measure/kvview.h"
#include "panels/kvctrlpanel.h"

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Sees every event of the program: type tests first, nothing else for
    // the events it does not care about.
    switch (event->type()) {
    case QEvent::Wheel:
        if (watched == m_tabWidget) {
            const int n = m_zoomCombo->count();
            if (n > 1) {
                int i = m_zoomCombo->currentIndex();
                if (static_cast<QWheelEvent*>(event)->angleDelta().y() < 0) {
                    if (i > 0)
                        --i;
                } else if (i < n - 1) {
                    ++i;
                }
                m_zoomCombo->setCurrentIndex(i);
                return true;
            }
        } else if (qobject_cast<QSlider*>(watched)) {
            return true; // the mouse wheel never moves a slider
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_mouseHeld = true;
        break;
    case QEvent::MouseButtonRelease:
        m_mouseHeld = false;
        break;
    case QEvent::Resize:
        if (watched == m_tabWidget) {
            if (m_mouseHeld) {
                // The user drags a dock separator: remember the sizes.
                if (m_sideDock->isVisible())
                    m_settings.panelWidth = m_sideDock->width();
                if (m_measureDock->isVisible())
                    m_measureDockHeight = m_measureDock->height();
            } else {
                if (m_settings.panelWidth != 0)
                    resizeDocks({ m_sideDock }, { m_settings.panelWidth }, Qt::Horizontal);
                if (m_measureDockHeight != 0)
                    resizeDocks({ m_measureDock }, { m_measureDockHeight }, Qt::Vertical);
            }
        }
        break;
    default:
        break;
    }
    return false;
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Deleting and nudging the selected shapes of the current page go
        // through its measurement manager once it exists.
        event->accept();
        return;
    default:
        // Other keys go to the results panel's key handling once it exists.
        break;
    }
}

void MainWindow::keyReleaseEvent(QKeyEvent*)
{
    // The results panel's modifier state is cleared here once it exists.
}

bool MainWindow::nativeEvent(const QByteArray&, void*, long*)
{
    // Device changes arrive through KvDeviceNotifier instead of a native
    // message; nothing of the window system's own messages is handled.
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_tabWidget->closeAllExcept(-1)) {
        event->ignore();
        return;
    }
    event->accept();
    writeSettings();
    if (auto fini = sdkEntry<PKovranam_Fini>(&SdkEntryTable::Kovranam_Fini))
        fini();
    QMainWindow::closeEvent(event);
}
