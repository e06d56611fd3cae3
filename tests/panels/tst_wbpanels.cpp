// The white-balance panels on their own: what each operation does per panel,
// the mode radios and what reaches the signals.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <memory>

#include "panels/kvawbpanel.h"
#include "panels/kvgainsliders.h"
#include "panels/kvrgbwbpanel.h"
#include "panels/kvroiwbpanel.h"
#include "panels/kvtwbpanel.h"
#include "support_panels.h"

// Drives the white-balance panels directly, with no camera or container behind them, through the
// setters of KvWBPanel and through clicks and keys on their child widgets. What comes back is read
// from the widgets and from signal spies. Each test builds its own panels, so nothing carries over
// from one to the next and a new panel's starting state is part of what is checked. Slots ending
// in _data fill a table whose rows Qt Test feeds one at a time to the slot of the same name
// without the suffix.
class TestWBPanels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds this slot by its name and runs it once before the first test.
    void initTestCase() { kvtest::setUpProgram(); }

    void temperatureSetterSendsOnce();
    void autoPanelStateDisablesTemperature();
    void regionPanelModes();
    void rgbPanelModeRadios();
    void variantOneGatesByRadio();
    void gainRangeSendsTheGainAlone_data();
    void gainRangeSendsTheGainAlone();
    void rgbPanelShowsTheModeInForce_data();
    void rgbPanelShowsTheModeInForce();
    void modeEventsPerPanel_data();
    void modeEventsPerPanel();
    void constantAnswers();
    void keyboardStepsSendGains();
    void collapseSendsWhiteBalanceNumber();
    void variantOneLaysOutRedAndBlueOnly();
};

void TestWBPanels::temperatureSetterSendsOnce()
{
    KvTWBPanel t(nullptr);
    QSignalSpy spy(&t, &KvWBPanel::valueWBTempChanged);
    // Zero for both limits must not become the slider's range: 0 to 0 would clamp 5000 to 0, while
    // the checks expect 2000 to 15000.
    t.setTemp(5000, 0, 0);
    QCOMPARE(t.tempSlider()->minimum(), 2000);
    QCOMPARE(t.tempSlider()->maximum(), 15000);
    QCOMPARE(t.temp(), 5000);
    QCOMPARE(t.tempValue()->text(), QStringLiteral("5000"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 5000);
    // Repeating the value in force must stay silent, so the count is still 1.
    t.setTemp(5000, 0, 0);
    QCOMPARE(spy.count(), 1);
    QSignalSpy tint(&t, &KvWBPanel::valueWBTintChanged);
    t.setTint(1500, 0, 0);
    QCOMPARE(tint.count(), 1);
    QCOMPARE(t.tintValue()->text(), QStringLiteral("1500"));
}

void TestWBPanels::autoPanelStateDisablesTemperature()
{
    KvAWBPanel a(nullptr);
    QVERIFY(!a.autoBox()->isEnabled());
    a.enableAutoWB(true);
    QVERIFY(a.autoBox()->isEnabled());
    QSignalSpy spy(&a, &KvWBPanel::stateAutoWBChanged);
    // A state other than 0 counts as on, and the signal carries the box's state rather than the
    // number given: 2 goes in and 1 comes out.
    a.setAutoWBState(2);
    QVERIFY(a.autoBox()->isChecked());
    QVERIFY(a.isAutoWB());
    QVERIFY(!a.tempSlider()->isEnabled());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    // Going from 2 to 1 leaves the box checked, so there is no change to send; only the 0 below
    // adds a second signal.
    a.setAutoWBState(1);
    QCOMPARE(spy.count(), 1);
    a.setAutoWBState(0);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 0);
    QVERIFY(a.tempSlider()->isEnabled());
}

void TestWBPanels::regionPanelModes()
{
    KvROIWBPanel r(nullptr);
    r.show();
    // A new region panel has no mode chosen, unlike the RGB panel, which starts in global mode.
    QVERIFY(!r.globalRadio()->isChecked() && !r.manualRadio()->isChecked() && !r.regionRadio()->isChecked());
    QSignalSpy spy(&r, &KvWBPanel::stateAutoWBChanged);
    r.regionRadio()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), int(eWbRegion));
    QVERIFY(r.isRoiMode());
    for (int c = 0; c < 3; ++c)
        QVERIFY(!r.gainSlider(c)->isEnabled());
    // Changing radios switches one off and another on, but may send only the mode switched on. The
    // final count of 2 for two clicks proves it.
    r.manualRadio()->click();
    QCOMPARE(spy.at(1).at(0).toInt(), int(eWbManual));
    QVERIFY(r.isModeSelected());
    for (int c = 0; c < 3; ++c)
        QVERIFY(r.gainSlider(c)->isEnabled());
    r.setAutoWBState(3);
    QVERIFY(r.globalRadio()->isChecked());
    QVERIFY(!r.manualRadio()->isChecked() && !r.regionRadio()->isChecked());
    QCOMPARE(spy.count(), 2); // set from code: no click
}

