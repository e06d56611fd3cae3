// The measurement tool table: every tool-bar id picks its own tool, and every
// tool draws the shape the shape factory makes for its type.
#include <QActionGroup>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include "base/kvaction.h"
#include "measure/kvmeasurebar.h"
#include "measure/kvmeasuretooltable.h"
#include "measure/kvshape.h"
#include "measure/kvshapefactory.h"
#include "measure/measuretypes.h"
#include "support_measurehost.h"

// Checks KvMeasureToolTable's static lookups in both directions: from bar id to tool and back, and
// from tool to shape type and point count. Two data-driven tests hold the expected numbers, one
// for tools that draw a shape and one for tools that do not, and their data functions supply the
// rows they are run with. The last test drives a real KvMeasureBar instead and feeds the ids it
// emits to the same table, so the written-out numbers and the bar cannot drift apart unnoticed.
// The tests share no member state and can run in any order.
class TestMeasureToolTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installEnglishTexts(); }
    void actionPicksToolAndShape_data();
    void actionPicksToolAndShape();
    void toolsWithoutAction_data();
    void toolsWithoutAction();
    void everyBarIdHasItsOwnTool();
};

void TestMeasureToolTable::actionPicksToolAndShape_data()
{
    // QFETCH must ask for the exact type a column was declared with, so the columns are plain ints
    // and the shape enumerators are cast in the rows.
    QTest::addColumn<int>("act");
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("points");

    // The bar's ids, the manager's tools and the shapes they draw, written
    // out one by one.
    QTest::newRow("point") << 1 << 10 << int(eShapePoint) << 1;
    QTest::newRow("angle") << 2 << 11 << int(eShapeAngle) << 3;
    QTest::newRow("four-point angle") << 3 << 12 << int(eShape4PtAngle) << 4;
    // No offset links ids to tools: ids 1 to 3 go to tools 10 to 12, but id 4 goes back to 9.
    QTest::newRow("arrow") << 4 << 9 << int(eShapeArrow) << 2;
    QTest::newRow("free line") << 5 << 8 << int(eShapeArbLine) << 2;
    QTest::newRow("horizontal line") << 6 << 6 << int(eShapeHLine) << 2;
    QTest::newRow("vertical line") << 7 << 7 << int(eShapeVLine) << 2;
    QTest::newRow("parallel") << 8 << 13 << int(eShapeParallel) << 4;
    QTest::newRow("two parallels") << 9 << 14 << int(eShapeTwoParallels) << 8;
    QTest::newRow("perpendicular") << 10 << 25 << int(eShapeVertical) << 3;
    QTest::newRow("four-point perpendicular") << 11 << 26 << int(eShape4PtVertical) << 4;
    QTest::newRow("arc") << 12 << 21 << int(eShapeArc) << 3;
    // With 0 points, here and for the polygon, the test still checks the table's answer but skips
    // the factory's point count.
    QTest::newRow("curve") << 13 << 5 << int(eShapeCurve) << 0;
    QTest::newRow("rectangle") << 14 << 2 << int(eShapeRect) << 2;
    QTest::newRow("ellipse") << 15 << 3 << int(eShapeEllipse) << 2;
    QTest::newRow("circle") << 16 << 15 << int(eShapeCircle) << 2;
    QTest::newRow("two-point circle") << 17 << 16 << int(eShape2PtCircle) << 2;
    QTest::newRow("three-point circle") << 18 << 17 << int(eShape3PtCircle) << 3;
    QTest::newRow("two circles") << 19 << 19 << int(eShapeTwoCircles) << 4;
    QTest::newRow("three-point two circles") << 20 << 20 << int(eShape3PtTwoCircles) << 6;
    QTest::newRow("annulus") << 21 << 18 << int(eShapeAnnulus) << 3;
    QTest::newRow("polygon") << 22 << 4 << int(eShapePolygon) << 0;
    QTest::newRow("text") << 23 << 22 << int(eShapeText) << 2;
}

