#pragma once

#include <QtGlobal>

// 64-bit settings under a group (a camera's name, "PanelStatus", ...). Each
// call opens its own settings object and keeps nothing between calls.
qint64 readSettingInRange(const char* group, const char* key, qint64 def, qint64 min, qint64 max);
void writeSetting(const char* group, const char* key, qint64 value);

// Clamp as the settings readers do: above max gives max, else below min gives min.
qint64 clampSetting(qint64 value, qint64 min, qint64 max);