void TestWBPanels::rgbPanelModeRadios()
{
    KvRGBWBPanel p(nullptr, true);
    p.show();
    QVERIFY(p.globalRadio()->isChecked());
    QSignalSpy spy(&p, &KvWBPanel::wbMode);
    // Global is checked at the start, so manual is clicked first to make both clicks real changes
    // of mode.
    p.manualRadio()->click();
    p.globalRadio()->click();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), int(eWbManual));
    QCOMPARE(spy.at(1).at(0).toInt(), int(eWbGlobal));
    // None of the mode calls from here on may emit; the count at the end still holds only the two
    // clicks.
    p.setWBMode(eWbManual);
    QVERIFY(p.manualRadio()->isChecked());
    p.setWBMode(eWbRegion);
    QVERIFY(p.regionRadio()->isChecked());
    p.setWBMode(eWbGlobal);
    QVERIFY(p.globalRadio()->isChecked());
    // A value outside the three modes used above must leave the panel on global.
    p.setWBMode(eWbMode(7));
    QVERIFY(p.globalRadio()->isChecked());
    QCOMPARE(spy.count(), 2);
}

void TestWBPanels::variantOneGatesByRadio()
{
    KvRGBWBPanel v1(nullptr, true);
    KvRGBWBPanel v0(nullptr, false);
    // Both panels get identical calls, so the differences checked below come from the constructor
    // flag alone.
    for (KvRGBWBPanel* p : { &v0, &v1 }) {
        p->enableR(true);
        p->enableWBDefault(true);
    }
    QVERIFY(!v1.gainSlider(KvGainSliders::Red)->isEnabled());
    QVERIFY(!v1.defaultsButton()->isEnabled());
    QVERIFY(v0.gainSlider(KvGainSliders::Red)->isEnabled());
    QVERIFY(v0.defaultsButton()->isEnabled());
    // In variant 1 the radio decides whether an enable call takes effect: manual lets the gains
    // through, region the defaults button. The calls are repeated after each mode change because
    // the earlier ones were made in global mode.
    v1.setWBMode(eWbManual);
    v1.enableR(true);
    QVERIFY(v1.gainSlider(KvGainSliders::Red)->isEnabled());
    v1.setWBMode(eWbRegion);
    v1.enableWBDefault(true);
    QVERIFY(v1.defaultsButton()->isEnabled());
}

void TestWBPanels::gainRangeSendsTheGainAlone_data()
{
    // A load gives a gain slider the camera's range with the gain: the
    // camera is sent that gain, and no position on the way to it.
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    // The whole sequence of sent values is compared, so an extra position on the way fails the row
    // even when the last value is right.
    QTest::addColumn<QList<int>>("sent");
    QTest::newRow("rgb, above the old range") << 0 << 128 << 0 << 255 << QList<int>{128};
    QTest::newRow("rgb, within both ranges") << 0 << 18 << 0 << 63 << QList<int>{18};
    // The gain is clamped to the new range before it is sent: 300 with 0 to 255 gives 255.
    QTest::newRow("rgb, past the new range") << 0 << 300 << 0 << 255 << QList<int>{255};
    // Red reads -101 on a new panel, so a minimum of 0 alone already moves the slider to 0.
    // Setting 0 is then no change for QSlider, yet one 0 must still be sent.
    QTest::newRow("rgb, at the old position clamped") << 0 << 0 << 0 << 255 << QList<int>{0};
    QTest::newRow("region panel") << 1 << 128 << 0 << 255 << QList<int>{128};
}

void TestWBPanels::gainRangeSendsTheGainAlone()
{
    QFETCH(int, panel);
    QFETCH(int, value);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QList<int>, sent);
    // Owns the panel through its base class; red points to a child widget that goes with it, and
    // is fetched while the concrete type is still known.
    std::unique_ptr<KvWBPanel> p;
    QSlider* red = nullptr;
    if (panel == 0) {
        auto* rgb = new KvRGBWBPanel(nullptr, false);
        red = rgb->gainSlider(KvGainSliders::Red);
        p.reset(rgb);
    } else {
        auto* roi = new KvROIWBPanel(nullptr);
        red = roi->gainSlider(KvGainSliders::Red);
        p.reset(roi);
    }
    QSignalSpy spy(p.get(), &KvWBPanel::valueWBRChanged);
    p->setR(value, min, max);
    QList<int> got;
    for (const QList<QVariant>& args : spy)
        got << args.at(0).toInt();
    QCOMPARE(got, sent);
    QCOMPARE(red->minimum(), min);
    QCOMPARE(red->maximum(), max);
    QCOMPARE(red->value(), sent.last());
}