void TestMeasureToolTable::actionPicksToolAndShape()
{
    QFETCH(int, act);
    QFETCH(int, tool);
    QFETCH(int, shape);
    QFETCH(int, points);

    QCOMPARE(KvMeasureToolTable::toolForAction(act), tool);
    // Closes the round trip: for "arrow", id 4 gives tool 9, and tool 9 must give id 4 back.
    QCOMPARE(KvMeasureToolTable::actionForTool(tool), act);
    QCOMPARE(KvMeasureToolTable::shapeType(tool), shape);
    QCOMPARE(KvMeasureToolTable::pointCount(tool), points);
    // The scoped pointer frees the shape even when a failing check below returns early.
    QScopedPointer<KvShape> made(KvShapeFactory::create(KvMeasureToolTable::shapeType(tool)));
    QVERIFY(made);
    QCOMPARE(made->type(), shape);
    // A shape that ends on its last placed point holds exactly those points.
    if (points > 0)
        QCOMPARE(KvShapeFactory::pointCount(shape), points);
}

void TestMeasureToolTable::toolsWithoutAction_data()
{
    QTest::addColumn<int>("act");
    QTest::addColumn<int>("tool");

    // The one row here with a bar id: id 0 and tool 1 belong together although no shape is drawn.
    QTest::newRow("select") << 0 << 1;
    QTest::newRow("scale bar") << -1 << 23;
    QTest::newRow("calibration") << -1 << 24;
    // Tools 0 and 27 lie just outside 1 to 26, the range the two tables of rows cover between
    // them.
    QTest::newRow("no tool 0") << -1 << 0;
    QTest::newRow("past the last tool") << -1 << 27;
}

void TestMeasureToolTable::toolsWithoutAction()
{
    QFETCH(int, act);
    QFETCH(int, tool);

    // None of these draws a shape of its own.
    QCOMPARE(KvMeasureToolTable::actionForTool(tool), act);
    QCOMPARE(KvMeasureToolTable::shapeType(tool), -1);
    QCOMPARE(KvMeasureToolTable::pointCount(tool), 0);
    // Select must lead from id 0 back to tool 1; the other rows pass -1 and expect 0, whatever
    // their tool column holds.
    QCOMPARE(KvMeasureToolTable::toolForAction(act), act == 0 ? tool : 0);
}

void TestMeasureToolTable::everyBarIdHasItsOwnTool()
{
    // Every id the real bar can send, its drop-down entries included.
    KvMeasureBar bar;
    // The spy records only what is emitted after it is built, so it comes before the triggers.
    QSignalSpy spy(&bar, &KvMeasureBar::clicked);
    for (QAction* a : bar.toolActions()) {
        auto* action = qobject_cast<KvAction*>(a);
        QVERIFY(action);
        // An action with a group is not triggered itself; the entries of its group are, one after
        // the other.
        if (action->group()) {
            for (QAction* entry : action->group()->actions())
                entry->trigger();
        } else {
            action->trigger();
        }
    }
    // Sets drop repeats, so an id sent twice counts once.
    QSet<int> ids;
    QSet<int> tools;
    for (const QList<QVariant>& args : spy) {
        const int act = args.at(0).value<eActType>();
        ids << act;
        const int tool = KvMeasureToolTable::toolForAction(act);
        QVERIFY2(tool != 0, qPrintable(QString::number(act)));
        tools << tool;
    }
    // 24 is the 23 shape ids plus select's 0. As many tools as ids means that no two ids share a
    // tool.
    QCOMPARE(ids.size(), 24);
    QCOMPARE(tools.size(), 24);
    // 24 and -1 are the nearest values outside the ids 0 to 23.
    QCOMPARE(KvMeasureToolTable::toolForAction(24), 0);
    QCOMPARE(KvMeasureToolTable::toolForAction(-1), 0);
}

QTEST_MAIN(TestMeasureToolTable)
#include "tst_measuretooltable.moc"
