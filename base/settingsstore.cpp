/*
 * Opens the user's settings file or a temporary copy of it, and holds the process-wide state that
 * decides which. Each setter clears what the other has set: withholding or freeing the store drops
 * the copy, and taking a copy ends the withholding. openSettingsStore does not look at the
 * withheld flag, so readSettingInRange and writeSetting test the state before they call it.
 */
#include "base/settingsstore.h"

#include <QByteArray>
#include <QDir>
#include <QMutex>
#include <QTemporaryFile>
#include <atomic>
#include <memory>

#include "base/edition.h"

namespace {
std::atomic<bool> g_withheld { false };
std::atomic<bool> g_readsCopy { false };

// The copy read instead of the settings file; made and dropped on the GUI
// thread, its name read by any.
QMutex g_copyLock;
std::unique_ptr<QTemporaryFile> g_copy;

void dropCopy()
{
    QMutexLocker lock(&g_copyLock);
    g_readsCopy = false;
    // Destroying the QTemporaryFile also deletes the file on disk.
    g_copy.reset();
}
} // namespace

QSettings openSettingsStore()
{
    if (g_readsCopy) {
        // The flag is read without the lock, so the copy may be gone by now; the pointer is tested
        // again under the lock.
        QMutexLocker lock(&g_copyLock);
        if (g_copy)
            return QSettings(g_copy->fileName(), QSettings::NativeFormat);
    }
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(oemCompanyName()),
                     QString::fromLatin1(oemProductName()));
}

void setSettingsStoreWithheld(bool withheld)
{
    dropCopy();
    g_withheld = withheld;
}

bool settingsStoreWithheld()
{
    return g_withheld;
}

bool setSettingsStoreReadFromCopy(const QByteArray& cleaned)
{
    auto copy = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/settings-XXXXXX.conf"));
    // A short write counts as failure, and flush brings out errors of buffered bytes. Returning
    // here leaves the shared state untouched.
    if (!copy->open() || copy->write(cleaned) != cleaned.size() || !copy->flush())
        return false;
    // Closing keeps the file and its name, so it can be opened by name.
    copy->close();
    QMutexLocker lock(&g_copyLock);
    g_copy = std::move(copy);
    g_withheld = false;
    g_readsCopy = true;
    return true;
}

bool settingsStoreReadsCopy()
{
    return g_readsCopy;
}

bool settingsStoreWritesWithheld()
{
    return g_withheld || g_readsCopy;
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
    // The default is clamped too: 10 with a max of 5 gives 5.
    if (g_withheld)
        return clampSetting(def, min, max);
    QSettings s = openSettingsStore();
    s.beginGroup(QString::fromLocal8Bit(group));
    bool ok = false;
    qint64 v = s.value(QString::fromLatin1(key), def).toLongLong(&ok);
    // Text that is no number counts as 0, not as def; with a min of 1 it reads as 1.
    if (!ok)
        v = 0;
    s.endGroup();
    return clampSetting(v, min, max);
}

void writeSetting(const char* group, const char* key, qint64 value)
{
    if (settingsStoreWritesWithheld())
        return;
    QSettings s = openSettingsStore();
    s.beginGroup(QString::fromLocal8Bit(group));
    s.setValue(QString::fromLatin1(key), value);
    s.endGroup();
}
