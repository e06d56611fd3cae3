// Undo and redo of every kind of shape edit, made while nothing is
// selected: the results row and the exported CSV always say what the canvas
// draws. Driven through the main window with an opened image at 100 %, with
// the mouse on the canvas and the undo and redo keys.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUndoStack>
#include <QtTest>
#include <functional>

#include "app/csvexport.h"
#include "app/mainwindow.h"
#include "base/texttable.h"
#include "measure/infodialog.h"
#include "measure/kvimageview.h"
#include "measure/kvmeasurebar.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvmeasureitem.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvshape.h"
#include "measure/pencoloritem.h"
#include "measure/penstyleitem.h"
#include "measure/penwidthitem.h"
#include "support_panels.h"
#include "tests/support/canvasmouse.h"
#include "tests/support/modals.h"

namespace {

// The table carries these values as ints, and the test casts them back in its switch. The edits
// from Rename on go through the properties dialog, opened by a double click on the first point of
// the row's "at" list.
enum Edit
{
    DragHandle, // from the first point to the second with the select tool
    DragShape,
    NudgeRight,
    Rename,
    Hide,
    Lock,
    PenWidth,
    PenColor,
    PenStyle,
    Retext,
};

// What is clicked between the edit and its undo.
enum Away
{
    Nothing,
    Canvas,     // an empty spot: nothing is selected
    OtherShape, // a line drawn before the edited shape: it alone is selected
};

// Both sides of the comparison use this fixed two-decimal form, and the expected texts in the
// table are written the same way, such as "(200.00,150.00)".
QString pointText(const QPointF& p)
{
    return QStringLiteral("(%1,%2)").arg(p.x(), 0, 'f', 2).arg(p.y(), 0, 'f', 2);
}

// What the row's cells show, column by column (the type column left out).
QStringList shownCells(KvMeasureInfo* panel, int row)
{
    // Entries are added in column order, one for each column, because callers look a cell up with
    // value(column). That works only while ColVisible is 0 and no column is skipped.
    QStringList out;
    for (int c = KvMeasureInfo::ColVisible; c <= KvMeasureInfo::ColPenStyle; ++c) {
        KvMeasureItem* cell = panel->cell(row, c);
        // A missing cell turns the whole result into one telling entry, so the comparison fails
        // with the column number in its message instead of dereferencing null.
        if (!cell)
            return { QStringLiteral("no cell %1").arg(c) };
        switch (KvMeasureInfo::Column(c)) {
        case KvMeasureInfo::ColVisible: case KvMeasureInfo::ColLock: out << QString::number(cell->flag()); break;
        // The blank entry holds the type column's place, so later columns keep their index;
        // recordCells puts a blank at the same position.
        case KvMeasureInfo::ColType: out << QString(); break;
        case KvMeasureInfo::ColName: case KvMeasureInfo::ColText: out << cell->text(); break;
        case KvMeasureInfo::ColLabel: out << QString::number(cell->labelItems()); break;
        case KvMeasureInfo::ColCenter: case KvMeasureInfo::ColStart: case KvMeasureInfo::ColEnd:
            out << pointText(cell->point());
            break;
        case KvMeasureInfo::ColPenWidth: out << QString::number(cell->penWidth()); break;
        case KvMeasureInfo::ColPenColor: out << cell->penColor().name(); break;
        case KvMeasureInfo::ColPenStyle: out << QString::number(cell->penStyle()); break;
        // The remaining columns are the measured values, shown by a label inside the cell. A cell
        // without one yields a text that no record produces, so the comparison fails readably.
        default: {
            auto* label = qobject_cast<QLabel*>(cell->editor());
            out << (label ? label->text() : QStringLiteral("no label"));
            break;
        }
        }
    }
    return out;
}

// The same columns as a record says them.
QStringList recordCells(const ShapeInfo& info)
{
    // The order here must follow the panel's columns from ColVisible to ColPenStyle. A new or
    // moved column has to be changed here too, or every later entry is compared with the wrong
    // cell.
    QStringList out;
    out << QString::number(info.visible) << QString::number(info.locked) << QString() << info.name
        << QString::number(info.labelShown) << info.text << pointText(info.center) << pointText(info.start)
        << pointText(info.end);
    // The two arrays run in parallel: values[i] is the number that which[i] asks about, so they
    // must be reordered together.
    const double values[7] = { info.diameter, info.perimeter, info.area, info.length,
                               info.angle,    info.distance,  info.width };
    const eInfoValue which[7] = { eInfoDiameter, eInfoPerimeter, eInfoArea, eInfoLength,
                                  eInfoAngle,    eInfoDistance,  eInfoWidth };
    // A measure the shape does not have is expected as "--" and not as zero. One it has gets two
    // decimals, so a 200 by 100 rectangle gives "20000.00" for its area.
    for (int i = 0; i < 7; ++i)
        out << (info.hasValue(which[i]) ? QString::number(values[i], 'f', 2) : QStringLiteral("--"));
    out << QString::number(info.penWidth) << info.penColor.name() << QString::number(info.penStyle);
    return out;
}

// A file that cannot be opened comes back as an error text with its path, which then differs from
// the expected document and shows up in the failed comparison.
QString readCsv(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + path;
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark still present after decoding is dropped, so it cannot make otherwise equal
    // documents differ.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

// QTest keeps column values by meta type, so both types are declared for addColumn and QFETCH.
Q_DECLARE_METATYPE(QList<QPointF>)
Q_DECLARE_METATYPE(KvMeasureInfo::Column)

class TestUndoRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kvtest::setUpProgram(); }
    void undoAndRedoKeepTheRowAsDrawn_data();
    void undoAndRedoKeepTheRowAsDrawn();

private:
    // The panel's rows and the exported file say what the manager's shapes are.
    void checkRowsAreShapes(MainWindow& w, KvMeasureManager* m, const QString& csv);
};

