// The exposure panels on their own: texts, enabling rules, the range rule
// and what reaches the signals for mouse, keyboard and setter moves.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <functional>
#include <memory>

#include "base/texttable.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvexpcontrols.h"
#include "panels/kvllexppanel.h"
#include "panels/kvnexppanel.h"
#include "support_panels.h"

// Runs the normal and low-light exposure panels without a camera: a test moves a control by
// setter, mouse state or key, then checks the widget's state and what the panel's signals carried.
// Qt Test runs initTestCase before the other slots and calls a slot once per row of the _data slot
// sharing its name. Each test builds its own panels, so no state passes between tests. Spies are
// mostly attached after the starting values are set, so their counts cover only the moves under
// test.
class TestExpPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kvtest::setUpProgram(); }

    void timeTexts_data();
    void timeTexts();
    void millisecondModeTimes();
    void targetFollowsRangeRule();
    void newRangeSendsTheValueAlone_data();
    void newRangeSendsTheValueAlone();
    void timeSliderMovesOnlyWhenTwoAway();
    void gainTexts();
    void autoExposureDisablesManualControls();
    void timeButtonNeedsEditPermission();
    void dragEmitsEveryPositionAndReleaseOrder();
    void keyboardAndPageStepsReachTheCamera_data();
    void keyboardAndPageStepsReachTheCamera();
    void gainFollowsAutoExposure();
    void lowLightBoxStaysDisabledUntilEnabled();
    void collapseSendsExposureNumber();
    void textsAreTranslated();
};

void TestExpPanels::timeTexts_data()
{
    // The column is 64 bits wide because the hour row, 3600000000, does not fit a signed 32-bit
    // int.
    QTest::addColumn<quint64>("us");
    QTest::addColumn<QString>("text");
    QTest::newRow("10 ms") << quint64(10000) << "10.00ms";
    QTest::newRow("1234 us") << quint64(1234) << "1.23ms";
    // 999 us is 0.999 ms, which two decimals round up to 1.00.
    QTest::newRow("999 us") << quint64(999) << "1.00ms";
    // Seconds alone do not split the text: 1.5 s stays 1500.00ms, while the 61.5 s row below gets
    // minute and second fields, with the remaining 500 ms after them.
    QTest::newRow("1.5 s") << quint64(1500000) << "1500.00ms";
    QTest::newRow("61.5 s") << quint64(61500000) << "01m01s500.00ms";
    // Hours appear here, and the zero fields after them are kept. The milliseconds are not padded
    // to three digits, hence s0.00ms.
    QTest::newRow("one hour") << quint64(3600000000ull) << "01h00m00s0.00ms";
}

void TestExpPanels::timeTexts()
{
    QFETCH(quint64, us);
    QFETCH(QString, text);
    // Called without a panel, so this checks the formatting alone; the block below checks that
    // both panels put the same text on their time button.
    QCOMPARE(KvExpPanel::timeText(us), text);
    // The panel setter is given an unsigned, so a time above 4294967295 us, about 71.6 minutes,
    // would be cut off by the cast. Such a row would test only the static function.
    if (us <= 0xffffffffu) {
        KvNExpPanel n(nullptr);
        n.setExpTimeText(unsigned(us));
        QCOMPARE(n.controls()->timeButton->text(), text);
        KvLLExpPanel ll(nullptr);
        ll.setExpTimeText(unsigned(us));
        QCOMPARE(ll.controls()->timeButton->text(), text);
    }
}

void TestExpPanels::millisecondModeTimes()
{
    KvNExpPanel n(nullptr);
    n.millisecondMode = true;
    // With the mode on, the number is taken as whole milliseconds: 5 gives 5.00ms, not 5 us.
    n.setExpTimeText(5);
    QCOMPARE(n.controls()->timeButton->text(), QStringLiteral("5.00ms"));
    // The low-light panel never reads the mode.
    KvLLExpPanel ll(nullptr);
    ll.millisecondMode = true;
    ll.setExpTimeText(5);
    // Here the 5 is still microseconds: 0.005 ms, shown as 0.01 after rounding to two decimals.
    QCOMPARE(ll.controls()->timeButton->text(), QStringLiteral("0.01ms"));
}

