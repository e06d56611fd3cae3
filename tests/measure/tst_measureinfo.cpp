/*
 * Tests the measurement table panel, from the records it stores to mouse, keyboard and cell edits.
 * Rows go in as ShapeInfo records, cells show and edit them, and what the user does comes back
 * through postTableMsg as a message with two numbers, which the tests read with a signal spy.
 * Mouse tests show the panel first, because click positions come from the table's layout, and wait
 * for the click timer, because a single click counts once that has run out. The image bounds in
 * KvShape are shared by the whole process, so a test that sets them resets them at its end.
 */
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "base/texttable.h"
#include "measure/infobaseitem.h"
#include "measure/infopointitem.h"
#include "measure/infotable.h"
#include "measure/kvmeasureinfo.h"
#include "measure/kvarbline.h"
#include "measure/kvmeasureitem.h"
#include "measure/kvshape.h"
#include "measure/labelitem.h"
#include "measure/pencoloritem.h"
#include "support_measurehost.h"
#include "tests/support/kvtestwait.h"

class TestMeasureInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installEnglishTexts(); }
    void insertOutOfRangeAppends();
    void removeAndRowInfo();
    void clickSelection();
    void shiftRangeDownwardAndBeforeAnchor();
    void doubleClickDropsTheSingleClick();
    void keys();
    void selectAllPastSixteenBits();
    void removedRowLeavesTheSelection_data();
    void removedRowLeavesTheSelection();
    void columnsVisible();
    void nameEditSendsRowEdited();
    void pointEditIsClampedOnce();
    void lockedRowKeepsOnlyTheLock();
    void labelChooser();
    void colourAndNumberCells();
    void onlyRowsInViewHaveCells();
    void valuesBelowZeroShow();
    void labelChooserIsNotClipped();

private:
    static ShapeInfo line(int row, const QString& name);
    static void click(KvMeasureInfo& panel, int row, Qt::KeyboardModifiers mods = Qt::NoModifier);
};

// Makes a line record whose numbers agree: from (10, 10) to (40, 50) is 30 across and 40 down, so
// the length is 50 and the centre (25, 30). Tests change single fields and rely on the rest.
ShapeInfo TestMeasureInfo::line(int row, const QString& name)
{
    ShapeInfo info;
    info.row = row;
    info.type = eShapeArbLine;
    info.name = name;
    info.penWidth = 2;
    info.penColor = QColor("blue");
    info.labelSupported = eLabelLength;
    info.labelShown = eLabelLength;
    info.start = QPointF(10, 10);
    info.end = QPointF(40, 50);
    info.center = QPointF(25, 30);
    info.length = 50;
    // A set bit marks a value that does not apply to the shape. Clearing the length bit leaves
    // length as the one value that does.
    info.noValues = eInfoAllValues & ~eInfoLength;
    return info;
}

// Clicks a row and returns after the click has taken effect, so the caller can check messages and
// selection at once.
void TestMeasureInfo::click(KvMeasureInfo& panel, int row, Qt::KeyboardModifiers mods)
{
    InfoTable* t = panel.table();
    const QPoint pos = t->visualRect(t->model()->index(row, 2)).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, mods, pos);
    // The timer has to be running here, or the wait below would pass at once without showing that
    // the click was noticed.
    QVERIFY(t->clickTimer()->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!t->clickTimer()->isActive(), kvtest::kWaitMs);
}

void TestMeasureInfo::insertOutOfRangeAppends()
{
    KvMeasureInfo panel;
    for (int i = 0; i < 3; ++i)
        panel.insertRow(line(i, QString("L%1").arg(i)));
    // Row 7 is past the end, so "late" becomes row 3. Inserting "middle" at 1 then pushes it to
    // row 4, and the order is L0, middle, L1, L2, late.
    panel.insertRow(line(7, "late"));
    panel.insertRow(line(1, "middle"));
    QCOMPARE(panel.rowCount(), 5);
    // The panel's records and the table's rows are counted separately and have to stay in step.
    QCOMPARE(panel.table()->rowCount(), 5);
    QCOMPARE(panel.rowInfo(1).name, QString("middle"));
    QCOMPARE(panel.rowInfo(4).name, QString("late"));
    // The panel is not shown in this test, yet cell() returns a filled cell, so callers need not
    // scroll to a row first.
    QCOMPARE(panel.cell(4, KvMeasureInfo::ColName)->text(), QString("late"));
    QCOMPARE(panel.cell(4, KvMeasureInfo::ColLength)->value(), 50.0);
    QCOMPARE(panel.table()->columnCount(), 19);
}

