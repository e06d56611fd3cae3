// Where the shapes can be hit, their handles, boxes, constraints and
// labels, the class table, and hit-testing that stays cheap on shapes that
// span a whole stitched mosaic.
#include <QImage>
#include <QPainter>
#include <QUndoStack>
#include <QtTest>
#include <cmath>

#include "measure/kvhitarea.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvscalebar.h"
#include "measure/kvshape.h"
#include "measure/kvshapefactory.h"
#include "measure/setptscommand.h"
#include "support_measurehost.h"

namespace {
// Points go in one at a time through setPoint(), so a constrained shape adjusts each one against
// those already placed, as it would while being drawn. The caller owns the result: tests hold it
// in a QScopedPointer or hand it to a manager.
KvShape* shapeOf(int type, const QList<QPointF>& points)
{
    KvShape* s = KvMeasureManager::createShape(type);
    for (int i = 0; i < points.size(); ++i)
        s->setPoint(i, points[i]);
    // A scale bar has a single point, so its length has to be given separately.
    if (type == eShapeScaleBar)
        KvMeasureManager::setScaleBarLength(s, 100);
    if (type == eShapeText)
        s->setText(QStringLiteral("note"));
    return s;
}

// Compares by distance with a small tolerance, because projected and rebuilt points carry rounding
// errors that an exact comparison would reject.
bool near(const QPointF& a, const QPointF& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-9; }

// Order matters, and lists of different length never match. Two empty lists do match, so shapes
// without derived or decoration points pass.
bool nearAll(const QList<QPointF>& a, const QList<QPointF>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!near(a[i], b[i]))
            return false;
    }
    return true;
}

// A complete example of each kind and a point on its outline.
struct Example
{
    int type;
    QList<QPointF> points;
    QPointF onOutline;
};

// Several outline points sit slightly off the ideal line and so rely on the hit tolerance, such as
// (150, 101) for a line at y = 100. Others lie on parts that are computed rather than given: the
// three-point circle through (110, 150), (190, 150) and (150, 110) has centre (150, 150) and
// radius 40, so (150, 190) is its lowest point.
QList<Example> examples()
{
    return {
        {eShapeRect, {{100, 100}, {200, 160}}, {150, 100}},
        {eShapeEllipse, {{100, 100}, {200, 160}}, {100, 130}},
        {eShapePolygon, {{100, 100}, {200, 100}, {150, 180}}, {125, 140}},
        {eShapeHLine, {{100, 100}, {200, 100}}, {150, 101}},
        {eShapeVLine, {{100, 100}, {100, 200}}, {101, 150}},
        {eShapeArbLine, {{100, 100}, {200, 150}}, {150, 125}},
        {eShapeArrow, {{100, 100}, {200, 150}}, {150, 125}},
        {eShapePoint, {{100, 100}}, {103, 100}},
        {eShapeAngle, {{200, 100}, {100, 100}, {100, 200}}, {150, 100}},
        {eShape4PtAngle, {{100, 100}, {200, 100}, {100, 150}, {200, 250}}, {150, 100}},
        {eShapeParallel, {{100, 100}, {200, 100}, {100, 150}, {200, 150}}, {150, 150}},
        {eShapeTwoParallels,
         {{100, 100}, {200, 100}, {100, 120}, {200, 120}, {100, 200}, {200, 200}, {100, 220}, {200, 220}},
         {150, 220}},
        {eShapeVertical, {{100, 100}, {200, 100}, {150, 160}}, {150, 130}},
        {eShape4PtVertical, {{100, 100}, {200, 100}, {150, 120}, {150, 180}}, {150, 170}},
        {eShapeCircle, {{150, 150}, {190, 150}}, {150, 110}},
        {eShape2PtCircle, {{110, 150}, {190, 150}}, {150, 190}},
        {eShape3PtCircle, {{110, 150}, {190, 150}, {150, 110}}, {150, 190}},
        {eShapeCurve, {{100, 100}, {130, 140}, {130, 200}}, {130, 170}},
        {eShapeAnnulus, {{150, 150}, {170, 150}, {200, 150}}, {150, 130}},
        {eShapeTwoCircles, {{100, 100}, {120, 100}, {200, 100}, {230, 100}}, {150, 100}},
        {eShape3PtTwoCircles, {{80, 100}, {120, 100}, {100, 80}, {180, 100}, {220, 100}, {200, 80}}, {150, 100}},
        {eShapeArc, {{170, 150}, {150, 130}, {130, 150}}, {150, 130}},
        {eShapeText, {{100, 100}, {200, 140}}, {150, 120}},
        {eShapeScaleBar, {{150, 150}}, {150, 151}},
        {eShapeCalibration, {{100, 100}, {200, 100}}, {150, 100}},
        {eShapeCrossHLine, {{0, 100}, {640, 100}}, {150, 101}},
        {eShapeCrossVLine, {{100, 0}, {100, 480}}, {101, 150}},
    };
}
} // namespace

