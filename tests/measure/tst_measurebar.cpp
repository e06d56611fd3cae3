/*
 * Builds a new measure bar in each test, works it through its actions and setters, and checks what
 * it emits and which state its combos and buttons end in. Signal spies record the emissions, and a
 * helper turns the recorded clicks back into action ids so that a whole click sequence compares as
 * one list. English texts go in before the first test because the tests compare shown strings such
 * as "Burn Mode". The bars share nothing else, so the tests can run in any order.
 */
#include <QActionGroup>
#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

#include "base/kvaction.h"
#include "measure/kvmeasurebar.h"
#include "support_measurehost.h"

class TestMeasureBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installEnglishTexts(); }
    void toolIdsFollowTheMenus();
    void toolOrderAndIds();
    void comboIndexesAreClamped_data();
    void comboIndexesAreClamped();
    void magnifyRefillKeepsOrFallsBack();
    void layerToggles();
    void enablingGroups();
};

namespace {

// Reads argument 0 of each emission in the order it came, so the length of the list is also the
// number of clicks.
QList<eActType> clickedIds(const QSignalSpy& spy)
{
    QList<eActType> ids;
    for (const QList<QVariant>& args : spy)
        ids << args.at(0).value<eActType>();
    return ids;
}

} // namespace

void TestMeasureBar::toolIdsFollowTheMenus()
{
    KvMeasureBar bar;
    QSignalSpy spy(&bar, &KvMeasureBar::clicked);
    const QList<QAction*> tools = bar.toolActions();
    // 11 is a place on the bar, not an id; the order test finds id 16 there.
    auto* circle = qobject_cast<KvAction*>(tools.at(11));
    QVERIFY(circle && circle->group());
    // The three-point circle from the menu, then the circle button again.
    circle->group()->actions().at(2)->trigger();
    // The button keeps the menu's last choice, so this click reports eAct3PtCircle a second time.
    circle->trigger();
    tools.at(0)->trigger();
    QCOMPARE(clickedIds(spy), (QList<eActType>{ eAct3PtCircle, eAct3PtCircle, eActSelect }));
    QVERIFY(tools.at(0)->isChecked());
    QVERIFY(!circle->isChecked());

    // Makes the circle the checked tool again so that checkSelectTool has something to change.
    // This is the fourth click, after the three compared above.
    circle->trigger();
    bar.checkSelectTool();
    QVERIFY(tools.at(0)->isChecked());
    QCOMPARE(spy.size(), 4); // checking the select tool emits nothing
}

void TestMeasureBar::toolOrderAndIds()
{
    KvMeasureBar bar;
    // Ids in bar order, which is not number order: 4 comes before 2, and some numbers are absent.
    const QList<int> expected = { 0, 1, 4, 2, 5, 8, 10, 12, 13, 14, 15, 16, 19, 21, 22, 23 };
    QList<int> ids;
    for (QAction* a : bar.toolActions()) {
        QVERIFY(a->isCheckable());
        ids << qobject_cast<KvAction*>(a)->id();
    }
    QCOMPARE(ids, expected);
    // The delete-all action exists but is not on the bar.
    QVERIFY(!bar.actions().contains(bar.deleteAllAction()));
    QVERIFY(bar.actions().contains(bar.exportAction()));
    QVERIFY(!bar.isEnabled());
}

void TestMeasureBar::comboIndexesAreClamped_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("magnify");
    // The last valid index is 6 for the seven units, and 3 for the magnifications: three
    // calibrations after one fixed entry. So 99 becomes 6 and 3, while -3 becomes 0 in both.
    QTest::newRow("below") << -3 << 0 << 0;
    QTest::newRow("inside") << 2 << 2 << 2;
    QTest::newRow("above") << 99 << 6 << 3;
}