void TestMeasureInfo::removeAndRowInfo()
{
    KvMeasureInfo panel;
    for (int i = 0; i < 3; ++i)
        panel.insertRow(line(i, QString("L%1").arg(i)));
    // A row past the end is ignored when removing, unlike when inserting.
    panel.removeRow(5);
    QCOMPARE(panel.rowCount(), 3);
    panel.removeRow(1);
    QCOMPARE(panel.rowInfo(1).name, QString("L2"));
    // Asking for a row that does not exist gives a blank record instead of failing: empty name,
    // invalid colour, zero length.
    const ShapeInfo none = panel.rowInfo(9);
    QVERIFY(none.name.isEmpty());
    QVERIFY(!none.penColor.isValid());
    QCOMPARE(none.length, 0.0);
    // -1 stands for all rows and empties the panel, so a failed lookup must not be passed on as a
    // row number.
    panel.removeRow(-1);
    QCOMPARE(panel.rowCount(), 0);
    QCOMPARE(panel.table()->rowCount(), 0);
}

void TestMeasureInfo::clickSelection()
{
    KvMeasureInfo panel;
    panel.resize(1200, 400);
    panel.show();
    for (int i = 0; i < 5; ++i)
        panel.insertRow(line(i, QString("L%1").arg(i)));
    QSignalSpy spy(&panel, &KvMeasureInfo::postTableMsg);

    // One click and what it must cause: the message number, its two values, and the panel's
    // selection in the order the rows were picked, not in row order.
    struct Step
    {
        int row;
        Qt::KeyboardModifiers mods;
        int msg;
        int value;
        int value2;
        QList<int> selection;
    };
    // A range comes whole: from the anchor to the clicked row.
    const QList<Step> steps = {
        { 1, Qt::NoModifier, 6, 1, -1, { 1 } },
        { 3, Qt::ShiftModifier, 8, 1, 3, { 1, 2, 3 } },
        { 2, Qt::ControlModifier, 7, 2, -1, { 1, 3 } },
        { 2, Qt::ControlModifier, 7, 2, -1, { 1, 3, 2 } },
        { 4, Qt::NoModifier, 6, 4, -1, { 4 } },
    };
    // The steps build on each other. With 1, 2, 3 selected, Ctrl on row 2 takes it out, and Ctrl
    // on it again puts it at the end: 1, 3, 2. A second value of -1 means that the message
    // concerns one row.
    for (const Step& s : steps) {
        // Drops the earlier messages, so the count of 1 below belongs to this click alone.
        spy.clear();
        click(panel, s.row, s.mods);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<eMMsg>(), eMMsg(s.msg));
        QCOMPARE(spy.at(0).at(1).toInt(), s.value);
        QCOMPARE(spy.at(0).at(2).toInt(), s.value2);
        QCOMPARE(panel.selection(), s.selection);
    }
    // The table's highlight is kept apart from the panel's list, so it is checked as well. The
    // last plain click leaves row 4 alone.
    const QModelIndexList shown = panel.table()->selectionModel()->selectedRows();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().row(), 4);
}

void TestMeasureInfo::shiftRangeDownwardAndBeforeAnchor()
{
    KvMeasureInfo panel;
    panel.resize(1200, 400);
    panel.show();
    for (int i = 0; i < 4; ++i)
        panel.insertRow(line(i, QString("L%1").arg(i)));
    QSignalSpy spy(&panel, &KvMeasureInfo::postTableMsg);
    // Before any plain click a Shift click only sets the anchor.
    click(panel, 2, Qt::ShiftModifier);
    QCOMPARE(spy.size(), 0);
    QCOMPARE(panel.anchor(), 2);
    // Row 0 lies above the anchor, so this range runs upwards.
    click(panel, 0, Qt::ShiftModifier);
    QCOMPARE(spy.size(), 1);
    // The message names the anchor first and the clicked row second, here 2 and 0, so a receiver
    // must not take the first value for the smaller one. The selection still comes out in rising
    // order.
    QCOMPARE(spy.at(0).at(1).toInt(), 2);
    QCOMPARE(spy.at(0).at(2).toInt(), 0);
    QCOMPARE(panel.selection(), (QList<int>{ 0, 1, 2 }));
    QCOMPARE(panel.table()->selectionModel()->selectedRows().size(), 3);
}