// Lets test data columns and QFETCH carry point lists. It stands outside the anonymous namespace
// because the macro specialises a Qt template and must be used at global scope.
Q_DECLARE_METATYPE(QList<QPointF>)

class TestShapeGeometry : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. labelStacks() compares label texts letter for letter, so
    // they must not depend on the language of the machine.
    void initTestCase() { installEnglishTexts(); }
    // Qt Test calls this before each test and each data row. The bounds are static and shared by
    // the shapes, so this also undoes the much larger ones that longShapesHitCheaply() sets.
    void init() { KvShape::setImageBounds(QSizeF(640, 480)); }

    void classTable();
    void hiddenOrLockedNeverHit_data();
    void hiddenOrLockedNeverHit();
    void outlinesNotInsides_data();
    void outlinesNotInsides();
    void longShapesHitCheaply_data();
    void longShapesHitCheaply();
    void rectangleHandles();
    void circleCentreSelects();
    void arcBoxes_data();
    void arcBoxes();
    void constraintsWhileDrawing();
    void constrainedShapesRebuildOnUndo_data();
    void constrainedShapesRebuildOnUndo();
    void threePointCircleCentreStopsAtTheEdge();
    void labelStacks();
    void farIntersectionStillDraws();
};

// Every shape type has its class; the table says so and copies keep it.
void TestShapeGeometry::classTable()
{
    // Relies on the types running without gaps from 0 to eShapeTypeCount - 1. A type added to the
    // enum without an entry in the factory fails here.
    for (int type = 0; type < eShapeTypeCount; ++type) {
        QVERIFY(KvShapeFactory::canMake(type));
        QVERIFY(KvMeasureManager::canCreateShape(type));
        QScopedPointer<KvShape> s(KvShapeFactory::create(type));
        QVERIFY(s);
        QCOMPARE(s->type(), type);
        QScopedPointer<KvShape> copy(KvShapeFactory::clone(s.data()));
        QCOMPARE(copy->type(), type);
        const KvShape& original = *s;
        const KvShape& copied = *copy;
        // typeid on a reference to a polymorphic object gives its dynamic class, while on the
        // pointers it would give the same pointer type for both. This catches a copy that reports
        // the right type() but is built as another class.
        QCOMPARE(typeid(copied), typeid(original));
    }
    // One below the range, the first value past it and one far beyond: each must give a null shape
    // and a count of 0.
    for (int type : {-1, int(eShapeTypeCount), 1000}) {
        QVERIFY(!KvShapeFactory::canMake(type));
        QVERIFY(!KvShapeFactory::create(type));
        QCOMPARE(KvShapeFactory::pointCount(type), 0);
    }
    // The points of a whole shape are those its drawing tool places.
    for (int tool = eToolSelect; tool <= eTool4PtVertical; ++tool) {
        const int type = KvMeasureManager::toolShapeType(tool);
        // Skips tools that have no shape type or no positive point count, as there is nothing to
        // compare for them.
        if (type >= 0 && KvMeasureManager::toolPointCount(tool) > 0)
            QCOMPARE(KvShapeFactory::pointCount(type), KvMeasureManager::toolPointCount(tool));
    }
    // Polygons and curves can hold more points than this, as the three-point examples show, so 2
    // is not a limit on their size.
    QCOMPARE(KvShapeFactory::pointCount(eShapePolygon), 2);
    QCOMPARE(KvShapeFactory::pointCount(eShapeCurve), 2);
    QCOMPARE(KvShapeFactory::pointCount(eShapeScaleBar), 1);
    QVERIFY(!KvShapeFactory::clone(nullptr));
    // A copy has to carry more than type and points: the length of 100 set in shapeOf() must
    // survive cloning too.
    QScopedPointer<KvShape> bar(shapeOf(eShapeScaleBar, {{50, 50}}));
    QScopedPointer<KvShape> barCopy(KvMeasureManager::cloneShape(bar.data()));
    QCOMPARE(barCopy->length(), 100.0);
}

