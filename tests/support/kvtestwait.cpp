#include "kvtestwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace kvtest {

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

bool roundTrip(int ms)
{
    // Posted events of a thread are handled in the order they were posted.
    bool handled = false;
    QObject marker;
    QMetaObject::invokeMethod(&marker, [&handled] { handled = true; }, Qt::QueuedConnection);
    return waitUntil([&handled] { return handled; }, ms);
}

} // namespace kvtest
