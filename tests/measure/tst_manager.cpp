// The measurement manager driven headless with synthetic mouse events in
// image coordinates: drawing, selecting, moving, resizing, undo and redo.
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include "measure/addshapecommand.h"
#include "measure/kvarbline.h"
#include "measure/kvhline.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#include "support_measurehost.h"

namespace {
// Feeds press, move and release events straight into a measurement manager, with no canvas
// between, and compares its shape list, undo stack and outgoing messages with worked-out values. A
// small driver owns the manager, records its messages in the order sent and offers gestures such
// as click, drag and drawing a line. Tests usually draw shapes, switch to the select tool, act,
// then undo and often redo to see the same points or the same shape objects return. Image bounds
// are state shared by the shapes and are set again before each test. The ownership test skips the
// driver and counts live objects instead.
int g_liveCounted = 0;

// A free line that knows how many of its kind are alive.
class CountedLine : public KvArbLine
{
public:
    // Construction and destruction move the counter in step, so its value is the number of objects
    // not yet freed. The destructor is virtual, so a delete through a base pointer counts as well.
    CountedLine() { ++g_liveCounted; }
    ~CountedLine() override { --g_liveCounted; }
};

// One recorded manager message. What the two values mean depends on the code: a shape index for an
// added shape, a cursor kind and a cursor for a cursor message.
struct Msg
{
    int code, v1, v2;
    // Compares all three numbers, which the cursor test needs; Driver::sent() is looser and leaves
    // the second value out.
    bool operator==(const Msg& o) const { return code == o.code && v1 == o.v1 && v2 == o.v2; }
};

// Owns one manager and plays the part of the canvas for it. Positions are image coordinates and
// are handed over both in the event and as the separate point.
class Driver
{
public:
    Driver()
    {
        // Connected before any gesture, so no message of a test is missed. Tests clear the list
        // before the step they look at, otherwise a message from drawing the shapes could satisfy
        // the check.
        QObject::connect(&m, &KvMeasureManager::postMeasureMsg, [this](eMMsg msg, int a, int b) {
            msgs.append({int(msg), a, b});
        });
    }
    void press(const QPointF& p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The pressed button is given both as the cause of the event and as the only button held.
        QMouseEvent e(QEvent::MouseButtonPress, p, b, b, mods);
        m.onMousePress(&e, p);
    }
    void move(const QPointF& p)
    {
        // A move has no causing button but reports the left one as held, even when the test only
        // hovers or moves between two clicks. The manager has to tell those cases apart by its own
        // state.
        QMouseEvent e(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        m.onMouseMove(&e, p);
    }
    void release(const QPointF& p, Qt::MouseButton b = Qt::LeftButton)
    {
        // At the release no button is held any more, so the held set is empty.
        QMouseEvent e(QEvent::MouseButtonRelease, p, b, Qt::NoButton, Qt::NoModifier);
        m.onMouseRelease(&e, p);
    }
    void click(const QPointF& p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(p, Qt::LeftButton, mods);
        release(p);
    }
    // Draws with two clicks: press and release at a, move to b, press and release at b. The new
    // shape is read from the end of the list, where a finished shape stands. The tool stays chosen
    // afterwards, so a test that selects by mouse must switch to the select tool first.
    KvShape* drawLine(eMeasureTool tool, const QPointF& a, const QPointF& b)
    {
        m.setTool(tool);
        press(a);
        release(a);
        move(b);
        press(b);
        release(b);
        return m.shapeAt(m.shapeCount() - 1);
    }
    // Goes through the midpoint before the target, so the manager sees two moves in one gesture. A
    // move that pushed an undo step for each event, or added up offsets wrongly, would show in the
    // tests that count steps and compare points.
    void drag(const QPointF& from, const QPointF& to)
    {
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
    }
    // Painting builds the handle squares, as the canvas does.
    void paint()
    {
        // The same size as the image bounds set in init().
        QImage image(640, 480, QImage::Format_RGB888);
        QPainter painter(&image);
        m.paint(&painter);
    }
    // Looks through all messages since the last clear, in any order, and matches the code and
    // first value only.
    bool sent(int code, int v1) const
    {
        for (const Msg& x : msgs) {
            if (x.code == code && x.v1 == v1)
                return true;
        }
        return false;
    }

    KvMeasureManager m;
    QList<Msg> msgs;
};

// Takes the points by value, so the result keeps the old positions while the shapes themselves
// move on.
QList<QList<QPointF>> pointsOf(const QList<KvShape*>& shapes)
{
    QList<QList<QPointF>> out;
    for (const KvShape* s : shapes)
        out.append(s->points());
    return out;
}
} // namespace

class TestManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installEnglishTexts(); }
    // The bounds are static in KvShape and outlive a test, so they are set again before each one.
    // mirrorAll() depends on these numbers.
    void init() { KvShape::setImageBounds(QSizeF(640, 480)); }

    // The shape is in the manager's list from the first press, while still unfinished, which is
    // why shapeAt(0) can be read in mid-drawing. The second press fixes the end at its own
    // position, (60, 90), not at the last move, (50, 40). The whole drawing counts as one undo
    // step.
    void drawFreeLine()
    {
        Driver d;
        d.m.setTool(eToolArbLine);
        d.press(QPointF(10, 10));
        QCOMPARE(d.m.creationState(), eCreationDrawing);
        d.move(QPointF(30, 20));
        d.move(QPointF(50, 40));
        KvShape* line = d.m.shapeAt(0);
        QVERIFY(line);
        // The second point follows the mouse before it is fixed.
        QCOMPARE(line->points(), QList<QPointF>({QPointF(10, 10), QPointF(50, 40)}));
        d.press(QPointF(60, 90));
        d.release(QPointF(60, 90));
        QCOMPARE(d.m.creationState(), eCreationIdle);
        QCOMPARE(line->points(), QList<QPointF>({QPointF(10, 10), QPointF(60, 90)}));
        QCOMPARE(line->name(), QStringLiteral("L1"));
        QCOMPARE(d.m.currentShape(), line);
        QVERIFY(d.sent(eMMsgShapeAdded, 0));
        QCOMPARE(d.m.undoStack()->count(), 1);
    }

    // The first right click drops the unfinished line but keeps the tool; the second, with nothing
    // in progress, goes back to the select tool.
    void rightClickCancelsThenLeavesTool()
    {
        Driver d;
        d.m.setTool(eToolHLine);
        d.press(QPointF(10, 10));
        d.move(QPointF(40, 10));
        d.press(QPointF(40, 10), Qt::RightButton);
        QCOMPARE(d.m.shapeCount(), 0);
        QCOMPARE(d.m.tool(), eToolHLine);
        // Cleared so that the tool message found below can only come from the second right click.
        d.msgs.clear();
        d.press(QPointF(40, 10), Qt::RightButton);
        QCOMPARE(d.m.tool(), eToolSelect);
        QVERIFY(d.sent(eMMsgSelectTool, -1));
    }

    // The curve tool draws while the button is held, and a text box may be
    // dragged: a drag makes the shape (the text box then asks for its
    // text), a curve click makes none and leaves no undo step behind. A
    // cancelled text stays redoable.
    void dragToolsNeedADrag_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QList<QPointF>>("path"); // press, moves, release
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("shapes");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("steps"); // undo steps left
        // The point "near" lies 3 and 4 pixels off, 5 pixels from the press, and stands for a hand
        // that shakes during a click.
        const QPointF a(100, 100), b(300, 160), c(200, 220), near(103, 104);
        const int text = eToolText, curve = eToolCurve;
        QTest::newRow("text drag") << text << QList<QPointF>{a, c, b} << 1 << true << 1 << 1 << 1;
        QTest::newRow("text drag, no move seen") << text << QList<QPointF>{a, b} << 1 << true << 1 << 1 << 1;
        // A cancelled text still counts one step, since the stack's count includes undone
        // commands: no shape is left, yet the step can be redone.
        QTest::newRow("text drag cancelled") << text << QList<QPointF>{a, c, b} << 1 << false << 0 << 1 << 1;
        // Four clicks in a row show that nothing piles up from one to the next.
        QTest::newRow("four curve clicks") << curve << QList<QPointF>{a, a} << 4 << true << 0 << 0 << 0;
        QTest::newRow("curve click, moves on the spot") << curve << QList<QPointF>{a, a, a, a} << 1 << true << 0 << 0
                                                        << 0;
        QTest::newRow("curve click with a jitter") << curve << QList<QPointF>{a, near, a} << 1 << true << 0 << 0 << 0;
        QTest::newRow("curve drag") << curve << QList<QPointF>{a, c, b, b} << 1 << true << 1 << 0 << 1;
    }
    void dragToolsNeedADrag()
    {
        QFETCH(int, tool);
        QFETCH(QList<QPointF>, path);
        QFETCH(int, times);
        QFETCH(bool, accept);
        QFETCH(int, shapes);
        QFETCH(int, asked);
        QFETCH(int, steps);
        // Stands in for the application around the manager: it answers the request for a text, or
        // refuses it, and counts how often it was asked. Declared before the driver, so it
        // outlives the manager.
        TestMeasureHost host;
        host.acceptText = accept;
        host.textAnswer = QStringLiteral("Sample A");
        Driver d;
        // Watches the signal as well as the state, because a redo action follows the signal. It
        // may never fire, but if it does, the last value must be false when no step is left.
        QSignalSpy canRedo(d.m.undoStack(), &QUndoStack::canRedoChanged);
        d.m.setTool(eMeasureTool(tool));
        for (int i = 0; i < times; ++i) {
            d.press(path.first());
            // The first point is the press and the last the release; only those between are moves.
            // A path of two points therefore has no move at all, and {a, c, b, b} moves to c and
            // b, then releases at b.
            for (int k = 1; k + 1 < path.size(); ++k)
                d.move(path[k]);
            d.release(path.last());
            QCOMPARE(d.m.creationState(), eCreationIdle);
        }
        QCOMPARE(d.m.shapeCount(), shapes);
        QCOMPARE(host.textAsked, asked);
        QCOMPARE(d.m.undoStack()->count(), steps);
        if (steps == 0) {
            // Nothing to redo either (and the redo action knows it).
            QVERIFY(!d.m.undoStack()->canRedo());
            QVERIFY(canRedo.isEmpty() || !canRedo.last().at(0).toBool());
            return;
        }
        // Reached only for the cancelled text, where a step is left but no shape.
        if (shapes == 0) {
            QVERIFY(d.m.undoStack()->canRedo());
            return;
        }
        KvShape* s = d.m.shapeAt(0);
        QCOMPARE(d.m.currentShape(), s);
        QCOMPARE(s->points().first(), path.first());
        if (tool == eToolText) {
            // The second corner is the release point, also in the row where no move came before
            // it.
            QCOMPARE(s->points(), QList<QPointF>({path.first(), path.last()}));
            QCOMPARE(s->text(), QStringLiteral("Sample A"));
            QCOMPARE(s->name(), QStringLiteral("T1"));
        } else {
            // The curve must end at the last move, the entry before the release.
            QCOMPARE(s->points().last(), path[path.size() - 2]);
            QVERIFY(s->length() > 0);
        }
        d.m.undoStack()->undo();
        QCOMPARE(d.m.shapeCount(), 0);
    }

    // The text box is also drawn as a rectangle is: a click at one corner,
    // the pointer moved, a press at the other; that press asks for the
    // text. A click alone makes nothing: a second click on the spot, a
    // right click or another tool leave neither a shape nor an undo step.
    void textBoxByPressAndPress_data()
    {
        // Each letter is one step and takes the point at the same index. Case matters: r is a left
        // release and R a right press.
        QTest::addColumn<QString>("script"); // p press, r release, m move, R right press, t select tool
        QTest::addColumn<QList<QPointF>>("at"); // the point of each step
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("shapes");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("steps"); // undo steps left
        const QPointF a(100, 100), b(300, 160), c(200, 220), near(103, 104);
        // Ends on the press without a release, which proves that the second press alone finishes
        // the box.
        QTest::newRow("click, move, press") << "prmmp" << QList<QPointF>{a, a, c, b, b} << true << 1 << 1 << 1;
        QTest::newRow("click, move, click") << "prmmpr" << QList<QPointF>{a, a, c, b, b, b} << true << 1 << 1 << 1;
        QTest::newRow("click, click elsewhere, no move seen") << "prpr" << QList<QPointF>{a, a, b, b} << true << 1 << 1
                                                             << 1;
        QTest::newRow("click with a jitter, move, click") << "pmrmpr" << QList<QPointF>{a, near, near, b, b, b} << true
                                                         << 1 << 1 << 1;
        QTest::newRow("click, move, click, cancelled") << "prmpr" << QList<QPointF>{a, a, b, b, b} << false << 0 << 1
                                                      << 1;
        QTest::newRow("click, click on the spot") << "prpr" << QList<QPointF>{a, a, a, a} << true << 0 << 0 << 0;
        // The second press is at "near", 5 pixels from the first corner, and still counts as a
        // click on the spot.
        QTest::newRow("click with a jitter, click") << "pmrpr" << QList<QPointF>{a, near, near, near, near} << true
                                                   << 0 << 0 << 0;
        QTest::newRow("click, move, right click") << "prmR" << QList<QPointF>{a, a, b, b} << true << 0 << 0 << 0;
        // The box is dropped by the change of tool itself; the point given for t is not used.
        QTest::newRow("click, move, another tool") << "prmt" << QList<QPointF>{a, a, b, b} << true << 0 << 0 << 0;
    }
    void textBoxByPressAndPress()
    {
        QFETCH(QString, script);
        QFETCH(QList<QPointF>, at);
        QFETCH(bool, accept);
        QFETCH(int, shapes);
        QFETCH(int, asked);
        QFETCH(int, steps);
        TestMeasureHost host;
        host.acceptText = accept;
        host.textAnswer = QStringLiteral("Sample A");
        Driver d;
        d.m.setTool(eToolText);
        for (int i = 0; i < script.size(); ++i) {
            switch (script[i].toLatin1()) {
            case 'p': d.press(at[i]); break;
            case 'r': d.release(at[i]); break;
            case 'm': d.move(at[i]); break;
            case 'R': d.press(at[i], Qt::RightButton); break;
            case 't': d.m.setTool(eToolSelect); break;
            }
            // The first click leaves the box waiting for its second corner.
            if (i == 1)
                QCOMPARE(d.m.creationState(), eCreationDrawing);
        }
        QCOMPARE(d.m.creationState(), eCreationIdle);
        QCOMPARE(d.m.shapeCount(), shapes);
        QCOMPARE(host.textAsked, asked);
        QCOMPARE(d.m.undoStack()->count(), steps);
        if (steps == 0) {
            QVERIFY(!d.m.undoStack()->canRedo());
            return;
        }
        if (shapes == 0) {
            QVERIFY(d.m.undoStack()->canRedo()); // the cancelled box, until the next edit
            return;
        }
        KvShape* s = d.m.shapeAt(0);
        QCOMPARE(s->type(), int(eShapeText));
        // The second corner is where the last left press was: in "prmmpr" that is index 4, point
        // b. The search does not match R.
        QCOMPARE(s->points(), QList<QPointF>({at.first(), at[script.lastIndexOf(QLatin1Char('p'))]}));
        QCOMPARE(s->text(), QStringLiteral("Sample A"));
        QCOMPARE(d.m.currentShape(), s);
        d.m.undoStack()->undo();
        QCOMPARE(d.m.shapeCount(), 0);
    }

    // Two presses without a release between them give two finished points, so this tool never
    // waits in the drawing state.
    void pointToolAddsAtPress()
    {
        Driver d;
        d.m.setTool(eToolPoint);
        d.press(QPointF(5, 6));
        d.press(QPointF(7, 8));
        QCOMPARE(d.m.shapeCount(), 2);
        QCOMPARE(d.m.creationState(), eCreationIdle);
        QCOMPARE(d.m.shapeAt(1)->points(), QList<QPointF>({QPointF(7, 8)}));
        QCOMPARE(d.m.shapeAt(1)->name(), QStringLiteral("Pt2"));
    }

    // Horizontal, vertical and free lines share one run of numbers, while the arrow has its own
    // prefix and starts at 1.
    void automaticNames()
    {
        Driver d;
        d.drawLine(eToolHLine, QPointF(10, 10), QPointF(90, 10));
        d.drawLine(eToolVLine, QPointF(20, 20), QPointF(20, 90));
        d.drawLine(eToolArbLine, QPointF(30, 30), QPointF(90, 90));
        d.drawLine(eToolArrow, QPointF(40, 200), QPointF(90, 220));
        QStringList names;
        for (KvShape* s : d.m.shapes())
            names << s->name();
        QCOMPARE(names, QStringList({"L1", "L2", "L3", "Ao1"}));
        d.m.selectShape(0, false);
        d.m.deleteSelected();
        // Two lines are left, L2 and L3, and the new one becomes L3, not L4: the number follows
        // the lines present, not those ever drawn.
        KvShape* again = d.drawLine(eToolArbLine, QPointF(300, 300), QPointF(400, 310));
        QCOMPARE(again->name(), QStringLiteral("L3")); // names are not kept unique
    }

    void selectAndMoveWithUndo()
    {
        Driver d;
        KvShape* a = d.drawLine(eToolArbLine, QPointF(100, 100), QPointF(200, 100));
        KvShape* b = d.drawLine(eToolArbLine, QPointF(100, 300), QPointF(200, 300));
        d.m.setTool(eToolSelect);
        // One pixel beside the line, which must still hit it. The middle is used to stay clear of
        // the ends at x = 100 and 200.
        d.click(QPointF(150, 101));
        QCOMPARE(d.m.currentShape(), a);
        QVERIFY(a->isSelected() && !b->isSelected());
        const int steps = d.m.undoStack()->count();
        // The offset is (10, 30), so (100, 100) becomes (110, 130). The unselected line must stay
        // put, and the two moves inside the drag must leave a single undo step.
        d.drag(QPointF(150, 100), QPointF(160, 130));
        QCOMPARE(a->points(), QList<QPointF>({QPointF(110, 130), QPointF(210, 130)}));
        QCOMPARE(b->points(), QList<QPointF>({QPointF(100, 300), QPointF(200, 300)}));
        QCOMPARE(d.m.undoStack()->count(), steps + 1);
        d.m.undoStack()->undo();
        QCOMPARE(a->points(), QList<QPointF>({QPointF(100, 100), QPointF(200, 100)}));
        d.m.undoStack()->redo();
        QCOMPARE(a->points(), QList<QPointF>({QPointF(110, 130), QPointF(210, 130)}));
        // The hit region follows the moved line.
        QVERIFY(a->hitTest(QPointF(150, 130)));
        // The old place is now 30 pixels from the line, so a hit there would mean a region kept
        // from before the move.
        QVERIFY(!a->hitTest(QPointF(150, 100)));
    }

    // The lines run from (100, 50 + 100i) to (200, 60 + 100i), so the clicks at y = 55, 155 and
    // 255 meet their middles. Control adds to the selection.
    void groupMoveIsOneStep()
    {
        Driver d;
        QList<KvShape*> lines;
        for (int i = 0; i < 3; ++i)
            lines << d.drawLine(eToolArbLine, QPointF(100, 50 + 100 * i), QPointF(200, 60 + 100 * i));
        d.m.setTool(eToolSelect);
        d.click(QPointF(150, 55));
        d.click(QPointF(150, 155), Qt::ControlModifier);
        d.click(QPointF(150, 255), Qt::ControlModifier);
        const auto before = pointsOf(lines);
        const int steps = d.m.undoStack()->count();
        // Pressed without Control on a line that is already selected: this must keep the group
        // rather than select that line alone. All three move by (-20, 20).
        d.drag(QPointF(150, 255), QPointF(130, 275));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(lines[i]->point(0), before[i][0] + QPointF(-20, 20));
        QCOMPARE(d.m.undoStack()->count(), steps + 1);
        QCOMPARE(d.m.undoStack()->text(d.m.undoStack()->count() - 1), QStringLiteral("update pts"));
        d.m.undoStack()->undo();
        QCOMPARE(pointsOf(lines), before);
    }

    void resizeByHandleWithUndo()
    {
        Driver d;
        KvShape* line = d.drawLine(eToolArbLine, QPointF(100, 100), QPointF(200, 150));
        d.m.setTool(eToolSelect);
        d.click(QPointF(150, 125));
        // Needed before the drag: without painted handles the press at (200, 150) would find no
        // handle to resize by.
        d.paint();
        d.drag(QPointF(200, 150), QPointF(260, 170));
        QCOMPARE(line->points(), QList<QPointF>({QPointF(100, 100), QPointF(260, 170)}));
        d.m.undoStack()->undo();
        QCOMPARE(line->points(), QList<QPointF>({QPointF(100, 100), QPointF(200, 150)}));
        d.m.undoStack()->redo();
        QCOMPARE(line->point(1), QPointF(260, 170));
    }

    // A horizontal line keeps both ends at one height however it is edited. Drawing towards (200,
    // 140) gives (200, 100); dragging its middle down by 30 moves both ends; dragging an end to
    // (250, 120) changes x only.
    void horizontalLineMoveAndHandleUndo()
    {
        Driver d;
        KvShape* h = d.drawLine(eToolHLine, QPointF(100, 100), QPointF(200, 140));
        QCOMPARE(h->point(1), QPointF(200, 100));
        d.m.setTool(eToolSelect);
        d.click(QPointF(150, 100));
        d.drag(QPointF(150, 100), QPointF(150, 130));
        QCOMPARE(h->points(), QList<QPointF>({QPointF(100, 130), QPointF(200, 130)}));
        d.m.undoStack()->undo();
        QCOMPARE(h->points(), QList<QPointF>({QPointF(100, 100), QPointF(200, 100)}));
        // Painted after the undo, so the handles stand at the restored ends and not where the line
        // had been moved.
        d.paint();
        d.drag(QPointF(200, 100), QPointF(250, 120));
        QCOMPARE(h->points(), QList<QPointF>({QPointF(100, 100), QPointF(250, 100)}));
        d.m.undoStack()->undo();
        QCOMPARE(h->points(), QList<QPointF>({QPointF(100, 100), QPointF(200, 100)}));
    }

    void deleteSelectedRestoresOrder()
    {
        Driver d;
        for (int i = 0; i < 5; ++i)
            d.drawLine(eToolArbLine, QPointF(10, 20 + 40 * i), QPointF(100, 20 + 40 * i));
        const QList<KvShape*> all = d.m.shapes();
        d.m.selectShape(1, false);
        // Adds the shape to the selection and makes it the current one, which is why the undo
        // below must make it current again.
        d.m.selectShape(3, true);
        d.m.deleteSelected();
        QCOMPARE(d.m.shapes(), QList<KvShape*>({all[0], all[2], all[4]}));
        QCOMPARE(d.m.currentShape(), all[4]);
        d.m.undoStack()->undo();
        // The removed shapes must return as the same objects at indexes 1 and 3, not at the end of
        // the list.
        QCOMPARE(d.m.shapes(), all);
        QCOMPARE(d.m.currentShape(), all[3]);
        d.m.undoStack()->redo();
        QCOMPARE(d.m.shapes(), QList<KvShape*>({all[0], all[2], all[4]}));
    }

    void deleteAllRestoresList()
    {
        Driver d;
        for (int i = 0; i < 3; ++i)
            d.drawLine(eToolArbLine, QPointF(10, 20 + 40 * i), QPointF(100, 20 + 40 * i));
        const QList<KvShape*> all = d.m.shapes();
        const auto points = pointsOf(all);
        d.m.deleteAll();
        QCOMPARE(d.m.shapeCount(), 0);
        // Index -1 stands for the whole list here. The undo, in contrast, announces shapes by
        // their own index.
        QVERIFY(d.sent(eMMsgShapeRemoved, -1));
        QCOMPARE(d.m.currentShape(), nullptr);
        d.msgs.clear();
        d.m.undoStack()->undo();
        QCOMPARE(d.m.shapes(), all);
        QCOMPARE(pointsOf(d.m.shapes()), points);
        QCOMPARE(d.m.currentShape(), all.last());
        QVERIFY(d.sent(eMMsgShapeAdded, 0) && d.sent(eMMsgShapeAdded, 2));
        d.m.undoStack()->redo();
        QCOMPARE(d.m.shapeCount(), 0);
    }

    void deleteWithNothingSelected()
    {
        Driver d;
        d.drawLine(eToolArbLine, QPointF(10, 20), QPointF(100, 20));
        d.m.setCurrentShape(nullptr);
        // Marks the present step as clean. A pushed command, even one that did nothing, would end
        // that state and make an untouched document look changed.
        d.m.undoStack()->setClean();
        const int steps = d.m.undoStack()->count();
        d.m.deleteSelected();
        QCOMPARE(d.m.undoStack()->count(), steps);
        QVERIFY(d.m.undoStack()->isClean());
        QCOMPARE(d.m.shapeCount(), 1);
    }

    void undoAddAndRedo()
    {
        Driver d;
        KvShape* a = d.drawLine(eToolArbLine, QPointF(10, 20), QPointF(100, 20));
        KvShape* b = d.drawLine(eToolArbLine, QPointF(10, 60), QPointF(100, 60));
        d.m.undoStack()->undo();
        QCOMPARE(d.m.shapes(), QList<KvShape*>({a}));
        QCOMPARE(d.m.currentShape(), a);
        // Redo puts back the very object that was drawn, so the pointer b is still good and its
        // points are unchanged.
        d.m.undoStack()->redo();
        QCOMPARE(d.m.shapes(), QList<KvShape*>({a, b}));
        QCOMPARE(b->points(), QList<QPointF>({QPointF(10, 60), QPointF(100, 60)}));
    }

    // Every shape has one owner: none is freed twice or left behind,
    // whichever way its command leaves the stack.
    void shapesHaveOneOwner()
    {
        g_liveCounted = 0;
        {
            KvMeasureManager m;
            QUndoStack* stack = m.undoStack();
            auto add = [&](double y) {
                CountedLine* s = new CountedLine();
                s->setPoint(0, QPointF(10, y));
                s->setPoint(1, QPointF(90, y));
                // Pushing runs the command's redo at once, which puts the shape in the list; no
                // separate insert is needed.
                stack->push(new AddShapeCommand(&m, s));
                return s;
            };
            add(10);
            add(20);
            QCOMPARE(g_liveCounted, 2);
            stack->undo(); // the second belongs to its command now
            // A push deletes the commands that were undone. The count goes from 2 to 3 with the
            // new line and back to 2 as the undone one is freed.
            add(30);       // the undone addition is dropped with its shape
            QCOMPARE(g_liveCounted, 2);
            m.selectShape(0, false);
            m.deleteSelected();
            QCOMPARE(m.shapeCount(), 1);
            // One shape is in the list and one is held by the delete command, so both are still
            // alive.
            QCOMPARE(g_liveCounted, 2);
            m.deleteAll();
            stack->undo();
            stack->undo(); // the selected one is back
            QCOMPARE(m.shapeCount(), 2);
            m.clearAll(); // removal pushed, stack cleared: both go
            QCOMPARE(m.shapeCount(), 0);
            QCOMPARE(g_liveCounted, 0);
            add(40);
            add(50);
            m.selectShape(1, false);
            // Leaves one line in the list and one held by its delete command as the manager goes
            // out of scope, so its destruction has to free both kinds.
            m.deleteSelected();
        }
        QCOMPARE(g_liveCounted, 0);
        {
            KvMeasureManager m;
            CountedLine* s = new CountedLine();
            m.undoStack()->push(new AddShapeCommand(&m, s));
            // Frees the shapes directly instead of through an undoable removal, so a command still
            // pointing at the shape would touch freed memory in the undo below.
            m.destroyShapes();
            QCOMPARE(g_liveCounted, 0);
            m.undoStack()->undo(); // nothing left that refers to it
            QCOMPARE(m.shapeCount(), 0);
        }
        QCOMPARE(g_liveCounted, 0);
    }

    void setShapesAndSelectRange()
    {
        Driver d;
        d.drawLine(eToolArbLine, QPointF(10, 20), QPointF(100, 20));
        // An empty list is ignored rather than taken as "remove everything": the drawn line stays.
        d.m.setShapes({});
        QCOMPARE(d.m.shapeCount(), 1);
        QList<KvShape*> fresh;
        for (int i = 0; i < 7; ++i) {
            KvShape* s = new KvArbLine();
            s->setPoint(0, QPointF(10, 30 + 10 * i));
            s->setPoint(1, QPointF(100, 30 + 10 * i));
            fresh << s;
        }
        // Replaces the old contents instead of adding to them. The manager takes over the shapes,
        // so the test does not delete them.
        d.m.setShapes(fresh);
        QCOMPARE(d.m.shapes(), fresh);
        QCOMPARE(d.m.currentShape(), fresh.last());
        // The ends may come in either order and both are included: 5 and 2 select indexes 2 to 5.
        // An index out of range, as -1 below, makes the call do nothing, without even a message.
        d.m.selectRange(5, 2);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(fresh[i]->isSelected(), i >= 2 && i <= 5);
        d.msgs.clear();
        d.m.selectRange(-1, 3);
        QVERIFY(d.msgs.isEmpty());
    }

    void nudgeIsOneStep()
    {
        Driver d;
        KvShape* a = d.drawLine(eToolArbLine, QPointF(10, 20), QPointF(100, 20));
        KvShape* b = d.drawLine(eToolArbLine, QPointF(10, 60), QPointF(100, 60));
        d.m.selectShape(0, false);
        d.m.selectShape(1, true);
        const int steps = d.m.undoStack()->count();
        d.m.nudgeSelected(eNudgeDown, 3);
        QCOMPARE(a->point(0), QPointF(10, 23));
        QCOMPARE(b->point(0), QPointF(10, 63));
        QCOMPARE(d.m.undoStack()->count(), steps + 1);
        // No direction means no movement, and no empty step may land on the undo stack.
        d.m.nudgeSelected(eNudgeNone, 3);
        QCOMPARE(d.m.undoStack()->count(), steps + 1);
        d.m.undoStack()->undo();
        QCOMPARE(a->point(0), QPointF(10, 20));
        QCOMPARE(b->point(0), QPointF(10, 60));
    }

    void cursorMessages()
    {
        Driver d;
        d.drawLine(eToolArbLine, QPointF(100, 100), QPointF(200, 100));
        d.msgs.clear();
        d.move(QPointF(150, 300));
        // The line tool is still chosen after drawing, so the cross shows over empty space. The
        // second value tells whether the third is a Qt cursor shape or one of the program's own
        // cursors.
        QCOMPARE(d.msgs.last(), Msg({eMMsgCursor, eCursorShape, int(Qt::CrossCursor)}));
        d.m.setTool(eToolSelect);
        // With nothing selected, the move cursor below shows that hovering is enough; the line
        // need not be selected first.
        d.m.setCurrentShape(nullptr);
        d.move(QPointF(150, 100));
        QCOMPARE(d.msgs.last(), Msg({eMMsgCursor, eCursorOwn, eCursorMoveShape}));
        d.move(QPointF(150, 300));
        QCOMPARE(d.msgs.last(), Msg({eMMsgCursor, eCursorOwn, eCursorNormal}));
    }

    void copyShapesIsDeep()
    {
        Driver d;
        KvShape* h = d.drawLine(eToolHLine, QPointF(10, 20), QPointF(100, 20));
        h->setPenColor(Qt::cyan);
        QList<KvShape*> copies;
        d.m.copyShapes(copies);
        QCOMPARE(copies.size(), 1);
        // The copy must keep its concrete class, or it would lose the behaviour of a horizontal
        // line.
        QVERIFY(dynamic_cast<KvHLine*>(copies[0]));
        QCOMPARE(copies[0]->points(), h->points());
        QCOMPARE(copies[0]->penColor(), QColor(Qt::cyan));
        QCOMPARE(copies[0]->name(), h->name());
        copies[0]->setPoint(0, QPointF(50, 50));
        QCOMPARE(h->point(0), QPointF(10, 20));
        // The copies belong to the caller, unlike the shapes the manager hands out.
        qDeleteAll(copies);
    }

    void mirrorAll()
    {
        Driver d;
        KvShape* a = d.drawLine(eToolArbLine, QPointF(0, 20), QPointF(100, 30));
        d.msgs.clear();
        d.m.mirrorHorizontal();
        // Pixels run from 0 to 639, so x becomes 639 - x: 0 gives 639 and 100 gives 539.
        // Vertically y becomes 479 - y, and 20 gives 459.
        QCOMPARE(a->points(), QList<QPointF>({QPointF(639, 20), QPointF(539, 30)}));
        d.m.mirrorVertical();
        QCOMPARE(a->points(), QList<QPointF>({QPointF(639, 459), QPointF(539, 449)}));
        QVERIFY(d.sent(eMMsgRefresh, -1));
    }

    void doubleClickWithoutDialog()
    {
        Driver d;
        d.drawLine(eToolArbLine, QPointF(100, 100), QPointF(200, 100));
        // The same event on the line serves both calls, so only the tool differs between them.
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(150, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!d.m.onMouseDoubleClick(&e, QPointF(150, 100))); // not the select tool
        d.m.setTool(eToolSelect);
        QVERIFY(!d.m.onMouseDoubleClick(&e, QPointF(150, 100))); // no window to ask
    }

    void applyShapeInfoIsOneStep()
    {
        TestMeasureHost host;
        Driver d;
        KvShape* a = d.drawLine(eToolArbLine, QPointF(100, 100), QPointF(200, 100));
        // Starts from the shape's own values, so fields the test leaves alone carry no change.
        ShapeInfo info = fillShapeInfo(a, 0);
        info.penWidth = 4;
        info.name = QStringLiteral("edge");
        info.start = QPointF(110, 100);
        info.end = QPointF(210, 120);
        // The centre is zeroed, yet the line must take its points from start and end.
        info.center = QPointF();
        const int steps = d.m.undoStack()->count();
        d.m.applyShapeInfo(info);
        QCOMPARE(a->penWidth(), 4);
        QCOMPARE(a->name(), QStringLiteral("edge"));
        QCOMPARE(a->points(), QList<QPointF>({QPointF(110, 100), QPointF(210, 120)}));
        // Width, name and points change together and must come back with a single undo.
        QCOMPARE(d.m.undoStack()->count(), steps + 1);
        d.m.undoStack()->undo();
        QCOMPARE(a->penWidth(), 0);
        QCOMPARE(a->name(), QStringLiteral("L1"));
        QCOMPARE(a->points(), QList<QPointF>({QPointF(100, 100), QPointF(200, 100)}));
    }
};

QTEST_MAIN(TestManager)
#include "tst_manager.moc"