void TestShapeGeometry::hiddenOrLockedNeverHit_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QPointF>("onOutline");
    // The type number names the row, which stays unique because examples() lists each type once.
    for (const Example& e : examples())
        QTest::addRow("type %d", e.type) << e.type << e.points << e.onOutline;
}

void TestShapeGeometry::hiddenOrLockedNeverHit()
{
    QFETCH(int, type);
    QFETCH(QList<QPointF>, points);
    QFETCH(QPointF, onOutline);
    QScopedPointer<KvShape> s(shapeOf(type, points));
    // The result is dropped. The call makes sure the handles have been asked for once while the
    // shape is still visible and unlocked.
    s->handleRects();
    // Proves that the point does hit at first; without this, the negative checks below could pass
    // for a badly chosen point.
    QVERIFY(s->hitTest(onOutline));
    // Taken before the shape is hidden, so that the later label check aims at where the label
    // really was.
    const QRectF label = s->labelRect();
    // The first pass is hidden but unlocked, the second visible but locked. Each state must
    // therefore block hits by itself.
    for (const bool hidden : {true, false}) {
        s->setVisible(!hidden);
        s->setLocked(!hidden);
        s->setDirty();
        QVERIFY(!s->hitTest(onOutline));
        for (const QPointF& p : points)
            QVERIFY(!s->hitHandle(p));
        if (!label.isEmpty())
            QVERIFY(!s->labelHit(label.center()));
    }
}

void TestShapeGeometry::outlinesNotInsides_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("hit");
    const QList<QPointF> box{{100, 100}, {200, 160}};
    QTest::newRow("rect edge") << int(eShapeRect) << box << QPointF(200, 130) << true;
    QTest::newRow("rect inside") << int(eShapeRect) << box << QPointF(150, 130) << false;
    QTest::newRow("rect outside") << int(eShapeRect) << box << QPointF(150, 90) << false;
    // The top of the ellipse is at y = 100, so this point is 3 pixels inside it and must still
    // count as on the outline.
    QTest::newRow("ellipse top") << int(eShapeEllipse) << box << QPointF(150, 103) << true;
    QTest::newRow("ellipse inside") << int(eShapeEllipse) << box << QPointF(150, 130) << false;
    // Close to a corner of the bounding box but well away from the curve, so a test against the
    // box alone would fail here.
    QTest::newRow("ellipse box corner") << int(eShapeEllipse) << box << QPointF(101, 101) << false;
    // Text is the exception among these rows: its inside hits as well.
    QTest::newRow("text inside") << int(eShapeText) << box << QPointF(150, 130) << true;
    const QList<QPointF> tri{{100, 100}, {200, 100}, {150, 180}};
    QTest::newRow("polygon closing edge") << int(eShapePolygon) << tri << QPointF(125, 140) << true;
    QTest::newRow("polygon inside") << int(eShapePolygon) << tri << QPointF(150, 120) << false;
    const QList<QPointF> curve{{0, 0}, {3, 4}, {3, 10}};
    QTest::newRow("curve segment") << int(eShapeCurve) << curve << QPointF(3, 8) << true;
    // (130, 200) is the midpoint between the first point (100, 100) and the last (160, 300). A hit
    // there would mean the curve had been closed like a polygon.
    const QList<QPointF> longCurve{{100, 100}, {160, 180}, {160, 300}};
    QTest::newRow("curve not closed") << int(eShapeCurve) << longCurve << QPointF(130, 200) << false;
    const QList<QPointF> circle{{150, 150}, {190, 150}};
    // 38 pixels from the centre with a radius of 40, so within tolerance of the rim. The next row
    // is 20 pixels from both rim and centre, out of reach of either.
    QTest::newRow("circle rim") << int(eShapeCircle) << circle << QPointF(150, 112) << true;
    QTest::newRow("circle inside") << int(eShapeCircle) << circle << QPointF(150, 130) << false;
    QTest::newRow("annulus between rings")
        << int(eShapeAnnulus) << QList<QPointF>{{150, 150}, {170, 150}, {200, 150}} << QPointF(150, 160) << false;
    QTest::newRow("annulus inner ring")
        << int(eShapeAnnulus) << QList<QPointF>{{150, 150}, {170, 150}, {200, 150}} << QPointF(150, 170) << true;
    // No circle passes through three points on one line, so the shape must report no hit, even at
    // its own second point.
    QTest::newRow("collinear three-point circle")
        << int(eShape3PtCircle) << QList<QPointF>{{110, 150}, {150, 150}, {190, 150}} << QPointF(150, 150) << false;
    // The arc has centre (150, 150) and radius 20 and runs over the top. This point is 45 degrees
    // up and to the left, about (135.86, 135.86). The next row's point lies on the same circle,
    // but on the half the arc does not cover.
    QTest::newRow("arc on its run") << int(eShapeArc) << QList<QPointF>{{170, 150}, {150, 130}, {130, 150}}
                                    << QPointF(150 - 20 / std::sqrt(2.0), 150 - 20 / std::sqrt(2.0)) << true;
    QTest::newRow("arc off its run") << int(eShapeArc) << QList<QPointF>{{170, 150}, {150, 130}, {130, 150}}
                                     << QPointF(150, 170) << false;
    QTest::newRow("angle, inside") << int(eShapeAngle) << QList<QPointF>{{200, 100}, {100, 100}, {100, 200}}
                                   << QPointF(150, 150) << false;
    // 60 pixels from the first centre (radius 20) and 40 from the second (radius 30), so at least
    // 10 from either rim: only the line joining the centres can be hit here.
    QTest::newRow("two circles centre line")
        << int(eShapeTwoCircles) << QList<QPointF>{{100, 100}, {120, 100}, {200, 100}, {230, 100}} << QPointF(160, 101)
        << true;
    // The foot of (150, 160) on the base line is (150, 100), and the point lies between them, 40
    // pixels from the base line.
    QTest::newRow("perpendicular foot line") << int(eShapeVertical) << QList<QPointF>{{100, 100}, {200, 100}, {150, 160}}
                                             << QPointF(150, 140) << true;
}

