/*
 * Opens the program's main window on simulated cameras and checks how the control container
 * chooses, fills, wires and updates the panels of the side dock. A test writes a text
 * configuration that says which cameras exist, then makes the window, then opens a camera;
 * openWith does this in that order for all but one of the tests. From there a test either works a
 * panel's widgets and reads the camera's record, or hands an event to the container and reads the
 * panel. The window is shared through a member and closed after each test, so no test finds a
 * camera left open by another.
 */
#include <QCheckBox>
#include <QComboBox>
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

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "base/texttable.h"
#include "camera/kvcamera.h"
#include "camera/kvucamera.h"
#include "camera/sdkentrytable.h"
#include "kovracam_api.h"
#include "measure/kvmeasuremanager.h"
#include "measure/kvshape.h"
#include "measure/kvview.h"
#include "panels/kvawbpanel.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvchromapanel.h"
#include "panels/kvcolorpanel.h"
#include "panels/kvmiscpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvdfcpanel.h"
#include "panels/kvexppanel.h"
#include "panels/kvgainpanel.h"
#include "panels/kvhistpanel.h"
#include "panels/kvllexppanel.h"
#include "panels/kvncapturepanel.h"
#include "panels/kvnexppanel.h"
#include "panels/kvrgbwbpanel.h"
#include "panels/kvroiwbpanel.h"
#include "panels/kvtecpanel.h"
#include "panels/kvtriggerpanel.h"
#include "panels/kvtwbpanel.h"
#include "panels/kvwbpanel.h"
#include "support_panels.h"
#include "tests/support/simconfig.h"
#include "tests/support/programsettings.h"

namespace {

// Frames the USB camera's library has made so far, counted there.
unsigned framesMade(const KvCamera* camera)
{
    // Looked up in the table of library entries and possibly null; the count then stays 0, and a
    // wait for more frames cannot succeed.
    auto rate = sdkEntry<PKovracam_get_FrameRate>(&SdkEntryTable::Kovracam_get_FrameRate);
    unsigned frames = 0, ms = 0, total = 0;
    // The call fills three numbers, of which just the running total is used: it grows with each
    // frame, while the other two describe the current rate.
    if (rate)
        rate(camera->deviceHandle(), &frames, &ms, &total);
    return total;
}

// After a click on the still button: the library has made two frames more
// than it had at the click (a still it is asked for comes before the frame
// after the one in hand) and what it and the camera posted is handled, so a
// second still of the one click would be there now.
bool stillsSettled(const KvCamera* camera, unsigned madeAtClick)
{
    // With 40 frames at the click this waits for the 42nd. The round trip comes second on purpose:
    // what the library posted for those frames has to exist before the event queue is worked off.
    return kvtest::waitUntil([&] { return framesMade(camera) >= madeAtClick + 2; }) && kvtest::roundTrip();
}

} // namespace

// The panel set of the control container with the simulated cameras: the
// variants each camera gets, the collapse states, the wiring, and the
// camera events the capture panels follow.
class TestPanelSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void variantsPerCamera_data();
    void variantsPerCamera();
    void variantsPerScmosCamera_data();
    void variantsPerScmosCamera();
    void standardScmosGainsReachTheCamera();
    void wiringIsMadeOnceAndUndoneOnClose();
    void collapseStatesSavedOnlyWhenRestored();
    void triggerPanelFollowsCameraEvents_data();
    void triggerPanelFollowsCameraEvents();
    void triggerPanelControlsReachTheCamera();
    void plainPanelOnTheNetworkCamera();
    void externalTriggerOnlyCamera();
    void errorEventClosesAndReportsLater();
    void quantizedExposureTimes_data();
    void quantizedExposureTimes();

private:
    // Returns false at the first step that fails, so the tests call it inside QVERIFY and stop
    // there.
    bool openWith(const QString& config, eCameraKind kind);
    // Holds the simulation's configuration, which the tests rewrite. The folder is removed
    // together with the test object.
    QTemporaryDir m_dir;
    // The window of the running test. It is kept in a member so that cleanup can reach it even if
    // the test stopped at a failed check.
    MainWindow* m_window = nullptr;
};

void TestPanelSet::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A configuration has to be in place before the program is set up; the tests replace it with
    // their own.
    QVERIFY(kvtest::writeSimConfig(m_dir, "[kovracam]\ncameras = colour\n[kovranam]\ncameras = none\n"));
    kvtest::setUpProgram();
}

// QtTest calls this after each test function and each data row, also after a failed one, so a
// failure does not leave a window and its camera to the next row.
void TestPanelSet::cleanup()
{
    kvtest::closeWindow(m_window);
}

