#pragma once

#include <QImage>
#include <QString>

class KvView;
class QWidget;

// What the control container needs of the window around it: the pages it
// makes and finds, the calibration in force, the processing tool bar, the
// time-lapse action, the status bar and the trigger-sequence images. The
// main window installs its own host; without one the default host makes no
// pages, so a camera cannot open and every request is a harmless no-op.
class KvPanelHost
{
public:
    virtual ~KvPanelHost();

    // A new live page or image page (unsaved: a still not yet in a file),
    // not added yet; null when none can be made.
    virtual KvView* createVideoView();
    virtual KvView* createImageView(bool unsaved);
    // Adds the page as a tab; false when the window did not take it (the
    // caller then still owns it).
    virtual bool addView(KvView* page, const QString& title, int width, int height, double resolution,
                         bool makeCurrent);
    // The live page, null when there is none.
    virtual KvView* videoView();
    // The page of the current tab, null when there is none.
    virtual KvView* currentPage();
    // Pixels per metre of the magnification picked in the measurement bar
    // (0 or below: none).
    virtual double calibrationResolution();
    virtual bool layerMode();

    virtual void resetAdvBar(bool enable);
    virtual void setTimeLapseEnabled(bool enable);
    // Timed capture from the customer capture panel: the time-lapse values
    // then come from that panel.
    virtual void setTimedCaptureMode(bool on);
    // The next time-lapse image name; empty when none can be made.
    virtual QString nextTimeLapseFileName();
    // The dock bar follows the visible panels.
    virtual void reLayoutActions();
    virtual void updateStatusBar();
    // A text in the status bar until it is replaced.
    virtual void showStatusMessage(const QString& text);
    // A message box with an OK button once control is back in the event
    // loop (asked from inside a camera's frame or timer handler).
    virtual void showMessageLater(const QString& text);
    // One image of a trigger series.
    virtual void showTriggerImage(const QImage& image);
    // Parent of the container's dialogs and message boxes.
    virtual QWidget* dialogParent();

    // The installed host, or the default one.
    static KvPanelHost* instance();
    static void setInstance(KvPanelHost* host);
};
