#pragma once

#include <QSettings>
#include <QtGlobal>

class QByteArray;

// 64-bit settings under a group (a camera's name, "PanelStatus", ...). Each
// call opens its own settings object and keeps nothing between calls.
qint64 readSettingInRange(const char* group, const char* key, qint64 def, qint64 min, qint64 max);
void writeSetting(const char* group, const char* key, qint64 value);

// While withheld, the settings file is neither read nor written: reads give
// their defaults and writes do nothing. The main window's read withholds the
// store when the file holds values the store cannot read safely and they
// could not be taken out of it for want of room (a full disk). Withholding
// nothing also ends a read from a copy (below).
void setSettingsStoreWithheld(bool withheld);
bool settingsStoreWithheld();

// When such values could not be taken out of the file for another reason
// (a read-only file or folder), the store reads a copy of the file without
// them, made here from `cleaned`, and writes nothing, until the store is
// withheld or set free. False, and the store as it was, when no copy could
// be made.
bool setSettingsStoreReadFromCopy(const QByteArray& cleaned);
bool settingsStoreReadsCopy();

// True while nothing may be written to the settings file (withheld, or read
// from a copy).
bool settingsStoreWritesWithheld();

// The store as the settings are read from it: the user's settings file, or
// the copy while one is read.
QSettings openSettingsStore();

// Clamp as the settings readers do: above max gives max, else below min gives min.
qint64 clampSetting(qint64 value, qint64 min, qint64 max);