bool TestPanelSet::openWith(const QString& config, eCameraKind kind)
{
    // Written before the window exists, so that the window and the libraries find this
    // configuration and not the previous test's.
    if (!kvtest::writeSimConfig(m_dir, config))
        return false;
    // Stored before the steps that can still fail, so cleanup closes the window in those cases
    // too.
    m_window = new MainWindow;
    m_window->show();
    // Opening a camera waits until the window is on screen, and the wait is bounded, so a display
    // that never shows it gives a failure and not a hang.
    if (!QTest::qWaitForWindowExposed(m_window, kvtest::kWaitMs))
        return false;
    return kvtest::openCameraOfKind(m_window, kind);
}

// The column names have to match the QFETCH names in the test, and the values of a row follow the
// order of the columns.
void TestPanelSet::variantsPerCamera_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<eCameraKind>("kind");
    QTest::addColumn<QString>("capture");
    QTest::addColumn<QString>("exposure"); // the current variant; "" when it is hidden
    QTest::addColumn<QString>("whiteBalance");
    QTest::addColumn<bool>("wbShown");
    QTest::addColumn<bool>("histShown");
    QTest::addColumn<bool>("tecShown");

    // Each row switches one of the two libraries off with these fragments, so the camera opened
    // can come from the other one only.
    const QString noNet = "[kovranam]\ncameras = none\n";
    const QString noUsb = "[kovracam]\ncameras = none\n";
    // The exposure column is empty in the USB rows: their trigger panel carries the exposure
    // controls and the separate exposure panel stays hidden.
    QTest::newRow("usb colour") << "[kovracam]\ncameras = colour\n" + noNet << eCameraUsb << "KvTriggerPanel" << ""
                                << "KvTWBPanel" << true << true << true;
    // A hidden panel still has a current variant: the mono camera is expected to have KvTWBPanel
    // chosen but not shown.
    QTest::newRow("usb mono") << "[kovracam]\ncameras = mono\n" + noNet << eCameraUsb << "KvTriggerPanel" << ""
                              << "KvTWBPanel" << false << true << false;
    QTest::newRow("stage scanner") << "[kovracam]\ncameras = stitch\n" + noNet << eCameraUsb << "KvTriggerPanel" << ""
                                   << "KvTWBPanel" << true << true << false;
    QTest::newRow("focus sweeper") << "[kovracam]\ncameras = edf\n" + noNet << eCameraUsb << "KvTriggerPanel" << ""
                                   << "KvTWBPanel" << true << true << false;
    // Network cameras get the plain capture panel, so the exposure panel is shown beside it, and
    // neither the histogram nor the cooler panel appears.
    QTest::newRow("network colour") << noUsb + "[kovranam]\ncameras = colour\n" << eCameraNet << "KvNCapturePanel"
                                    << "KvNExpPanel" << "KvROIWBPanel" << true << false << false;
    QTest::newRow("network mono") << noUsb + "[kovranam]\ncameras = mono\n" << eCameraNet << "KvNCapturePanel"
                                  << "KvLLExpPanel" << "KvAWBPanel" << false << false << false;
}

