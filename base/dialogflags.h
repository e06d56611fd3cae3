#pragma once

#include <Qt>

class QDialog;

// The window flags of every message box and small dialog: a title and a
// close button only (no minimise, maximise or help button), whatever the
// window manager would add by default.
Qt::WindowFlags dialogWindowFlags();

// Gives a dialog those flags (and the extra ones) and, each time it is
// shown, what a window manager needs beyond them to offer no more than a
// title and a close button: a size fixed to the dialog's own size hint
// (unless the dialog fixed its size itself), and under a manager that lets
// every dialog be minimised, the window type it leaves unminimisable.
void setDialogWindowFlags(QDialog* dialog, Qt::WindowFlags extra = {});
