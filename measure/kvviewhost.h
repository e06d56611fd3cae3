#pragma once

#include <QString>

#include "base/savesettings.h"

class QWidget;

// What the pages need of the main window. The main window implements it and
// installs itself with KvViewHost::setInstance; without a host the pages
// still work (no working folder, no automatic names, no calibration).
class KvViewHost
{
public:
    virtual ~KvViewHost();

    // The window that parents the pages' message boxes.
    virtual QWidget* hostWindow() = 0;
    // The folder the save dialog opens in ("DefaultWorkDir").
    virtual QString workDir() const = 0;
    virtual void setWorkDir(const QString& folder) = 0;
    // The next file name of the save settings for a kind; empty when no
    // name can be made (the host has told the user why).
    virtual QString makeSaveFileName(SaveSettings::Kind kind) = 0;
    // Pixels per metre in force for the current page; 0 or below: none.
    virtual double currentResolution() const = 0;
    // True in layer mode, false in burn mode.
    virtual bool layerMode() const = 0;
    // The page of the current tab, null without tabs.
    virtual QWidget* currentView() const = 0;

    static KvViewHost* instance();
    static void setInstance(KvViewHost* host);
};