void TestPanelSet::variantsPerCamera()
{
    QFETCH(QString, config);
    QFETCH(eCameraKind, kind);
    QFETCH(QString, capture);
    QFETCH(QString, exposure);
    QFETCH(QString, whiteBalance);
    QFETCH(bool, wbShown);
    QFETCH(bool, histShown);
    QFETCH(bool, tecShown);
    QVERIFY(openWith(config, kind));
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    // The panels that depend on a single feature are checked against this record, so the table
    // needs no column for them.
    const CameraParam& p = ctrl->camera()->currentParams();

    // Compares the name of the real class behind the base pointer, which tells the variants apart
    // without a cast for each one.
    QCOMPARE(ctrl->capturePanel()->metaObject()->className(), qPrintable(capture));
    QVERIFY(!ctrl->capturePanel()->isHidden());
    // The container's answer has to agree with the variant: true with KvTriggerPanel, false with
    // KvNCapturePanel.
    QCOMPARE(ctrl->isTriggerCapable(), capture == "KvTriggerPanel");
    if (exposure.isEmpty()) {
        QVERIFY(ctrl->expPanel()->isHidden()); // the trigger panel carries the exposure
    } else {
        QCOMPARE(ctrl->expPanel()->metaObject()->className(), qPrintable(exposure));
        QVERIFY(!ctrl->expPanel()->isHidden());
    }
    QCOMPARE(ctrl->wbPanel()->metaObject()->className(), qPrintable(whiteBalance));
    QCOMPARE(!ctrl->wbPanel()->isHidden(), wbShown);
    QCOMPARE(!ctrl->chromaPanel()->isHidden(), p[CameraParam::MonochromeEnable].supported);
    QCOMPARE(!ctrl->histPanel()->isHidden(), histShown);
    // The DFC panel is expected in the same rows as the histogram, so one column serves both.
    QCOMPARE(!ctrl->dfcPanel()->isHidden(), histShown);
    QCOMPARE(!ctrl->tecPanel()->isHidden(), tecShown);
    QCOMPARE(!ctrl->gainPanel()->isHidden(), p[CameraParam::ConversionGain].supported);

    // Exactly one variant of each family is listed, and the visible list
    // holds exactly the panels that are not hidden, in column order.
    int captures = 0, exposures = 0, wbs = 0;
    // Rebuilt here from the full list by leaving out hidden panels; the walk keeps the column
    // order that the comparison below relies on.
    QList<KvPanel*> shown;
    for (KvPanel* panel : ctrl->panels()) {
        if (panel->isHidden())
            continue;
        shown << panel;
        // Each comparison with null adds 0 or 1, so the three counters end up as the number of
        // shown panels in each family.
        captures += qobject_cast<KvCapturePanel*>(panel) != nullptr;
        exposures += qobject_cast<KvExpPanel*>(panel) != nullptr;
        wbs += qobject_cast<KvWBPanel*>(panel) != nullptr;
    }
    // With the exposure hidden the counts are 1, 0 and 1 for a USB colour camera, and 1, 0 and 0
    // for the mono one.
    QCOMPARE(captures, 1);
    QCOMPARE(exposures, exposure.isEmpty() ? 0 : 1);
    QCOMPARE(wbs, wbShown ? 1 : 0);
    // Compares element by element, so a right set of panels in the wrong order fails as well.
    QCOMPARE(ctrl->visiblePanels(), shown);

    // Both resolution lists hold the camera's sizes in its order.
    const QVector<QSize>& sizes = ctrl->camera()->resolutions();
    QCOMPARE(ctrl->capturePanel()->previewResBox()->count(), sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        // A size of 640 by 480 has to read "640 x 480" in both lists.
        const QString text = QStringLiteral("%1 x %2").arg(sizes[i].width()).arg(sizes[i].height());
        QCOMPARE(ctrl->capturePanel()->previewResBox()->itemText(i), text);
        QCOMPARE(ctrl->capturePanel()->snapResBox()->itemText(i), text);
    }
    // The record holds the resolution as an index. It can be compared with the box's index
    // directly because the loop above has shown both to be in the same order.
    QCOMPARE(ctrl->capturePanel()->previewResBox()->currentIndex(), int(p[CameraParam::PreviewResolution].value));
    QVERIFY(ctrl->capturePanel()->snapButton()->isEnabled());
    QVERIFY(ctrl->capturePanel()->recordButton()->isEnabled());
}

void TestPanelSet::variantsPerScmosCamera_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<eCameraKind>("kind");
    QTest::addColumn<QString>("exposure");
    QTest::addColumn<bool>("milliseconds");
    QTest::addColumn<QString>("whiteBalance");
    QTest::addColumn<int>("rgbVariant"); // -1 for the other white-balance panels
    QTest::addColumn<int>("chroma");     // the current chroma variant; -1 when none may show

    // This row and the next have the same kind but different panels: the model with registers gets
    // KvNExpPanel and KvRGBWBPanel in place of KvLLExpPanel and KvAWBPanel. The kind alone
    // therefore does not decide the variant.
    QTest::newRow("standard") << "plain" << eScmosStandard << "KvLLExpPanel" << false << "KvAWBPanel" << -1 << -1;
    QTest::newRow("standard with registers") << "camC" << eScmosStandard << "KvNExpPanel" << false << "KvRGBWBPanel" << 0 << -1;
    // From here on the exposure panels work in milliseconds, and the two rows with KvRGBWBPanel
    // expect its variant 1, where camC expects 0.
    QTest::newRow("selectors") << "k4" << eScmosSelector << "KvNExpPanel" << true << "KvRGBWBPanel" << 1 << 1;
    QTest::newRow("registers 5") << "k5" << eScmosRegister5 << "KvNExpPanel" << true << "KvRGBWBPanel" << 1 << -1;
    QTest::newRow("registers 6") << "k6" << eScmosRegister6 << "KvNExpPanel" << true << "KvROIWBPanel" << -1 << 0;
}