void TestExpPanels::targetFollowsRangeRule()
{
    // The range must follow the same rule in both states; only the signal depends on auto
    // exposure.
    for (bool autoOn : { true, false }) {
        KvNExpPanel n(nullptr);
        n.setAutoExpState(autoOn);
        QSignalSpy spy(&n, &KvExpPanel::valueAETgtChanged);
        // A minimum and maximum of 0, 0 mean that no range is given, so the slider must stand at
        // 16 to 220 and still take the value 50.
        n.setExpTarget(50, 0, 0);
        QCOMPARE(n.targetSlider()->minimum(), 16);
        QCOMPARE(n.targetSlider()->maximum(), 220);
        QCOMPARE(n.targetSlider()->value(), 50);
        QCOMPARE(n.targetValue()->text(), QStringLiteral("50"));
        QCOMPARE(spy.count(), autoOn ? 1 : 0);
        if (autoOn)
            QCOMPARE(spy.at(0).at(0).toInt(), 50);
        // The same target again is no change, so the count stays where it was even with auto
        // exposure on.
        n.setExpTarget(50, 0, 0);
        QCOMPARE(spy.count(), autoOn ? 1 : 0);
        // A real range replaces the standing one: the ends become 20 and 100, and 90 lies inside
        // them.
        n.setExpTarget(90, 20, 100);
        QCOMPARE(n.targetSlider()->minimum(), 20);
        QCOMPARE(n.targetSlider()->maximum(), 100);
    }
}

// A load gives a slider the camera's range with its value: the camera is
// sent that value and no position on the way to it (the old position
// clamped into the new range would reach the camera as a value of its own).
void TestExpPanels::newRangeSendsTheValueAlone_data()
{
    QTest::addColumn<QString>("slider");
    // Both lists are in the order of the setters' arguments: value, minimum, maximum. The sent
    // column lists every value the signal may carry during the second load, in order.
    QTest::addColumn<QList<int>>("before");   // value, min, max of the camera before
    QTest::addColumn<QList<int>>("after");    // of the camera loaded now
    QTest::addColumn<QList<int>>("sent");
    // The old 100 clamped into 600 to 5000 would be 600, so a setter that let the range change
    // through would send 600 and then 1000.
    QTest::newRow("gain above the old range") << "gain" << QList<int>{ 100, 100, 500 } << QList<int>{ 1000, 600, 5000 }
                                              << QList<int>{ 1000 };
    // The same from the other side: 300 clamped into 0 to 50 would send 50 before 20.
    QTest::newRow("gain below the old range") << "gain" << QList<int>{ 300, 100, 500 } << QList<int>{ 20, 0, 50 }
                                              << QList<int>{ 20 };
    QTest::newRow("gain within both") << "gain" << QList<int>{ 300, 100, 500 } << QList<int>{ 400, 0, 5000 }
                                      << QList<int>{ 400 };
    // The old 300 clamps to 600, which is also the new value. It must still be sent once: if the
    // clamp were merely silenced, setting 600 afterwards would be no change and the camera would
    // get nothing.
    QTest::newRow("gain at the old position clamped") << "gain" << QList<int>{ 300, 100, 500 }
                                                      << QList<int>{ 600, 600, 5000 } << QList<int>{ 600 };
    // Clamping -30 into 0 to 100 would give 0, a position that must not be sent ahead of 50.
    QTest::newRow("brightness") << "brightness" << QList<int>{ -30, -64, 64 } << QList<int>{ 50, 0, 100 }
                                << QList<int>{ 50 };
    QTest::newRow("gamma") << "gamma" << QList<int>{ 20, 20, 180 } << QList<int>{ 250, 100, 500 }
                           << QList<int>{ 250 };
    // 10 fits both ranges, so the slider's value does not change and a new range alone must send
    // nothing.
    QTest::newRow("same value, new range") << "brightness" << QList<int>{ 10, -64, 64 } << QList<int>{ 10, 0, 100 }
                                           << QList<int>{};
}