void TestShapeGeometry::outlinesNotInsides()
{
    QFETCH(int, type);
    QFETCH(QList<QPointF>, points);
    QFETCH(QPointF, point);
    QFETCH(bool, hit);
    QScopedPointer<KvShape> s(shapeOf(type, points));
    s->handleRects();
    QCOMPARE(s->hitTest(point), hit);
}

// A shape across a mosaic of 88000 pixels is a few pieces to test, not a
// region that grows with its extent; it is still hit along its whole run.
void TestShapeGeometry::longShapesHitCheaply_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QPointF>("onIt");
    QTest::addColumn<QPointF>("offIt");
    // An upper limit on the pieces in the hit region, not an exact count.
    QTest::addColumn<int>("maxPieces");
    // The miss is 8 pixels below the line, but measured square to this slope it is only about 6.6
    // pixels away, since 8 * 88 / 106.5 = 6.6. The region must stay narrow even over this length.
    QTest::newRow("free line") << int(eShapeArbLine) << QList<QPointF>{{0, 0}, {88000, 60000}}
                               << QPointF(88000 * 0.9, 60000 * 0.9) << QPointF(88000 * 0.9, 60000 * 0.9 + 8) << 1;
    QTest::newRow("arrow") << int(eShapeArrow) << QList<QPointF>{{0, 60000}, {88000, 0}} << QPointF(44000, 30000)
                           << QPointF(44000, 30010) << 3;
    QTest::newRow("calibration line") << int(eShapeCalibration) << QList<QPointF>{{10, 10}, {87000, 59000}}
                                      << QPointF(43505, 29505) << QPointF(43505, 29515) << 3;
    QTest::newRow("polygon") << int(eShapePolygon) << QList<QPointF>{{0, 0}, {88000, 30000}, {1000, 60000}}
                             << QPointF(44000, 15000) << QPointF(44000, 15010) << 3;
    QTest::newRow("angle") << int(eShapeAngle) << QList<QPointF>{{0, 0}, {88000, 60000}, {0, 60000}}
                           << QPointF(44000, 30000) << QPointF(44000, 29990) << 2;
    // At x = 20000 the two lines are at about y = 13636 and y = 46364, so the miss lies midway
    // between them, more than 16000 pixels above or below either.
    QTest::newRow("four-point angle") << int(eShape4PtAngle)
                                      << QList<QPointF>{{0, 0}, {88000, 60000}, {0, 60000}, {88000, 1}}
                                      << QPointF(44000, 30000) << QPointF(20000, 30000) << 4;
    QTest::newRow("ellipse") << int(eShapeEllipse) << QList<QPointF>{{0, 0}, {88000, 60000}} << QPointF(44000, 2)
                             << QPointF(44000, 30000) << 1;
    // The hit is the very end of the base line, which must not be cut short.
    QTest::newRow("perpendicular") << int(eShapeVertical) << QList<QPointF>{{0, 0}, {88000, 60000}, {0, 60000}}
                                   << QPointF(88000, 60000) << QPointF(30000, 45000) << 2;
    // The points (1, 1) are not parallel to the first lines; placing them through setPoint() moves
    // them onto their parallels.
    QTest::newRow("two parallels") << int(eShapeTwoParallels)
                                   << QList<QPointF>{{0, 0}, {88000, 60000}, {0, 1000}, {1, 1},
                                                     {0, 30000}, {88000, 90000}, {0, 31000}, {1, 1}}
                                   << QPointF(44000, 30000) << QPointF(44000, 31500) << 8;
}

