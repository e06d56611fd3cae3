#include "camera/kvneteventrelay.h"

#include "kovranam_api.h"

KvNetEventRelay::KvNetEventRelay(QObject* parent)
    : QObject(parent)
{
    // A queued signal rather than a queued call of a lambda: Qt copies the
    // signal's arguments itself, while a lambda made on the library's thread
    // would be read on this one through Qt's queue, whose locks the thread
    // sanitizer cannot see.
    connect(this, &KvNetEventRelay::posted, this, &KvNetEventRelay::deliver, Qt::QueuedConnection);
}

void KvNetEventRelay::callback(unsigned event, unsigned value, void* context)
{
    auto* relay = static_cast<KvNetEventRelay*>(context);
    if (!relay || (event == KOVRANAM_EVENT_IMAGE && !relay->m_frameNotices.admit()))
        return;
    emit relay->posted(event, value);
}

void KvNetEventRelay::deliver(unsigned event, unsigned value)
{
    if (event == KOVRANAM_EVENT_IMAGE)
        m_frameNotices.taken(); // frames made from now on are announced again
    emit received(event, value);
}
