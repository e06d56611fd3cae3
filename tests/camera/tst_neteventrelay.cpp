// The network library's events on their way to the GUI thread: each event
// arrives once and in order, and frame events do not pile up behind a GUI
// that is busy.
#include <QSignalSpy>
#include <QtTest>
#include <thread>

#include "camera/kvneteventrelay.h"
#include "kovranam_api.h"
#include "tests/support/kvtestwait.h"

class TestNetEventRelay : public QObject
{
    Q_OBJECT

private slots:
    void framesWaitOneAtATimeOtherEventsAll()
    {
        KvNetEventRelay relay;
        QSignalSpy got(&relay, &KvNetEventRelay::received);
        // While the GUI thread is busy the library makes 200 frames and
        // sends a parameter change between each two.
        std::thread library([&relay] {
            for (unsigned i = 1; i <= 200; ++i) {
                KvNetEventRelay::callback(KOVRANAM_EVENT_IMAGE, i, &relay);
                KvNetEventRelay::callback(KOVRANAM_EVENT_PARA, i, &relay);
            }
        });
        library.join();
        QCOMPARE(got.count(), 0); // nothing on the library's thread
        QTRY_COMPARE_WITH_TIMEOUT(got.count(), 201, kvtest::kWaitMs);
        // The first frame notice, then every parameter change in order.
        QCOMPARE(got.at(0).at(0).toUInt(), unsigned(KOVRANAM_EVENT_IMAGE));
        QCOMPARE(got.at(0).at(1).toUInt(), 1u);
        for (int i = 1; i <= 200; ++i) {
            QCOMPARE(got.at(i).at(0).toUInt(), unsigned(KOVRANAM_EVENT_PARA));
            QCOMPARE(got.at(i).at(1).toUInt(), unsigned(i));
        }
        // Delivered, the notice lets the next frame through again.
        got.clear();
        std::thread more([&relay] { KvNetEventRelay::callback(KOVRANAM_EVENT_IMAGE, 201, &relay); });
        more.join();
        QTRY_COMPARE_WITH_TIMEOUT(got.count(), 1, kvtest::kWaitMs);
        QCOMPARE(got.at(0).at(1).toUInt(), 201u);
    }
};

QTEST_MAIN(TestNetEventRelay)
#include "tst_neteventrelay.moc"