void TestPanelSet::variantsPerScmosCamera()
{
    QFETCH(QString, device);
    QFETCH(eCameraKind, kind);
    QFETCH(QString, exposure);
    QFETCH(bool, milliseconds);
    QFETCH(QString, whiteBalance);
    QFETCH(int, rgbVariant);
    QFETCH(int, chroma);
    QVERIFY(openWith("[kovracam]\ncameras = none\n[kovranam]\ncameras = none\n[kvvideoinput]\ndevices = " + device
                         + "\n",
                     eScmosStandard));
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    // The camera is asked for as eScmosStandard in each row and reports its real kind once it is
    // open: k5, for example, has to turn out as eScmosRegister5.
    QCOMPARE(ctrl->camera()->cameraKind(), kind);
    const CameraParam& p = ctrl->camera()->currentParams();

    QCOMPARE(ctrl->capturePanel()->metaObject()->className(), "KvNCapturePanel");
    QCOMPARE(ctrl->expPanel()->metaObject()->className(), qPrintable(exposure));
    // The exposure panel is hidden for a camera whose record supports the trigger and shown
    // otherwise; the table has no column for it.
    QCOMPARE(ctrl->expPanel()->isHidden(), p[CameraParam::TriggerSwitch].supported);
    QCOMPARE(ctrl->expPanel()->millisecondMode, milliseconds);
    QCOMPARE(ctrl->wbPanel()->metaObject()->className(), qPrintable(whiteBalance));
    // The variant is chosen for a mono camera too, so the class is checked in each row and
    // visibility follows the camera's colour.
    QCOMPARE(!ctrl->wbPanel()->isHidden(), ctrl->camera()->isColor());
    // The cast is valid because the class name has been compared just before, and the rows with
    // another class carry -1 and skip it.
    if (rgbVariant >= 0)
        QCOMPARE(int(static_cast<KvRGBWBPanel*>(ctrl->wbPanel())->variant()), rgbVariant);
    // For a row with a variant, the panel's visibility still depends on the camera's support for
    // grey output; -1 demands that it is hidden.
    if (chroma >= 0) {
        QCOMPARE(ctrl->chromaPanel()->variant(), chroma);
        QCOMPARE(!ctrl->chromaPanel()->isHidden(), p[CameraParam::MonochromeEnable].supported);
    } else {
        QVERIFY(ctrl->chromaPanel()->isHidden());
    }
    QVERIFY(ctrl->histPanel()->isHidden());
    QVERIFY(ctrl->dfcPanel()->isHidden());

    // One white-balance panel at most is shown, and it is the chosen one.
    int wbs = 0;
    // Walks the whole list and counts, so a second variant left visible beside the current one
    // would give 2 and fail.
    for (KvPanel* panel : ctrl->panels())
        wbs += !panel->isHidden() && qobject_cast<KvWBPanel*>(panel) != nullptr;
    QCOMPARE(wbs, ctrl->wbPanel()->isHidden() ? 0 : 1);
}

void TestPanelSet::standardScmosGainsReachTheCamera()
{
    // A standard sCMOS model with registers gets the gain panel; its red
    // gain, moved from the keyboard, reaches the camera and the panel shows
    // what the camera reads back.
    QVERIFY(openWith("[kovracam]\ncameras = none\n[kovranam]\ncameras = none\n[kvvideoinput]\ndevices = camC\n",
                     eScmosStandard));
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    // The cast gives null if the container chose another white-balance variant, so it is checked
    // before use.
    auto* wb = qobject_cast<KvRGBWBPanel*>(ctrl->wbPanel());
    QVERIFY(wb);
    QSlider* red = wb->gainSlider(KvGainSliders::Red);
    QVERIFY(red->isEnabled());
    const qint64 before = ctrl->camera()->currentParams()[CameraParam::WhiteBalanceR].value;
    // The slider has to start from the recorded gain, or the step below would be measured from the
    // wrong value.
    QCOMPARE(qint64(red->value()), before);
    // A slider already at its maximum would ignore Page Up, so the step goes down in that case and
    // the key is certain to have an effect.
    const bool up = red->value() < red->maximum();
    QTest::keyClick(red, up ? Qt::Key_PageUp : Qt::Key_PageDown);
    QVERIFY(red->value() != before);
    // The record changes some time after the key, so it is polled with a time limit and not read
    // at once.
    QTRY_VERIFY_WITH_TIMEOUT(ctrl->camera()->currentParams()[CameraParam::WhiteBalanceR].value != before, kvtest::kFrameWaitMs);
    const qint64 after = ctrl->camera()->currentParams()[CameraParam::WhiteBalanceR].value;
    // Checks the direction and not an exact number, because the value the camera reads back need
    // not be the one the slider asked for.
    QVERIFY(up ? after > before : after < before);
    // The slider then has to move to the value read back, and the label below has to show the same
    // number.
    QTRY_COMPARE_WITH_TIMEOUT(qint64(red->value()), after, kvtest::kFrameWaitMs);
    QCOMPARE(wb->gainValue(KvGainSliders::Red)->text(), QString::number(after));
}

