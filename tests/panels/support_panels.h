#pragma once

#include <QString>

class MainWindow;
class QTemporaryDir;

namespace kvtest {

// Writes the simulated cameras' control file in dir and points the
// libraries at it.
bool writeSimConfig(const QTemporaryDir& dir, const QString& text);
// Opens the first listed camera of that kind (1 USB, 2 network) in the
// window's control panel; message boxes on the way are closed and make it
// fail. The network camera is listed after a device notice.
bool openCameraOfKind(MainWindow* window, int kind);

} // namespace kvtest