void TestMeasureInfo::doubleClickDropsTheSingleClick()
{
    KvMeasureInfo panel;
    panel.resize(1200, 400);
    panel.show();
    panel.insertRow(line(0, "L0"));
    panel.insertRow(line(1, "L1"));
    QSignalSpy msgs(&panel, &KvMeasureInfo::postTableMsg);
    QSignalSpy singles(panel.table(), &InfoTable::tableCellSingleClicked);
    InfoTable* t = panel.table();
    const QPoint pos = t->visualRect(t->model()->index(1, 2)).center();
    // This first press belongs to the double click and must not count as a click of its own.
    QTest::mousePress(t->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    // No waiting here: the double click itself has to stop the timer, or a single click would
    // follow later.
    QVERIFY(!t->clickTimer()->isActive());
    QCOMPARE(singles.size(), 0);
    // The one message comes from the double click and makes row 1 current.
    QCOMPARE(msgs.size(), 1);
    QCOMPARE(msgs.at(0).at(0).value<eMMsg>(), eMMsgCurrentChanged);
    QCOMPARE(msgs.at(0).at(1).toInt(), 1);
}

void TestMeasureInfo::keys()
{
    KvMeasureInfo panel;
    QSignalSpy spy(&panel, &KvMeasureInfo::postTableMsg);
    // The key events go straight to handleKey, so the panel needs neither focus nor to be shown.
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    panel.handleKey(&ctrlA);
    QCOMPARE(spy.size(), 1);
    // An empty panel: a range from row 0 to no row.
    QCOMPARE(spy.at(0).at(1).toInt(), 0);
    QCOMPARE(spy.at(0).at(2).toInt(), -1);
    for (int i = 0; i < 3; ++i)
        panel.insertRow(line(i, "x"));
    panel.handleKey(&ctrlA);
    QCOMPARE(spy.at(1).at(1).toInt(), 0);
    // The range ends at the row count less one: 2 for three rows, and -1 for the empty panel
    // above.
    QCOMPARE(spy.at(1).at(2).toInt(), 2);
    QCOMPARE(panel.selection().size(), 3);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    panel.handleKey(&esc);
    // Escape clears the selection and reports it as -1 and -1, which differs from the 0 and -1 of
    // selecting all in an empty panel.
    QCOMPARE(spy.at(2).at(1).toInt(), -1);
    QCOMPARE(spy.at(2).at(2).toInt(), -1);
    QVERIFY(panel.selection().isEmpty());
    // A plain A selects nothing.
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    panel.handleKey(&a);
    QCOMPARE(spy.size(), 3);
}

// More rows than 16 bits count: Ctrl+A selects and highlights every one and
// reports the range whole, from the first row to the last.
void TestMeasureInfo::selectAllPastSixteenBits()
{
    // Above 65536 on purpose: the last row, 69999, would come out as 4463 if it passed through 16
    // bits.
    constexpr int kRows = 70000;
    KvMeasureInfo panel;
    panel.beginBatch();
    for (int i = 0; i < kRows; ++i)
        panel.insertRow(line(i, QString("L%1").arg(i)));
    panel.endBatch();
    // The spy starts after the rows are in, so the one message counted is that of Ctrl+A.
    QSignalSpy spy(&panel, &KvMeasureInfo::postTableMsg);
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    panel.handleKey(&ctrlA);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<eMMsg>(), eMMsgSelectRange);
    QCOMPARE(spy.at(0).at(1).toInt(), 0);
    QCOMPARE(spy.at(0).at(2).toInt(), kRows - 1);
    // The panel's list and the table's highlight are separate, and either could fall short alone.
    QCOMPARE(panel.selection().size(), kRows);
    QCOMPARE(panel.table()->selectionModel()->selectedRows().size(), kRows);
}