// Coordinates are canvas pixels, which equal image pixels at the scale and offsets the test sets.
// The expected texts follow from them by plain geometry, so changing a corner means working out
// the texts again.
void TestUndoRows::undoAndRedoKeepTheRowAsDrawn_data()
{
    QTest::addColumn<int>("tool");              // eActType that draws the shape
    QTest::addColumn<QList<QPointF>>("corners"); // where it is drawn
    QTest::addColumn<int>("edit");
    QTest::addColumn<QList<QPointF>>("at");      // where the edit presses
    QTest::addColumn<int>("away");               // what is clicked before undo (Away)
    QTest::addColumn<KvMeasureInfo::Column>("column");
    QTest::addColumn<QString>("shownBefore");    // the column's text before the edit (empty: not checked)
    QTest::addColumn<QString>("shownAfter");

    // This rectangle is 200 wide and 100 high, with its centre at (200, 150) and an area of 20000.
    const QList<QPointF> rect{ { 100, 100 }, { 300, 200 } };
    const QList<QPointF> line{ { 100, 300 }, { 300, 300 } };
    const QList<QPointF> text{ { 100, 100 }, { 300, 160 } };
    // The point lies on the rectangle's left edge, clear of the corners and of the edge's midpoint
    // at (100, 150), so that a press there takes the shape and not a handle.
    const QList<QPointF> rectEdge{ { 100, 125 } };
    const int r = eActRect;
    using I = KvMeasureInfo;
    // The top edge goes from y 100 to 120 and the sideways 30 has no effect: the height becomes
    // 80, and 200 * 80 = 16000.
    QTest::newRow("rectangle's top handle") << r << rect << int(DragHandle)
                                            << QList<QPointF>{ { 200, 100 }, { 230, 120 } } << int(Canvas) << I::ColArea
                                            << "20000.00" << "16000.00";
    // The end point moves down by 80, so the length becomes the root of 200² + 80² = 46400, which
    // is 215.41.
    QTest::newRow("line's end point") << int(eActArbLine) << line << int(DragHandle)
                                      << QList<QPointF>{ { 300, 300 }, { 300, 380 } } << int(Canvas) << I::ColLength
                                      << "200.00" << "215.41";
    QTest::newRow("rectangle moved") << r << rect << int(DragShape) << QList<QPointF>{ { 100, 125 }, { 140, 165 } }
                                     << int(Canvas) << I::ColCenter << "(200.00,150.00)" << "(240.00,190.00)";
    // The "at" list is empty because the key needs no position. Nothing is pressed first, so the
    // nudge acts on the shape as drawing left it, and moves it one pixel.
    QTest::newRow("rectangle nudged") << r << rect << int(NudgeRight) << QList<QPointF>{} << int(Canvas)
                                      << I::ColCenter << "(200.00,150.00)" << "(201.00,150.00)";
    // Nothing is clicked before undo here, so the later check that the shape is not selected
    // depends on what the dialog edit itself leaves behind.
    QTest::newRow("name") << r << rect << int(Rename) << rectEdge << int(Nothing) << I::ColName << "R1" << "Renamed";
    QTest::newRow("name, click away") << r << rect << int(Rename) << rectEdge << int(Canvas) << I::ColName << "R1"
                                      << "Renamed";
    QTest::newRow("hidden") << r << rect << int(Hide) << rectEdge << int(Canvas) << I::ColVisible << "1" << "0";
    QTest::newRow("locked") << r << rect << int(Lock) << rectEdge << int(Canvas) << I::ColLock << "0" << "1";
    // An empty "before" text leaves the default pen open. After undo, the cell is compared with
    // the record taken before the edit instead.
    QTest::newRow("pen width") << r << rect << int(PenWidth) << rectEdge << int(Canvas) << I::ColPenWidth << ""
                               << "7";
    QTest::newRow("pen colour") << r << rect << int(PenColor) << rectEdge << int(Canvas) << I::ColPenColor << ""
                                << "#008000";
    QTest::newRow("pen style") << r << rect << int(PenStyle) << rectEdge << int(Canvas) << I::ColPenStyle << ""
                               << "3";
    QTest::newRow("text") << int(eActText) << text << int(Retext) << QList<QPointF>{ { 200, 130 } } << int(Canvas)
                          << I::ColText << "Sample 7" << "Other";
    // In these last two rows another line is drawn first, so the edited shape sits in row 1 and
    // the selected one in row 0. The rectangle is still expected to be named "R1".
    QTest::newRow("rectangle's top handle, another shape selected")
        << r << rect << int(DragHandle) << QList<QPointF>{ { 200, 100 }, { 230, 120 } } << int(OtherShape)
        << I::ColArea << "20000.00" << "16000.00";
    QTest::newRow("name, another shape selected") << r << rect << int(Rename) << rectEdge << int(OtherShape)
                                                  << I::ColName << "R1" << "Renamed";
}