void TestPanelSet::wiringIsMadeOnceAndUndoneOnClose()
{
    QVERIFY(openWith("[kovracam]\ncameras = colour\n[kovranam]\ncameras = none\n", eCameraUsb));
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    // Every row of the table has both ends while a camera is open.
    QCOMPARE(ctrl->wiredConnections(), KvCtrlPanel::wiringRows());

    // A still through the panel's own button opens one page.
    KvTabWidget* tabs = m_window->tabWidget();
    // The frame count is taken right after the click, so that stillsSettled measures from there.
    ctrl->capturePanel()->snapButton()->click();
    unsigned made = framesMade(ctrl->camera());
    // One page is the live view, the second the still. The check is repeated after settling, since
    // a click wired twice would bring its second still a little later.
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 2, kvtest::kFrameWaitMs);
    QVERIFY(stillsSettled(ctrl->camera(), made));
    QCOMPARE(tabs->count(), 2);

    // Closing the live page closes the camera and empties the lists.
    kvtest::closeModalsDuring([&] { m_window->videoView()->closeRequest(false); });
    QVERIFY(!ctrl->isCameraOpen());
    QCOMPARE(ctrl->wiredConnections(), 0);
    QCOMPARE(ctrl->capturePanel()->previewResBox()->count(), 0);
    // Controls of a closed camera send nothing anywhere (counted once the
    // window has taken the live page away).
    QVERIFY(kvtest::roundTrip());
    QCOMPARE(tabs->count(), 1);
    // Closing the camera disables the button, and a click on it would then prove nothing. Enabled
    // by hand it really emits its signal, so an unchanged page count shows that the connection is
    // gone.
    ctrl->capturePanel()->snapButton()->setEnabled(true);
    const int closedCount = tabs->count();
    ctrl->capturePanel()->snapButton()->click();
    QVERIFY(kvtest::roundTrip());
    QCOMPARE(tabs->count(), closedCount);

    // A second opening wires once again: one click, one still.
    QVERIFY(kvtest::openCameraOfKind(m_window, eCameraUsb));
    // The same number as after the first opening: connections left over from it would make this
    // count too high and give two stills for one click.
    QCOMPARE(ctrl->wiredConnections(), KvCtrlPanel::wiringRows());
    const int before = tabs->count();
    ctrl->capturePanel()->snapButton()->click();
    made = framesMade(ctrl->camera());
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), before + 1, kvtest::kFrameWaitMs);
    QVERIFY(stillsSettled(ctrl->camera(), made));
    QCOMPARE(tabs->count(), before + 1);
}

void TestPanelSet::collapseStatesSavedOnlyWhenRestored()
{
    {
        // The block ends the settings object, which writes the values out before the window reads
        // them.
        QSettings s = kvtest::programSettings();
        // The three keys cover three cases: a number other than 0 and 1, a plain 0, and a missing
        // key that has to fall back to the default.
        s.setValue("PanelStatus/PanelHist", 7);
        s.setValue("PanelStatus/PanelColor", 0);
        s.remove("PanelStatus/PanelMisc");
    }
    QVERIFY(kvtest::writeSimConfig(m_dir, "[kovracam]\ncameras = colour\n[kovranam]\ncameras = none\n"));
    // Made by hand and not through openWith, because the test needs a window in which no camera
    // has been opened yet.
    m_window = new MainWindow;
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    // A close without a camera (nothing was restored) writes nothing.
    ctrl->onViewClose(eVideoView);
    // Still 7, not 1: had the container saved its states here, it would have written a normalised
    // value and the missing key as well.
    QCOMPARE(kvtest::programSettings().value("PanelStatus/PanelHist").toInt(), 7);
    QVERIFY(!kvtest::programSettings().contains("PanelStatus/PanelMisc"));

    QVERIFY(kvtest::openCameraOfKind(m_window, eCameraUsb));
    QVERIFY(ctrl->histPanel()->isCollapsed()); // 7 reads as 1
    QVERIFY(!ctrl->colorPanel()->isCollapsed());
    QVERIFY(ctrl->miscPanel()->isCollapsed()); // the default
    QVERIFY(!ctrl->capturePanel()->isCollapsed());
    // The panel is collapsed at this point, so the call opens it, and closing the camera has to
    // save 0 where 7 stood before.
    ctrl->histPanel()->hideGroupBox();
    // Now the states have been restored by the opening, so this close is allowed to save them.
    kvtest::closeModalsDuring([&] { m_window->videoView()->closeRequest(false); });
    QCOMPARE(kvtest::programSettings().value("PanelStatus/PanelHist").toInt(), 0);
    QCOMPARE(kvtest::programSettings().value("PanelStatus/PanelColor").toInt(), 0);
    // The key that was missing at the start is now there, with the collapsed default that was in
    // force.
    QCOMPARE(kvtest::programSettings().value("PanelStatus/PanelMisc").toInt(), 1);
    // Removes the whole group, so that later tests do not open with collapse states set here.
    kvtest::programSettings().remove("PanelStatus");
}