// A removed row leaves the selection, and the selected rows below it move
// up by one, whether the selection runs in row order or not.
void TestMeasureInfo::removedRowLeavesTheSelection_data()
{
    QTest::addColumn<QList<int>>("toggled"); // empty: select all
    QTest::addColumn<int>("removed");
    QTest::addColumn<QList<int>>("left");
    // With all six rows selected, the five left are 0 to 4 whichever row goes.
    QTest::newRow("all, the last") << QList<int>{} << 5 << QList<int>{ 0, 1, 2, 3, 4 };
    QTest::newRow("all, a middle one") << QList<int>{} << 2 << QList<int>{ 0, 1, 2, 3, 4 };
    QTest::newRow("in order, unselected") << QList<int>{ 1, 4 } << 2 << QList<int>{ 1, 3 };
    QTest::newRow("in order, selected") << QList<int>{ 1, 4 } << 4 << QList<int>{ 1 };
    // Both rows lie below the removed one and move up, 4 to 3 and 1 to 0, and keep the order in
    // which they were picked.
    QTest::newRow("out of order, unselected") << QList<int>{ 4, 1 } << 0 << QList<int>{ 3, 0 };
    // Row 1 itself drops out, then 4 becomes 3 and 5 becomes 4.
    QTest::newRow("out of order, selected") << QList<int>{ 4, 1, 5 } << 1 << QList<int>{ 3, 4 };
    // The second 1 takes row 1 out again, which leaves 3 and 0. Removing row 2 then turns 3 into
    // 2, while 0 lies above it and stays.
    QTest::newRow("toggled off") << QList<int>{ 1, 3, 1, 0 } << 2 << QList<int>{ 2, 0 };
}

void TestMeasureInfo::removedRowLeavesTheSelection()
{
    QFETCH(QList<int>, toggled);
    QFETCH(int, removed);
    QFETCH(QList<int>, left);
    KvMeasureInfo panel;
    for (int i = 0; i < 6; ++i)
        panel.insertRow(line(i, QString("L%1").arg(i)));
    if (toggled.isEmpty())
        panel.selectAll();
    // With false as second argument a call adds its row to the selection, or takes it out if it is
    // already there, and leaves the other rows alone.
    for (int row : toggled)
        panel.selectRow(row, false);
    panel.removeRow(removed);
    QCOMPARE(panel.selection(), left);
    QCOMPARE(panel.rowCount(), 5);
}

void TestMeasureInfo::columnsVisible()
{
    KvMeasureInfo panel;
    QList<bool> flags;
    for (int i = 0; i < 19; ++i)
        flags << (i != 5);
    // One flag short of the 19 columns. Such a list is ignored whole: all of its flags say hidden,
    // yet no column disappears.
    QList<bool> none;
    for (int i = 0; i < 18; ++i)
        none << false;
    panel.setColumnsVisible(none);
    for (int i = 0; i < 19; ++i)
        QVERIFY(!panel.table()->isColumnHidden(i));
    panel.setColumnsVisible(flags);
    QVERIFY(panel.table()->isColumnHidden(5));
    QVERIFY(!panel.table()->isColumnHidden(4));
    panel.setColumnsVisible(flags.mid(0, 18));
    QVERIFY(panel.table()->isColumnHidden(5));
}

