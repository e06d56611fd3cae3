#pragma once

#include <QMetaType>

#include "camera/cameratypes.h" // eWarnings, which the control panel passes on

// What the control panel reports to the main window when a camera fails.
enum eErrors : int
{
    eErrPreviewFailed = 0,    // the camera did not open or frame delivery did not start
    eErrResolutionFailed = 1, // a resolution change failed
    eErrRemoved = 2,          // the open camera is gone
    eErrCamera = 3,           // camera error
    eErrSnapFailed = 4,       // a still capture failed
    eErrRecordStart = 5,      // a recording did not start
    eErrRecordEnd = 6,        // a recording ended with an error
};

Q_DECLARE_METATYPE(eErrors)