// The event is given by its number, and the check column names the branch of the test that looks
// at the result. Rows marked "unchanged" demand that the panel stays as it was.
void TestPanelSet::triggerPanelFollowsCameraEvents_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("check");
    QTest::newRow("3 auto exposure on") << 3 << 1 << "autoOn";
    QTest::newRow("3 auto exposure off") << 3 << 0 << "autoOff";
    QTest::newRow("4 exposure target") << 4 << 150 << "target";
    QTest::newRow("6 exposure time") << 6 << 1500 << "timeText";
    QTest::newRow("7 gain set") << 7 << 250 << "gainLabel";
    QTest::newRow("9 gain reported") << 9 << 300 << "gainSlider";
    QTest::newRow("10 exposure reported") << 10 << 25000 << "timeSlider";
    QTest::newRow("13 mode 3 ignored") << 13 << 3 << "unchanged";
    QTest::newRow("31 trigger finished") << 31 << 0 << "triggerReset";
    QTest::newRow("32 repaint 5") << 32 << 5 << "unchanged";
    QTest::newRow("40 ignored") << 40 << 1 << "unchanged";
    QTest::newRow("8 ignored") << 8 << 1 << "unchanged";
}

void TestPanelSet::triggerPanelFollowsCameraEvents()
{
    QFETCH(int, event);
    QFETCH(int, value);
    QFETCH(QString, check);
    QVERIFY(openWith("[kovracam]\ncameras = colour\n[kovranam]\ncameras = none\n", eCameraUsb));
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    auto* trig = qobject_cast<KvTriggerPanel*>(ctrl->capturePanel());
    QVERIFY(trig);
    // Taken before the event for the "unchanged" rows, which compare the text, the gain, the
    // slider and the auto exposure state with these.
    const QString timeBefore = trig->expTimeButton()->text();
    const QString gainBefore = trig->gainValueLabel()->text();
    const int sliderBefore = trig->expTimeSlider()->value();
    const bool autoBefore = trig->isAutoExp();
    // With steps of 10 ms the reported 25000 microseconds lie between two steps, which is what
    // this row is about.
    if (check == "timeSlider")
        ctrl->onExpTimeStepChanged(10.0f);
    // A finished trigger can be seen on the panel only if one was running, so one is started
    // first.
    if (check == "triggerReset") {
        trig->setCaptureMode(false);
        // Looked up by the text from the program's own table, so the row works whatever language
        // is loaded.
        trig->sourceBox()->setCurrentIndex(trig->sourceBox()->findText(textById("ids_sw")));
        // A press without a release is enough to start the trigger, as the next check confirms.
        QTest::mousePress(trig->singleButton(), Qt::LeftButton);
        QVERIFY(trig->isTriggerRunning());
    }

    // Handed to the container directly, so the value is the row's own and does not depend on what
    // the simulated camera would report.
    ctrl->handleEvent(eEvent(event), value);

    if (check == "autoOn") {
        QVERIFY(trig->isAutoExp());
        // The exposure time and the target exclude each other: the camera sets the time in
        // automatic mode, so just the target can be moved.
        QVERIFY(!trig->expTimeSlider()->isEnabled());
        QVERIFY(trig->targetSlider()->isEnabled());
    } else if (check == "autoOff") {
        QVERIFY(!trig->isAutoExp());
        QVERIFY(trig->expTimeSlider()->isEnabled());
    } else if (check == "target") {
        QCOMPARE(trig->targetSlider()->value(), value);
    } else if (check == "timeText") {
        QCOMPARE(trig->expTimeButton()->text(), KvTriggerPanel::expTimeText(uint(value)));
        QCOMPARE(ctrl->cachedExpTime(), value);
        // The same time again changes nothing.
        trig->setExpTimeText(999);
        ctrl->handleEvent(eEvent(event), value);
        QCOMPARE(trig->expTimeButton()->text(), KvTriggerPanel::expTimeText(999));
    } else if (check == "gainLabel") {
        // The gain is in hundredths: 250 is shown as 2.5. This event writes the label; the
        // reported gain in the next branch moves the slider too.
        QCOMPARE(trig->gainValueLabel()->text(), QStringLiteral("2.5"));
    } else if (check == "gainSlider") {
        QCOMPARE(trig->gainSlider()->value(), value);
        QCOMPARE(trig->gainValueLabel()->text(), QStringLiteral("3.0"));
    } else if (check == "timeSlider") {
        // The time the camera reports is the one it uses: shown as it is,
        // also between the steps of a 50 Hz light.
        QVERIFY(ctrl->quantizeExpTime(value) != value);
        QCOMPARE(trig->expTimeButton()->text(), KvTriggerPanel::expTimeText(uint(value)));
        QCOMPARE(ctrl->cachedExpTime(), value);
        const int position = ctrl->camera()->expTimeToSliderPos(value);
        // One position of difference is allowed, because the slider's whole positions cannot stand
        // for each time exactly.
        QVERIFY(qAbs(trig->expTimeSlider()->value() - position) <= 1);
    } else if (check == "triggerReset") {
        QVERIFY(!trig->isTriggerRunning());
        // The button has to offer the single trigger again, with its text from the program's
        // table.
        QCOMPARE(trig->singleButton()->text(), textById("IDD_CAMERATRIGGER.si"));
    } else {
        QCOMPARE(trig->expTimeButton()->text(), timeBefore);
        QCOMPARE(trig->gainValueLabel()->text(), gainBefore);
        QCOMPARE(trig->expTimeSlider()->value(), sliderBefore);
        QCOMPARE(trig->isAutoExp(), autoBefore);
        QVERIFY(ctrl->isCameraOpen());
    }
}