void TestWBPanels::rgbPanelShowsTheModeInForce_data()
{
    // The camera's automatic white balance as the container passes it at a
    // load and with event 12; the panel starts in global mode.
    QTest::addColumn<bool>("variant");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("manualChecked");
    QTest::addColumn<bool>("gainsOn");
    QTest::addColumn<bool>("wbOn");
    QTest::newRow("variant 1, off: manual") << true << 0 << true << true << true;
    QTest::newRow("variant 1, on: global") << true << 1 << false << false << false;
    QTest::newRow("variant 1, another value: global") << true << 5 << false << false << false;
    // Variant 0 keeps its global radio checked even for state 0, and its gains stay as the enable
    // calls left them.
    QTest::newRow("variant 0 shows no mode") << false << 0 << false << true << true;
}

void TestWBPanels::rgbPanelShowsTheModeInForce()
{
    QFETCH(bool, variant);
    QFETCH(int, state);
    QFETCH(bool, manualChecked);
    QFETCH(bool, gainsOn);
    QFETCH(bool, wbOn);
    KvRGBWBPanel p(nullptr, variant);
    p.show();
    // Loaded as the container loads it: gains supported, then the state.
    p.enableR(true);
    p.enableG(true);
    p.enableB(true);
    QSignalSpy modes(&p, &KvWBPanel::wbMode);
    p.setAutoWBState(state);
    QCOMPARE(p.manualRadio()->isChecked(), manualChecked);
    QCOMPARE(p.globalRadio()->isChecked(), !manualChecked);
    QCOMPARE(p.gainSlider(KvGainSliders::Red)->isEnabled(), gainsOn);
    QCOMPARE(p.gainSlider(KvGainSliders::Blue)->isEnabled(), gainsOn);
    QCOMPARE(p.wbButton()->isEnabled(), wbOn);
    // Only variant 1 is held to a disabled defaults button; for variant 0 this passes either way.
    QVERIFY(!p.defaultsButton()->isEnabled() || !variant);
    QCOMPARE(modes.count(), 0); // set from code: no click
}

void TestWBPanels::modeEventsPerPanel_data()
{
    // The container answers a white-balance mode report with enable calls;
    // what each panel shows for them.
    QTest::addColumn<int>("panel");
    // Panels 0 and 1 are the RGB panel without and with the variant flag, and 2 is the region
    // panel, for which wbOn is not compared.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("redOn");
    QTest::addColumn<bool>("wbOn");
    QTest::addColumn<bool>("defaultsOn");
    QTest::newRow("rgb0 manual") << 0 << int(eWbManual) << true << true << false;
    // The global branch makes no call for the defaults button, so this expects its starting state,
    // disabled.
    QTest::newRow("rgb0 global") << 0 << int(eWbGlobal) << false << false << false;
    QTest::newRow("rgb0 region") << 0 << int(eWbRegion) << false << false << true;
    QTest::newRow("rgb1 region radio off") << 1 << int(eWbRegion) << false << false << false;
    // The region panel's defaults button goes with the gains here, against the enableWBDefault
    // argument: on after false in manual, off after true in region.
    QTest::newRow("roi manual") << 2 << int(eWbManual) << true << false << true;
    QTest::newRow("roi region") << 2 << int(eWbRegion) << false << false << false;
}

