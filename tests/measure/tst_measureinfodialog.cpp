/*
 * Feeds a ShapeInfo into InfoDialog, then reads its rows, editors and result directly, without
 * opening the dialog on screen. The tests start from the blue rectangle made by rect() and change
 * only the fields they need, so setShapeInfo comes before any check. Edits go in through the
 * dialog's own widgets, and onAccepted is called by hand to see what shapeInfo returns. The
 * clamping test also depends on the image bounds shared by KvShape, which it sets and clears
 * itself.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

#include "measure/infobaseitem.h"
#include "measure/infodialog.h"
#include "measure/infopointitem.h"
#include "measure/infotable.h"
#include "measure/kvmeasureitem.h"
#include "measure/kvshape.h"
#include "support_measurehost.h"

class TestInfoDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installEnglishTexts(); }
    void rowsFollowTheShape();
    void valuesBelowZeroShow();
    void lockDisablesEditors();
    void okWithoutChangesRejects();
    void editedCentreIsClamped();

private:
    static ShapeInfo rect();
};

ShapeInfo TestInfoDialog::rect()
{
    ShapeInfo info;
    info.row = 0;
    info.type = eShapeRect;
    info.name = "R1";
    info.penColor = QColor("blue");
    info.labelSupported = eLabelLengthWidth | eLabelArea | eLabelPerimeter;
    info.labelShown = eLabelArea;
    info.center = QPointF(20, 15);
    info.area = 600;
    info.perimeter = 100;
    info.length = 30;
    info.width = 20;
    // These flags mark values as not applying, whatever number the fields hold. The hidden
    // diameter row comes from here, not from a missing diameter.
    info.noValues = eInfoDiameter | eInfoAngle | eInfoDistance;
    return info;
}

void TestInfoDialog::rowsFollowTheShape()
{
    InfoDialog dlg;
    dlg.setShapeInfo(rect());
    QVERIFY(dlg.valueList()->isRowHidden(InfoDialog::RowText)); // no text
    QVERIFY(dlg.valueList()->isRowHidden(InfoDialog::RowDiameter)); // no diameter
    QVERIFY(!dlg.valueList()->isRowHidden(InfoDialog::RowCenter));
    QVERIFY(!dlg.valueList()->isRowHidden(InfoDialog::RowArea));
    QCOMPARE(dlg.valueCell(InfoDialog::RowArea)->value(), 600.0);
    QCOMPARE(dlg.nameEdit()->text(), QString("R1"));
}

// A row is hidden for a value that does not apply, not for one below 0;
// coordinates left of or above the origin show as they are.
void TestInfoDialog::valuesBelowZeroShow()
{
    InfoDialog dlg;
    ShapeInfo info = rect();
    info.start = QPointF(-20, 10);
    info.angle = -30;
    // Clearing this one bit brings the angle row back, while the diameter bit stays set for the
    // last check.
    info.noValues &= ~eInfoAngle;
    dlg.setShapeInfo(info);
    QVERIFY(!dlg.valueList()->isRowHidden(InfoDialog::RowAngle));
    // The qualified call reads the text held by QLabel itself, so the comparison is with what the
    // label displays.
    auto shown = [&](InfoBaseItem* item) { return item->QLabel::text(); };
    QCOMPARE(shown(qobject_cast<InfoBaseItem*>(dlg.valueCell(InfoDialog::RowAngle)->editor())), QString("-30.00"));
    auto* start = qobject_cast<InfoPointItem*>(dlg.valueCell(InfoDialog::RowStart)->editor());
    QCOMPARE(shown(start->xItem()) + "," + shown(start->yItem()), QString("-20.00,10.00"));
    QVERIFY(dlg.valueList()->isRowHidden(InfoDialog::RowDiameter)); // still no diameter
}

void TestInfoDialog::lockDisablesEditors()
{
    InfoDialog dlg;
    ShapeInfo info = rect();
    info.locked = true;
    dlg.setShapeInfo(info);
    QVERIFY(!dlg.nameEdit()->isEnabled());
    QVERIFY(!dlg.visibleBox()->isEnabled());
    QVERIFY(!dlg.valueList()->isEnabled());
    QVERIFY(dlg.lockBox()->isEnabled());
    // Unticking the box must release the editors by itself, with no second setShapeInfo.
    dlg.lockBox()->setChecked(false);
    QVERIFY(dlg.nameEdit()->isEnabled());
    QVERIFY(dlg.valueList()->isEnabled());
}

void TestInfoDialog::okWithoutChangesRejects()
{
    InfoDialog dlg;
    dlg.setShapeInfo(rect());
    dlg.onAccepted();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    dlg.nameEdit()->setText("R2");
    dlg.onAccepted();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.shapeInfo().name, QString("R2"));
}

void TestInfoDialog::editedCentreIsClamped()
{
    TestMeasureHost host;
    KvShape::setImageBounds(QSizeF(100, 80));
    InfoDialog dlg;
    dlg.setShapeInfo(rect());
    auto* point = qobject_cast<InfoPointItem*>(dlg.valueCell(InfoDialog::RowCenter)->editor());
    point->xItem()->setEditing(true);
    point->xItem()->lineEdit()->setText("-4");
    // setText does not emit editingFinished, so the end of typing is signalled by hand.
    emit point->xItem()->lineEdit()->editingFinished();
    dlg.onAccepted();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The typed x of -4 becomes 0, the left edge; the untouched y stays 15.
    QCOMPARE(dlg.shapeInfo().center, QPointF(0, 15));
    KvShape::setImageBounds(QSizeF());
}

QTEST_MAIN(TestInfoDialog)
#include "tst_measureinfodialog.moc"
