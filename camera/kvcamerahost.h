#pragma once

#include <QString>

#include "base/savesettings.h"
#include "camera/iocontrolsettings.h"

enum ePOS : int; // the corners of the EDF page's live inset (edf/kvadditionwidget.h)

class KvView;
class QWidget;

// What a camera needs of the window around it: file names, the current
// page, calibration, time-lapse values and the processing pages. The main
// window side installs its own host; without one the default host answers
// through the pages' host (KvViewHost) and offers no time lapse and no
// processing pages, so a camera works headless.
class KvCameraHost
{
public:
    virtual ~KvCameraHost();

    // The next file name of the save rules for a kind; empty when none
    // could be made. It shows nothing (it is asked from inside frame
    // handlers): the camera reports an empty name itself, once.
    virtual QString makeSaveFileName(SaveSettings::Kind kind);
    // The page of the current tab, null when there is none.
    virtual KvView* currentPage();
    // Pixels per metre in force on the current page; 0 or below: none.
    virtual double currentResolution();
    // True in layer mode, false in burn mode.
    virtual bool layerMode();
    // Parent of the camera's message boxes.
    virtual QWidget* messageParent();

    // Tells the user that an image file could not be written, and why when
    // the reason is known (the system's words; may be empty).
    virtual void reportWriteFailure(const QString& path, const QString& reason);
    // Tells the user that no file name could be made (the folder was not
    // created).
    virtual void reportMakePathFailure();
    // Shows a message with an OK button.
    virtual void showMessage(const QString& text);

    // Time lapse: interval in seconds (0: every frame), capture count limit,
    // total time in seconds, light lead in seconds (each 0 or below: none).
    virtual double timeLapseInterval();
    virtual int timeLapseCount();
    virtual int timedCaptureTotalTime();
    virtual int timedCaptureOption();

    // The trigger option dialog's I/O-line settings.
    virtual IoControlSettings ioControlSettings();

    // Processing pages; null when this host cannot make them.
    virtual KvView* createStitchView();
    virtual KvView* createEdfView(ePOS corner);
    virtual void addView(KvView* page, const QString& title, int width, int height, double resolution,
                         bool makeCurrent);
    virtual KvView* runningProcessingView();
    virtual void stopProcessingView();
    virtual void resetAdvBar(bool enable);

    // The installed host, or the default one.
    static KvCameraHost* instance();
    static void setInstance(KvCameraHost* host);
};
