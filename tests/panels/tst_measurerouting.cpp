/*
 * Drives a real MainWindow the way a user would and checks that measurement shapes, the results
 * panel, the measure bar and the dialogs stay in step. Each test builds its own window, adds a
 * page, puts shapes into that page's KvMeasureManager and then reads the outcome from
 * KvMeasureInfo, the undo stack or an exported file. Messages travel both ways: manager to panel
 * through onRecvCustomMsg, table to manager through onRecvTableMsg. The free helpers create
 * shapes, operate modal dialogs and inspect table cells. The page must be added before the shapes,
 * because the panel shows the current page only.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>
#include <utility>

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "base/texttable.h"
#include "base/unithelpers.h"
#include "measure/infobaseitem.h"
#include "measure/infodialog.h"
#include "measure/infotable.h"
#include "measure/infopointitem.h"
#include "measure/kvcalibrationdlg.h"
#include "measure/kvimageview.h"
#include "measure/kvmeasurebar.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvmeasureitem.h"
#include "measure/kvmeasureio.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvscalebardlg.h"
#include "measure/kvshape.h"
#include "measure/lengthunit.h"
#include "measure/kvvideoview.h"
#include "support_panels.h"
#include "tests/support/modals.h"
#include "tests/support/programsettings.h"

namespace {

// Both points are set before the insertion, so the panel's row is filled from a finished line. The
// tests rely on the inserted shape becoming the only selected one. The returned pointer may be
// deleted by the caller only after removeShape has taken the shape out of the manager.
KvShape* addLine(KvMeasureManager* m, QPointF a, QPointF b)
{
    KvShape* s = KvMeasureManager::createShape(5);
    s->setPoint(0, a);
    s->setPoint(1, b);
    m->insertShape(s, -1);
    return s;
}

// Collects the indices in ascending order, so a result can be compared directly with a literal
// list whatever order the rows were selected in.
QList<int> selectedRows(KvMeasureManager* m)
{
    QList<int> rows;
    for (int i = 0; i < m->shapeCount(); ++i) {
        if (m->shapeAt(i)->isSelected())
            rows << i;
    }
    return rows;
}

// Runs action; the property dialog it opens gets edit applied and is
// accepted as by OK. Returns how many property dialogs were seen.
int editPropertiesDuring(const std::function<void()>& action, const std::function<void(InfoDialog*)>& edit)
{
    // The edit runs first and onAccepted after it, so the values typed by the edit are the ones
    // the dialog applies.
    return kvtest::editDialogsDuring<InfoDialog>(action, edit, [](InfoDialog* d) { d->onAccepted(); });
}

// Types into the x half of the centre, which sits in row 2 of the dialog's value list.
// QLineEdit::setText does not emit editingFinished, so the signal is emitted by hand; without it
// the new text would stay in the editor and never be committed.
void setCentreX(InfoDialog* dlg, double x)
{
    auto* point = qobject_cast<InfoPointItem*>(dlg->valueCell(2)->editor());
    point->xItem()->setEditing(true);
    point->xItem()->lineEdit()->setText(QString::number(x));
    emit point->xItem()->lineEdit()->editingFinished();
}

// A page of an image whose coordinates run to four digits.
KvMeasureManager* openLargeImage(MainWindow& w)
{
    // Only the page's dimensions matter here, so no picture is set. They are large enough for a
    // line to (9876, 1021) to lie inside the page.
    KvImageView* page = w.createImageView(false);
    w.addView(page, QStringLiteral("large.png"), 10000, 1200, 0.0, true);
    return page->measureManager();
}

// The cells of the table's shown rows and columns that hold a widget.
QModelIndexList shownCells(const QTableWidget* table)
{
    // Goes row by row, left to right. Cells without a widget are left out, so the two helpers
    // below can use cellWidget on these indexes without a null check.
    QModelIndexList cells;
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c = 0; c < table->columnCount(); ++c) {
            if (table->cellWidget(r, c) && !table->isRowHidden(r) && !table->isColumnHidden(c))
                cells << table->model()->index(r, c);
        }
    }
    return cells;
}

// Every shown cell's widget is on screen where the table puts it.
bool cellsLaidOut(const QTableWidget* table)
{
    // Needs the table's window to be shown, since isVisible is false inside a hidden window. A
    // table with no shown cell widgets passes at once, so make sure that the rows exist before
    // waiting on this.
    for (const QModelIndex& i : shownCells(table)) {
        const QWidget* cell = table->cellWidget(i.row(), i.column());
        if (!cell->isVisible() || cell->geometry() != table->visualRect(i))
            return false;
    }
    return true;
}

// The texts of the shown cells' labels (into *shown) and those of them that
// are wider than the room the cells give them (a label cuts what does not
// fit).
QStringList clippedTexts(const QTableWidget* table, QStringList* shown)
{
    // Appends to *shown without clearing it, so pass an empty list. A label counts as cut when its
    // text is wider than the contents less the margin on both sides: with contents 60 wide and a
    // margin of 2 the room is 56, so a text 57 wide is reported.
    QStringList cut;
    for (const QModelIndex& i : shownCells(table)) {
        const QWidget* cell = table->cellWidget(i.row(), i.column());
        for (const QLabel* label : cell->findChildren<QLabel*>()) {
            // isVisibleTo(cell) ignores whether the window itself is shown and skips labels hidden
            // within their cell, which the user could not read anyway.
            if (!label->isVisibleTo(cell) || label->text().isEmpty())
                continue;
            *shown << label->text();
            const int room = label->contentsRect().width() - 2 * label->margin();
            if (label->fontMetrics().horizontalAdvance(label->text()) > room)
                cut << label->text();
        }
    }
    return cut;
}

// The fields of a CSV line; a field in double quotes may hold commas.
QStringList csvFields(const QString& line)
{
    // A quote only switches the quoted state and is dropped, so a,"b,c",d gives a then b,c then d.
    // A doubled quote switches twice and leaves no character behind. Carriage returns are dropped
    // because the caller splits at line feeds only.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(',') && !quoted)
            fields << std::exchange(field, QString());
        else if (c != QLatin1Char('\r'))
            field += c;
    }
    // The last field has no comma after it and is added here. An empty line therefore gives one
    // empty field, not an empty list.
    fields << field;
    return fields;
}

} // namespace

// Qt Test runs a slot once for each row of the _data slot of the same name. The panel columns used
// by number are 1 for the lock flag, 3 for the name, 7 and 8 for the start and end point, and 12
// for the length. Unit indexes used by number are 0 for pixels, 2 for micrometres and 3 for
// millimetres.
class TestMeasureRouting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kvtest::setUpProgram(); }
    // Qt Test calls init before each data row as well as before each plain test, so a window
    // starts from empty settings whatever an earlier one stored.
    void init() { kvtest::programSettings().clear(); }

    void toolMapping_data();
    void toolMapping();
    void managerMessagesReachThePanel();
    void tableMessagesReachTheManager_data();
    void tableMessagesReachTheManager();
    void cellEditIsOneUndoStep();
    void panelFollowsTheCurrentPage();
    void deleteAllAsksAndUndoes();
    void unitAndMagnificationRefreshValues();
    void smallValuesKeepThreeDigits_data();
    void smallValuesKeepThreeDigits();
    void completedCalibrationIsAdded();
    void propertyEditRefreshesTheRow_data();
    void propertyEditRefreshesTheRow();
    void calibrationDialogStartsInTheBarUnit_data();
    void calibrationDialogStartsInTheBarUnit();
    void cellsHoldFourDigitCoordinates_data();
    void cellsHoldFourDigitCoordinates();
    void scaleBarDialogFollowsThePageResolution_data();
    void scaleBarDialogFollowsThePageResolution();

private:
    // The resolution is in pixels per metre; 0.0 means the page has no calibration and its lengths
    // stay in pixels.
    static KvImageView* openImage(MainWindow& w, const QString& title, double resolution = 0.0);
};

// Adds the page and makes it the current one, so the panel shows its shapes from then on. The
// image has the same 200 by 150 size that addView is told.
KvImageView* TestMeasureRouting::openImage(MainWindow& w, const QString& title, double resolution)
{
    KvImageView* page = w.createImageView(false);
    w.addView(page, title, 200, 150, resolution, true);
    QImage image(200, 150, QImage::Format_RGB888);
    image.fill(Qt::gray);
    page->setImage(image);
    return page;
}

void TestMeasureRouting::toolMapping_data()
{
    QTest::addColumn<int>("act");
    QTest::addColumn<int>("tool");
    // The position in the table is the bar's action and the entry is the tool expected for it:
    // action 0 gives tool 1, action 13 gives tool 5.
    const int table[24] = { 1, 10, 11, 12, 9, 8, 6, 7, 13, 14, 25, 26, 21, 5, 2, 3, 15, 16, 17, 19, 20, 18, 4, 22 };
    for (int act = 0; act < 24; ++act)
        QTest::addRow("act %d", act) << act << table[act];
    // Values outside the 24 mapped actions, on either side, expect 0, which the test takes to mean
    // that no tool is chosen.
    QTest::newRow("beyond") << 25 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void TestMeasureRouting::toolMapping()
{
    QFETCH(int, act);
    QFETCH(int, tool);
    QCOMPARE(MainWindow::measureToolFor(act), tool);
    MainWindow w;
    KvImageView* page = openImage(w, "a.png");
    KvMeasureManager* m = page->measureManager();
    // Gives the manager a known tool first, so an action that maps to 0 can be seen to leave the
    // tool as it was.
    m->setTool(eToolText);
    w.measureBar()->setEnabled(true);
    // Through the bar's own signal, as a click on a tool does.
    emit w.measureBar()->clicked(eActType(act));
    QCOMPARE(int(m->tool()), tool ? tool : int(eToolText));
}

void TestMeasureRouting::managerMessagesReachThePanel()
{
    MainWindow w;
    KvImageView* page = openImage(w, "a.png");
    KvMeasureManager* m = page->measureManager();
    KvMeasureInfo* panel = w.measureInfo();
    QVERIFY(w.measureBar()->isEnabled());
    // A page alone enables the bar, but export stays off until there is a shape to write.
    QVERIFY(!w.measureBar()->exportAction()->isEnabled());

    addLine(m, { 0, 0 }, { 30, 40 });
    KvShape* second = addLine(m, { 10, 10 }, { 10, 110 });
    QCOMPARE(panel->rowCount(), 2);
    QCOMPARE(panel->rowInfo(1).name, second->name());
    // Without a calibration the lengths are in pixels: (0, 0) to (30, 40) gives 50, and the
    // vertical line from y 10 to 110 gives 100.
    QCOMPARE(panel->cell(0, 12)->value(), 50.0);
    QCOMPARE(panel->cell(1, 12)->value(), 100.0);
    QVERIFY(w.measureBar()->exportAction()->isEnabled());
    // The manager's current shape is the panel's selected row.
    QCOMPARE(panel->selection(), QList<int>{ 1 });

    m->setCurrentShape(m->shapeAt(0));
    // The message carries no row (-1), so the panel has to take the current shape from the
    // manager.
    w.onRecvCustomMsg(eMMsgCurrentChanged, -1);
    QCOMPARE(panel->selection(), QList<int>{ 0 });
    // Selecting a row by message adds to the selection instead of replacing it, hence rows 0 and 1
    // together.
    w.onRecvCustomMsg(eMMsgSelectRow, 1);
    QCOMPARE(panel->selection(), (QList<int>{ 0, 1 }));

    // Removal already drops the row from the panel and leaves the shape to the caller, who deletes
    // it afterwards. Deleting first would leave the manager holding a dangling pointer.
    m->removeShape(second);
    delete second;
    QCOMPARE(panel->rowCount(), 1);
    // Row -1 stands for all rows: the panel empties although the manager still holds the first
    // line. This also turns export off.
    w.onRecvCustomMsg(eMMsgShapeRemoved, -1);
    QCOMPARE(panel->rowCount(), 0);
    QVERIFY(!w.measureBar()->exportAction()->isEnabled());
}

// The starting selection is row 3, the line added last. Message 6 selects one row alone, 7 adds a
// row to the selection, and 8 selects an inclusive range given in either order. A range is cut at
// the last row, so 2 to 9 gives 2 and 3, while -1 clears. Message 5 leaves row 3 selected.
void TestMeasureRouting::tableMessagesReachTheManager_data()
{
    QTest::addColumn<int>("msg");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("value2");
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("one row") << 6 << 2 << -1 << QList<int>{ 2 };
    QTest::newRow("ctrl adds") << 7 << 1 << -1 << QList<int>{ 1, 3 };
    QTest::newRow("range") << 8 << 1 << 3 << QList<int>{ 1, 2, 3 };
    QTest::newRow("range upward") << 8 << 2 << 0 << QList<int>{ 0, 1, 2 };
    QTest::newRow("select all") << 8 << 0 << 3 << QList<int>{ 0, 1, 2, 3 };
    QTest::newRow("past the end") << 8 << 2 << 9 << QList<int>{ 2, 3 };
    QTest::newRow("cleared") << 8 << -1 << -1 << QList<int>{};
    QTest::newRow("unknown") << 5 << 0 << -1 << QList<int>{ 3 };
}

void TestMeasureRouting::tableMessagesReachTheManager()
{
    QFETCH(int, msg);
    QFETCH(int, value);
    QFETCH(int, value2);
    QFETCH(QList<int>, selected);
    MainWindow w;
    KvImageView* page = openImage(w, "a.png");
    KvMeasureManager* m = page->measureManager();
    for (int i = 0; i < 4; ++i)
        addLine(m, { 5.0 + i * 20, 5 }, { 5.0 + i * 20, 60 });
    // Fixes the starting point on which the "ctrl adds" and "unknown" rows depend.
    QCOMPARE(selectedRows(m), QList<int>{ 3 });
    w.onRecvTableMsg(eMMsg(msg), value, value2);
    QCOMPARE(selectedRows(m), selected);
}

void TestMeasureRouting::cellEditIsOneUndoStep()
{
    MainWindow w;
    KvImageView* page = openImage(w, "a.png");
    KvMeasureManager* m = page->measureManager();
    KvShape* s = addLine(m, { 0, 0 }, { 30, 40 });
    const QString before = s->name();
    // Taken after the line is inserted, so that only the steps made by the edit are counted.
    const int steps = m->undoStack()->count();
    auto* name = qobject_cast<InfoBaseItem*>(w.measureInfo()->cell(0, 3)->editor());
    name->setEditing(true);
    name->lineEdit()->setText("edge");
    // Commits the text as leaving the editor would; setText alone would change neither the shape
    // nor the undo stack.
    emit name->lineEdit()->editingFinished();
    QCOMPARE(s->name(), QString("edge"));
    QCOMPARE(m->undoStack()->count(), steps + 1);
    m->undoStack()->undo();
    QCOMPARE(s->name(), before);
    // Undo has to reach the panel's record too, not just the shape.
    QCOMPARE(w.measureInfo()->rowInfo(0).name, before);
}

void TestMeasureRouting::panelFollowsTheCurrentPage()
{
    MainWindow w;
    KvImageView* a = openImage(w, "a.png");
    addLine(a->measureManager(), { 0, 0 }, { 30, 40 });
    addLine(a->measureManager(), { 0, 0 }, { 60, 80 });
    KvImageView* b = openImage(w, "b.png");
    addLine(b->measureManager(), { 0, 0 }, { 0, 7 });
    // Opening the second page makes it current, so the panel drops the two rows of the first page
    // and shows the single line of the second.
    QCOMPARE(w.measureInfo()->rowCount(), 1);
    QCOMPARE(w.measureInfo()->cell(0, 12)->value(), 7.0);

    w.tabWidget()->setCurrentIndex(0);
    QCOMPARE(w.measureInfo()->rowCount(), 2);
    QCOMPARE(w.measureInfo()->cell(1, 12)->value(), 100.0);
    // A message of the page in the background changes nothing here.
    emit b->customMeasureMsg(eMMsgShapeRemoved, -1);
    // Row -1 would have emptied the panel had the message come from the current page, as
    // managerMessagesReachThePanel shows; two rows left mean the sender was taken into account.
    QCOMPARE(w.measureInfo()->rowCount(), 2);

    w.tabWidget()->setCurrentIndex(1);
    QCOMPARE(w.measureInfo()->rowCount(), 1);
    // Goes from the back, since removing tab 0 first would move the other page to index 0. Taking
    // a tab out does not delete its page, so both pages are deleted by hand at the end.
    w.tabWidget()->removeTab(1);
    w.tabWidget()->removeTab(0);
    QCOMPARE(w.measureInfo()->rowCount(), 0);
    QVERIFY(!w.measureBar()->isEnabled());
    QVERIFY(!w.measureBar()->exportAction()->isEnabled());
    delete a;
    delete b;
}

void TestMeasureRouting::deleteAllAsksAndUndoes()
{
    MainWindow w;
    KvImageView* page = openImage(w, "a.png");
    KvMeasureManager* m = page->measureManager();
    // Nothing to delete: no question and no undo step.
    QStringList asked = kvtest::closeModalsDuring([&] { w.onDeleteAllClicked(); });
    QVERIFY(asked.isEmpty());
    QCOMPARE(m->undoStack()->count(), 0);

    addLine(m, { 0, 0 }, { 30, 40 });
    addLine(m, { 0, 0 }, { 60, 80 });
    // The count is taken after both insertions, so the later comparison proves that deleting two
    // shapes makes one undo step, not two.
    const int steps = m->undoStack()->count();
    asked = kvtest::closeModalsDuring([&] { w.onDeleteAllClicked(); });
    // Closing the question without an answer counts as a refusal, just like Cancel below: both
    // shapes stay.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(m->shapeCount(), 2);
    asked = kvtest::answerModalsDuring([&] { w.onDeleteAllClicked(); }, textById("ids_cancel"));
    QCOMPARE(m->shapeCount(), 2);
    kvtest::answerModalsDuring([&] { w.onDeleteAllClicked(); }, textById("ids_ok"));
    QCOMPARE(m->shapeCount(), 0);
    QCOMPARE(w.measureInfo()->rowCount(), 0);
    QCOMPARE(m->undoStack()->count(), steps + 1);
    m->undoStack()->undo();
    QCOMPARE(m->shapeCount(), 2);
    // One undo brings back both shapes and both of their rows.
    QCOMPARE(w.measureInfo()->rowCount(), 2);
}

void TestMeasureRouting::unitAndMagnificationRefreshValues()
{
    MainWindow w;
    // 4,000,000 pixels per metre: one pixel is 0.25 um.
    KvImageView* page = openImage(w, "a.png", 4e6);
    addLine(page->measureManager(), { 0, 0 }, { 60, 80 });
    KvMeasureInfo* panel = w.measureInfo();
    // The line is 100 pixels long and is shown in pixels at first even though the page is
    // calibrated. At 0.25 um a pixel it becomes 25 um, then 0.025 mm, and index 0 leads back to
    // 100 pixels.
    QCOMPARE(panel->cell(0, 12)->value(), 100.0);
    w.measureBar()->setCurUnitIndex(2);
    QCOMPARE(panel->cell(0, 12)->value(), 25.0);
    w.measureBar()->setCurUnitIndex(3);
    QVERIFY(qAbs(panel->cell(0, 12)->value() - 0.025) < 1e-9);
    w.measureBar()->setCurUnitIndex(0);
    QCOMPARE(panel->cell(0, 12)->value(), 100.0);

    // On the live page the magnification picks the calibration in force.
    w.settings().calibrations = { { "10X", 1e6, 3 } };
    // The list takes the place after an entry for no calibration, so index 0 means none and index
    // 1 is "10X".
    w.measureBar()->setMagnifyList(w.settings().calibrations);
    w.measureBar()->setCurMagnifyIndex(0);
    KvVideoView* live = w.createVideoView();
    w.addView(live, "live", 200, 150, 0.0, true);
    addLine(live->measureManager(), { 0, 0 }, { 60, 80 });
    QCOMPARE(panel->cell(0, 12)->value(), 100.0);
    // Choosing the magnification also moves the unit to the one stored in the calibration, 3 for
    // millimetres. At 1,000,000 pixels per metre the 100 pixels are 0.1 mm.
    w.measureBar()->setCurMagnifyIndex(1);
    QCOMPARE(w.measureBar()->unitCombo()->currentIndex(), 3);
    QCOMPARE(w.currentResolution(), 1e6);
    QVERIFY(qAbs(panel->cell(0, 12)->value() - 0.1) < 1e-9);
    // The image page keeps its own resolution.
    w.tabWidget()->setCurrentIndex(0);
    // Still 0.025 mm and not 0.1 mm: the unit is shared by the pages, but the conversion uses the
    // image's own 4,000,000 pixels per metre.
    QVERIFY(qAbs(panel->cell(0, 12)->value() - 0.025) < 1e-9);
}

// For the first row the second point sets the radius: 15 um gives an area of pi times 225, or
// 706.86 square um, which is 0.00070686 square mm and shows as 0.000707.
void TestMeasureRouting::smallValuesKeepThreeDigits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<int>("column");    // of the results table
    QTest::addColumn<int>("labelItem"); // eLabelLineItem
    QTest::addColumn<int>("csvField");  // 0-based
    QTest::addColumn<QString>("text");
    // One pixel is one micrometre; the values are shown in millimetres.
    QTest::newRow("circle of 0.03 mm, area")
        << int(eShapeCircle) << QList<QPointF>{ { 50, 50 }, { 65, 50 } } << int(KvMeasureInfo::ColArea)
        << int(eLineArea) << 8 << "0.000707";
    // The same circle measures 30 um across, which is 0.03 mm; the trailing zeros in 0.0300 are
    // needed to make three significant digits.
    QTest::newRow("circle of 0.03 mm, diameter")
        << int(eShapeCircle) << QList<QPointF>{ { 50, 50 }, { 65, 50 } } << int(KvMeasureInfo::ColDiameter)
        << int(eLineDiameter) << 6 << "0.0300";
    // The points are opposite corners of a 30 by 20 box, so the half axes are 15 and 10: pi times
    // 150 is 471.24 square um.
    QTest::newRow("ellipse, area") << int(eShapeEllipse) << QList<QPointF>{ { 10, 10 }, { 40, 30 } }
                                   << int(KvMeasureInfo::ColArea) << int(eLineArea) << 8 << "0.000471";
    // A right triangle with legs of 30 and 20 um has 300 square um, written 0.000300 to keep three
    // digits.
    QTest::newRow("polygon, area") << int(eShapePolygon) << QList<QPointF>{ { 10, 10 }, { 40, 10 }, { 10, 30 } }
                                   << int(KvMeasureInfo::ColArea) << int(eLineArea) << 8 << "0.000300";
    QTest::newRow("10.4 um line, length") << int(eShapeArbLine) << QList<QPointF>{ { 10, 10 }, { 20.4, 10 } }
                                          << int(KvMeasureInfo::ColLength) << int(eLineLength) << 9 << "0.0104";
    // 2500 um are 2.5 mm. From this size on two decimals already give three significant digits, so
    // nothing longer is expected.
    QTest::newRow("2.5 mm line keeps two decimals")
        << int(eShapeArbLine) << QList<QPointF>{ { 10, 10 }, { 10, 2510 } } << int(KvMeasureInfo::ColLength)
        << int(eLineLength) << 9 << "2.50";
}

// A small value in millimetres keeps three significant digits on the canvas
// label, in the results table and in the exported CSV alike.
void TestMeasureRouting::smallValuesKeepThreeDigits()
{
    QFETCH(int, type);
    QFETCH(QList<QPointF>, points);
    QFETCH(int, column);
    QFETCH(int, labelItem);
    QFETCH(int, csvField);
    QFETCH(QString, text);
    MainWindow w;
    KvImageView* page = w.createImageView(false);
    // 1,000,000 pixels per metre makes a pixel one micrometre, and 3000 pixels leave room for the
    // line that ends at y 2510.
    w.addView(page, QStringLiteral("small.png"), 3000, 3000, 1e6, true);
    w.measureBar()->setCurUnitIndex(eUnitMillimetre);
    QCOMPARE(w.currentUnit(), int(eUnitMillimetre));
    KvShape* shape = KvMeasureManager::createShape(type);
    QVERIFY(shape);
    shape->setControlPoints(points);
    page->measureManager()->insertShape(shape, -1);

    // The canvas label.
    const QString unit = labelItem == eLineArea ? QStringLiteral("mm") + QChar(0x00B2) : QStringLiteral("mm");
    // The line is matched from its end, including the blank after the unit, so the caption before
    // the equals sign does not matter. Areas carry the squared sign on their unit.
    QVERIFY2(shape->labelLine(labelItem, 0).endsWith(QStringLiteral(" = ") + text + QLatin1Char(' ') + unit
                                                     + QLatin1Char(' ')),
             qPrintable(shape->labelLine(labelItem, 0)));
    // The results table.
    QCOMPARE(w.measureInfo()->rowCount(), 1);
    auto* cell = qobject_cast<InfoBaseItem*>(w.measureInfo()->cell(0, column)->editor());
    QVERIFY(cell);
    // The qualified call asks QLabel itself for the string it displays, whatever InfoBaseItem may
    // offer under the same name.
    QCOMPARE(cell->QLabel::text(), text);
    // The CSV export: the header and the shape's line.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString csv = dir.filePath(QStringLiteral("results.csv"));
    // Supplies the path in place of asking for one; the empty list from closeModalsDuring on the
    // next line proves that no dialog came up.
    w.setExportFileNameSource([&] { return csv; });
    QVERIFY(kvtest::closeModalsDuring([&] { w.onExportClicked(); }).isEmpty());
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // value() returns an empty string for a missing index, so a line with too few fields fails the
    // comparison instead of ending the program.
    QCOMPARE(csvFields(lines.at(1)).value(csvField), text);
}

void TestMeasureRouting::completedCalibrationIsAdded()
{
    MainWindow w;
    openImage(w, "a.png");
    // The new calibration is appended, becomes the chosen magnification and brings its own unit,
    // index 2, into the bar.
    w.onCalibrationComplete(Calibration{ "15X", 2e6, 2 });
    QCOMPARE(w.settings().calibrations.size(), 1);
    QComboBox* mag = w.measureBar()->magnifyCombo();
    QCOMPARE(mag->itemText(mag->count() - 1), QString("15X"));
    QCOMPARE(mag->currentIndex(), mag->count() - 1);
    QCOMPARE(w.measureBar()->unitCombo()->currentIndex(), 2);
    // A cancelled dialog adds nothing.
    w.onCalibrationComplete(Calibration());
    QCOMPARE(w.settings().calibrations.size(), 1);
    QVERIFY(w.measureBar()->calibrationAction()->isEnabled());
}

// "L1" is the name the first line gets by itself, so those rows leave the name alone. Moving the
// centre shifts the whole line: centre x 30 gives (30, 10) to (30, 110).
void TestMeasureRouting::propertyEditRefreshesTheRow_data()
{
    QTest::addColumn<bool>("fromCanvas");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<double>("centreX");
    // The line runs from (10, 10) to (10, 110), its centre at (10, 60).
    QTest::newRow("canvas, name") << true << "Renamed" << false << 10.0;
    QTest::newRow("canvas, moved") << true << "L1" << false << 30.0;
    QTest::newRow("canvas, moved and locked") << true << "L1" << true << 40.0;
    QTest::newRow("row, moved and locked") << false << "L1" << true << 70.0;
    QTest::newRow("row, renamed and moved") << false << "Other" << false << 20.0;
}

void TestMeasureRouting::propertyEditRefreshesTheRow()
{
    QFETCH(bool, fromCanvas);
    QFETCH(QString, name);
    QFETCH(bool, lock);
    QFETCH(double, centreX);
    MainWindow w;
    KvImageView* page = openImage(w, "a.png");
    KvMeasureManager* m = page->measureManager();
    KvMeasureInfo* panel = w.measureInfo();
    addLine(m, { 10, 10 }, { 10, 110 });
    QCOMPARE(panel->cell(0, 3)->text(), QString("L1"));

    const int seen = editPropertiesDuring(
        [&] {
            // (10, 60) is the middle of the line, so the double click hits it. A failing QVERIFY
            // leaves only this lambda, not the test; the count of dialogs seen is checked
            // separately below.
            if (fromCanvas)
                QVERIFY(m->onMouseDoubleClick(nullptr, QPointF(10, 60)));
            else
                panel->onCellDoubleClicked(panel->table()->model()->index(0, 3));
        },
        [&](InfoDialog* dlg) {
            dlg->nameEdit()->setText(name);
            dlg->lockBox()->setChecked(lock);
            setCentreX(dlg, centreX);
        });
    QCOMPARE(seen, 1);
    // The shape took the edit and its row shows it at once, points
    // included, without a click on the row.
    QCOMPARE(m->shapeAt(0)->name(), name);
    QCOMPARE(m->shapeAt(0)->isLocked(), lock);
    QCOMPARE(m->shapeAt(0)->point(1), QPointF(centreX, 110));
    QCOMPARE(panel->cell(0, 3)->text(), name);
    QCOMPARE(panel->cell(0, 1)->flag(), lock);
    QCOMPARE(panel->cell(0, 7)->point(), QPointF(centreX, 10));
    QCOMPARE(panel->cell(0, 8)->point(), QPointF(centreX, 110));
    // The move must not change the length: both ends took the same x, so it is still 100.
    QCOMPARE(panel->cell(0, 12)->value(), 100.0);
}

void TestMeasureRouting::calibrationDialogStartsInTheBarUnit_data()
{
    QTest::addColumn<int>("barUnit");
    QTest::addColumn<int>("dialogIndex");
    // Pixels name no length: the dialog keeps its first unit.
    QTest::newRow("pixel") << 0 << 0;
    // The dialog's list has no pixel entry, so it runs one behind the bar's: bar unit 3 is dialog
    // index 2.
    for (int unit = 1; unit <= 6; ++unit)
        QTest::addRow("unit %d", unit) << unit << unit - 1;
}

void TestMeasureRouting::calibrationDialogStartsInTheBarUnit()
{
    QFETCH(int, barUnit);
    QFETCH(int, dialogIndex);
    MainWindow w;
    openImage(w, "a.png", 1e6);
    w.measureBar()->setCurUnitIndex(barUnit);
    QCOMPARE(w.measureBar()->unitCombo()->currentIndex(), barUnit);
    // The page is zoomed to fit: the zoom question is answered to go on.
    kvtest::answerModalsDuring([&] { w.onCalibrationClicked(); }, textById("ids_yes"));
    // onCalibrationClicked returns while the dialog is still open, so it can be inspected here and
    // has to be closed at the end. QPointer turns null if the dialog is deleted in between.
    QPointer<KvCalibrationDlg> dialog = w.calibrationDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->unitCombo()->currentIndex(), dialogIndex);
    dialog->reject();
}

void TestMeasureRouting::cellsHoldFourDigitCoordinates_data()
{
    QTest::addColumn<bool>("inDialog");
    QTest::newRow("results table") << false;
    QTest::newRow("property dialog") << true;
}

void TestMeasureRouting::cellsHoldFourDigitCoordinates()
{
    QFETCH(bool, inDialog);
    MainWindow w;
    KvMeasureManager* m = openLargeImage(w);
    // The results panel as the user opens it under the page.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, kvtest::kWaitMs));
    w.infoButton()->click();
    QVERIFY(w.measureDock()->isVisible());
    // The centre is (5555, 1049.5) and the length is the root of 8642 squared plus 57 squared,
    // 8642.19. These are the texts looked for below.
    addLine(m, { 1234, 1078 }, { 9876, 1021 });
    KvMeasureInfo* panel = w.measureInfo();
    QCOMPARE(panel->rowCount(), 1);

    InfoTable* table = panel->table();
    // The dialog as a double click on the shape opens it, for its record.
    InfoDialog dialog(&w);
    if (inDialog) {
        dialog.setShapeInfo(panel->rowInfo(0));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, kvtest::kWaitMs));
        table = dialog.valueList();
    }
    // Cell widgets get their place only once the event loop has run, so their widths mean nothing
    // before this has become true.
    QTRY_VERIFY_WITH_TIMEOUT(cellsLaidOut(table), kvtest::kFrameWaitMs);
    // Layouts asked for by the cells' last texts are done before looking.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QStringList shown;
    const QStringList cut = clippedTexts(table, &shown);
    // Centre, start and end point and the length are all there, whole.
    for (const char* text : { "5555.00", "1049.50", "1234.00", "1078.00", "9876.00", "1021.00", "8642.19" })
        QVERIFY2(shown.contains(QLatin1String(text)), text);
    // Meaningful only together with the texts found above: with no labels shown, the list of cut
    // ones would be empty as well.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(" | "))));
}

void TestMeasureRouting::scaleBarDialogFollowsThePageResolution_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<double>("fileResolution"); // stored in the opened image file
    QTest::addColumn<int>("magnify");           // 0 "NA", 1 "10X": 2,000,000 pixels per metre, in mm
    QTest::addColumn<int>("unit");              // chosen in the dialog when it offers units
    QTest::addColumn<bool>("unitsOffered");
    QTest::addColumn<int>("startUnit");         // the dialog's unit at start, when offered
    QTest::addColumn<int>("barPixels");         // the bar of 50 in the chosen unit
    const int um = eUnitMicrometre;
    // 4,000,000 pixels per metre: 50 um are 200 pixels; at 10X 100 pixels.
    QTest::newRow("uncalibrated image, 10X in the bar") << false << 0.0 << 1 << um << false << 0 << 50;
    // With "NA" the bar's unit stays at pixels, so the dialog starts at 0 although the page is
    // calibrated; with "10X" the calibration has set millimetres and it starts at 3.
    QTest::newRow("calibrated image, NA in the bar") << false << 4e6 << 0 << um << true << 0 << 200;
    // The image's own resolution wins over the magnification: 50 um are 200 pixels here, not the
    // 100 that 10X would give.
    QTest::newRow("calibrated image, 10X in the bar") << false << 4e6 << 1 << um << true << 3 << 200;
    // In pixels the typed 50 is taken as it stands, with no conversion.
    QTest::newRow("calibrated image, pixels chosen") << false << 4e6 << 1 << 0 << true << 3 << 50;
    QTest::newRow("live page, 10X in the bar") << true << 0.0 << 1 << um << true << 3 << 100;
    QTest::newRow("live page, NA in the bar") << true << 0.0 << 0 << um << false << 0 << 50;
}

// The scale-bar command asks for a physical length exactly when the page
// converts one: an opened image by the resolution stored in it, the live
// page by the magnification in force. The bar then has the pixel length
// that the length in its unit makes on that page, and is drawn so.
void TestMeasureRouting::scaleBarDialogFollowsThePageResolution()
{
    QFETCH(bool, live);
    QFETCH(double, fileResolution);
    QFETCH(int, magnify);
    QFETCH(int, unit);
    QFETCH(bool, unitsOffered);
    QFETCH(int, startUnit);
    QFETCH(int, barPixels);
    const QSize size(400, 300);
    QImage grey(size, QImage::Format_RGB888);
    grey.fill(Qt::gray);

    MainWindow w;
    w.settings().calibrations = { { QStringLiteral("10X"), 2e6, eUnitMillimetre } };
    w.measureBar()->setMagnifyList(w.settings().calibrations);
    KvView* page = nullptr;
    if (live) {
        page = w.createVideoView();
        w.addView(page, QStringLiteral("live"), size.width(), size.height(), 0.0, true);
        page->setImage(grey);
    } else {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("sample.png"));
        // The resolution is written only for calibrated rows. Reading the file back through
        // onShowImage then tests that the page gets it from the file, not from the bar.
        QCOMPARE(KvMeasureIo::instance().saveImage(grey, path, fileResolution > 0, fileResolution, {}),
                 KvMeasureIo::SaveResult::Saved);
        w.onShowImage(QFileInfo(path));
        page = w.currentPage();
        QVERIFY(page && page->viewType() == eImageView);
        QCOMPARE(page->measureManager()->resolution(), fileResolution);
    }
    // Set after the page is open, so the bar's choice stands beside the resolution from the file
    // and the two can disagree.
    w.measureBar()->setCurMagnifyIndex(magnify);
    QCOMPARE(w.currentCalibration().resolution, magnify ? 2e6 : 0.0);

    int dialogs = 0;
    bool offered = false;
    int start = -1;
    // Triggering the command runs the modal dialog and returns only after it has closed. The timer
    // fires inside the dialog's event loop and fills it in from there.
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<KvScaleBarDlg*>(QApplication::activeModalWidget());
        // A dialog already accepted may still be active at the next tick; the non-zero result
        // keeps it from being filled in and counted twice.
        if (!dlg || dlg->result() != 0 || !dlg->isVisible())
            return;
        ++dialogs;
        offered = dlg->unitCombo() != nullptr;
        if (offered) {
            start = dlg->unitCombo()->currentIndex();
            dlg->unitCombo()->setCurrentIndex(unit);
        }
        dlg->lengthEdit()->setText(QStringLiteral("50"));
        if (auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("ok")))
            ok->click();
        // If OK did not close the dialog, it is rejected so that trigger() can return. No bar is
        // then added, and the shape count below fails instead of the test hanging.
        if (dlg->isVisible())
            dlg->reject();
    });
    poll.start();
    w.measureBar()->scaleBarAction()->trigger();
    poll.stop();

    QCOMPARE(dialogs, 1);
    QCOMPARE(offered, unitsOffered);
    if (offered)
        QCOMPARE(start, startUnit);
    KvMeasureManager* m = page->measureManager();
    QCOMPARE(m->shapeCount(), 1);
    KvShape* bar = m->shapeAt(0);
    QCOMPARE(bar->type(), int(eShapeScaleBar));
    // The length is compared in pixels, after the conversion from the chosen unit.
    QCOMPARE(bar->length(), double(barPixels));
    QCOMPARE(w.measureInfo()->rowCount(), 1);

    // Drawn: the two ticks below the bar stand barPixels apart about the
    // image centre (measured between the middles of their strokes).
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(Qt::white);
    KvMeasureIo::instance().burnShapes({ bar }, &picture);
    // Row 158 lies 8 pixels below the image's middle, where the scan meets the two ticks and not
    // the bar between them.
    const int row = size.height() / 2 + 8;
    QList<double> strokes; // the middle of each run of drawn pixels in the row
    int runStart = -1;
    // Runs one step past the last column, so a stroke touching the right edge is still closed. The
    // width test comes first and keeps pixel() inside the image.
    for (int x = 0; x <= size.width(); ++x) {
        const bool drawn = x < size.width() && picture.pixel(x, row) != qRgb(255, 255, 255);
        if (drawn && runStart < 0)
            runStart = x;
        if (!drawn && runStart >= 0) {
            // At this point x is one past the run: pixels 99 to 101 end with x at 102 and give
            // 100.
            strokes << (runStart + x - 1) / 2.0;
            runStart = -1;
        }
    }
    QCOMPARE(strokes.size(), 2);
    // One pixel of tolerance allows for the rounding of strokes to whole pixels. A bar of 200
    // about x 200 should have its ticks near 100 and 300.
    QVERIFY2(qAbs(strokes[1] - strokes[0] - barPixels) <= 1.0,
             qPrintable(QStringLiteral("%1, %2").arg(strokes[0]).arg(strokes[1])));
    QVERIFY2(qAbs((strokes[0] + strokes[1]) / 2 - size.width() / 2) <= 1.0,
             qPrintable(QStringLiteral("%1, %2").arg(strokes[0]).arg(strokes[1])));
}

// Supplies main() with the application object that the widgets need. The .moc file is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestMeasureRouting)
#include "tst_measurerouting.moc"