void TestExpPanels::newRangeSendsTheValueAlone()
{
    QFETCH(QString, slider);
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    QFETCH(QList<int>, sent);
    // Both panels are built for every row, though a row uses one of them. They are declared before
    // the setter and the spy, which refer to them and so must go first.
    KvNExpPanel exposure(nullptr);
    KvColorPanel colour(nullptr);
    // The setter, the spy and the slider are picked together by name, so that the steps below are
    // the same for all three controls.
    std::function<void(int, int, int)> set;
    std::unique_ptr<QSignalSpy> spy;
    QSlider* s = nullptr;
    if (slider == QLatin1String("gain")) {
        set = [&](int v, int lo, int hi) { exposure.setExpGain(v, lo, hi); };
        spy = std::make_unique<QSignalSpy>(&exposure, &KvExpPanel::valueExpGainChanged);
        s = exposure.controls()->gainSlider;
    } else if (slider == QLatin1String("brightness")) {
        set = [&](int v, int lo, int hi) { colour.setBrightness(v, lo, hi); };
        spy = std::make_unique<QSignalSpy>(&colour, &KvColorPanel::valueBriChanged);
        s = colour.slider(KvColorPanel::Brightness);
    } else {
        set = [&](int v, int lo, int hi) { colour.setGamma(v, lo, hi); };
        spy = std::make_unique<QSignalSpy>(&colour, &KvColorPanel::valueGamChanged);
        s = colour.slider(KvColorPanel::Gamma);
    }
    set(before[0], before[1], before[2]);
    QCOMPARE(s->value(), before[0]);
    // Drops whatever the first load sent, so that only the second one is compared.
    spy->clear();
    set(after[0], after[1], after[2]);
    QList<int> got;
    for (const QList<QVariant>& args : *spy)
        got << args.at(0).toInt();
    // Comparing the whole list, not just the last value, is what catches an extra position on the
    // way.
    QCOMPARE(got, sent);
    QCOMPARE(s->minimum(), after[1]);
    QCOMPARE(s->maximum(), after[2]);
    QCOMPARE(s->value(), after[0]);
}

void TestExpPanels::timeSliderMovesOnlyWhenTwoAway()
{
    KvNExpPanel n(nullptr);
    n.setAutoExpState(false);
    QSignalSpy spy(&n, &KvExpPanel::valueExpTimeChanged);
    // Gives the slider a real range first; the later calls pass 0, 0 and rely on it being kept.
    n.setExpTimeSlider(50, 1, 1000);
    QCOMPARE(n.expTimeSliderPos(), 50);
    // Positions up to one step away from 50 are ignored. The slider stays at 50 after each, so 49
    // is measured from 50 and not from the 51 before it.
    for (int p : { 50, 51, 49 }) {
        n.setExpTimeSlider(p, 0, 0);
        QCOMPARE(n.expTimeSliderPos(), 50);
    }
    // 52 is two away from 50 and is the first position to be taken over.
    n.setExpTimeSlider(52, 0, 0);
    QCOMPARE(n.expTimeSliderPos(), 52);
    QCOMPARE(n.controls()->timeSlider->maximum(), 1000);
    // Unlike the gain setter, this one sends nothing even with auto exposure off.
    QCOMPARE(spy.count(), 0);
}

void TestExpPanels::gainTexts()
{
    KvNExpPanel n(nullptr);
    KvLLExpPanel ll(nullptr);
    // The same number reads differently by panel: the normal one shows hundredths, 100 as 1.00 and
    // 5 as 0.05, while the low-light one shows the number itself with one decimal.
    n.showExpGainValue(100);
    ll.showExpGainValue(100);
    QCOMPARE(n.controls()->gainValue->text(), QStringLiteral("1.00"));
    QCOMPARE(ll.controls()->gainValue->text(), QStringLiteral("100.0"));
    n.showExpGainValue(5);
    ll.showExpGainValue(5);
    QCOMPARE(n.controls()->gainValue->text(), QStringLiteral("0.05"));
    QCOMPARE(ll.controls()->gainValue->text(), QStringLiteral("5.0"));
}

