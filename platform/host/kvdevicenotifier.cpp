/*
 * Passes device notices from library threads to the thread of this object as devicesChanged(). A
 * successful attach() registers onNotice() with this object as context; onNotice() queues
 * deliver(), which emits the signal. The destructor has to unregister before the object goes,
 * since the libraries were given its raw pointer.
 */
#include "platform/host/kvdevicenotifier.h"

#include "kovrasim_api.h"

#include <QLibrary>
#include <QMetaObject>

#include <algorithm>

KvDeviceNotifier::KvDeviceNotifier(QObject* parent) : QObject(parent) {}

KvDeviceNotifier::~KvDeviceNotifier()
{
    // After these calls return no library calls onNotice any more.
    for (SetNotify set : m_entries)
        set(nullptr, nullptr);
    // The libraries stay loaded: the camera SDK table uses them too.
    qDeleteAll(m_ownLibraries);
}

bool KvDeviceNotifier::attach(QLibrary* library)
{
    if (!library || !library->isLoaded())
        return false;
    return attach(reinterpret_cast<SetNotify>(library->resolve("KovraSim_SetDeviceNotify")));
}

bool KvDeviceNotifier::attach(SetNotify set)
{
    if (!set)
        return false;
    if (std::find(m_entries.begin(), m_entries.end(), set) == m_entries.end())
        m_entries.push_back(set);
    set(&KvDeviceNotifier::onNotice, this);
    return true;
}

bool KvDeviceNotifier::attach(const QString& libraryPath)
{
    auto* lib = new QLibrary(libraryPath);
    if (!lib->load()) {
        delete lib;
        return false;
    }
    // Kept even if attach() then fails, so the destructor frees the object.
    m_ownLibraries.push_back(lib);
    return attach(lib);
}

void KvDeviceNotifier::onNotice(void* context)
{
    auto* self = static_cast<KvDeviceNotifier*>(context);
    // exchange() returns the former value, so just the first of several notices queues a call.
    if (!self->m_pending.exchange(true))
        QMetaObject::invokeMethod(self, "deliver", Qt::QueuedConnection);
}

void KvDeviceNotifier::deliver()
{
    // Cleared before the signal, so a notice arriving while slots run queues another delivery.
    m_pending = false;
    emit devicesChanged();
}