void TestShapeGeometry::longShapesHitCheaply()
{
    QFETCH(int, type);
    QFETCH(QList<QPointF>, points);
    QFETCH(QPointF, onIt);
    QFETCH(QPointF, offIt);
    QFETCH(int, maxPieces);
    // Must come before the shape is built: points such as (88000, 90000) lie far outside the 640
    // by 480 set by init().
    KvShape::setImageBounds(QSizeF(90000, 92000));
    QScopedPointer<KvShape> s(shapeOf(type, points));
    QVERIFY(s->hitRegion(5).rectCount() <= maxPieces);
    QVERIFY(s->hitTest(onIt));
    QVERIFY(!s->hitTest(offIt));
}

void TestShapeGeometry::rectangleHandles()
{
    KvMeasureManager manager;
    // Not held in a scoped pointer, because the shape is handed to the manager on the next line.
    KvShape* r = shapeOf(eShapeRect, {{10, 10}, {60, 30}});
    manager.insertShape(r, -1);
    // The middle of the top edge: x = (10 + 60) / 2 = 35.
    QCOMPARE(r->labelAnchor(), QPointF(35, 10));
    const QList<QRectF> handles = r->handleRects();
    QCOMPARE(handles.size(), 8);
    QCOMPARE(handles[eBoxTopRight].center(), QPointF(60, 10));
    QCOMPARE(handles[eBoxLeft].center(), QPointF(10, 20));
    // A corner drag changes only the two sides that meet there: right goes from 60 to 80 and top
    // from 10 to 0, while left 10 and bottom 30 stay.
    manager.resizeByHandle(r, eBoxTopRight, QPointF(80, 0));
    QCOMPARE(r->points(), (QList<QPointF>{{10, 0}, {80, 30}}));
    // Corners given in reverse order must still put the label on the top edge, so the anchor
    // cannot simply use the first point.
    QScopedPointer<KvShape> back(shapeOf(eShapeRect, {{60, 30}, {10, 10}}));
    QCOMPARE(back->labelAnchor(), QPointF(35, 10));
    // A curve shows its two end handles but none can be grabbed.
    QScopedPointer<KvShape> curve(shapeOf(eShapeCurve, {{0, 0}, {30, 40}, {60, 0}}));
    QCOMPARE(curve->handleRects().size(), 2);
    QVERIFY(!curve->hitHandle(QPointF(0, 0)));
}

