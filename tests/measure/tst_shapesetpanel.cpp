// The default-pen page: filling reports nothing, edits reach only their
// row, the defaults button restores the built-in table.
#include <QtTest>

#include "base/shapecolors.h"
#include "measure/defaultproperties.h"
#include "measure/kvmeasureitem.h"
#include "measure/kvshapesetpanel.h"
#include "measure/proptreeitem.h"
#include "support_measurehost.h"

namespace {
// Pens that vary from row to row: widths run from 0 to 8 and styles from 0 to 4, then repeat, so a
// row that shows its neighbour's pen is noticed. Row 14 gets width 5 and style 4.
QList<DefaultProperty> customPens()
{
    QList<DefaultProperty> list = builtInDefaultProperties();
    for (int i = 0; i < list.size(); ++i) {
        list[i].width = i % 9;
        list[i].style = i % 5;
    }
    list[3].color = QColor(1, 2, 3); // not among the editor's colours
    return list;
}

bool samePens(const QList<DefaultProperty>& a, const QList<DefaultProperty>& b)
{
    // Unequal sizes end the comparison here, which keeps b[i] in range in the loop.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].width != b[i].width || a[i].style != b[i].style || a[i].color != b[i].color)
            return false;
    }
    return true;
}
} // namespace

class TestShapeSetPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installEnglishTexts(); }

    void fillingChangesNothing()
    {
        KvShapeSetPanel panel;
        const QList<DefaultProperty> pens = customPens();
        panel.setDefaultProperties(pens);
        // Reading the pens straight back shows that filling the row editors did not write the
        // editors' own choices over the given values.
        QVERIFY(samePens(panel.defaultProperties(), pens));
        QCOMPARE(panel.rowEditor(14)->widthItem()->penWidth(), 14 % 9);
        QCOMPARE(panel.rowEditor(14)->styleItem()->penStyle(), 14 % 5);
        // The odd colour shows as the first entry but stays in the list.
        QCOMPARE(panel.rowEditor(3)->colorItem()->penColor(), QColor("red"));
        QCOMPARE(panel.defaultProperties()[3].color, QColor(1, 2, 3));
    }

    void editReachesItsRowOnly()
    {
        KvShapeSetPanel panel;
        const QList<DefaultProperty> pens = builtInDefaultProperties();
        panel.setDefaultProperties(pens);
        // The width is set through the row's own item, so the new value has to travel from the
        // editor back into the panel's list.
        panel.rowEditor(14)->widthItem()->setPenWidth(3);
        QList<DefaultProperty> expected = pens;
        expected[14].width = 3;
        QVERIFY(samePens(panel.defaultProperties(), expected));
    }

    void defaultsButtonRestores()
    {
        KvShapeSetPanel panel;
        panel.setDefaultProperties(customPens());
        // Calls the slot directly, without a click. Row 20 held width 20 % 9 = 2 until now, so the
        // 0 checked below comes from this call.
        panel.onDefBtnClicked();
        QVERIFY(samePens(panel.defaultProperties(), builtInDefaultProperties()));
        QCOMPARE(panel.rowEditor(17)->colorItem()->penColor(), QColor("black"));
        QCOMPARE(panel.rowEditor(20)->widthItem()->penWidth(), 0);
    }

    void shortListIsCompleted()
    {
        KvShapeSetPanel panel;
        // Only rows 0 and 1 are given. The panel must keep them, row 1 with its width of 1 % 9 =
        // 1, and complete the list up to row 24.
        QList<DefaultProperty> two = customPens().mid(0, 2);
        panel.setDefaultProperties(two);
        QCOMPARE(panel.defaultProperties().size(), 25);
        QCOMPARE(panel.defaultProperties()[1].width, 1);
        QCOMPARE(panel.defaultProperties()[24].color, defaultShapeColor(24));
    }
};

QTEST_MAIN(TestShapeSetPanel)
#include "tst_shapesetpanel.moc"
