/*
 * Runs the panels and dialogs as plain widgets with no camera behind them, then checks widget
 * states, displayed texts and the signals caught by QSignalSpy. A panel test builds its panel on
 * the stack under one shared parent widget, feeds it through setters or simulated clicks, and
 * reads the outcome back through accessors. A test with a companion data function runs once per
 * row of that table. The customer panel also passes values from one instance to the next through
 * the program settings, so in its tests the order of storing, building, destroying and clearing
 * matters.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "base/texttable.h"
#include "panels/kvexptimeeditdialog.h"
#include "panels/kvncapturepanel.h"
#include "panels/kvoemcapturepanel_morwen.h"
#include "panels/kvtimerdialog.h"
#include "panels/kvtriggerpanel.h"
#include "support_panels.h"
#include "tests/support/programsettings.h"

// The capture panels, the exposure-time entry and the wait dialog on their
// own: what each operation does to the controls and which signals leave.
class TestCapturePanels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds this slot by its name and runs it once, ahead of the test functions.
    void initTestCase();

    // Qt Test pairs a table with its test purely by the _data suffix. Renaming one without the
    // other leaves the test without its rows, and QFETCH then has no data to read.
    void standardItems_data();
    void standardItems();
    void standardQueriesAnswerNothing();
    void resolutionBoxesSignalLikeAUser();
    void buttonsAndShortcutsSendClicks();
    void recordButtonShowsTheRecordingState();

    void triggerItems_data();
    void triggerItems();
    void triggerTimeUnits_data();
    void triggerTimeUnits();
    void triggerTimeTotalOfTheBoxes();
    void triggerSourcesAndTheirControls();
    void triggerSourceOfAShortList_data();
    void triggerSourceOfAShortList();
    void triggerButtonsToggleOneRun();
    void triggerSettersSignalAsAUserWould();
    void triggerTexts_data();
    void triggerTexts();

    void customerStoredValues();
    void customerStartChecks_data();
    void customerStartChecks();
    void customerFocusAndLight();
    void customerWatermark();

    void expTimeDialogRange_data();
    void expTimeDialogRange();
    void expTimeDialogRoundsAndRefuses();
    void expTimeDialogMillisecondMode();
    void outOfRangeTextKeepsStrayPercent();
    void waitDialogCountsDown();

private:
    // Parent of the panels under test, shared by the whole run. The panels are locals, so each is
    // destroyed and detached from this widget before the test object goes; the parent therefore
    // never deletes a stack object. A test that shows it has to hide it again, or later panels
    // start under a visible parent.
    QWidget m_owner;
};

void TestCapturePanels::initTestCase()
{
    kvtest::setUpProgram();
}

// --- standard panel ---------------------------------------------------------

void TestCapturePanels::standardItems_data()
{
    QTest::addColumn<int>("item");
    // The number is an index into the controls array of the test. With -1 no index matches, so the
    // row demands that all four controls stay enabled.
    QTest::addColumn<int>("control"); // 0 snap, 1 record, 2 snap box, 3 preview box, -1 none
    QTest::newRow("snap") << 0 << 0;
    QTest::newRow("record") << 1 << 1;
    QTest::newRow("snapshot box") << 2 << 2;
    QTest::newRow("preview box") << 3 << 3;
    QTest::newRow("5 ignored") << 5 << -1;
    QTest::newRow("9 ignored") << 9 << -1;
    QTest::newRow("10 ignored") << 10 << -1;
    QTest::newRow("15 ignored") << 15 << -1;
}

// Disables one item and compares all four controls, so an item number that reaches a wrong or a
// second control fails as well. For item 2, only index 2 may be disabled. Enabling the same item
// again must bring back the full set.
void TestCapturePanels::standardItems()
{
    QFETCH(int, item);
    QFETCH(int, control);
    KvNCapturePanel panel(&m_owner);
    QWidget* controls[] = { panel.snapButton(), panel.recordButton(), panel.snapResBox(), panel.previewResBox() };
    // A new panel has its snap button disabled, so the controls are first brought to a known
    // state; otherwise the comparison below could not tell the effect of setCtrlEnabled from the
    // starting state.
    for (QWidget* w : controls)
        w->setEnabled(true);
    panel.setCtrlEnabled(item, false);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(controls[i]->isEnabled(), i != control);
    panel.setCtrlEnabled(item, true);
    for (QWidget* w : controls)
        QVERIFY(w->isEnabled());
}

// The standard panel has no exposure, trigger, focus or timed-capture controls, yet it accepts
// these calls through the common interface. They must leave no trace: the queries keep answering
// false or 0, even after values such as 50 and 1000 were passed in.
void TestCapturePanels::standardQueriesAnswerNothing()
{
    KvNCapturePanel panel(&m_owner);
    // Only the capture mode signal is watched here, so the count of 0 below says nothing about the
    // other signals.
    QSignalSpy any(&panel, &KvCapturePanel::captureModeChanged);
    panel.setAutoExpState(true);
    panel.setExpTimeSlider(50, 1, 100);
    panel.setCaptureMode(false);
    panel.setTriggerTime(1000, 5000);
    panel.setFocusRange(5, 0, 10);
    // The running state is passed by address, so both a real flag and a null pointer have to be
    // accepted without effect.
    const bool running = true;
    panel.setTimedCaptureRunning(&running);
    panel.setTimedCaptureRunning(nullptr);
    QCOMPARE(any.count(), 0);
    QVERIFY(!panel.isAutoExp());
    QVERIFY(!panel.isTriggerMode());
    QCOMPARE(panel.expTimeSliderPos(), 0);
    QCOMPARE(panel.expGain(), 0);
    QCOMPARE(panel.triggerTime(), quint64(0));
    QCOMPARE(panel.captureInterval(), 0);
    QCOMPARE(panel.captureCount(), 0);
    QCOMPARE(panel.captureTotalTime(), 0);
    QCOMPARE(panel.lightComp(), 0);
    QCOMPARE(panel.title(), textById("ids_capres"));
    // Two empty strings would compare equal, so this makes sure the title check above compared
    // real text.
    QVERIFY(!panel.title().isEmpty());
}

// Selecting from code sends the same index signals as a choice in the box, and only when the index
// really changes. Callers that set an index therefore have to expect the signal to come back.
void TestCapturePanels::resolutionBoxesSignalLikeAUser()
{
    KvNCapturePanel panel(&m_owner);
    QSignalSpy preview(&panel, &KvCapturePanel::curPrevResIndexChanged);
    QSignalSpy snap(&panel, &KvCapturePanel::curSnapResIndexChanged);
    for (const char* t : { "2592 x 1944", "1296 x 972", "648 x 486" }) {
        panel.addPreviewResolution(QString::fromLatin1(t));
        panel.addSnapResolution(QString::fromLatin1(t));
    }
    // The first entry moves the current index of the preview box from -1 to 0, which is the one
    // signal; the second and third entries leave the index alone.
    QCOMPARE(preview.count(), 1); // the first entry became current
    preview.clear();
    snap.clear();
    panel.setPreviewResIndex(2);
    QCOMPARE(preview.count(), 1);
    QCOMPARE(preview.takeFirst().at(0).toInt(), 2);
    panel.setPreviewResIndex(2);
    QCOMPARE(preview.count(), 0); // already current
    panel.setSnapResIndex(1);
    QCOMPARE(snap.count(), 1);
    panel.clearResolutions();
    // Emptying a combo box takes its current index to -1, and that value is sent out too. A
    // receiver must check for -1 before it uses the index to look up a resolution.
    QCOMPARE(preview.takeLast().at(0).toInt(), -1);
    QCOMPARE(snap.takeLast().at(0).toInt(), -1);
    QCOMPARE(panel.previewResBox()->count(), 0);
}

void TestCapturePanels::buttonsAndShortcutsSendClicks()
{
    KvNCapturePanel panel(&m_owner);
    // A child widget becomes visible only with its parent, so the owner is shown first. Key events
    // and shortcuts need a window that is really on screen, hence the wait for exposure before the
    // first input.
    m_owner.show();
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel, kvtest::kWaitMs));
    QSignalSpy capture(&panel, &KvCapturePanel::clickedBtnCapture);
    QSignalSpy record(&panel, &KvCapturePanel::clickedBtnRecord);
    // Disabled buttons: neither click nor shortcut does anything.
    QTest::mouseClick(panel.snapButton(), Qt::LeftButton);
    // The key goes to the panel and not to the button, so it is the shortcut handling that is
    // tested here.
    QTest::keyClick(&panel, Qt::Key_F8);
    QCOMPARE(capture.count(), 0);
    panel.setCtrlEnabled(KvCapturePanel::ItemSnap, true);
    panel.setCtrlEnabled(KvCapturePanel::ItemRecord, true);
    QTest::mouseClick(panel.snapButton(), Qt::LeftButton);
    QCOMPARE(capture.count(), 1);
    QCOMPARE(capture.first().at(0).toBool(), false);
    QTest::mouseClick(panel.recordButton(), Qt::LeftButton);
    QCOMPARE(record.count(), 1);
    QCOMPARE(panel.snapButton()->shortcut(), QKeySequence(Qt::Key_F8));
    QCOMPARE(panel.recordButton()->shortcut(), QKeySequence(Qt::Key_F9));
    // The owner outlives this test; hiding it gives the following tests a hidden parent again.
    m_owner.hide();
}

void TestCapturePanels::recordButtonShowsTheRecordingState()
{
    KvNCapturePanel panel(&m_owner);
    panel.setRecording(true);
    QCOMPARE(panel.recordButton()->text(), textById("ids_stop"));
    // QAbstractButton::setText replaces the shortcut, and clears it when the new text has no
    // mnemonic. F9 must therefore be set again after the text changes, or the key would stop
    // working once a recording runs.
    QCOMPARE(panel.recordButton()->shortcut(), QKeySequence(Qt::Key_F9));
    panel.setRecording(false);
    QCOMPARE(panel.recordButton()->text(), textById("ids_reco"));
    QVERIFY(!textById("ids_reco").isEmpty());
}

// --- trigger panel ----------------------------------------------------------

void TestCapturePanels::triggerItems_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("control");
    QTest::newRow("target") << 6 << "target";
    QTest::newRow("time") << 7 << "time";
    QTest::newRow("gain") << 8 << "gain";
    QTest::newRow("single") << 11 << "single";
    QTest::newRow("loop") << 12 << "loop";
    QTest::newRow("sequence") << 13 << "sequence";
    // Item 0 belongs to the common items, so this row shows that the trigger panel still handles
    // those besides its own.
    QTest::newRow("base item 0") << 0 << "snap";
    QTest::newRow("9 ignored") << 9 << "";
}

// Checks the item numbers the trigger panel adds, comparing the whole map so that exactly the
// named control is disabled. The empty name of the ignored row matches no key, so there every
// control must remain enabled.
void TestCapturePanels::triggerItems()
{
    QFETCH(int, item);
    QFETCH(QString, control);
    KvTriggerPanel panel(&m_owner);
    const QMap<QString, QWidget*> controls = {
        { "target", panel.targetSlider() },   { "time", panel.expTimeSlider() },  { "gain", panel.gainSlider() },
        { "single", panel.singleButton() },   { "loop", panel.loopButton() },     { "sequence", panel.sequenceButton() },
        { "snap", panel.snapButton() },
    };
    for (QWidget* w : controls)
        w->setEnabled(true);
    panel.setCtrlEnabled(item, false);
    // The control's own state: the trigger buttons sit in the trigger
    // group, which is disabled in video mode.
    for (auto it = controls.begin(); it != controls.end(); ++it)
        QCOMPARE(!it.value()->testAttribute(Qt::WA_ForceDisabled), it.key() != control);
}

// The maximum decides which unit boxes are usable: a unit is on when the maximum reaches at least
// one of it. 1500 us holds 1 ms, so ms and us are on; 2 s adds the seconds but no minutes; a
// maximum of 0 turns all five off.
void TestCapturePanels::triggerTimeUnits_data()
{
    QTest::addColumn<qulonglong>("maximum");
    QTest::addColumn<QString>("enabled"); // h m s ms us
    QTest::newRow("0") << qulonglong(0) << "00000";
    QTest::newRow("1500 us") << qulonglong(1500) << "00011";
    QTest::newRow("2 s") << qulonglong(2000000) << "00111";
    QTest::newRow("1 h") << qulonglong(3600000000ULL) << "11111";
}

void TestCapturePanels::triggerTimeUnits()
{
    QFETCH(qulonglong, maximum);
    QFETCH(QString, enabled);
    KvTriggerPanel panel(&m_owner);
    // The maximum is an int in this call, so larger values are cut to INT_MAX, which is about 35
    // minutes in microseconds. One hour is 3600000000 us and does not fit.
    panel.setTriggerTime(0, int(qMin<qulonglong>(maximum, INT_MAX)));
    // Only the one-hour row gets here. Its full maximum goes in through the camera record, whose
    // field takes 64 bits, and this is what turns on the hours box.
    if (maximum > INT_MAX) {
        CameraParam record;
        record[CameraParam::TriggerSwitch].max = qint64(maximum);
        panel.initTrigger(true, &record);
    }
    QString got;
    for (int i = 0; i < 5; ++i)
        got += panel.unitBox(i)->testAttribute(Qt::WA_ForceDisabled) ? '0' : '1';
    QCOMPARE(got, enabled);
}

// The boxes add up to one total in microseconds. 99 h, 99 min and 99 s make 356400 + 5940 + 99 =
// 362439 s, and 999 ms with 999 us fill the last six digits: 362439999999. That is far beyond 32
// bits, so both the getter and the signal need a 64-bit type.
void TestCapturePanels::triggerTimeTotalOfTheBoxes()
{
    KvTriggerPanel panel(&m_owner);
    QSignalSpy times(&panel, &KvCapturePanel::triggerTimeChange);
    const int values[] = { 99, 99, 99, 999, 999 };
    for (int i = 0; i < 5; ++i)
        panel.unitBox(i)->setValue(values[i]);
    QCOMPARE(panel.triggerTime(), quint64(362439999999ULL));
    QCOMPARE(times.last().at(0).toULongLong(), 362439999999ULL);
    times.clear();
    // Set from code, box by box: the last total is the full time.
    panel.setTriggerTime(1500, 100000000);
    QVERIFY(!times.isEmpty());
    QCOMPARE(times.last().at(0).toULongLong(), 1500ULL);
}

// Checks how the source list is filled and how the chosen source governs the other controls. With
// I/O lines there are six entries with software last; without them there are at most two, software
// first. The same index thus stands for different sources in the two layouts.
void TestCapturePanels::triggerSourcesAndTheirControls()
{
    KvTriggerPanel panel(&m_owner);
    QSignalSpy sources(&panel, &KvCapturePanel::triggerSourceChange);
    // The 2 s maximum set here is what the unit checks further down depend on: seconds are usable
    // and minutes are not.
    panel.setTriggerTime(0, 2000000);
    panel.setTriggerSources(0x80000 | 0x100000, true);
    QCOMPARE(sources.count(), 0); // filling sends nothing
    QCOMPARE(panel.sourceBox()->count(), 6);
    QCOMPARE(panel.sourceBox()->itemText(5), textById("ids_sw"));
    panel.sourceBox()->setCurrentIndex(4); // PWM
    QCOMPARE(sources.count(), 1);
    // With PWM the time boxes, the frame count and the single button are all off, even the units
    // that the 2 s maximum would allow.
    for (int i = 0; i < 5; ++i)
        QVERIFY(panel.unitBox(i)->testAttribute(Qt::WA_ForceDisabled));
    QVERIFY(panel.frameCountBox()->testAttribute(Qt::WA_ForceDisabled));
    QVERIFY(panel.singleButton()->testAttribute(Qt::WA_ForceDisabled));
    panel.sourceBox()->setCurrentIndex(0);
    // Back on the first source the maximum counts again: index 2, seconds, is on and index 1,
    // minutes, stays off.
    QVERIFY(!panel.unitBox(2)->testAttribute(Qt::WA_ForceDisabled));
    QVERIFY(panel.unitBox(1)->testAttribute(Qt::WA_ForceDisabled));
    QVERIFY(!panel.frameCountBox()->testAttribute(Qt::WA_ForceDisabled));

    // Without I/O lines: software, then external; one entry leaves the box disabled.
    panel.setTriggerSources(0x80000 | 0x100000, false);
    QCOMPARE(panel.sourceBox()->count(), 2);
    QCOMPARE(panel.sourceBox()->itemText(1), textById("ids_extrigger"));
    QVERIFY(!panel.sourceBox()->testAttribute(Qt::WA_ForceDisabled));
    panel.setTriggerSources(0x80000, false);
    QCOMPARE(panel.sourceBox()->count(), 1);
    QVERIFY(panel.sourceBox()->testAttribute(Qt::WA_ForceDisabled));
}

// The rows hold cases where the source number and the place in the box differ. With only the
// external flag the box has one entry, at index 0, while its source number is 1. Software is
// number 0 without I/O lines and number 5 with them.
void TestCapturePanels::triggerSourceOfAShortList_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("ioLines");
    QTest::addColumn<int>("source"); // what the camera's record holds
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("software");
    QTest::newRow("external only") << 0x100000 << false << 1 << "ids_extrigger" << false;
    QTest::newRow("software only") << 0x80000 << false << 0 << "ids_sw" << true;
    QTest::newRow("I/O lines, software only") << 0x80000 << true << 5 << "ids_sw" << true;
    QTest::newRow("I/O lines, counter") << (0x80000 | 0x100000) << true << 3 << "ids_ioctrlco" << false;
}

void TestCapturePanels::triggerSourceOfAShortList()
{
    // The entry of the camera's source is selected whatever its place in
    // the box, and a change sends the camera its source number.
    QFETCH(int, flags);
    QFETCH(bool, ioLines);
    QFETCH(int, source);
    QFETCH(QString, shown);
    QFETCH(bool, software);
    KvTriggerPanel panel(&m_owner);
    panel.setTriggerSources(flags, ioLines);
    panel.setTriggerSource(source, false);
    QCOMPARE(panel.sourceBox()->currentText(), textById(qPrintable(shown)));
    QCOMPARE(panel.currentSource(), source);
    // False selects the trigger mode. After that the single button's own state follows the source:
    // on for software, off for the external and counter sources.
    panel.setCaptureMode(false);
    QCOMPARE(!panel.singleButton()->testAttribute(Qt::WA_ForceDisabled), software);
    QSignalSpy sources(&panel, &KvCapturePanel::triggerSourceChange);
    const int last = panel.sourceBox()->count() - 1;
    // Picks an entry that differs from the current one: the last, or the first if the last is
    // already selected. With a single entry this selects index 0 again, nothing changes and no
    // signal follows, which is why the checks below need more than one entry.
    panel.sourceBox()->setCurrentIndex(last == panel.sourceBox()->currentIndex() ? 0 : last);
    if (panel.sourceBox()->count() > 1) {
        QCOMPARE(sources.count(), 1);
        QCOMPARE(sources.first().at(0).toInt(), panel.currentSource());
        QVERIFY(panel.currentSource() != source);
    }
}

// One button starts a run on the first press and stops it on the second, with its text following
// along. A stop can also come from resetTrigger, which must leave the button and the running state
// as a second press would.
void TestCapturePanels::triggerButtonsToggleOneRun()
{
    KvTriggerPanel panel(&m_owner);
    panel.show();
    panel.setTriggerSources(0x80000 | 0x100000, false);
    panel.setCaptureMode(false);
    QSignalSpy triggers(&panel, &KvCapturePanel::trigger);
    // Press and release are sent apart because the trigger has to leave on the press; the count is
    // already 1 before the button is let go.
    QTest::mousePress(panel.sequenceButton(), Qt::LeftButton);
    QCOMPARE(triggers.count(), 1);
    QCOMPARE(triggers.last().at(0).value<eTriggerType>(), eTriggerSequence);
    QCOMPARE(panel.sequenceButton()->text(), textById("ids_stop"));
    QVERIFY(panel.isTriggerRunning());
    QTest::mouseRelease(panel.sequenceButton(), Qt::LeftButton);
    QTest::mousePress(panel.sequenceButton(), Qt::LeftButton);
    QCOMPARE(triggers.last().at(0).value<eTriggerType>(), eTriggerStop);
    QCOMPARE(panel.sequenceButton()->text(), textById("IDD_CAMERATRIGGER.sq"));
    QTest::mouseRelease(panel.sequenceButton(), Qt::LeftButton);

    // A hardware source: the sequence button sends nothing.
    panel.sourceBox()->setCurrentIndex(1);
    // A disabled widget receives no mouse events, so the button is forced on. Without this the
    // press could be swallowed before it reached the handler, and the check would pass for the
    // wrong reason.
    panel.sequenceButton()->setEnabled(true);
    triggers.clear();
    QTest::mousePress(panel.sequenceButton(), Qt::LeftButton);
    QCOMPARE(triggers.count(), 0);
    QTest::mouseRelease(panel.sequenceButton(), Qt::LeftButton);

    panel.sourceBox()->setCurrentIndex(0);
    QTest::mousePress(panel.loopButton(), Qt::LeftButton);
    QCOMPARE(triggers.last().at(0).value<eTriggerType>(), eTriggerLoop);
    // The loop button is still held down at this point, so the reset has to work without waiting
    // for a release.
    panel.resetTrigger();
    QCOMPARE(triggers.last().at(0).value<eTriggerType>(), eTriggerStop);
    QCOMPARE(panel.loopButton()->text(), textById("IDD_CAMERATRIGGER.lp"));
    QVERIFY(!panel.isTriggerRunning());
    panel.hide();
}

// Follows one panel through a chain of setters, where each step builds on the state left by the
// one before, so the order of the calls is part of the test. The gain is the telling case: it is
// sent in manual exposure, held back under auto exposure in video mode, and sent again in trigger
// mode.
void TestCapturePanels::triggerSettersSignalAsAUserWould()
{
    KvTriggerPanel panel(&m_owner);
    QSignalSpy times(&panel, &KvCapturePanel::expTimeValueChanged);
    QSignalSpy gains(&panel, &KvCapturePanel::expGainValueChanged);
    QSignalSpy targets(&panel, &KvCapturePanel::expTgtValueChanged);
    QSignalSpy modes(&panel, &KvCapturePanel::captureModeChanged);
    panel.setExpTimeSlider(40, 0, 100);
    // A minimum and maximum of 0 leave the range as it is. The gain shows it below: 300 is still
    // accepted under the earlier range of 100 to 500.
    panel.setExpTimeSlider(41, 0, 0); // one step: left alone
    QCOMPARE(panel.expTimeSliderPos(), 40);
    QCOMPARE(times.count(), 0); // not held by the user
    panel.setExpGain(150, 100, 500);
    QVERIFY(gains.count() >= 1); // the new range may move it first
    QCOMPARE(gains.last().at(0).toInt(), 150);
    // The number of signals so far depends on how the slider moved, so the spy is emptied before
    // exact counts are compared.
    gains.clear();
    panel.setAutoExpState(true);
    QVERIFY(!panel.expTimeSlider()->isEnabled());
    QVERIFY(panel.targetSlider()->isEnabled());
    panel.setExpGain(200, 0, 0);
    QCOMPARE(gains.count(), 0); // auto exposure in video mode
    panel.setExpTarget(100, 16, 220);
    QCOMPARE(targets.count(), 1);
    QCOMPARE(panel.targetValueLabel()->text(), QStringLiteral("100"));
    // False means trigger mode, and the panel sends the same value on. Auto exposure is still
    // switched on here, so the next gain call shows that the mode decides whether the value goes
    // out.
    panel.setCaptureMode(false);
    QCOMPARE(modes.count(), 1);
    QCOMPARE(modes.first().at(0).toBool(), false);
    QVERIFY(panel.isTriggerMode());
    QVERIFY(panel.triggerGroup()->isEnabled());
    QVERIFY(!panel.videoGroup()->isEnabled());
    panel.setExpGain(300, 0, 0);
    QCOMPARE(gains.count(), 1); // trigger mode: the gain goes out
    QCOMPARE(gains.last().at(0).toInt(), 300);
}

// 1.5 s is still written as plain milliseconds, whereas 75 s is split into minutes, seconds and a
// rest in milliseconds. The last row, 3600002000 us, exceeds INT_MAX but fits an unsigned 32-bit
// value, so the column must stay unsigned.
void TestCapturePanels::triggerTexts_data()
{
    QTest::addColumn<uint>("microseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("1500 us") << 1500u << "1.50ms";
    QTest::newRow("10 ms") << 10000u << "10.00ms";
    QTest::newRow("1.5 s") << 1500000u << "1500.00ms";
    QTest::newRow("75 s") << 75000000u << "01m15s0.00ms";
    QTest::newRow("1 h 2 ms") << 3600002000u << "01h00m00s2.00ms";
}

void TestCapturePanels::triggerTexts()
{
    QFETCH(uint, microseconds);
    QFETCH(QString, text);
    KvTriggerPanel panel(&m_owner);
    panel.setExpTimeText(microseconds);
    QCOMPARE(panel.expTimeButton()->text(), text);
    // Gain is held in hundredths and shown with one decimal, so 250 reads 2.5.
    panel.showExpGainValue(100);
    QCOMPARE(panel.gainValueLabel()->text(), QStringLiteral("1.0"));
    panel.showExpGainValue(250);
    QCOMPARE(panel.gainValueLabel()->text(), QStringLiteral("2.5"));
}

// --- customer panel ---------------------------------------------------------

void TestCapturePanels::customerStoredValues()
{
    {
        QSettings s = kvtest::programSettings();
        s.setValue("OemCaptureTime", 3725);
        s.setValue("OemCaptureTotalTime", 1000 * 3600);
        s.setValue("OemCaptureMode", 1);
        s.setValue("OemCaptureNumber", 25);
        s.setValue("OemCaptureLight", 1);
        s.setValue("OemCaptureLightComp", 7);
    }
    {
        KvOemCapturePanel_MORWEN panel(&m_owner);
        // 3725 s is 62 * 60 + 5. The interval has no hours box, so the minutes go past 59.
        QCOMPARE(panel.intervalMinutesBox()->value(), 62);
        QCOMPARE(panel.intervalSecondsBox()->value(), 5);
        QCOMPARE(panel.captureInterval(), 3725);
        // The stored total of 3600000 s would be 1000 hours, and the box stops at 199.
        QCOMPARE(panel.totalHoursBox()->value(), 199); // clamped by the box
        QCOMPARE(panel.seriesMode(), KvOemCapturePanel_MORWEN::SeriesCounted);
        QCOMPARE(panel.captureCount(), 25);
        QCOMPARE(panel.captureTotalTime(), 0); // not in total-time mode
        QCOMPARE(panel.lightComp(), 7);
        panel.intervalMinutesBox()->setValue(0);
        // The seconds box accepts 60, so 0 min 60 s is a valid way to enter one minute, and 60 is
        // also the value stored at the end.
        panel.intervalSecondsBox()->setValue(60);
        QCOMPARE(panel.captureInterval(), 60);
    }
    // Written at destruction.
    QCOMPARE(kvtest::programSettings().value("OemCaptureTime").toInt(), 60);
    QCOMPARE(kvtest::programSettings().value("OemCaptureMode").toInt(), 1);
    kvtest::programSettings().clear();
}

// The light lead must stay below half the interval in continuous mode: with 10 s, a lead of 4
// passes and 5 is refused. The timed row shows that the limit does not hold there, as a lead of 9
// passes. An interval of 0 is refused, and so is a timed series with a total of 0.
void TestCapturePanels::customerStartChecks_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("totalMinutes");
    QTest::addColumn<int>("lead"); // 0: no light lead
    QTest::addColumn<QString>("message");
    using P = KvOemCapturePanel_MORWEN;
    QTest::newRow("no interval") << 0 << int(P::SeriesContinuous) << 0 << 0 << "ids_capspanerr";
    QTest::newRow("lead half the interval") << 10 << int(P::SeriesContinuous) << 0 << 5 << "ids_capstless";
    QTest::newRow("lead below half") << 10 << int(P::SeriesContinuous) << 0 << 4 << "";
    QTest::newRow("no total time") << 10 << int(P::SeriesTimed) << 0 << 4 << "ids_captterr";
    QTest::newRow("total time, long lead") << 10 << int(P::SeriesTimed) << 5 << 9 << "";
    QTest::newRow("counted") << 3 << int(P::SeriesCounted) << 0 << 0 << "";
}

void TestCapturePanels::customerStartChecks()
{
    QFETCH(int, interval);
    QFETCH(int, mode);
    QFETCH(int, totalMinutes);
    QFETCH(int, lead);
    QFETCH(QString, message);
    // The panel of the previous row wrote its values when it was destroyed, which was after that
    // row's own last clear. Clearing again before the new panel is built keeps those values out of
    // this row.
    kvtest::programSettings().clear();
    KvOemCapturePanel_MORWEN panel(&m_owner);
    // A click on a disabled button does nothing, so the timed-capture controls have to be on
    // before the start button can be tried.
    panel.setCtrlEnabled(KvCapturePanel::ItemTimedCapture, true);
    panel.intervalMinutesBox()->setValue(interval / 60);
    panel.intervalSecondsBox()->setValue(interval % 60);
    panel.setSeriesMode(KvOemCapturePanel_MORWEN::SeriesMode(mode));
    panel.totalHoursBox()->setValue(0);
    panel.totalMinutesBox()->setValue(totalMinutes);
    panel.lightLeadBox()->setChecked(lead > 0);
    // The box gets at least 1 even in rows without a lead; there the unchecked box above is what
    // switches the lead off.
    panel.leadTimeBox()->setValue(qMax(1, lead));
    QSignalSpy starts(&panel, &KvCapturePanel::startCapture);
    // A modal message box runs its own event loop and would hold up the click, so the click goes
    // through the helper, which hands back one text per box.
    const QStringList boxes = kvtest::closeModalsDuring([&] { panel.startButton()->click(); });
    if (message.isEmpty()) {
        QCOMPARE(boxes.size(), 0);
        QCOMPARE(starts.count(), 1);
        QCOMPARE(starts.first().at(0).toBool(), true);
        QCOMPARE(panel.startButton()->text(), textById("ids_stopdspz"));
        // While the series runs its settings are locked, but the start button stays usable because
        // it is also the way to stop.
        QVERIFY(!panel.intervalMinutesBox()->isEnabled());
        QVERIFY(panel.startButton()->isEnabled());
        const bool stopped = false;
        // The panel goes back to its idle look when it is told that the series has ended.
        panel.setTimedCaptureRunning(&stopped);
        QCOMPARE(panel.startButton()->text(), textById("ids_strtdspz"));
        QVERIFY(panel.intervalMinutesBox()->isEnabled());
    } else {
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(textById(message.toLatin1().constData())), qPrintable(boxes.first()));
        QCOMPARE(starts.count(), 0);
        QCOMPARE(panel.startButton()->text(), textById("ids_strtdspz"));
    }
    panel.setTimedCaptureRunning(nullptr); // ignored
    kvtest::programSettings().clear();
}

void TestCapturePanels::customerFocusAndLight()
{
    // A light level left in the settings would make setLightRange send a signal, as the second
    // panel below shows, so the first panel needs empty settings.
    kvtest::programSettings().clear();
    KvOemCapturePanel_MORWEN panel(&m_owner);
    QSignalSpy focus(&panel, &KvCapturePanel::focusValueChanged);
    QSignalSpy light(&panel, &KvCapturePanel::lightValueChanged);
    panel.setFocusRange(0, 0, 1000); // the camera at 0: slider at its maximum
    QCOMPARE(panel.focusSlider()->value(), 1000);
    panel.focusButton(0)->click(); // coarse up at the maximum
    QCOMPARE(focus.last().at(0).toInt(), 0);
    // The slider runs opposite to the camera: the value sent is 1000 minus the position. A coarse
    // step of 10 down from 1000 gives 990 and sends 10; a fine step of 2 then gives 988 and sends
    // 12.
    panel.focusButton(1)->click(); // coarse down
    QCOMPARE(focus.last().at(0).toInt(), 10);
    panel.focusButton(3)->click(); // fine down
    QCOMPARE(focus.last().at(0).toInt(), 12);

    panel.setLightRange(5, 10, 10); // min = max: nothing
    QCOMPARE(light.count(), 0);
    panel.setLightRange(40, 0, 100); // no stored level: the camera's value
    QCOMPARE(light.count(), 0);
    QCOMPARE(panel.lightValueLabel()->text(), QStringLiteral("40"));
    kvtest::programSettings().setValue("OemCaptureLightVal", 500);
    KvOemCapturePanel_MORWEN stored(&m_owner);
    QSignalSpy storedLight(&stored, &KvCapturePanel::lightValueChanged);
    stored.setLightRange(40, 0, 100); // stored above max: the camera takes max
    QCOMPARE(storedLight.count(), 1);
    QCOMPARE(storedLight.first().at(0).toInt(), 100);
    kvtest::programSettings().clear();
}

// Time alone gives a mark such as 12:34:56, and adding the date puts 2001.02.03 and a space in
// front. Patterns are compared because the actual clock value differs on each run.
void TestCapturePanels::customerWatermark()
{
    KvOemCapturePanel_MORWEN panel(&m_owner);
    QSignalSpy marks(&panel, &KvCapturePanel::showWatermark);
    panel.timeBox()->setChecked(true);
    panel.updateWatermark();
    const QString text = marks.last().at(0).toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(text).hasMatch(), qPrintable(text));
    panel.dateBox()->setChecked(true);
    panel.updateWatermark();
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                .match(marks.last().at(0).toString())
                .hasMatch());
    // The clock refreshes it once a second.
    marks.clear();
    QVERIFY(marks.wait(kvtest::kWaitMs));
    kvtest::programSettings().clear();
}

// --- exposure-time entry and wait dialog -------------------------------------

void TestCapturePanels::expTimeDialogRange_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("shown"); // h m s ms
    QTest::newRow("0.1 ms to 1 s") << 100 << 1000000 << "[0.10ms,01s00ms]" << "0011";
    QTest::newRow("to 999999 us") << 100 << 999999 << "[0.10ms,1000.00ms]" << "0001";
    QTest::newRow("to 5 s") << 1 << 5000000 << "[0.00ms,05s00ms]" << "0011";
    QTest::newRow("to 2 min") << 1000 << 120000000 << "[01ms,02m00s00ms]" << "0111";
    QTest::newRow("to the int range") << 1000 << INT_MAX << "[01ms,35m47s483ms]" << "0111";
}

void TestCapturePanels::expTimeDialogRange()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(QString, range);
    QFETCH(QString, shown);
    KvExpTimeEditDialog dialog(minimum, minimum, maximum, false);
    dialog.show();
    bool found = false;
    // The range label is looked up by its text among all labels of the dialog, so the test does
    // not depend on where it sits.
    for (QLabel* l : dialog.findChildren<QLabel*>())
        found = found || l->text() == range;
    QVERIFY2(found, qPrintable(dialog.minimumText() + " " + dialog.maximumText()));
    QString got;
    // isVisible is true only when the parents are visible as well, so the dialog has to be shown
    // before this.
    for (QWidget* w : std::initializer_list<QWidget*>{ dialog.hoursBox(), dialog.minutesBox(), dialog.secondsBox(),
                                                       dialog.millisecondsBox() })
        got += w->isVisible() ? '1' : '0';
    QCOMPARE(got, shown);
}

// Covers the way from the boxes to the result: conversion to microseconds, refusal of a value
// below the minimum, then acceptance. value() keeps the 1500 it started with until an entry has
// been accepted.
void TestCapturePanels::expTimeDialogRoundsAndRefuses()
{
    KvExpTimeEditDialog dialog(1500, 100, 1000000, false);
    QCOMPARE(dialog.millisecondsBox()->value(), 1.5);
    QCOMPARE(dialog.millisecondsBox()->text(), QStringLiteral("1.50"));

    // 2.01 ms is 2010 us, not 2009.
    dialog.millisecondsBox()->setValue(2.01);
    int v = 0;
    QVERIFY(dialog.enteredValue(&v));
    QCOMPARE(v, 2010);

    // Below the minimum: the message names the range, the dialog stays.
    dialog.show();
    dialog.millisecondsBox()->setValue(0.0);
    const QStringList boxes = kvtest::closeModalsDuring([&] { dialog.onOk(); });
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().contains(QStringLiteral("0.10ms")) && boxes.first().contains(QStringLiteral("01s00ms")),
             qPrintable(boxes.first()));
    QVERIFY(!boxes.first().contains(QStringLiteral("%s")));
    // It speaks of the exposure time, not of the trigger time the main
    // window's warning is about.
    QCOMPARE(boxes.first(), KvExpTimeEditDialog::outOfRangeText(textById("ids_exptimeentryoutofrange"),
                                                                QStringLiteral("0.10ms"), QStringLiteral("01s00ms")));
    QVERIFY(!boxes.first().contains(QStringLiteral("trigger"), Qt::CaseInsensitive));
    QVERIFY(dialog.isVisible());
    // A dialog that has not been closed also reports Rejected, so this line means something only
    // together with the visibility check above it.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.value(), 1500);

    dialog.secondsBox()->setValue(0);
    dialog.millisecondsBox()->setValue(2.01);
    dialog.onOk();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.value(), 2010);
}

// With the last argument true, the start value, limits and result are whole milliseconds: 5 shows
// as 5.0, and an entry of 20 comes back as 20 instead of 20000.
void TestCapturePanels::expTimeDialogMillisecondMode()
{
    KvExpTimeEditDialog dialog(5, 1, 999, true);
    QCOMPARE(dialog.millisecondsBox()->value(), 5.0);
    dialog.millisecondsBox()->setValue(20.0);
    dialog.onOk();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.value(), 20);
}

// Only the two %s marks may be filled, and inserted text must not be searched again. Replacing the
// first %s twice in a row would hit the one inside 1%s and give "12ms to %s". Formatting by printf
// rules would also trip over the percent sign in "100% sure", and QString::arg over %1.
void TestCapturePanels::outOfRangeTextKeepsStrayPercent()
{
    const QString text = KvExpTimeEditDialog::outOfRangeText(QStringLiteral("100% sure: %s to %s (%1 %d)"),
                                                             QStringLiteral("1%s"), QStringLiteral("2ms"));
    QCOMPARE(text, QStringLiteral("100% sure: 1%s to 2ms (%1 %d)"));
}

void TestCapturePanels::waitDialogCountsDown()
{
    KvTimerDialog wait;
    QElapsedTimer clock;
    clock.start();
    wait.start(3);
    QCOMPARE(wait.countText(), QStringLiteral("3"));
    QStringList seen;
    QTimer probe;
    // The probe fires inside the event loop of exec and notes the count only when it changed.
    // Every 20 ms is frequent enough to catch counts that each stand for about a second.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != wait.countText())
            seen << wait.countText();
    });
    probe.start(20);
    const int result = wait.exec();
    QCOMPARE(result, int(QDialog::Accepted));
    // Three seconds are expected; the 100 ms of slack keep a slightly early timer from failing the
    // test.
    QVERIFY2(clock.elapsed() >= 2900, qPrintable(QString::number(clock.elapsed())));
    // The dialog may close as soon as it reaches 0, before the probe fires again, so the last
    // count is added by hand. If the probe did catch it, removeDuplicates drops the second 0.
    seen << wait.countText();
    seen.removeDuplicates();
    QCOMPARE(seen, QStringList({ "3", "2", "1", "0" }));
}

// The macro creates the application object before the test object, which the QWidget member of the
// class depends on. The moc include below is needed because a class with Q_OBJECT is defined in a
// source file.
QTEST_MAIN(TestCapturePanels)
#include "tst_capturepanels.moc"
