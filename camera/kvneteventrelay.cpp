#include "camera/kvneteventrelay.h"

#include "kovranam_api.h"

KvNetEventRelay::KvNetEventRelay(QObject* parent)
    : QObject(parent)
{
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