// The centre square selects a circle for moving; the rim point is a handle.
void TestShapeGeometry::circleCentreSelects()
{
    QScopedPointer<KvShape> c(shapeOf(eShapeCircle, {{150, 150}, {190, 150}}));
    QCOMPARE(c->handleRects().size(), 2);
    QVERIFY(c->hitTest(QPointF(151, 150)));
    QVERIFY(!c->hitHandle(QPointF(151, 150)));
    QVERIFY(c->hitHandle(QPointF(190, 151)));
    // Exactly centre plus and minus the radius of 40, with no margin for pen or handles.
    QCOMPARE(c->boundingRect(), QRectF(110, 110, 80, 80));
    QScopedPointer<KvShape> two(shapeOf(eShape2PtCircle, {{110, 150}, {190, 150}}));
    // The two rim points plus the centre, which is computed from them.
    QCOMPARE(two->handleRects().size(), 3);
    QVERIFY(two->hitTest(QPointF(150, 151)));
    QVERIFY(!two->hitHandle(QPointF(150, 151)));
    QCOMPARE(two->labelAnchor(), QPointF(150, 150));
    // A three-point circle being drawn is only its first segment.
    QScopedPointer<KvShape> three(shapeOf(eShape3PtCircle, {{110, 150}, {190, 150}}));
    // (150, 150) is midway between the two points placed so far. With the third point missing
    // there is no circle yet, so it must not act as a centre and the box stays empty.
    QVERIFY(!three->hitTest(QPointF(150, 150)));
    QCOMPARE(three->boundingRect(), QRectF(0, 0, 0, 0));
}

void TestShapeGeometry::arcBoxes_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QRectF>("box");
    // The first three rows use the circle with centre (20, 20) and radius 10. The ends are at y =
    // 20 and the top at y = 10, so the box is 10 high, not the 20 of the full circle.
    QTest::newRow("over the top") << QList<QPointF>{{30, 20}, {20, 10}, {10, 20}} << QRectF(10, 10, 20, 10);
    QTest::newRow("through the bottom") << QList<QPointF>{{30, 20}, {20, 30}, {10, 20}} << QRectF(10, 20, 20, 10);
    // Runs from the top by way of the right to the bottom, so its angles pass the point where they
    // wrap. The box must reach x = 30 but not extend left of x = 20.
    QTest::newRow("through 0 degrees") << QList<QPointF>{{20, 10}, {30, 20}, {20, 30}} << QRectF(20, 10, 10, 20);
    // Without a circle to measure, the box falls back to that of the points.
    QTest::newRow("collinear") << QList<QPointF>{{0, 0}, {5, 5}, {10, 10}} << QRectF(0, 0, 10, 10);
}

void TestShapeGeometry::arcBoxes()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(QRectF, box);
    QScopedPointer<KvShape> arc(shapeOf(eShapeArc, points));
    QCOMPARE(arc->boundingRect(), box);
}

// The last point of a constrained shape follows the pointer only along its
// perpendicular or parallel.
void TestShapeGeometry::constraintsWhileDrawing()
{
    QScopedPointer<KvShape> v(shapeOf(eShape4PtVertical, {{0, 10}, {100, 10}, {40, 30}}));
    v->setPoint(3, QPointF(90, 80));
    // The base line is horizontal, so the perpendicular through (40, 30) is x = 40: the pointer's
    // y of 80 is taken and its x of 90 dropped.
    QCOMPARE(v->point(3), QPointF(40, 80));
    QScopedPointer<KvShape> p(shapeOf(eShapeParallel, {{0, 0}, {100, 50}, {0, 40}}));
    p->setPoint(3, QPointF(60, 200));
    const QPointF d = p->point(3) - p->point(2);
    QVERIFY(std::abs(d.y() * 100 - d.x() * 50) < 1e-9); // parallel to the first line
    const double before = p->distance();
    p->setPoint(2, QPointF(30, 90)); // slides along its own line
    QVERIFY(std::abs(p->distance() - before) < 1e-9);
    QScopedPointer<KvShape> two(shapeOf(eShapeTwoParallels, {{0, 0}, {10, 0}, {0, 10}, {10, 99}}));
    // The pointer's (10, 99) lands on the line through (0, 10) parallel to the first.
    QCOMPARE(two->point(3), QPointF(10, 10));
    // The decoration line runs midway between the pair, at y = (0 + 10) / 2 = 5.
    QCOMPARE(two->decorPoints(), (QList<QPointF>{{0, 5}, {10, 5}}));
}

