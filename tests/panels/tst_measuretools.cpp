// Every drawing tool of the measurement tool bar, used with the mouse on
// each kind of page: the tool makes its shape with its clicks or drag, the
// results panel lists it with its values, and undo takes it away.
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "base/texttable.h"
#include "measure/kvmeasurebar.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvmeasureitem.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#include "measure/kvimageview.h"
#include "measure/kvvideoview.h"
#include "measure/kvview.h"
#include "measure/kvwidget.h"
#include "support_panels.h"
#include "tests/support/mouseinput.h"

namespace {
// How perform() turns a row's points into mouse events. The value travels through the test data as
// an int and is cast back in toolDrawsItsShape().
enum Gesture
{
    Clicks,    // a click per point, the pointer moving to the next one between
    Drag,      // press, moves with the button held, release
    ClicksAndRightClick, // clicks, then a right click ends the shape
};

using kvtest::clickAt;
using kvtest::sendMouse;

// Needs at least one point, since first() and last() are taken unchecked. A drag passes through
// each later point before releasing on the last one; the click gestures move to a point before
// clicking it, as a real pointer would.
void perform(QWidget* canvas, Gesture gesture, const QList<QPoint>& points)
{
    if (gesture == Drag) {
        // Press and release name the button that changed and the buttons held afterwards. A move
        // names no changed button, so the held state alone tells a drag from a hover.
        sendMouse(canvas, QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i < points.size(); ++i)
            sendMouse(canvas, QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton);
        sendMouse(canvas, QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton);
        return;
    }
    for (int i = 0; i < points.size(); ++i) {
        if (i > 0)
            sendMouse(canvas, QEvent::MouseMove, points[i], Qt::NoButton, Qt::NoButton);
        clickAt(canvas, points[i]);
    }
    if (gesture == ClicksAndRightClick) {
        // The closing right click lands off the first point, at (103, 140) for a shape begun at
        // (100, 100). The test later compares the shape's points with the clicked ones, so this
        // position must not become a vertex.
        sendMouse(canvas, QEvent::MouseMove, points.first() + QPoint(3, 40), Qt::NoButton, Qt::NoButton);
        clickAt(canvas, points.first() + QPoint(3, 40), Qt::RightButton);
    }
}

// Types a text into the text dialog and accepts it, whenever one is up.
void answerTextDialogs(QTimer* poll)
{
    // Polling is needed because a modal dialog can hold up perform() in its own event loop, where
    // only something like a timer still gets to run and answer it.
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        if (auto* edit = dlg->findChild<QTextEdit*>())
            edit->setPlainText(QStringLiteral("Sample 7"));
        for (QPushButton* b : dlg->findChildren<QPushButton*>()) {
            // The button is found by its translated caption, so this follows the program's current
            // text table.
            if (b->text() == textById("ids_ok")) {
                b->click();
                // Leaving at once keeps the accepted dialog from being touched again or rejected
                // below.
                return;
            }
        }
        // A modal dialog without that button is dismissed, so that it cannot block the run.
        dlg->reject();
    });
    poll->start();
}

// Indexed by page number, in the same order as m_pages is filled in initTestCase().
const char* const kPageKinds[4] = {"live", "image", "EDF", "stitch"};

QString pageTitle(int page)
{
    return QString::fromLatin1(kPageKinds[page]) + QStringLiteral(" page");
}
} // namespace

Q_DECLARE_METATYPE(QList<QPoint>)

class TestMeasureTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void toolDrawsItsShape_data();
    void toolDrawsItsShape();

private:
    MainWindow* m_window = nullptr;
    // One view per entry of kPageKinds, shared by all rows, which is why each row clears the
    // shapes before it draws.
    QList<KvView*> m_pages;
};

void TestMeasureTools::initTestCase()
{
    kvtest::setUpProgram();
    m_window = new MainWindow;
    m_window->resize(1200, 900);
    m_window->show();
    // The order must match kPageKinds, because the row's page number selects from both.
    m_pages << m_window->createVideoView() << m_window->createImageView(false) << m_window->createEdfView(ePosBottomLeft)
            << m_window->createStitchView();
    for (int i = 0; i < m_pages.size(); ++i)
        m_window->addView(m_pages[i], pageTitle(i), 800, 600, 0.0, true);
    QImage image(800, 600, QImage::Format_RGB888);
    image.fill(Qt::gray);
    // Index 1 is the image page, the only one given a picture here; it has the 800 x 600 size
    // passed to addView().
    m_pages[1]->setImage(image);
}