void TestMeasureInfo::nameEditSendsRowEdited()
{
    KvMeasureInfo panel;
    panel.resize(1400, 400);
    panel.show();
    panel.insertRow(line(0, "L0"));
    panel.insertRow(line(1, "L1"));
    QSignalSpy spy(&panel, &KvMeasureInfo::postTableMsg);
    // The first click makes the row current, the second starts the edit.
    InfoTable* t = panel.table();
    // Column 3 holds the name. The position is worked out once, as both clicks go to the same
    // cell.
    const QPoint pos = t->visualRect(t->model()->index(1, 3)).center();
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        // Waiting between the clicks keeps the two from being taken as one double click.
        QTRY_VERIFY_WITH_TIMEOUT(!t->clickTimer()->isActive(), kvtest::kWaitMs);
    }
    auto* name = qobject_cast<InfoBaseItem*>(panel.cell(1, KvMeasureInfo::ColName)->editor());
    QVERIFY(name->lineEdit()->isVisible());
    // Drops the messages of the two clicks, so that the edit alone is counted.
    spy.clear();
    name->lineEdit()->setText("outline");
    // Text set from code does not end an edit, so the signal that Enter or losing focus would send
    // is emitted by hand.
    emit name->lineEdit()->editingFinished();
    QCOMPARE(spy.size(), 1);
    // The edit is reported as a refresh of row 1, and by then the panel's own record has the new
    // name.
    QCOMPARE(spy.at(0).at(0).value<eMMsg>(), eMMsgRefresh);
    QCOMPARE(spy.at(0).at(1).toInt(), 1);
    QCOMPARE(panel.rowInfo(1).name, QString("outline"));
    QCOMPARE(panel.rowInfo(0).name, QString("L0"));
}

void TestMeasureInfo::pointEditIsClampedOnce()
{
    TestMeasureHost host;
    // Limits a typed point to 0 to 100 in x and 0 to 80 in y.
    KvShape::setImageBounds(QSizeF(100, 80));
    KvMeasureInfo panel;
    panel.resize(1400, 400);
    panel.show();
    panel.insertRow(line(0, "L0"));
    QSignalSpy spy(&panel, &KvMeasureInfo::postTableMsg);
    auto* point = qobject_cast<InfoPointItem*>(panel.cell(0, KvMeasureInfo::ColCenter)->editor());
    QVERIFY(point);
    // Acts out one edit of a coordinate: opens the line edit, types the text and ends the edit.
    auto type = [&](InfoBaseItem* item, const QString& text) {
        item->setEditing(true);
        item->lineEdit()->setText(text);
        emit item->lineEdit()->editingFinished();
    };
    type(point->xItem(), "-5");
    QCOMPARE(spy.size(), 1);
    // -5 is raised to 0, and the y of 30 that was not edited stays.
    QCOMPARE(panel.rowInfo(0).center, QPointF(0, 30));
    // The same text is clamped to 0 again. The record already holds that, so no second message
    // goes out.
    type(point->xItem(), "-5");
    QCOMPARE(spy.size(), 1);
    type(point->yItem(), "500");
    QCOMPARE(spy.size(), 2);
    QCOMPARE(panel.rowInfo(0).center, QPointF(0, 80));
    // Empty bounds again, or the limit would carry over into the tests that follow.
    KvShape::setImageBounds(QSizeF());
}

void TestMeasureInfo::lockedRowKeepsOnlyTheLock()
{
    KvMeasureInfo panel;
    ShapeInfo info = line(0, "L0");
    info.locked = true;
    panel.insertRow(info);
    // The lock cell has to stay usable in a locked row, or the user could not unlock it from the
    // table. The question is asked relative to the panel, so the state of the panel and its
    // parents does not matter.
    QVERIFY(panel.cell(0, KvMeasureInfo::ColLock)->editor()->isEnabledTo(&panel));
    for (int c : { KvMeasureInfo::ColVisible, KvMeasureInfo::ColLabel, KvMeasureInfo::ColPenWidth,
                   KvMeasureInfo::ColPenColor, KvMeasureInfo::ColPenStyle })
        QVERIFY2(!panel.cell(0, c)->editor()->isEnabledTo(&panel), qPrintable(QString::number(c)));
    info.locked = false;
    // updateRow is given no row number; the record's own row field says which row to refresh.
    panel.updateRow(info);
    QVERIFY(panel.cell(0, KvMeasureInfo::ColVisible)->editor()->isEnabledTo(&panel));
    // The type and value columns are never editable.
    QVERIFY(!panel.cell(0, KvMeasureInfo::ColType)->isEditable());
    QVERIFY(!panel.cell(0, KvMeasureInfo::ColLength)->isEditable());
    QVERIFY(!panel.cell(0, KvMeasureInfo::ColText)->isEditable()); // a line has no text
}

