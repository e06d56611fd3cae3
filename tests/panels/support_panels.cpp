/*
 * Brings a main window to the state panel tests start from, with a camera open, and takes it down
 * again. openWindowOnUsbCamera() shows the window, waits for the listing and leaves the opening to
 * openCameraOfKind(); closeWindow() ends the test.
 */
#include "support_panels.h"

#include <QCoreApplication>
#include <QEvent>
#include <QtTest>

#include "app/mainwindow.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "tests/support/englishtexts.h"
#include "tests/support/simulatedsdk.h"

namespace kvtest {

void setUpProgram()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    installEnglishTexts();
    loadSimulatedSdk();
}

bool openWindowOnUsbCamera(MainWindow*& window)
{
    window = new MainWindow;
    window->show();
    if (!QTest::qWaitForWindowExposed(window, kWaitMs))
        return false;
    KvCtrlPanel* ctrl = window->ctrlPanel();
    if (!QTest::qWaitFor([ctrl] {
            // The listing is repeated at each poll until a USB camera stands first. On an empty
            // list value(0) gives a default entry instead of failing.
            ctrl->enumerateCameras(true);
            return ctrl->camListPanel()->entries().value(0).kind == eCameraUsb;
        }, kWaitMs))
        return false;
    return openCameraOfKind(window, eCameraUsb);
}

void closeWindow(MainWindow*& window)
{
    if (window) {
        closeModalsDuring([window] { window->close(); });
        delete window;
        window = nullptr;
    }
    // Runs for a null window too, so deletions left by other objects are also finished.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool openCameraOfKind(MainWindow* window, eCameraKind kind)
{
    KvCtrlPanel* ctrl = window->ctrlPanel();
    if (kind == eCameraNet)
        emit ctrl->eventHotPlug();
    for (const KVCamList& e : ctrl->camListPanel()->entries()) {
        if (e.kind != kind)
            continue;
        const QStringList boxes = closeModalsDuring([&] { ctrl->onCamClicked(e); });
        // A message box counts as failure even if the camera did open.
        return boxes.isEmpty() && ctrl->isCameraOpen();
    }
    return false;
}

} // namespace kvtest