void TestMeasureTools::cleanupTestCase()
{
    delete m_window;
}

// Crosses each tool with each of the four pages, so a new entry in the tool list adds four rows.
void TestMeasureTools::toolDrawsItsShape_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("act");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("gesture");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<int>("valueColumn");
    QTest::addColumn<double>("value");

    struct Tool
    {
        const char* name;
        eActType act;
        eShapeType type;
        Gesture gesture;
        QList<QPoint> points;
        // With -1 the row has no value to check, as for points and texts.
        int column; // 9 diameter, 10 perimeter, 11 area, 12 length, 13 angle, 14 distance
        double value;
    };
    // Values follow from the points in pixels. The free line from (100, 100) to (130, 140) is 50
    // long, and the curve adds 50 + 60 + 50 = 160. The two parallels have middles at y = 110 and y
    // = 220, hence 110. The same two points give a circle of diameter 100 when the first is the
    // centre, but 50 when they are the ends of a diameter. The polygon is half of 60 x 80, or
    // 2400.
    const QList<Tool> tools = {
        {"point", eActPoint, eShapePoint, Clicks, {{200, 200}}, -1, 0},
        {"angle", eActAngle, eShapeAngle, Clicks, {{300, 200}, {200, 200}, {200, 100}}, 13, 90},
        {"four-point angle", eAct4PtAngle, eShape4PtAngle, Clicks, {{100, 100}, {300, 100}, {150, 50}, {150, 250}}, 13,
         90},
        {"arrow", eActArrow, eShapeArrow, Clicks, {{100, 100}, {130, 140}}, 12, 50},
        {"free line", eActArbLine, eShapeArbLine, Clicks, {{100, 100}, {130, 140}}, 12, 50},
        {"horizontal line", eActHLine, eShapeHLine, Clicks, {{100, 100}, {160, 140}}, 12, 60},
        {"vertical line", eActVLine, eShapeVLine, Clicks, {{100, 100}, {160, 140}}, 12, 40},
        {"parallel", eActParallel, eShapeParallel, Clicks, {{100, 100}, {300, 100}, {120, 130}, {260, 170}}, 14, 30},
        {"two parallels", eActTwoParallels, eShapeTwoParallels, Clicks,
         {{100, 100}, {300, 100}, {100, 120}, {300, 120}, {100, 200}, {300, 200}, {100, 240}, {300, 240}}, 14, 110},
        {"perpendicular", eActVertical, eShapeVertical, Clicks, {{100, 100}, {300, 100}, {200, 170}}, 14, 70},
        {"four-point perpendicular", eAct4PtVertical, eShape4PtVertical, Clicks,
         {{100, 100}, {300, 100}, {150, 100}, {190, 160}}, 12, 400},
        {"arc", eActArc, eShapeArc, Clicks, {{300, 200}, {200, 100}, {100, 200}}, 9, 200},
        {"curve", eActCurve, eShapeCurve, Drag, {{100, 100}, {130, 140}, {130, 200}, {160, 240}}, 12, 160},
        {"rectangle", eActRect, eShapeRect, Clicks, {{100, 100}, {160, 140}}, 11, 2400},
        {"ellipse", eActEllipse, eShapeEllipse, Clicks, {{100, 100}, {300, 200}}, 11, 3.1415926 * 100 * 50},
        {"circle", eActCircle, eShapeCircle, Clicks, {{200, 200}, {230, 240}}, 9, 100},
        {"two-point circle", eAct2PtCircle, eShape2PtCircle, Clicks, {{200, 200}, {230, 240}}, 9, 50},
        {"three-point circle", eAct3PtCircle, eShape3PtCircle, Clicks, {{100, 200}, {200, 100}, {300, 200}}, 9, 200},
        {"two circles", eActTwoCircles, eShapeTwoCircles, Clicks, {{100, 200}, {130, 240}, {300, 200}, {300, 220}}, 14,
         200},
        {"three-point two circles", eAct3PtTwoCircles, eShape3PtTwoCircles, Clicks,
         {{100, 200}, {150, 150}, {200, 200}, {300, 200}, {350, 150}, {400, 200}}, 14, 200},
        {"annulus", eActAnnulus, eShapeAnnulus, Clicks, {{200, 200}, {230, 240}, {200, 300}}, 9, 100},
        {"polygon", eActPolygon, eShapePolygon, ClicksAndRightClick, {{100, 100}, {160, 100}, {160, 180}}, 11, 2400},
        {"text", eActText, eShapeText, Drag, {{100, 100}, {260, 140}}, -1, 0},
        {"text by clicks", eActText, eShapeText, Clicks, {{100, 100}, {260, 140}}, -1, 0},
    };
    for (int page = 0; page < 4; ++page) {
        for (const Tool& t : tools) {
            QTest::addRow("%s on the %s page", t.name, kPageKinds[page])
                << page << int(t.act) << int(t.type) << int(t.gesture) << t.points << t.column << t.value;
        }
    }
}

