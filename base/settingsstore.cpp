#include "base/settingsstore.h"

#include <QSettings>
#include <atomic>

#include "base/edition.h"

namespace {
std::atomic<bool> g_withheld { false };

QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromLatin1(oemCompanyName()), QString::fromLatin1(oemProductName()));
}
} // namespace

void setSettingsStoreWithheld(bool withheld)
{
    g_withheld = withheld;
}

bool settingsStoreWithheld()
{
    return g_withheld;
}

qint64 clampSetting(qint64 value, qint64 min, qint64 max)
{
    if (value > max)
        return max;
    if (value < min)
        return min;
    return value;
}

qint64 readSettingInRange(const char* group, const char* key, qint64 def, qint64 min, qint64 max)
{
    if (g_withheld)
        return clampSetting(def, min, max);
    QSettings s = openStore();
    s.beginGroup(QString::fromLocal8Bit(group));
    bool ok = false;
    qint64 v = s.value(QString::fromLatin1(key), def).toLongLong(&ok);
    if (!ok)
        v = 0;
    s.endGroup();
    return clampSetting(v, min, max);
}

void writeSetting(const char* group, const char* key, qint64 value)
{
    if (g_withheld)
        return;
    QSettings s = openStore();
    s.beginGroup(QString::fromLocal8Bit(group));
    s.setValue(QString::fromLatin1(key), value);
    s.endGroup();
}
