// The dark-field, cooling and miscellaneous panels on their own.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include "panels/kvdfcpanel.h"
#include "panels/kvmiscpanel.h"
#include "panels/kvtecpanel.h"
#include "support_panels.h"

// Each test builds one panel without a parent, drives it through its setters or its widgets, and
// counts the signals with QSignalSpy. Several setters emit the same signals as a user's action, so
// it matters whether a spy is created before or after a setter call.
class TestDfcTecMisc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kvtest::setUpProgram(); }

    void dfcStartsDisabledAndReports();
    void dfcProgressText();
    void tecTemperatureInTenths_data();
    void tecTemperatureInTenths();
    void tecSwitchEmitsPerToggle();
    void fanZeroSwitchesCoolerOff();
    void enableTecLeavesTargetToTheRadio();
    void applySendsTheTarget();
    void miscSetters();
    void miscDefaults();
};

void TestDfcTecMisc::dfcStartsDisabledAndReports()
{
    KvDfcPanel p(nullptr);
    QVERIFY(!p.enableBox()->isEnabled());
    QCOMPARE(p.frameCount(), 10);
    QCOMPARE(p.frameSpin()->minimum(), 1);
    QCOMPARE(p.frameSpin()->maximum(), 99);
    QSignalSpy capture(&p, &KvDfcPanel::clickedDfcCapture);
    QSignalSpy status(&p, &KvDfcPanel::dfcStatusChanged);
    // The capture button works while the enable box is still disabled; a click on a disabled
    // button would do nothing.
    p.captureButton()->click();
    QCOMPARE(capture.count(), 1);
    p.enableDfc(true);
    p.show();
    // The box starts unchecked, so this click turns it on and reports true. It needs
    // enableDfc(true) first.
    p.enableBox()->click();
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toBool(), true);
    // Changing the state from the program is reported just like a click, here as the second
    // signal.
    p.setDfcState(false);
    QCOMPARE(status.count(), 2);
    QCOMPARE(status.at(1).at(0).toBool(), false);
    p.setCaptureText(QStringLiteral("Stop"));
    QCOMPARE(p.captureButton()->text(), QStringLiteral("Stop"));
    p.setStatusText(QStringLiteral(" "));
    QCOMPARE(p.statusLabel()->text(), QStringLiteral(" "));
}

void TestDfcTecMisc::dfcProgressText()
{
    // The text is the frame number, then the total, with no panel needed to build it.
    QCOMPARE(KvDfcPanel::progressText(1, 10), QStringLiteral("1 / 10"));
    QCOMPARE(KvDfcPanel::progressText(9, 10), QStringLiteral("9 / 10"));
}

void TestDfcTecMisc::tecTemperatureInTenths_data()
{
    // The value and its range go in as tenths; the spin box shows whole units. A minimum and
    // maximum that are both 0 mean that no range is given, and the spin box stays at -30 to 40.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    // -155 tenths become -15, not -16: the fraction is dropped towards zero.
    QTest::newRow("negative, no range") << -155 << 0 << 0 << -15 << -30 << 40;
    QTest::newRow("with range") << 250 << -300 << 400 << 25 << -30 << 40;
    QTest::newRow("narrow range") << 50 << -100 << 100 << 5 << -10 << 10;
    // 900 tenths are 90, above the maximum of 40, so 40 is shown.
    QTest::newRow("clamped") << 900 << 0 << 0 << 40 << -30 << 40;
}

void TestDfcTecMisc::tecTemperatureInTenths()
{
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, shown);
    QFETCH(int, lo);
    QFETCH(int, hi);
    KvTecPanel p(nullptr);
    p.setTecTemp(value, min, max);
    QCOMPARE(p.targetSpin()->value(), shown);
    QCOMPARE(p.targetSpin()->minimum(), lo);
    QCOMPARE(p.targetSpin()->maximum(), hi);
}

