// The camera rectangles: hit regions, dragging within the limits, painting.
#include <QtTest>

#include <QPainter>

#include "measure/kvauxrect.h"
#include "measure/kvwidgetstate.h"

Q_DECLARE_METATYPE(QRect)

class TestCanvasAux : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void hitRegion_data();
    void hitRegion();
    void hitRegionOfWildRectangles();
    void hiddenIsNeverHit();
    void resizeKeepsMinimumSize();
    void moveStopsAtTopMargin_data();
    void moveStopsAtTopMargin();
    void moveStopsAtImageEdges();
    void nothingMovesWithoutLiveImage();
    void pressAndReleaseReportsOnce();
    void narrowRectangleIsNotDrawn();

private:
    // Corners are inclusive, so the box is 101 pixels wide and high with its middle at 150.
    static QRect box() { return QRect(QPoint(100, 100), QPoint(200, 200)); }
};

// Runs before each test and each data row. The live size and zoom are process-wide and some tests
// change them, so both are reset here; registering the enum lets QSignalSpy record it as an
// argument.
void TestCanvasAux::init()
{
    qRegisterMetaType<eAuxRectType>("eAuxRectType");
    KvWidgetState::setLiveImageSize(QSize(640, 480));
    KvWidgetState::setLiveZoom(1.0);
}

void TestCanvasAux::hitRegion_data()
{
    using R = KvAuxRect::Region;
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<KvAuxRect::Region>("region");
    QTest::newRow("top-left corner") << QPointF(100, 100) << R::TopLeft;
    QTest::newRow("top middle (cx 150)") << QPointF(150, 102) << R::Top;
    QTest::newRow("interior") << QPointF(150, 150) << R::Inside;
    // Four pixels off an edge, 100 - 96, still counts as the handle; the next row, at five, does
    // not.
    QTest::newRow("left middle, 4 px out") << QPointF(96, 150) << R::Left;
    QTest::newRow("5 px out is outside") << QPointF(95, 150) << R::Outside;
    // This point is inside the box and also within the corner handle's reach, so the handle has to
    // take precedence.
    QTest::newRow("corner wins over interior") << QPointF(104, 104) << R::TopLeft;
    QTest::newRow("top-right") << QPointF(203.9, 97) << R::TopRight;
    QTest::newRow("bottom-left") << QPointF(100, 200) << R::BottomLeft;
    QTest::newRow("bottom middle") << QPointF(151, 199) << R::Bottom;
    QTest::newRow("right middle (cy 150)") << QPointF(200, 146) << R::Right;
    QTest::newRow("bottom-right") << QPointF(200, 200) << R::BottomRight;
    QTest::newRow("far away") << QPointF(500, 500) << R::Outside;
    QTest::newRow("not a number") << QPointF(qQNaN(), 150) << R::Outside;
}

void TestCanvasAux::hitRegion()
{
    QFETCH(QPointF, point);
    QFETCH(KvAuxRect::Region, region);
    QCOMPARE(KvAuxRect::hitRegion(point, box()), region);
}

// With these corners right - left + 1 does not fit in an int, and neither does widening the left
// edge by a handle's reach, so plain int arithmetic would overflow.
void TestCanvasAux::hitRegionOfWildRectangles()
{
    // Corners at the ends of the int range: no overflow in the handle tests.
    const QRect huge(QPoint(-2147483647, -2147483647), QPoint(2147483646, 2147483646));
    QCOMPARE(KvAuxRect::hitRegion(QPointF(0, 0), huge), KvAuxRect::Region::Inside);
    // A coordinate cut to 1e9 still falls inside huge, but edge begins at 2147483640, beyond that
    // limit, so the check below expects Outside even for its own corner.
    QCOMPARE(KvAuxRect::hitRegion(QPointF(1e300, -1e300), huge), KvAuxRect::Region::Inside);
    const QRect edge(QPoint(2147483640, 0), QPoint(2147483646, 100));
    // Past the +-1e9 coordinate range.
    QCOMPARE(KvAuxRect::hitRegion(QPointF(2147483646.0, 100), edge), KvAuxRect::Region::Outside);
    KvAuxRect r("wb", Qt::red, eAuxRectWhiteBalance, nullptr);
    r.setRect(huge);
    r.setHidden(false);
    QImage img(50, 50, QImage::Format_RGB888);
    img.fill(Qt::white);
    QPainter p(&img);
    r.paint(&p, QPoint(0, 0));
    QVERIFY(r.contains(QPointF(10, 10)));
    r.startDrag(QPointF(10, 10));
    r.dragTo(QPointF(1e12, -1e12)); // far outside: rejected, no overflow
    QVERIFY(r.rect() == huge); // (QCOMPARE would print its width, which overflows)
}

// A new rectangle starts hidden, which is why the other tests call setHidden(false) before they
// press.
void TestCanvasAux::hiddenIsNeverHit()
{
    KvAuxRect r("wb", Qt::red, eAuxRectWhiteBalance, nullptr);
    r.setRect(box());
    QVERIFY(r.isHidden());
    QVERIFY(!r.contains(QPointF(150, 150)));
    QCOMPARE(r.regionAt(QPointF(100, 100)), KvAuxRect::Region::Outside);
    r.setHidden(false);
    QVERIFY(r.contains(QPointF(150, 150)));
    QCOMPARE(r.regionAt(QPointF(100, 100)), KvAuxRect::Region::TopLeft);
}