void TestExpPanels::autoExposureDisablesManualControls()
{
    KvNExpPanel n(nullptr);
    // Set before enableExpTime, and needed for the time button: without it the button would be off
    // at the end whatever auto exposure does.
    n.expTimeEditable = true;
    n.enableExpTime(true);
    n.enableExpGain(true);
    QSignalSpy spy(&n, &KvExpPanel::stateAEChanged);
    n.setAutoExpState(true);
    QCOMPARE(spy.count(), 1);
    // The signal carries a check state, not a bool: 2 is Qt::Checked and 0, expected further down,
    // is Qt::Unchecked.
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    QVERIFY(!n.controls()->timeSlider->isEnabled());
    QVERIFY(!n.controls()->gainSlider->isEnabled());
    QVERIFY(!n.controls()->timeButton->isEnabled());
    QVERIFY(n.targetSlider()->isEnabled());
    // Whatever the enable calls say while auto exposure is on.
    n.enableExpTime(true);
    n.enableExpGain(true);
    QVERIFY(!n.controls()->timeSlider->isEnabled());
    QVERIFY(!n.controls()->gainSlider->isEnabled());
    // Setting the state it already has must not send it again.
    n.setAutoExpState(true);
    QCOMPARE(spy.count(), 1);
    n.setAutoExpState(false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 0);
    // The manual controls come back without a further enable call, since they were enabled before
    // and during auto exposure. The target slider goes the other way.
    QVERIFY(n.controls()->timeSlider->isEnabled());
    QVERIFY(n.controls()->timeButton->isEnabled());
    QVERIFY(!n.targetSlider()->isEnabled());
}

void TestExpPanels::timeButtonNeedsEditPermission()
{
    KvNExpPanel n(nullptr);
    n.setAutoExpState(false);
    n.expTimeEditable = false;
    n.enableExpTime(true);
    // Permission to edit concerns the button only: the slider is usable without it.
    QVERIFY(n.controls()->timeSlider->isEnabled());
    QVERIFY(!n.controls()->timeButton->isEnabled());
    QSignalSpy edit(&n, &KvExpPanel::valueExpTimeEdit);
    n.expTimeEditable = true;
    // Called again after the field is set, so that the button's state is worked out with the new
    // permission.
    n.enableExpTime(true);
    QVERIFY(n.controls()->timeButton->isEnabled());
    // click() does nothing on a disabled button, so the check just above has to hold for the edit
    // request to arrive.
    n.controls()->timeButton->click();
    QCOMPARE(edit.count(), 1);
}

void TestExpPanels::dragEmitsEveryPositionAndReleaseOrder()
{
    KvNExpPanel n(nullptr);
    n.setAutoExpState(false);
    n.setExpTimeSlider(10, 1, 100);
    QSlider* s = n.controls()->timeSlider;
    QStringList order;
    QList<int> positions;
    connect(&n, &KvExpPanel::sliderPressed, [&] { order << "pressed"; });
    connect(&n, &KvExpPanel::sliderReleased, [&] { order << "released"; });
    connect(&n, &KvExpPanel::expTimeSliderReleased, [&] { order << "timeReleased"; });
    connect(&n, &KvExpPanel::valueExpTimeChanged, [&](int p) { positions << p; });
    // Holds the slider as the mouse would: Qt sends sliderPressed here and sliderReleased when it
    // is let go, and setValue in between reports each position. Starting from 10, the positions 11
    // to 14 are four changes.
    s->setSliderDown(true);
    for (int p = 11; p <= 14; ++p)
        s->setValue(p);
    s->setSliderDown(false);
    QCOMPARE(positions, (QList<int>{ 11, 12, 13, 14 }));
    // The general release must come before the one for the time slider; a receiver may rely on
    // that order.
    QCOMPARE(order, (QStringList{ "pressed", "released", "timeReleased" }));
    // A setter move while the slider is not held sends nothing.
    n.setExpTimeSlider(40, 0, 0);
    // Lets anything queued arrive before checking that nothing was sent.
    QCoreApplication::processEvents();
    QCOMPARE(positions.size(), 4);
}

void TestExpPanels::keyboardAndPageStepsReachTheCamera_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("right") << int(Qt::Key_Right) << 51;
    // Arrow keys move by the single step of 1, from the starting position of 50.
    QTest::newRow("left") << int(Qt::Key_Left) << 49;
    // Page up adds the page step that the test sets to 10, giving 60.
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 60;
    // End jumps to the maximum, which the test sets to 100.
    QTest::newRow("end") << int(Qt::Key_End) << 100;
}