void TestWBPanels::modeEventsPerPanel()
{
    QFETCH(int, panel);
    QFETCH(int, mode);
    QFETCH(bool, redOn);
    QFETCH(bool, wbOn);
    QFETCH(bool, defaultsOn);
    std::unique_ptr<KvWBPanel> p;
    QSlider* red = nullptr;
    QPushButton* wb = nullptr;
    QPushButton* defaults = nullptr;
    if (panel < 2) {
        auto* rgb = new KvRGBWBPanel(nullptr, panel == 1);
        red = rgb->gainSlider(KvGainSliders::Red);
        wb = rgb->wbButton();
        defaults = rgb->defaultsButton();
        p.reset(rgb);
    } else {
        auto* roi = new KvROIWBPanel(nullptr);
        red = roi->gainSlider(KvGainSliders::Red);
        defaults = roi->defaultsButton();
        p.reset(roi);
    }
    switch (mode) {
    case eWbManual:
        p->enableB(true);
        p->enableR(true);
        p->enableWBModeCtrl(true);
        p->enableWBDefault(false);
        break;
    case eWbGlobal:
        p->enableB(false);
        p->enableR(false);
        p->enableWBButton(false);
        break;
    default:
        p->enableB(false);
        p->enableR(false);
        p->enableWBModeCtrl(false);
        p->enableWBDefault(true);
        break;
    }
    // Set only after the enable calls, so those met the panel in its starting global mode and
    // enableWBDefault(true) must have had no effect.
    if (panel == 1)
        p->setWBMode(eWbManual); // variant 1 in manual mode would enable the gains
    QCOMPARE(red->isEnabled(), panel == 1 ? false : redOn);
    if (wb)
        QCOMPARE(wb->isEnabled(), wbOn);
    QCOMPARE(defaults->isEnabled(), defaultsOn);
}

void TestWBPanels::constantAnswers()
{
    KvRGBWBPanel rgb(nullptr, false);
    KvTWBPanel t(nullptr);
    KvAWBPanel a(nullptr);
    KvROIWBPanel roi(nullptr);
    // A panel answers 0 for a value it does not offer.
    QCOMPARE(rgb.temp(), 0);
    QCOMPARE(t.r(), 0);
    QCOMPARE(a.tint(), 0);
    QCOMPARE(rgb.r(), -101);
    QCOMPARE(rgb.g(), -112);
    QCOMPARE(rgb.b(), -95);
    for (KvWBPanel* p : std::initializer_list<KvWBPanel*>{ &rgb, &t, &a })
        QVERIFY(p->isRoiMode());
    // The region panel answers from its radios, and none is checked yet; the other three say true
    // without any choice.
    QVERIFY(!roi.isRoiMode());
    QVERIFY(t.isModeSelected() && a.isModeSelected());
    QVERIFY(!rgb.isModeSelected());
    QVERIFY(!t.isAutoWB() && !rgb.isAutoWB());
}

void TestWBPanels::keyboardStepsSendGains()
{
    KvRGBWBPanel rgb(nullptr, false);
    QSignalSpy spy(&rgb, &KvWBPanel::valueWBBChanged);
    // A key press takes the user's path through the slider instead of a setter. The step size is
    // left open by comparing the signal and the label with b().
    QTest::keyClick(rgb.gainSlider(KvGainSliders::Blue), Qt::Key_PageUp);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), rgb.b());
    QCOMPARE(rgb.gainValue(KvGainSliders::Blue)->text(), QString::number(rgb.b()));
    KvTWBPanel t(nullptr);
    QSignalSpy temp(&t, &KvWBPanel::valueWBTempChanged);
    QTest::keyClick(t.tempSlider(), Qt::Key_Left);
    QCOMPARE(temp.count(), 1);
    // One step down from the starting temperature; with a step of 1 that start is 6503.
    QCOMPARE(temp.at(0).at(0).toInt(), 6502);
}

void TestWBPanels::collapseSendsWhiteBalanceNumber()
{
    KvROIWBPanel r(nullptr);
    QSignalSpy spy(&r, &KvWBPanel::wbPanelHideStatusChanged);
    r.hideGroupBox();
    QCOMPARE(spy.count(), 1);
    // The argument tells the receiver which section was collapsed.
    QCOMPARE(spy.at(0).at(0).toInt(), int(eHideWhiteBalance));
}

void TestWBPanels::variantOneLaysOutRedAndBlueOnly()
{
    KvRGBWBPanel v1(nullptr, true);
    KvRGBWBPanel v0(nullptr, false);
    // A child widget counts as visible only once its window is shown; without this the checks for
    // hidden widgets would pass for the wrong reason.
    v1.show();
    v0.show();
    QVERIFY(v1.gainSlider(KvGainSliders::Red)->isVisible());
    QVERIFY(!v1.gainSlider(KvGainSliders::Green)->isVisible());
    QVERIFY(v1.globalRadio()->isVisible());
    // Hidden in variant 1, though setWBMode can still check it from code.
    QVERIFY(!v1.regionRadio()->isVisible());
    QVERIFY(v0.gainSlider(KvGainSliders::Green)->isVisible());
    QVERIFY(!v0.globalRadio()->isVisible());
}

// Supplies main with an application object. The moc include after it is needed because a class
// with Q_OBJECT is defined in this source file itself.
QTEST_MAIN(TestWBPanels)
#include "tst_wbpanels.moc"
