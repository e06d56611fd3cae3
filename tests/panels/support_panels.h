#pragma once

#include <QString>

#include "camera/cameratypes.h"
#include "tests/support/kvtestwait.h"
#include "tests/support/modals.h"
#include "tests/support/simconfig.h"

class MainWindow;

namespace kvtest {

// Settings, languages and SDK libraries of a test program, set up once.
void setUpProgram();
// Opens the first listed camera of that kind (USB or network) in the
// window's control panel; message boxes on the way are closed and make it
// fail. The network camera is listed after a device notice.
bool openCameraOfKind(MainWindow* window, eCameraKind kind);
// Makes and shows a main window in window, waits until the USB camera is
// listed (one unplugged by an earlier case comes back after its re-plug
// time) and opens it; window is set whatever the outcome, for the caller's
// closeWindow.
bool openWindowOnUsbCamera(MainWindow*& window);
// Closes a test's main window as the user does (message boxes on the way
// are closed), deletes it, leaves the pointer null and runs the deferred
// deletions it left; a null window is left alone.
void closeWindow(MainWindow*& window);

} // namespace kvtest