// A resize puts the dragged corner at the cursor instead of adding up steps. The refused move to
// 120 leaves no trace, and the next one gives 126, not 200 + 6.
void TestCanvasAux::resizeKeepsMinimumSize()
{
    KvAuxRect r("wb", Qt::red, eAuxRectWhiteBalance, nullptr);
    r.setRect(box());
    r.setHidden(false);
    QSignalSpy spy(&r, &KvAuxRect::sizeChanged);
    QVERIFY(r.contains(QPointF(200, 200)));
    r.startDrag(QPointF(200, 200));
    r.dragTo(QPointF(120, 120)); // 20 wide: too small
    QCOMPARE(spy.count(), 0);
    QCOMPARE(r.rect(), box());
    r.dragTo(QPointF(126, 126));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(r.rect(), QRect(QPoint(100, 100), QPoint(126, 126)));
    QCOMPARE(spy.at(0).at(0).toRect(), r.rect());
    QCOMPARE(spy.at(0).at(1).value<eAuxRectType>(), eAuxRectWhiteBalance);
}

void TestCanvasAux::moveStopsAtTopMargin_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("limit");
    QTest::newRow("zoom 1: 15") << 1.0 << 15;
    QTest::newRow("zoom 0.5: 25") << 0.5 << 25;
}

void TestCanvasAux::moveStopsAtTopMargin()
{
    QFETCH(double, zoom);
    QFETCH(int, limit);
    KvWidgetState::setLiveZoom(zoom);
    KvAuxRect r("ae", Qt::green, eAuxRectExposure, nullptr);
    r.setRect(box());
    r.setHidden(false);
    QSignalSpy spy(&r, &KvAuxRect::sizeChanged);
    QVERIFY(r.contains(QPointF(150, 150)));
    r.startDrag(QPointF(150, 150));
    // Up in steps of 5 until well past the limit.
    for (int y = 145; y >= 0; y -= 5)
        r.dragTo(QPointF(150, y));
    // Zoom 1 gives (100 - 15) / 5 = 17 accepted steps and zoom 0.5 gives 15. Start and limits are
    // multiples of 5, so the last accepted step lands exactly on the limit; the rest of the 30
    // steps emit nothing.
    const int accepted = (100 - limit) / 5;
    QCOMPARE(spy.count(), accepted);
    QCOMPARE(r.rect().top(), 100 - 5 * accepted);
    QVERIFY(r.rect().top() >= limit);
    QCOMPARE(r.rect().height(), 101);
    // The drag point followed the cursor: moving down 10 from there moves
    // the stopped rectangle down 10.
    r.dragTo(QPointF(150, 10));
    QCOMPARE(r.rect().top(), 100 - 5 * accepted + 10);
}

void TestCanvasAux::moveStopsAtImageEdges()
{
    KvAuxRect r("ae", Qt::green, eAuxRectExposure, nullptr);
    r.setRect(box());
    r.setHidden(false);
    QVERIFY(r.contains(QPointF(150, 150)));
    r.startDrag(QPointF(150, 150));
    r.dragTo(QPointF(150 + 435, 150)); // x2 = 635 = 640 - 5: still inside
    QCOMPARE(r.rect().right(), 635);
    // One more pixel would put the right edge at 636, so the step is dropped, yet the drag point
    // moves on to 586.
    r.dragTo(QPointF(150 + 436, 150));
    QCOMPARE(r.rect().right(), 635);
    // A step of -1000 would put the left edge at 535 - 1000 = -465. The whole step is refused
    // instead of being shortened to end at 5.
    r.dragTo(QPointF(586 - 1000, 150)); // far left: x1 < 5
    QCOMPARE(r.rect().right(), 635);
}

void TestCanvasAux::nothingMovesWithoutLiveImage()
{
    // With an empty live image the rectangle can still be hit, but a drag is refused even for one
    // pixel. init() restores the size for the next test.
    KvWidgetState::setLiveImageSize(QSize(0, 0));
    KvAuxRect r("ae", Qt::green, eAuxRectExposure, nullptr);
    r.setRect(box());
    r.setHidden(false);
    QSignalSpy spy(&r, &KvAuxRect::sizeChanged);
    QVERIFY(r.contains(QPointF(150, 150)));
    r.startDrag(QPointF(150, 150));
    r.dragTo(QPointF(151, 151));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(r.rect(), box());
}

// A press and release without a move still reports the unchanged rectangle, and ending the drag
// resets the stored region to Outside.
void TestCanvasAux::pressAndReleaseReportsOnce()
{
    KvAuxRect r("ae", Qt::green, eAuxRectExposure, nullptr);
    r.setRect(box());
    r.setHidden(false);
    QSignalSpy fini(&r, &KvAuxRect::sizeChangedFini);
    QVERIFY(r.contains(QPointF(150, 150)));
    r.startDrag(QPointF(150, 150));
    r.endDrag();
    QCOMPARE(fini.count(), 1);
    QCOMPARE(fini.at(0).at(0).toRect(), box());
    QCOMPARE(r.storedRegion(), KvAuxRect::Region::Outside);
}

void TestCanvasAux::narrowRectangleIsNotDrawn()
{
    // The drawing limit lies between these two widths; the height stays at 30, so only the width
    // decides.
    for (int width : { 10, 11 }) {
        KvAuxRect r("wb", Qt::red, eAuxRectWhiteBalance, nullptr);
        r.setRect(QRect(40, 40, width, 30));
        r.setHidden(false);
        QImage img(120, 120, QImage::Format_RGB888);
        img.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read and destroyed.
            QPainter p(&img);
            r.paint(&p, QPoint(0, 0));
        }
        // The left edge, away from every handle.
        const QRgb edge = img.pixel(40, 48);
        if (width == 10)
            QCOMPARE(edge, qRgb(255, 255, 255));
        else
            QCOMPARE(edge, qRgb(255, 0, 0));
    }
}

QTEST_MAIN(TestCanvasAux)
#include "tst_canvasaux.moc"