void TestExpPanels::keyboardAndPageStepsReachTheCamera()
{
    QFETCH(int, key);
    QFETCH(int, expected);
    // Both kinds of panel go through the base class pointer, so the keyboard rule is checked as
    // one they share.
    for (bool lowLight : { false, true }) {
        std::unique_ptr<KvExpPanel> panel;
        if (lowLight)
            panel.reset(new KvLLExpPanel(nullptr));
        else
            panel.reset(new KvNExpPanel(nullptr));
        panel->setAutoExpState(false);
        panel->setExpTimeSlider(50, 1, 100);
        QSlider* s = panel->controls()->timeSlider;
        s->setPageStep(10);
        QList<int> positions;
        int releases = 0;
        connect(panel.get(), &KvExpPanel::valueExpTimeChanged, [&](int p) { positions << p; });
        connect(panel.get(), &KvExpPanel::expTimeSliderReleased, [&] {
            // A QCOMPARE in a lambda leaves only the lambda. On failure the counter is not raised,
            // so the wait below fails too.
            QCOMPARE(positions.size(), 1); // the position arrives first
            ++releases;
        });
        QTest::keyClick(s, Qt::Key(key));
        // The release may come after keyClick has returned, so this keeps running the event loop
        // until it does or the time is up.
        QTRY_COMPARE_WITH_TIMEOUT(releases, 1, kvtest::kFrameWaitMs);
        QCOMPARE(positions, QList<int>{ expected });
        // Under auto exposure the slider is disabled and nothing is sent.
        panel->setAutoExpState(true);
        QTest::keyClick(s, Qt::Key(key));
        QCoreApplication::processEvents();
        // Still 1, the release from the first key press, so the second press had no effect.
        QCOMPARE(releases, 1);
    }
}

void TestExpPanels::gainFollowsAutoExposure()
{
    KvNExpPanel n(nullptr);
    // Sets the range 100 to 500 and happens before the spy exists, so it is not counted. The later
    // calls pass 0, 0 and keep this range.
    n.setExpGain(100, 100, 500);
    n.setAutoExpState(false);
    QSignalSpy spy(&n, &KvExpPanel::valueExpGainChanged);
    // With auto exposure off, a setter move of the gain is sent on, and the label follows: 250
    // reads 2.50.
    n.setExpGain(250, 0, 0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(n.controls()->gainValue->text(), QStringLiteral("2.50"));
    // A key step applies like a drag.
    QTest::keyClick(n.controls()->gainSlider, Qt::Key_Right);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 251);
    n.setAutoExpState(true);
    // Under auto exposure the new gain is shown and stored but not sent, so the panel can follow
    // the camera without writing the value back to it.
    n.setExpGain(300, 0, 0);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(n.controls()->gainValue->text(), QStringLiteral("3.00"));
    QCOMPARE(n.expGain(), 300);
}

void TestExpPanels::lowLightBoxStaysDisabledUntilEnabled()
{
    KvLLExpPanel ll(nullptr);
    QVERIFY(!ll.lowLightBox()->isEnabled());
    QSignalSpy spy(&ll, &KvExpPanel::stateLLCChanged);
    // The state is taken and sent as 2, Qt::Checked, although the box is still disabled: enabling
    // and checking are separate.
    ll.setLowLightCompState(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    ll.enableLowLightComp(true);
    QVERIFY(ll.lowLightBox()->isEnabled());
    // The standard panel has no such box and ignores the calls.
    KvNExpPanel n(nullptr);
    QSignalSpy none(&n, &KvExpPanel::stateLLCChanged);
    n.enableLowLightComp(true);
    n.setLowLightCompState(true);
    QCOMPARE(none.count(), 0);
}

void TestExpPanels::collapseSendsExposureNumber()
{
    KvNExpPanel n(nullptr);
    QSignalSpy spy(&n, &KvExpPanel::expPanelHideStatusChanged);
    n.hideGroupBox();
    n.hideGroupBox();
    // Each call sends one signal, and its first argument is the number of the section, here
    // eHideExposure.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), int(eHideExposure));
}

void TestExpPanels::textsAreTranslated()
{
    KvNExpPanel n(nullptr);
    KvLLExpPanel ll(nullptr);
    QCOMPARE(n.title(), textById("ids_expandgain"));
    QVERIFY(!n.title().isEmpty());
    QVERIFY(!n.controls()->autoExp->text().isEmpty());
    QVERIFY(!ll.lowLightBox()->text().isEmpty());
    // Goes through every label in the panel, nested ones included, and fails if one shows a raw
    // text id. The message prints the label's text so that the id can be found.
    for (QLabel* l : n.findChildren<QLabel*>())
        QVERIFY2(!l->text().startsWith("ids_") && !l->text().startsWith("IDD_"), qPrintable(l->text()));
}

// Makes a main function that creates the application object and runs the slots. The moc file below
// is needed because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestExpPanels)
#include "tst_exppanels.moc"