void TestMeasureInfo::labelChooser()
{
    KvMeasureItem cell(KvMeasureItem::Kind::LabelItems);
    cell.setEditable(true);
    // Three supported items make five entries, since "None" and "All support" come first. Length
    // and width together count as one item.
    cell.setSupportedItems(eLabelLengthWidth | eLabelArea | eLabelPerimeter);
    auto* combo = qobject_cast<LabelItem*>(cell.editor());
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    QCOMPARE(entries.size(), 5);
    QCOMPARE(entries.at(LabelItem::EntryNone), QString("None"));
    QCOMPARE(entries.at(LabelItem::EntryAll), QString("All support"));
    QCOMPARE(entries.at(LabelItem::EntryFirstItem + 1), textById("ids_sheet4")); // after length & width
    QCOMPARE(entries.at(LabelItem::EntryFirstItem + 2), textById("ids_perimeter"));
    QSignalSpy spy(&cell, &KvMeasureItem::contentChanged);
    // The chooser can show one item, none or all. Two of the three fit none of these, so it
    // settles on the first, the area, and labelItems() then returns that alone and not the mask
    // that was set.
    cell.setLabelItems(eLabelArea | eLabelPerimeter);
    QCOMPARE(combo->currentIndex(), LabelItem::EntryFirstItem + 1);
    QCOMPARE(cell.labelItems(), int(eLabelArea));
    QVERIFY(!spy.isEmpty());
    // The mask covers all supported items, so the "All support" entry is chosen.
    cell.setLabelItems(eLabelLengthWidth | eLabelArea | eLabelPerimeter);
    QCOMPARE(combo->currentIndex(), int(LabelItem::EntryAll));
    // A mask with no supported item shows none.
    cell.setLabelItems(eLabelDistance);
    QCOMPARE(cell.labelItems(), 0);
    // A new set of supported items rebuilds the entries: the two fixed ones and the length.
    cell.setSupportedItems(eLabelLength);
    QCOMPARE(combo->count(), 3);
}