void TestPanelSet::triggerPanelControlsReachTheCamera()
{
    QVERIFY(openWith("[kovracam]\ncameras = colour\n[kovranam]\ncameras = none\n", eCameraUsb));
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    auto* trig = qobject_cast<KvTriggerPanel*>(ctrl->capturePanel());
    QVERIFY(trig);
    auto* camera = qobject_cast<KvUCamera*>(ctrl->camera());
    QVERIFY(camera);
    // A reference into the camera, not a copy: the checks below see each change without fetching
    // the record again.
    const CameraParam& p = camera->currentParams();

    // Auto exposure through the box: the camera switches, the panel follows.
    trig->autoExpBox()->click();
    // Both sides are read anew on each try, so the check holds whichever state the box started
    // from.
    QTRY_COMPARE_WITH_TIMEOUT(p[CameraParam::AutoExposureEnable].value != 0, trig->isAutoExp(), kvtest::kWaitMs);
    QCOMPARE(trig->expTimeSlider()->isEnabled(), !trig->isAutoExp());
    // The steps that follow need manual exposure, so a second click is made if the first one
    // switched it on.
    if (trig->isAutoExp())
        trig->autoExpBox()->click();
    QVERIFY(!trig->isAutoExp());
    QCOMPARE(p[CameraParam::AutoExposureEnable].value, 0);

    // Gain.
    const int gain = trig->gainSlider()->minimum() + (trig->gainSlider()->maximum() - trig->gainSlider()->minimum()) / 2;
    trig->gainSlider()->setValue(gain);
    QCOMPARE(int(p[CameraParam::ExposureAGain].value), gain);

    // Trigger mode, source, frame count and time.
    trig->triggerModeButton()->click();
    QVERIFY(camera->inTriggerMode());
    QVERIFY(trig->triggerGroup()->isEnabled());
    // In trigger mode the contents of the DFC panel are locked, and leaving the mode has to
    // release them again, which is checked after the switch back to video.
    QVERIFY(!ctrl->dfcPanel()->content()->isEnabled());
    trig->frameCountBox()->setValue(4);
    QCOMPARE(int(p[CameraParam::TriggerNumber].value), 4);
    trig->videoModeButton()->click();
    QVERIFY(!camera->inTriggerMode());
    QVERIFY(ctrl->dfcPanel()->content()->isEnabled());

    // The preview list changes the camera's resolution; the live page follows.
    const int other = int(p[CameraParam::PreviewResolution].value) == 0 ? 1 : 0;
    trig->previewResBox()->setCurrentIndex(other);
    QCOMPARE(int(p[CameraParam::PreviewResolution].value), other);
    // The record changes at once, but the page takes its size from an arriving frame, so this part
    // has to wait.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->videoView()->imageSize(), camera->resolutions().at(other), kvtest::kFrameWaitMs);
}

void TestPanelSet::externalTriggerOnlyCamera()
{
    // A camera that only takes an external trigger lists that source,
    // selected; in trigger mode the camera waits for the external signal.
    QVERIFY(openWith("[kovracam]\ncameras = edf\n[kovranam]\ncameras = none\n", eCameraUsb));
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    auto* trig = qobject_cast<KvTriggerPanel*>(ctrl->capturePanel());
    QVERIFY(trig);
    QComboBox* box = trig->sourceBox();
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(box->currentText(), textById("ids_extrigger"));
    // The list could show the right text and still stand for another source, so the source behind
    // it is compared with the camera's record.
    QCOMPARE(qint64(trig->currentSource()), ctrl->camera()->currentParams()[CameraParam::TriggerSource].value);
    trig->triggerModeButton()->click();
    auto* camera = qobject_cast<KvUCamera*>(ctrl->camera());
    QVERIFY(camera && camera->inTriggerMode());
    // Entering trigger mode must not refill the list or change the selection.
    QCOMPARE(box->currentText(), textById("ids_extrigger"));
    // Software triggers are not offered.
    QVERIFY(!trig->singleButton()->isEnabled());
    QVERIFY(!trig->loopButton()->isEnabled());
}

