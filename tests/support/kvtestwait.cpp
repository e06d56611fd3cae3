#include "kvtestwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

} // namespace kvtest