// Undo and redo set a constrained shape's points exactly, and its derived
// points follow.
void TestShapeGeometry::constrainedShapesRebuildOnUndo_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPointF>("dragTo");
    QTest::newRow("perpendicular") << int(eShapeVertical) << QList<QPointF>{{10, 10}, {200, 60}, {80, 150}} << 2
                                   << QPointF(120, 40);
    QTest::newRow("four-point perpendicular")
        << int(eShape4PtVertical) << QList<QPointF>{{10, 10}, {200, 60}, {80, 40}, {60, 120}} << 0 << QPointF(150, 90);
    QTest::newRow("parallel") << int(eShapeParallel) << QList<QPointF>{{10, 10}, {200, 60}, {20, 90}, {190, 140}} << 0
                              << QPointF(100, 100);
    QTest::newRow("two parallels") << int(eShapeTwoParallels)
                                   << QList<QPointF>{{10, 10}, {200, 60}, {20, 50}, {190, 90},
                                                     {30, 200}, {200, 240}, {20, 260}, {180, 300}}
                                   << 5 << QPointF(100, 100);
    // The shape has control points 0 to 5, so handle 6 is its first derived point, the centre of
    // circle 1. Dragging it moves that whole circle.
    QTest::newRow("three-point two circles")
        << int(eShape3PtTwoCircles) << QList<QPointF>{{80, 100}, {120, 100}, {100, 80}, {180, 100}, {220, 100}, {200, 80}}
        << 6 << QPointF(100, 300);
}

void TestShapeGeometry::constrainedShapesRebuildOnUndo()
{
    QFETCH(int, type);
    QFETCH(QList<QPointF>, points);
    QFETCH(int, handle);
    QFETCH(QPointF, dragTo);
    KvMeasureManager manager;
    KvShape* s = shapeOf(type, points);
    manager.insertShape(s, -1);
    // Read back from the shape instead of using the row's points, since constraints may have moved
    // them. In the parallel row, a slope of 50 / 190 from (20, 90) reaches y = 134.7 at x = 190,
    // not the 140 given.
    const QList<QPointF> before = s->points();
    const QList<QPointF> derivedBefore = s->derivedPoints();
    const QList<QPointF> decorBefore = s->decorPoints();

    // A handle drag, then a move of the whole shape, each one undo step.
    s->saveEditPoints();
    manager.setPointAt(s, handle, dragTo);
    // The command is given only the new points, so saveEditPoints() has to run before each change
    // to record the ones to go back to. QUndoStack::push() also runs redo() at once, which must
    // leave the points as they are.
    manager.undoStack()->push(new SetPtsCommand(&manager, s, s->points()));
    const QList<QPointF> dragged = s->points();
    // If the drag changed nothing, the undo checks below would prove nothing.
    QVERIFY(!nearAll(dragged, before));
    // Saved again so that the second step returns to the dragged points and not to the original
    // ones.
    s->saveEditPoints();
    s->moveBy(QPointF(13, 7));
    manager.undoStack()->push(new SetPtsCommand(&manager, s, s->points()));
    const QList<QPointF> moved = s->points();

    manager.undoStack()->undo();
    QVERIFY(nearAll(s->points(), dragged));
    manager.undoStack()->undo();
    QVERIFY(nearAll(s->points(), before));
    QVERIFY(nearAll(s->derivedPoints(), derivedBefore));
    QVERIFY(nearAll(s->decorPoints(), decorBefore));
    manager.undoStack()->redo();
    manager.undoStack()->redo();
    QVERIFY(nearAll(s->points(), moved));
    // The derived points are those a shape built on these points has.
    QScopedPointer<KvShape> fresh(KvMeasureManager::createShape(type));
    // Sets all the points in one call, unlike shapeOf(), which constrains them one by one.
    fresh->setControlPoints(moved);
    QVERIFY(nearAll(s->derivedPoints(), fresh->derivedPoints()));
    QVERIFY(nearAll(s->decorPoints(), fresh->decorPoints()));
}

void TestShapeGeometry::threePointCircleCentreStopsAtTheEdge()
{
    QScopedPointer<KvShape> s(
        shapeOf(eShape3PtTwoCircles, {{80, 100}, {120, 100}, {100, 80}, {180, 100}, {220, 100}, {200, 80}}));
    QCOMPARE(s->derivedPoint(0), QPointF(100, 100));
    // Six control points and the two computed centres.
    QCOMPARE(s->handleRects().size(), 8);
    // Index 6 is the centre of circle 1. The circle moves as a whole and stops when its leftmost
    // point reaches the edge: that point is at x = 80, so the shift is -80 instead of -600 and the
    // centre goes from 100 to 20.
    s->setPoint(6, QPointF(-500, 100));
    QCOMPARE(s->point(0), QPointF(0, 100)); // the leftmost point reached x = 0
    QCOMPARE(s->point(1), QPointF(40, 100));
    QCOMPARE(s->derivedPoint(0), QPointF(20, 100));
    QCOMPARE(s->point(3), QPointF(180, 100)); // circle 2 stays
    QCOMPARE(s->center(), (QPointF(20, 100) + QPointF(200, 100)) / 2);
}