void TestMeasureTools::toolDrawsItsShape()
{
    QFETCH(int, page);
    QFETCH(int, act);
    QFETCH(int, type);
    QFETCH(int, gesture);
    QFETCH(QList<QPoint>, points);
    QFETCH(int, valueColumn);
    QFETCH(double, value);

    KvView* view = m_pages[page];
    m_window->tabWidget()->setCurrentWidget(view);
    QCOMPARE(m_window->currentPage(), view);
    // The expected values are counted in widget pixels, so they hold only while one widget pixel
    // covers one image pixel.
    view->setScaleIndex(100);
    view->setHorizontalOffset(0);
    view->setVerticalOffset(0);
    KvWidget* canvas = view->findChild<KvWidget*>();
    QVERIFY(canvas);
    // Large enough for every point in the table; the furthest reach x = 400 and y = 300.
    canvas->setFixedSize(700, 500);
    KvMeasureManager* manager = view->measureManager();
    manager->clearAll();
    KvMeasureInfo* results = m_window->measureInfo();
    QCOMPARE(results->rowCount(), 0);

    m_window->measureBar()->setEnabled(true);
    // Emitting the bar's signal takes the same path as a press on its button, without having to
    // find the button.
    emit m_window->measureBar()->clicked(eActType(act));
    QCOMPARE(int(manager->tool()), MainWindow::measureToolFor(act));
    // Widget points become image points through the canvas's own mapping.
    QList<QPointF> expected;
    for (const QPoint& p : points)
        expected << canvas->mapToImage(QPointF(p));
    QTimer poll;
    if (type == eShapeText)
        answerTextDialogs(&poll);
    perform(canvas, Gesture(gesture), points);
    poll.stop();

    QCOMPARE(manager->shapeCount(), 1);
    const KvShape* shape = manager->shapeAt(0);
    QCOMPARE(shape->type(), type);
    // Zero means no shape is left half drawn, so the gesture supplied all the points the tool
    // wanted.
    QCOMPARE(manager->creationState(), 0);
    if (type == eShapeText)
        QCOMPARE(shape->text(), QStringLiteral("Sample 7"));
    // These tools may adjust later points to keep their geometry: the horizontal line ending at
    // (160, 140) measures 60, its x difference alone. Only the first point is sure to stay where
    // it was clicked.
    if (type != eShapeHLine && type != eShapeVLine && type != eShapeParallel && type != eShapeTwoParallels
        && type != eShape4PtVertical)
        QCOMPARE(shape->points(), expected);
    else
        QCOMPARE(shape->point(0), expected.first());

    // The results panel lists it, with its value in the column of its kind.
    QCOMPARE(results->rowCount(), 1);
    QCOMPARE(results->rowInfo(0).type, type);
    QCOMPARE(results->rowInfo(0).name, shape->name());
    QVERIFY(!shape->name().isEmpty());
    if (valueColumn >= 0) {
        const double shown = results->cell(0, valueColumn)->value();
        // The tolerance is a thousandth of the value, but at least 0.001: an area of 2400 may be
        // off by less than 2.4.
        QVERIFY2(std::abs(shown - value) < 1e-3 * std::max(1.0, value),
                 qPrintable(QStringLiteral("%1 shows %2, expected %3").arg(valueColumn).arg(shown).arg(value)));
    }

    // Undo and redo must change the manager and the results panel together. The redone shape stays
    // until the next row on this page clears it.
    manager->undoStack()->undo();
    QCOMPARE(manager->shapeCount(), 0);
    QCOMPARE(results->rowCount(), 0);
    manager->undoStack()->redo();
    QCOMPARE(manager->shapeCount(), 1);
    QCOMPARE(results->rowCount(), 1);
    manager->setTool(eToolSelect);
}

QTEST_MAIN(TestMeasureTools)
#include "tst_measuretools.moc"