void TestMeasureInfo::colourAndNumberCells()
{
    KvMeasureItem colour(KvMeasureItem::Kind::PenColor);
    // The cell can change a colour it is given: this one comes back as red, while forest green
    // below is kept. Callers should read the colour back and not assume it.
    colour.setPenColor(QColor(255, 165, 0));
    QCOMPARE(colour.penColor(), QColor("red"));
    colour.setPenColor(QColor("forestgreen"));
    QCOMPARE(colour.penColor(), QColor("forestgreen"));

    KvMeasureItem number(KvMeasureItem::Kind::Number);
    auto* base = qobject_cast<InfoBaseItem*>(number.editor());
    // The false says that the value does not apply, and so "--" appears. The same -1 without it is
    // a real value and shows as "-1.00".
    number.setValue(-1, false);
    // Naming QLabel reads the text the label shows while it is not being edited.
    QCOMPARE(base->QLabel::text(), QString("--"));
    number.setValue(-1);
    QCOMPARE(base->QLabel::text(), QString("-1.00"));
    number.setEditable(true);
    QSignalSpy spy(&number, &KvMeasureItem::contentChanged);
    base->setEditing(true);
    // Text outside ASCII is understood as a number too; this one reads as 12.5.
    base->lineEdit()->setText(QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92\xef\xbc\x8e\xef\xbc\x95"));
    emit base->lineEdit()->editingFinished();
    QCOMPARE(number.value(), 12.5);
    base->setEditing(true);
    // A word is no number, so the value stays at 12.5.
    base->lineEdit()->setText("word");
    emit base->lineEdit()->editingFinished();
    QCOMPARE(number.value(), 12.5);
    // Two finished edits give two signals, so a receiver cannot take the signal as proof of a new
    // value.
    QCOMPARE(spy.size(), 2);

    KvMeasureItem point(KvMeasureItem::Kind::Point);
    // The point (0, 0) set this way shows as not applying: one "--" in the x label, with the y
    // label hidden.
    point.setPoint(QPointF(0, 0));
    auto* p = qobject_cast<InfoPointItem*>(point.editor());
    QCOMPARE(p->xItem()->QLabel::text(), QString("--"));
    QVERIFY(p->yItem()->isHidden());
}

// A thousand rows hold a thousand records, not nineteen thousand editors:
// only the rows in view (and a few around them) have cells, made as they
// scroll in and filled without counting as an edit; the columns still fit
// every record.
void TestMeasureInfo::onlyRowsInViewHaveCells()
{
    KvMeasureInfo panel;
    panel.resize(1200, 300);
    panel.show();
    // The table has to be on screen, because its real height decides which rows are in view.
    QVERIFY(QTest::qWaitForWindowExposed(&panel, kvtest::kWaitMs));
    const QString longName = QStringLiteral("a name far longer than any column starts out");
    panel.beginBatch();
    for (int i = 0; i < 1000; ++i)
        panel.insertRow(line(i, i == 3 ? longName : QString("L%1").arg(i)));
    panel.endBatch();
    QSignalSpy spy(&panel, &KvMeasureInfo::postTableMsg);
    InfoTable* t = panel.table();
    // Counts the cells that exist under the viewport at this moment, whichever row they belong to.
    auto cellsMade = [&] { return t->viewport()->findChildren<KvMeasureItem*>().size(); };
    auto shownName = [&](int row) {
        // Asks the table for the widget it has. A row without cells gives null and so an empty
        // name, which lets the checks below poll until the cells are made.
        auto* item = qobject_cast<KvMeasureItem*>(t->cellWidget(row, KvMeasureInfo::ColName));
        return item ? item->text() : QString();
    };
    QCOMPARE(t->rowCount(), 1000);
    // The table scrolled to its end: the last row has its cells, the first none.
    QTRY_COMPARE(shownName(999), QString("L999"));
    QVERIFY(!t->cellWidget(0, KvMeasureInfo::ColName));
    // A loose limit of 1900 cells, or 100 rows, against 19000 if all rows had them. It leaves room
    // for tall screens and for the rows kept around the view.
    QVERIFY2(cellsMade() < 100 * 19, qPrintable(QString::number(cellsMade())));
    t->scrollToTop();
    QTRY_COMPARE(shownName(0), QString("L0"));
    QCOMPARE(shownName(3), longName);
    QVERIFY(!t->cellWidget(999, KvMeasureInfo::ColName));
    // A burst of scroll steps (a flick of the wheel) leaves no cells behind
    // and ends with the rows it stopped at.
    QScrollBar* bar = t->verticalScrollBar();
    // The steps follow each other without a return to the event loop, so the count right after
    // them shows what the scrolling itself leaves behind.
    for (int step = 0; step < 300; ++step)
        bar->setValue(bar->value() + 3);
    QVERIFY2(cellsMade() < 100 * 19, qPrintable(QString::number(cellsMade())));
    // The row at the top edge of the view, where the burst ended. It depends on the scroll unit
    // and the row height, so it is looked up and not assumed.
    const int stopped = t->rowAt(0);
    QVERIFY(stopped > 100);
    QTRY_COMPARE(shownName(stopped), QString("L%1").arg(stopped));
    QVERIFY2(cellsMade() < 100 * 19, qPrintable(QString::number(cellsMade())));
    t->scrollTo(t->model()->index(500, 0), QAbstractItemView::PositionAtCenter);
    QTRY_COMPARE(shownName(500), QString("L500"));
    QCOMPARE(qobject_cast<KvMeasureItem*>(t->cellWidget(500, KvMeasureInfo::ColLength))->value(), 50.0);
    QVERIFY2(cellsMade() < 100 * 19, qPrintable(QString::number(cellsMade())));
    // The long name's column is as wide as that name, whether its row is
    // built or not.
    KvMeasureItem probe(KvMeasureItem::Kind::Text);
    // A loose cell outside the table measures how much room the long name needs.
    probe.setText(longName);
    // Row 3 is far from the centred row 500 here, so the width cannot depend on that row being in
    // view.
    QVERIFY(t->columnWidth(KvMeasureInfo::ColName) >= probe.contentWidth());
    // Cells were filled many times during the scrolling, and none of it may look like an edit by
    // the user.
    QCOMPARE(spy.size(), 0);
}

// Coordinates left of or above the origin are coordinates; only what does
// not apply to the shape shows "--".
void TestMeasureInfo::valuesBelowZeroShow()
{
    TestMeasureHost host;
    // The end points below lie outside these bounds and still have to reach the table unchanged.
    KvShape::setImageBounds(QSizeF(100, 80));
    KvArbLine line;
    // The line runs 30 across and 40 up, so its length is 50 and its centre (5, -15).
    line.setPoint(0, QPointF(-10, 5));
    line.setPoint(1, QPointF(20, -35));
    const ShapeInfo info = fillShapeInfo(&line, 0);
    QCOMPARE(info.noValues, int(eInfoAllValues & ~eInfoLength));
    KvMeasureInfo panel;
    panel.resize(1400, 300);
    panel.show();
    panel.insertRow(info);
    // Gives the point as it is shown: "x,y", or the x label alone when the y label is hidden, as
    // it is for a point that does not apply.
    auto coordinates = [&](int column) {
        auto* p = qobject_cast<InfoPointItem*>(panel.cell(0, column)->editor());
        return p->yItem()->isHidden() ? p->xItem()->QLabel::text()
                                      : p->xItem()->QLabel::text() + "," + p->yItem()->QLabel::text();
    };
    QCOMPARE(coordinates(KvMeasureInfo::ColCenter), QString("5.00,-15.00"));
    QCOMPARE(coordinates(KvMeasureInfo::ColStart), QString("-10.00,5.00"));
    QCOMPARE(coordinates(KvMeasureInfo::ColEnd), QString("20.00,-35.00"));
    auto shown = [&](int column) {
        return qobject_cast<InfoBaseItem*>(panel.cell(0, column)->editor())->QLabel::text();
    };
    QCOMPARE(shown(KvMeasureInfo::ColLength), QString("50.00"));
    QCOMPARE(shown(KvMeasureInfo::ColAngle), QString("--")); // a line has no angle
    // A value that applies shows whatever its sign.
    ShapeInfo below = info;
    below.width = -3;
    // Without this the width would still be marked as not applying, and the cell would show "--"
    // whatever its value.
    below.noValues &= ~eInfoWidth;
    panel.updateRow(below);
    QCOMPARE(shown(KvMeasureInfo::ColWidth), QString("-3.00"));
    KvShape::setImageBounds(QSizeF());
}

// The label chooser is as wide as its longest entry needs ("All support",
// the length-and-width entry), in every row.
void TestMeasureInfo::labelChooserIsNotClipped()
{
    KvMeasureInfo panel;
    panel.resize(1400, 300);
    panel.show();
    ShapeInfo rect = line(0, "R1");
    rect.type = eShapeRect;
    // The two rows support different labels, so their choosers hold different entries and need
    // different widths.
    rect.labelSupported = eLabelLengthWidth | eLabelArea | eLabelPerimeter;
    rect.labelShown = eLabelLengthWidth;
    panel.insertRow(rect);
    ShapeInfo circles = line(1, "Tc1");
    circles.type = eShapeTwoCircles;
    circles.labelSupported = eLabelTwoCircles | eLabelDiameter | eLabelDistance;
    circles.labelShown = eLabelDistance;
    panel.insertRow(circles);
    for (int row = 0; row < 2; ++row) {
        auto* combo = qobject_cast<LabelItem*>(panel.cell(row, KvMeasureInfo::ColLabel)->editor());
        // More than the two fixed entries, or the widths compared below would leave out the label
        // items.
        QVERIFY(combo && combo->count() > 2);
        // Every entry fits the field the chooser draws its text in (less
        // the pixel the style keeps free on either side).
        auto room = [combo] {
            QStyleOptionComboBox option;
            // Takes over the chooser's font, direction and state, so that the style works out the
            // text field as it would when drawing it.
            option.initFrom(combo);
            option.rect = combo->rect();
            return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2;
        };
        int need = 0;
        for (int i = 0; i < combo->count(); ++i)
            need = qMax(need, combo->fontMetrics().horizontalAdvance(combo->itemText(i)));
        // The layout may still be settling, so room() is measured again on each try. The needed
        // width is worked out once, since the entries do not change.
        QTRY_VERIFY2(room() >= need, qPrintable(QString("row %1: %2 < %3").arg(row).arg(room()).arg(need)));
    }
}

QTEST_MAIN(TestMeasureInfo)
#include "tst_measureinfo.moc"
