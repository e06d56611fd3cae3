#pragma once

#include <QString>

#include "tests/support/simconfig.h"

class MainWindow;

namespace kvtest {

// Opens the first listed camera of that kind (1 USB, 2 network) in the
// window's control panel; message boxes on the way are closed and make it
// fail. The network camera is listed after a device notice.
bool openCameraOfKind(MainWindow* window, int kind);

} // namespace kvtest