// Called after the edit, the undo and the redo. The shapes are the reference, and the cells, the
// panel's stored records and the exported file are each held against them. A failed check returns
// from this helper only; QTest records the failure and the caller goes on.
void TestUndoRows::checkRowsAreShapes(MainWindow& w, KvMeasureManager* m, const QString& csv)
{
    KvMeasureInfo* panel = w.measureInfo();
    // Equal counts come first, since the loop uses a shape's index as its panel row.
    QCOMPARE(panel->rowCount(), m->shapeCount());
    for (int row = 0; row < m->shapeCount(); ++row) {
        const ShapeInfo drawn = fillShapeInfo(m->shapeAt(row), row);
        QCOMPARE(shownCells(panel, row), recordCells(drawn));
        // Cells show rounded text, so the record behind the row is compared as well.
        QVERIFY(KvMeasureInfo::sameInfo(panel->rowInfo(row), drawn));
    }
    // The export writes to the path supplied by the test's file name source, and any message box
    // counts as a failure.
    QVERIFY(kvtest::closeModalsDuring([&] { w.onExportClicked(); }).isEmpty());
    QCOMPARE(readCsv(csv), CsvExport::csvDocument(m->shapeInfos()));
}

// Each table row gets its own window. The shape is drawn and recorded, edited once and recorded
// again, then deselected; undo must bring back the first record and redo the second. The same
// shape pointer is used throughout, so edits, undo and redo have to change the shape in place.
void TestUndoRows::undoAndRedoKeepTheRowAsDrawn()
{
    QFETCH(int, tool);
    QFETCH(QList<QPointF>, corners);
    QFETCH(int, edit);
    QFETCH(QList<QPointF>, at);
    QFETCH(int, away);
    QFETCH(KvMeasureInfo::Column, column);
    QFETCH(QString, shownBefore);
    QFETCH(QString, shownAfter);

    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("results.csv"));
    MainWindow w;
    // The lambda holds csv by reference, so csv is declared before the window and outlives it.
    w.setExportFileNameSource([&] { return csv; });
    w.resize(1200, 900);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w, kvtest::kWaitMs));

    // An image opened at 100 %, the whole of it in view.
    KvImageView* page = w.createImageView(false);
    w.addView(page, QStringLiteral("a.png"), 640, 480, 0.0, true);
    QImage image(640, 480, QImage::Format_RGB888);
    image.fill(Qt::gray);
    page->setImage(image);
    page->setScaleIndex(100);
    // With both offsets at zero and the scale at 100 %, a click at (100, 100) gives a shape corner
    // at (100, 100), which the table's numbers rely on.
    page->setHorizontalOffset(0);
    page->setVerticalOffset(0);
    KvPresentWidget* canvas = page->canvas();
    canvas->setFixedSize(700, 500);
    canvas->setFocus();
    KvMeasureManager* m = page->measureManager();
    KvMeasureInfo* panel = w.measureInfo();
    kvtest::CanvasMouse mouse(canvas);

    // Shapes are drawn with their tool by two clicks, the text box by a drag.
    w.measureBar()->setEnabled(true);
    // The tool is chosen by emitting the bar's signal directly. Drawing a text box opens a dialog
    // during the drag, so that drag runs inside the dialog helper, which fills in the text and
    // presses OK; exactly one dialog is expected.
    auto draw = [&](int act, const QList<QPointF>& points) {
        emit w.measureBar()->clicked(eActType(act));
        if (act != eActText) {
            mouse.click(points[0]);
            mouse.move(points[1], Qt::NoButton);
            mouse.click(points[1]);
            return;
        }
        auto typeText = [](QDialog* d) { d->findChild<QTextEdit*>()->setPlainText("Sample 7"); };
        auto ok = [](QDialog* d) {
            for (QPushButton* b : d->findChildren<QPushButton*>()) {
                if (b->text() == textById("ids_ok"))
                    b->click();
            }
        };
        QCOMPARE(kvtest::editDialogsDuring<QDialog>([&] { mouse.drag(points[0], points[1]); }, typeText, ok), 1);
    };
    // This spot is on the other line, which runs from (100, 420) to (300, 420), away from its ends
    // and middle and below all the shapes being edited.
    const QPointF onOther(150, 420);
    if (away == OtherShape)
        draw(eActArbLine, { { 100, 420 }, { 300, 420 } });
    draw(tool, corners);
    // The edited shape is drawn last, so it has the highest index: 0 alone, 1 after the other
    // line.
    const int row = m->shapeCount() - 1;
    QCOMPARE(panel->rowCount(), row + 1);
    KvShape* shape = m->shapeAt(row);
    const int type = tool == eActRect ? eShapeRect : tool == eActText ? eShapeText : eShapeArbLine;
    QCOMPARE(shape->type(), type);
    // The drawing tool has to be given up first, as the presses that follow are meant to edit the
    // shape and not to draw another.
    emit w.measureBar()->clicked(eActSelect);
    QCOMPARE(m->tool(), eToolSelect);
    canvas->repaint(); // the handles are pressed where they were drawn
    if (!shownBefore.isEmpty())
        QCOMPARE(shownCells(panel, row).value(column), shownBefore);
    // This is a copy of the shape's values, not a view of it, so it still holds the old state
    // after the edit.
    const ShapeInfo before = fillShapeInfo(shape, row);

    // Returns how many properties dialogs were handled. The callers expect 1, which also catches a
    // double click that missed the shape and opened none.
    auto properties = [&](const std::function<void(InfoDialog*)>& change) {
        return kvtest::editDialogsDuring<InfoDialog>([&] { mouse.doubleClick(at.first()); }, change,
                                        [](InfoDialog* d) { d->onAccepted(); });
    };
    switch (Edit(edit)) {
    case DragHandle:
    // Both drags are the same gesture; the pressed spot decides whether a handle or the whole
    // shape moves.
    case DragShape: mouse.drag(at[0], at[1]); break;
    case NudgeRight: QTest::keyClick(canvas, Qt::Key_Right); break;
    case Rename: QCOMPARE(properties([](InfoDialog* d) { d->nameEdit()->setText("Renamed"); }), 1); break;
    case Hide: QCOMPARE(properties([](InfoDialog* d) { d->visibleBox()->setChecked(false); }), 1); break;
    case Lock: QCOMPARE(properties([](InfoDialog* d) { d->lockBox()->setChecked(true); }), 1); break;
    case PenWidth: QCOMPARE(properties([](InfoDialog* d) { d->findChild<PenWidthItem*>()->setValue(7); }), 1); break;
    case PenColor:
        QCOMPARE(properties([](InfoDialog* d) { d->findChild<PenColorItem*>()->setColor(QColor("green")); }), 1);
        break;
    case PenStyle:
        QCOMPARE(properties([](InfoDialog* d) { d->findChild<PenStyleItem*>()->setCurrentIndex(3); }), 1);
        break;
    case Retext: QCOMPARE(properties([](InfoDialog* d) { d->valueCell(1)->setText("Other"); }), 1); break;
    }
    const ShapeInfo after = fillShapeInfo(shape, row);
    // Without a real change, the undo and redo checks below would pass without proving anything.
    QVERIFY(!KvMeasureInfo::sameInfo(before, after));
    QCOMPARE(shownCells(panel, row).value(column), shownAfter);
    checkRowsAreShapes(w, m, csv);

    if (away == Canvas) {
        // The point (500, 400) is clear of every shape, since none reaches beyond x 300.
        mouse.click(QPointF(500, 400));
        QVERIFY(!m->currentShape());
    } else if (away == OtherShape) {
        mouse.click(onOther);
        QCOMPARE(m->currentShape(), m->shapeAt(0));
    }
    // This is the condition under test: undo and redo must refresh the row of a shape that is not
    // selected.
    QVERIFY(!shape->isSelected());

    // The keys reach the canvas's shortcuts in the main window, also after
    // a dialog was closed.
    auto keys = [&](Qt::KeyboardModifiers mods) {
        w.activateWindow();
        // If the window does not become active, this returns from the lambda before the key is
        // sent.
        QVERIFY(QTest::qWaitForWindowActive(&w, kvtest::kWaitMs));
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_Z, mods);
    };
    // A single undo must restore the whole record, so a drag has to count as one step however many
    // mouse moves it took.
    keys(Qt::ControlModifier);
    QVERIFY(KvMeasureInfo::sameInfo(fillShapeInfo(shape, row), before));
    // Where the table gives no earlier text, the expected one is taken from the old record; both
    // lists share the column order, so the same index fits.
    const QString undone = shownBefore.isEmpty() ? recordCells(before).value(column) : shownBefore;
    QCOMPARE(shownCells(panel, row).value(column), undone);
    checkRowsAreShapes(w, m, csv);

    keys(Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(KvMeasureInfo::sameInfo(fillShapeInfo(shape, row), after));
    QCOMPARE(shownCells(panel, row).value(column), shownAfter);
    checkRowsAreShapes(w, m, csv);
}

// Supplies a main function with a QApplication. The moc file is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestUndoRows)
#include "tst_undorows.moc"
