#pragma once

#include <Qt>

// The window flags of every message box and small dialog: a title and a
// close button only (no minimise, maximise or help button), whatever the
// window manager would add by default.
Qt::WindowFlags dialogWindowFlags();
