#pragma once

#include <QtGlobal>

// 64-bit settings under a group (a camera's name, "PanelStatus", ...). Each
// call opens its own settings object and keeps nothing between calls.
qint64 readSettingInRange(const char* group, const char* key, qint64 def, qint64 min, qint64 max);
void writeSetting(const char* group, const char* key, qint64 value);

// While withheld, the settings file is neither read nor written: reads give
// their defaults and writes do nothing. The main window's read withholds the
// store when the file holds values the store cannot read safely and they
// could not be taken out of it (a full disk).
void setSettingsStoreWithheld(bool withheld);
bool settingsStoreWithheld();

// Clamp as the settings readers do: above max gives max, else below min gives min.
qint64 clampSetting(qint64 value, qint64 min, qint64 max);
