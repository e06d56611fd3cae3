#pragma once

#include <QObject>

#include "camera/kvframenoticegate.h"

// Carries the network camera library's events from the library's thread to
// the thread the relay lives on (the GUI thread). The library calls
// `callback` with the relay as its context; `received` is emitted later, in
// the library's order, from that thread's event loop. Of the frame events
// only one waits at a time: a GUI slower than the camera pulls the latest
// frame when it gets to it, rather than working through a backlog.
class KvNetEventRelay : public QObject
{
    Q_OBJECT

public:
    explicit KvNetEventRelay(QObject* parent = nullptr);

    // The library's event callback, on its own thread.
    static void callback(unsigned event, unsigned value, void* context);

signals:
    void received(unsigned event, unsigned value);
    // From the library's thread to the relay's own: not for receivers.
    void posted(unsigned event, unsigned value);

private:
    void deliver(unsigned event, unsigned value);

    KvFrameNoticeGate m_frameNotices;
};