void TestShapeGeometry::labelStacks()
{
    // Numbers chosen for whole results: the centres are 30 and 40 apart, giving a distance of 50,
    // and the radii are 5, from (3, 4), and 7.
    QScopedPointer<KvShape> two(shapeOf(eShapeTwoCircles, {{0, 100}, {3, 104}, {30, 140}, {30, 147}}));
    two->setShownItems(eLabelDistance | eLabelDiameter);
    QCOMPARE(two->labelLine(eLineDistance, 0), QStringLiteral(" D = 50.00 px "));
    QCOMPARE(two->labelLine(eLineDiameter, 2), QStringLiteral(" d2 = 14.00 px "));
    QCOMPARE(two->labelLine(eLineDiameter, 1), QStringLiteral(" d1 = 10.00 px "));
    // The second argument of labelLineRect() is the position in the stack, with 0 lowest, which is
    // why this line shares its bottom edge with the whole label.
    const QRectF line0 = two->labelLineRect(two->labelLine(eLineDistance, 0), 0);
    QCOMPARE(two->labelRect().height(), 3 * line0.height());
    QCOMPARE(two->labelRect().bottom(), line0.bottom());
    // A circle with every item shown: area lowest, diameter on top.
    QScopedPointer<KvShape> c(shapeOf(eShapeCircle, {{300, 300}, {303, 304}}));
    c->setShownItems(eLabelArea | eLabelPerimeter | eLabelDiameter);
    // The radius is 5, so the area is 25 pi = 78.54 and the perimeter 10 pi = 31.42.
    QCOMPARE(c->labelLine(eLineArea, 0), QStringLiteral(" A = 78.54 px") + QChar(0x00B2) + " ");
    QCOMPARE(c->labelLine(eLinePerimeter, 0), QStringLiteral(" P = 31.42 px "));
    // Only the height is used, so any text will do for measuring one line.
    QCOMPARE(c->labelRect().height(), 3 * c->labelLineRect(QStringLiteral("x"), 0).height());
    // A two-point circle's label hangs from its centre.
    QScopedPointer<KvShape> d(shapeOf(eShape2PtCircle, {{0, 0}, {10, 0}}));
    QCOMPARE(d->labelAnchor(), QPointF(5, 0));
    QCOMPARE(d->labelLine(eLineDiameter, 0), QStringLiteral(" d = 10.00 px "));
    // Four-point perpendicular: L1 above L2.
    QScopedPointer<KvShape> v(shapeOf(eShape4PtVertical, {{0, 0}, {10, 0}, {4, 0}, {4, 6}}));
    QCOMPARE(v->labelLine(eLineLength, 1), QStringLiteral(" L1 = 20.00 px "));
    QCOMPARE(v->labelLine(eLineLength, 2), QStringLiteral(" L2 = 12.00 px "));
}

// Two nearly parallel lines meet far off the image; their guides are cut to
// what can be seen, and the arrows are drawn as ever.
void TestShapeGeometry::farIntersectionStillDraws()
{
    // The second line drops by 0.0000001 over 590 pixels, so the two, 30 pixels apart, meet about
    // 177 thousand million pixels to the left.
    QScopedPointer<KvShape> a(shapeOf(eShape4PtAngle, {{10, 10}, {600, 10}, {10, 40}, {600, 40.0000001}}));
    // Also fails if the angle is NaN, since any comparison with NaN is false.
    QVERIFY(a->angle() >= 0);
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::black);
    a->setPenColor(Qt::white);
    // No label is drawn, so bright pixels can only come from the lines.
    a->setShownItems(0);
    QPainter painter(&image);
    a->draw(&painter);
    // Painting has to be finished before the pixels are read.
    painter.end();
    QVERIFY(qGray(image.pixel(300, 10)) > 100); // the first arrow
    QVERIFY(qGray(image.pixel(300, 40)) > 100); // the second
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// file must be included after it.
QTEST_MAIN(TestShapeGeometry)
#include "tst_shapegeometry.moc"