void TestDfcTecMisc::tecSwitchEmitsPerToggle()
{
    KvTecPanel p(nullptr);
    p.show();
    // Sets the target to -5 (-50 tenths), the number expected in the signals below.
    p.setTecTemp(-50, 0, 0);
    QSignalSpy spy(&p, &KvTecPanel::tecStatusChanged);
    // Neither checked: one toggle, one report.
    p.setTecState(false);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QVERIFY(!p.targetSpin()->isEnabled());
    spy.clear();
    p.onRadio()->click();
    // Clicking on toggles two radio buttons, off to unchecked and on to checked, and each toggle
    // emits a report. Both already carry the final state and the target.
    QCOMPARE(spy.count(), 2);
    for (const QList<QVariant>& s : spy) {
        QCOMPARE(s.at(0).toBool(), true);
        QCOMPARE(s.at(1).toInt(), -5);
    }
    QVERIFY(p.targetSpin()->isEnabled() && p.applyButton()->isEnabled());
    spy.clear();
    p.setTecState(false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    // When the cooler is off the reported target is 0, although the target was set to -5.
    QCOMPARE(spy.at(1).at(1).toInt(), 0);
}

void TestDfcTecMisc::fanZeroSwitchesCoolerOff()
{
    KvTecPanel p(nullptr);
    p.show();
    p.setFanLevel(2, 0, 3);
    p.setTecState(true);
    QStringList order;
    // Connected after the setup calls, so the list holds only what the key press causes, in order
    // of emission.
    connect(&p, &KvTecPanel::tecStatusChanged, [&](bool on, int) { order << (on ? "on" : "off"); });
    connect(&p, &KvTecPanel::fanSpeedLevelChanged, [&](int l) { order << QString("fan%1").arg(l); });
    // Home moves the slider from 2 to its minimum, 0. The cooler goes off first, with one report
    // for each of the two radio buttons, and the fan level follows.
    QTest::keyClick(p.fanSlider(), Qt::Key_Home);
    QCOMPARE(order, (QStringList{ "off", "off", "fan0" }));
    QVERIFY(p.offRadio()->isChecked());
    order.clear();
    // The 0, 0 range leaves the slider's 0 to 3 in place, so 3 is accepted. Raising the fan does
    // not turn the cooler on again: only the fan reports.
    p.setFanLevel(3, 0, 0);
    QCOMPARE(order, QStringList{ "fan3" });
}

void TestDfcTecMisc::enableTecLeavesTargetToTheRadio()
{
    KvTecPanel p(nullptr);
    p.show();
    p.setTecState(false);
    // Enabling the cooler frees the radio buttons, but the target stays disabled while off is
    // selected. Disabling it below locks everything, even with on selected.
    p.enableTec(true);
    QVERIFY(p.onRadio()->isEnabled());
    QVERIFY(!p.targetSpin()->isEnabled());
    p.setTecState(true);
    QVERIFY(p.targetSpin()->isEnabled());
    p.enableTec(false);
    QVERIFY(!p.targetSpin()->isEnabled() && !p.applyButton()->isEnabled() && !p.onRadio()->isEnabled());
}

void TestDfcTecMisc::applySendsTheTarget()
{
    KvTecPanel p(nullptr);
    p.show();
    p.setTecState(true);
    p.targetSpin()->setValue(-12);
    // Created after the target is set, so the one signal counted comes from the apply button.
    QSignalSpy spy(&p, &KvTecPanel::tecTempChanged);
    p.applyButton()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), -12);
}

void TestDfcTecMisc::miscSetters()
{
    KvMiscPanel p(nullptr);
    p.setDenoise(0, 0, 10);
    QSignalSpy spy(&p, &KvMiscPanel::valueDenoiseChanged);
    // The range 0 to 10 from the first call survives the 0, 0 here, so 5 fits and is reported
    // once. Setting 5 again changes nothing and emits nothing.
    p.setDenoise(5, 0, 0);
    QCOMPARE(p.denoiseSlider()->value(), 5);
    QCOMPARE(p.denoiseValue()->text(), QStringLiteral("5"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 5);
    p.setDenoise(5, 0, 0);
    QCOMPARE(spy.count(), 1);
    QSignalSpy sharp(&p, &KvMiscPanel::valueSharpnessChanged);
    p.setSharpness(40, 0, 500);
    QTest::keyClick(p.sharpnessSlider(), Qt::Key_Right);
    // One signal comes from the setter and one from the Right key, which moves the slider from 40
    // to 41.
    QCOMPARE(sharp.count(), 2);
    QCOMPARE(p.sharpnessValue()->text(), QStringLiteral("41"));
    p.enableSharpness(false);
    QVERIFY(!p.sharpnessSlider()->isEnabled());
}

void TestDfcTecMisc::miscDefaults()
{
    KvMiscPanel p(nullptr);
    QSignalSpy spy(&p, &KvMiscPanel::clickedMiscDefault);
    // The button passes the request on as a single signal.
    p.defaultsButton()->click();
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestDfcTecMisc)
#include "tst_dfctecmisc.moc"