void TestPanelSet::plainPanelOnTheNetworkCamera()
{
    QVERIFY(openWith("[kovracam]\ncameras = none\n[kovranam]\ncameras = colour\n", eCameraNet));
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    KvCapturePanel* c = ctrl->capturePanel();
    QVERIFY(qobject_cast<KvNCapturePanel*>(c));
    // The plain panel has fewer controls, yet the whole wiring table must find both of its ends
    // here as well.
    QCOMPARE(ctrl->wiredConnections(), KvCtrlPanel::wiringRows());
    // The standard panel takes the trigger and exposure events and ignores them.
    for (int e : { 3, 4, 6, 7, 9, 10, 31 })
        ctrl->handleEvent(eEvent(e), 5000);
    QVERIFY(ctrl->isCameraOpen());
    // The events above include 3 with a value other than 0, which switches a trigger panel to auto
    // exposure; this panel has to stay as it is.
    QVERIFY(!c->isAutoExp());
    // The still comes through the panel's button.
    const int before = m_window->tabWidget()->count();
    c->snapButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->tabWidget()->count(), before + 1, kvtest::kFrameWaitMs);
}

void TestPanelSet::errorEventClosesAndReportsLater()
{
    QVERIFY(openWith("[kovracam]\ncameras = colour\n[kovranam]\ncameras = none\n", eCameraUsb));
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    // Set up before the event is sent, so that a report made too early, within the dispatch, would
    // be counted.
    QSignalSpy errors(ctrl, &KvCtrlPanel::errorOccured);
    // Becomes null when the camera is deleted. The test uses that twice: the camera has to outlive
    // the dispatch and be gone later.
    QPointer<KvCamera> camera = ctrl->camera();
    // The camera emits its own error event; the dispatch closes it at once
    // but neither deletes it nor shows a message while the camera's call is
    // on the stack.
    QStringList boxes = kvtest::closeModalsDuring([&] {
        emit camera->sendEvent(eEvtError, eCamErrCamera);
        QVERIFY(!ctrl->isCameraOpen());
        QVERIFY(camera);
        // Nothing may be reported yet, as the event loop has not run since the emit. The wait
        // below runs it, and the delayed report arrives then.
        QCOMPARE(errors.count(), 0);
        QVERIFY(!ctrl->capturePanel()->snapButton()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, kvtest::kWaitMs);
    });
    // The camera's own code eCamErrCamera comes out as the program's eErrCamera, and one report
    // gives one message box.
    QCOMPARE(errors.first().at(0).value<eErrors>(), eErrCamera);
    QCOMPARE(boxes.size(), 1);
    // Deletion is left to the event loop too, so it is waited for here.
    QTRY_VERIFY_WITH_TIMEOUT(camera.isNull(), kvtest::kWaitMs);
}

// The step is in milliseconds, the times in microseconds. The result is the nearest whole number
// of steps, at least one and at most 5000000: 10000 / 8333.3 is 1.2 and gives one step, 8333; 100
// would give none and is raised to one; 25000 / 10000 is 2.5 and rounds up to 30000.
void TestPanelSet::quantizedExposureTimes_data()
{
    QTest::addColumn<float>("stepMs");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    QTest::newRow("60 Hz, 10 ms") << 8.333333f << 10000 << 8333;
    QTest::newRow("60 Hz, 100 us") << 8.333333f << 100 << 8333;
    QTest::newRow("50 Hz, 25 ms") << 10.0f << 25000 << 30000;
    QTest::newRow("50 Hz, at the bound") << 10.0f << 5000000 << 5000000;
    // Rounding alone would give 501 steps, 5010000; the upper limit brings it back to 5000000.
    QTest::newRow("50 Hz, a step and a half past") << 10.0f << 5014999 << 5000000;
    // A step of 0.001 ms is one microsecond, so any whole time is already a multiple and passes
    // unchanged.
    QTest::newRow("DC") << 0.001f << 12345 << 12345;
}

void TestPanelSet::quantizedExposureTimes()
{
    QFETCH(float, stepMs);
    QFETCH(int, requested);
    QFETCH(int, expected);
    QVERIFY(openWith("[kovracam]\ncameras = colour\n[kovranam]\ncameras = none\n", eCameraUsb));
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    // States the condition under which the figures in the table are tested: a camera with trigger
    // support.
    QVERIFY(ctrl->camera()->currentParams()[CameraParam::TriggerSwitch].supported);
    // Sets the step directly in the container, so the rows do not depend on the light frequency
    // the camera opened with.
    ctrl->onExpTimeStepChanged(stepMs);
    QCOMPARE(ctrl->quantizeExpTime(requested), expected);
}

QTEST_MAIN(TestPanelSet)
#include "tst_panelset.moc"