void TestMeasureBar::comboIndexesAreClamped()
{
    QFETCH(int, asked);
    QFETCH(int, unit);
    QFETCH(int, magnify);
    KvMeasureBar bar;
    bar.setMagnifyList({ { "4X", 1e5, 2 }, { "10X", 2e5, 2 }, { "20X", 4e5, 2 } });
    bar.setCurUnitIndex(asked);
    bar.setCurMagnifyIndex(asked);
    QCOMPARE(bar.unitCombo()->count(), 7);
    QCOMPARE(bar.unitCombo()->currentIndex(), unit);
    QCOMPARE(bar.magnifyCombo()->currentIndex(), magnify);
}

void TestMeasureBar::magnifyRefillKeepsOrFallsBack()
{
    KvMeasureBar bar;
    QList<Calibration> five;
    for (int i = 0; i < 5; ++i)
        five << Calibration{ QString("M%1").arg(i), 1000.0 * (i + 1), 2 };
    bar.setMagnifyList(five);
    // Entry 0 is "NA", so the five calibrations sit at 1 to 5 and index 5 is M4.
    bar.setCurMagnifyIndex(5);
    QCOMPARE(bar.magnifyCombo()->currentText(), QString("M4"));

    QSignalSpy spy(&bar, &KvMeasureBar::curMagnifyChanged);
    // "NA", M0 and M1 remain. Index 5 is gone, so the choice falls back to the last entry, 2.
    // Refilling may emit more than once, so just the last report is compared.
    bar.setMagnifyList(five.mid(0, 2));
    QCOMPARE(bar.magnifyCombo()->count(), 3);
    QCOMPARE(bar.magnifyCombo()->currentIndex(), 2);
    QVERIFY(!spy.isEmpty());
    QCOMPARE(spy.last().at(0).toInt(), 2);

    bar.setMagnifyList({});
    QCOMPARE(bar.magnifyCombo()->count(), 1);
    QCOMPARE(bar.magnifyCombo()->currentText(), QString("NA"));
}

void TestMeasureBar::layerToggles()
{
    KvMeasureBar bar;
    QSignalSpy spy(&bar, &KvMeasureBar::saveWithLayer);
    bar.setResultActionsEnabled(true);
    bar.layerAction()->trigger();
    QCOMPARE(bar.layerAction()->toolTip(), QString("Burn Mode"));
    bar.layerAction()->trigger();
    QCOMPARE(spy.size(), 2);
    // The layer mode starts on, so the first trigger reports false and the second true.
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QCOMPARE(spy.at(1).at(0).toBool(), true);
    // Setting the mode from code updates the state and the tooltip but emits nothing, so the count
    // stays at 2.
    bar.setLayerMode(false);
    QCOMPARE(spy.size(), 2);
    QVERIFY(!bar.layerMode());
    QCOMPARE(bar.layerAction()->toolTip(), QString("Burn Mode"));
}

void TestMeasureBar::enablingGroups()
{
    KvMeasureBar bar;
    bar.setToolsEnabled(false);
    for (QAction* a : bar.toolActions())
        QVERIFY(!a->isEnabled());
    // The bar itself starts disabled, which would make isEnabled() false for its children in any
    // case. isEnabledTo(&bar) leaves the bar's own state out.
    QVERIFY(!bar.unitCombo()->isEnabledTo(&bar));
    QVERIFY(!bar.calibrationAction()->isEnabled());
    QVERIFY(!bar.exportAction()->isEnabled());
    // Turning the tools off took the export action with it, but the result actions can come back
    // while the tools stay off.
    bar.setResultActionsEnabled(true);
    QVERIFY(bar.exportAction()->isEnabled());
    QVERIFY(bar.deleteAllAction()->isEnabled());
    bar.setToolsEnabled(true);
    QVERIFY(bar.magnifyCombo()->isEnabledTo(&bar));
    QVERIFY(bar.scaleBarAction()->isEnabled());
}

QTEST_MAIN(TestMeasureBar)
#include "tst_measurebar.moc"
