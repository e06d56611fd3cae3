// Events that do not come from the window's own widgets: the application-wide
// event filter, keys, device changes and closing.
#include "app/mainwindow.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QKeyEvent>
#include <QSlider>
#include <QWheelEvent>
#include <algorithm>

#include "base/kvmessagebox.h"
#include "app/kvdockbar.h"
#include "app/kvtabwidget.h"
#include "base/texttable.h"
#include "camera/sdkentrytable.h"
#include "kovranam_api.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#include "measure/kvview.h"
#include "panels/kvctrlpanel.h"

namespace {
// The controls that a turn of the wheel steps, besides sliders.
bool isSteppedByWheel(const QObject* o)
{
    return qobject_cast<const QAbstractSpinBox*>(o) || qobject_cast<const QComboBox*>(o);
}
} // namespace

void MainWindow::keepWheelFromIdleControls(QWidget* column)
{
    // A turn of the wheel would otherwise give such a control the focus
    // first, and with it the turn.
    for (QWidget* w : column->findChildren<QWidget*>()) {
        if (isSteppedByWheel(w) && w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
    }
}

bool MainWindow::inPanelColumn(const QWidget* w) const
{
    // The side dock's column, or a panel shown on its own from the dock bar.
    return m_ctrlPanel->isAncestorOf(w) || m_dockBar->container()->isAncestorOf(w);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Sees every event of the program: type tests first, nothing else for
    // the events it does not care about.
    switch (event->type()) {
    case QEvent::Wheel:
        if (watched == m_tabWidget) {
            const int n = m_zoomCombo->count();
            const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (dy == 0)
                break; // a sideways tilt is no zoom step
            if (n > 1) {
                int i = m_zoomCombo->currentIndex();
                if (dy < 0) {
                    if (i > 0)
                        --i;
                } else if (i < n - 1) {
                    ++i;
                }
                m_zoomCombo->setCurrentIndex(i);
                return true;
            }
        } else if (qobject_cast<QSlider*>(watched)) {
            // The mouse wheel never moves a slider. The turn, not accepted,
            // goes on to what holds the slider: the panel column scrolls.
            return true;
        } else if (isSteppedByWheel(watched)) {
            // In the panel column a spin box or combo box takes the wheel
            // only while it has the focus; otherwise the column scrolls.
            auto* control = static_cast<QWidget*>(watched);
            if (!control->hasFocus() && inPanelColumn(control))
                return true;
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
    int nudge = 0;
    switch (event->key()) {
    case Qt::Key_Delete: nudge = -1; break;
    case Qt::Key_Left: nudge = 1; break;
    case Qt::Key_Right: nudge = 2; break;
    case Qt::Key_Up: nudge = 3; break;
    case Qt::Key_Down: nudge = 4; break;
    default:
        // Other keys go to the results panel's key handling.
        m_measureInfo->handleKey(event, false);
        return;
    }
    event->accept();
    auto* page = qobject_cast<KvView*>(m_tabWidget->currentWidget());
    KvMeasureManager* manager = page ? page->measureManager() : nullptr;
    if (!manager)
        return;
    if (nudge > 0) {
        manager->nudgeSelected(eNudge(nudge), 1);
        return;
    }
    // Nothing selected: nothing to ask about and nothing to delete.
    const QList<KvShape*> shapes = manager->shapes();
    if (std::none_of(shapes.cbegin(), shapes.cend(), [](const KvShape* s) { return s->isSelected(); }))
        return;
    KvMessageBox box(this, textById("ids_deleteitem"), MSG_CANCEL | MSG_OK, MSG_OK);
    if (box.showModal() == MSG_OK) {
        // The page may have gone while the question was open.
        page = qobject_cast<KvView*>(m_tabWidget->currentWidget());
        if (KvMeasureManager* m = page ? page->measureManager() : nullptr) {
            // The rows of every removed shape go in one pass of the table.
            m_measureInfo->beginBatch();
            m->deleteSelected();
            m_measureInfo->endBatch();
        }
    }
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    KvMeasureInfo::keyReleased(event->key());
}

bool MainWindow::nativeEvent(const QByteArray&, void*, long*)
{
    // Device changes arrive through KvDeviceNotifier (see watchDevices)
    // instead of a native message; the window system's messages all get
    // their default handling.
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_tabWidget->closeAllExcept(-1)) {
        event->ignore();
        return;
    }
    event->accept();
    // What the user changed in this run is lost when the settings cannot
    // be stored: said, with the reason, while the window is still there.
    const QString notStored = writeSettings();
    if (!notStored.isEmpty())
        showMessage(textWithPathAndReason("ids_settingsnotstored", QDir::toNativeSeparators(m_settings.storeFile),
                                          notStored));
    if (auto fini = sdkEntry<PKovranam_Fini>(&SdkEntryTable::Kovranam_Fini))
        fini();
    m_netSdkFinished = true;
    QMainWindow::closeEvent(event);
}
