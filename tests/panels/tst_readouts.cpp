// The side dock's readouts and controls say what is so from the moment a
// camera's panels appear: the gain label shows the gain the device works
// with, whichever camera was open before; a box or slider the camera does
// nothing with is not offered, also after the user looked at another page,
// and what a trigger run or a recording holds stays held till it ends.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <functional>
#include <vector>

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "camera/cameraparam.h"
#include "camera/kvcamera.h"
#include "camera/kvscamera.h"
#include "camera/scmos/kvscmoswin.h"
#include "camera/sdkentrytable.h"
#include "base/texttable.h"
#include "kovracam_api.h"
#include "measure/kvview.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvframepanel.h"
#include "panels/kvllexppanel.h"
#include "panels/kvtriggerpanel.h"
#include "support_simrig.h"

using C = CameraParam;

namespace {

// The gain the open camera's device works with.
int deviceGain(const kvsim::Rig& rig)
{
    if (auto* s = qobject_cast<KvSCamera*>(rig.cam))
        return s->device() ? s->device()->gain() : -1;
    if (rig.kind == eCameraUsb) {
        quint16 percent = 0;
        auto get = sdkEntry<PKovracam_get_ExpoAGain>(&SdkEntryTable::Kovracam_get_ExpoAGain);
        return get && get(rig.cam->deviceHandle(), &percent) == 0 ? int(percent) : -1;
    }
    return int(rig.cam->currentParams()[C::ExposureAGain].value);
}

// Closes the open camera as a user does, by closing its live page.
bool closeLivePage(kvsim::Rig& rig)
{
    KvTabWidget* tabs = rig.window->tabWidget();
    KvView* live = rig.window->videoView();
    if (!live || live->viewType() != eVideoView)
        return false;
    kvtest::closeModalsDuring([&] { tabs->closeWidgetAt(tabs->indexOf(live)); });
    return !rig.ctrl->isCameraOpen();
}

// Opens the listed camera whose name holds name in the rig's window, with
// what it stored, and leaves automatic exposure on.
bool openWithAutoExposure(kvsim::Rig& rig, const QString& name)
{
    for (const KVCamList& e : rig.ctrl->camListPanel()->entries()) {
        if (!e.name.contains(name))
            continue;
        if (!kvtest::closeModalsDuring([&] { rig.ctrl->onCamClicked(e); }).isEmpty() || !rig.ctrl->isCameraOpen())
            return false;
        kvsim::ExposureControls c;
        if (auto* t = qobject_cast<KvTriggerPanel*>(rig.ctrl->capturePanel()))
            c.autoExp = t->autoExpBox();
        if (c.autoExp && !c.autoExp->isChecked())
            c.autoExp->click();
        return c.autoExp && c.autoExp->isChecked();
    }
    return false;
}

// C1 with automatic exposure off and gain 1.2, closed; M1 with automatic
// exposure on, closed; then C1 again with what it stored.
bool colourAfterMono(kvsim::Rig& rig)
{
    rig.switchAutoExposureOff();
    QSlider* gain = rig.exposure().gain;
    if (!gain || !gain->isEnabled() || gain->maximum() < 120)
        return false;
    for (int i = 0; i < 400 && gain->value() != 120; ++i)
        QTest::keyClick(gain, gain->value() < 120 ? Qt::Key_Right : Qt::Key_Left);
    if (gain->value() != 120 || deviceGain(rig) != 120)
        return false;
    return closeLivePage(rig) && openWithAutoExposure(rig, QStringLiteral("Mono M1")) && closeLivePage(rig)
        && rig.reopen();
}

// What holds controls of the capture panel while it lasts.
enum Run { TriggerLoop, Recording };

// What is done between the camera's first opening and the reading.
enum Before { Nothing, ColourAfterMono };

} // namespace

Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Run)

class TestReadouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void gainShowsTheGainInForce_data();
    void gainShowsTheGainInForce();
    void lowLightBoxOnlyWhereTheCameraActsOnIt();
    void exposureSlidersOnlyWhereTheyAct_data();
    void exposureSlidersOnlyWhereTheyAct();
    void heldControlsStayHeldOverAPageSwitch_data();
    void heldControlsStayHeldOverAPageSwitch();
};

void TestReadouts::initTestCase()
{
    kvsim::setUp("colour, mono", "colour", "plain, k4, k5, k5b, k6");
}

void TestReadouts::gainShowsTheGainInForce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Before>("before");
    QTest::addColumn<int>("expected"); // the device's gain after it, -1 any
    QTest::newRow("USB C1 after M1, trigger panel") << int(eCameraUsb) << "Colour C1" << ColourAfterMono << 120;
    QTest::newRow("USB C1") << int(eCameraUsb) << "Colour C1" << Nothing << -1;
    QTest::newRow("network NC20C") << int(eCameraNet) << "NC20C" << Nothing << -1;
    QTest::newRow("sCMOS S1") << int(eScmosStandard) << "Sim sCMOS S1" << Nothing << -1;
    QTest::newRow("sCMOS K4") << int(eScmosStandard) << "HERON20" << Nothing << -1;
    QTest::newRow("sCMOS K5") << int(eScmosStandard) << "ORIOLE21" << Nothing << -1;
    QTest::newRow("sCMOS K5B") << int(eScmosStandard) << "ORIOLE20" << Nothing << -1;
    QTest::newRow("sCMOS K6") << int(eScmosStandard) << "Sim sCMOS K6" << Nothing << -1;
}

void TestReadouts::gainShowsTheGainInForce()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(Before, before);
    QFETCH(int, expected);
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraKind(kind), name));
    if (before == ColourAfterMono)
        QVERIFY(colourAfterMono(rig));
    const kvsim::ExposureControls c = rig.exposure();
    QVERIFY(c.gain && c.gainValue);
    QVERIFY(c.gainValue->isVisible());
    const int inForce = deviceGain(rig);
    QVERIFY(inForce >= 0);
    if (expected >= 0)
        QCOMPARE(inForce, expected);
    QCOMPARE(c.gain->value(), inForce);
    QCOMPARE(c.gainValue->text(), rig.gainText(inForce));
}

// The sCMOS camera S1 reports a backlight property but does nothing with
// the panel's low-light compensation: its box is never offered, with
// automatic exposure on or off.
void TestReadouts::lowLightBoxOnlyWhereTheCameraActsOnIt()
{
    kvsim::Rig rig;
    QVERIFY(rig.open(eScmosStandard, QStringLiteral("Sim sCMOS S1")));
    auto* ll = qobject_cast<KvLLExpPanel*>(rig.exp);
    QVERIFY(ll);
    QCheckBox* box = ll->lowLightBox();
    QVERIFY(box->isVisible());
    QCheckBox* autoExp = rig.exposure().autoExp;
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(!box->isEnabled(), qPrintable(QStringLiteral("auto exposure %1").arg(autoExp->isChecked())));
        autoExp->click();
    }
}

void TestReadouts::exposureSlidersOnlyWhereTheyAct_data()
{
    QTest::addColumn<bool>("autoExposure");
    QTest::newRow("automatic exposure") << true;
    QTest::newRow("exposure by hand") << false;
}

// The trigger capture panel of a USB camera: under automatic exposure the
// time and gain sliders do nothing and the target acts, by hand the other
// way round; so they stay after a look at a still and back.
void TestReadouts::exposureSlidersOnlyWhereTheyAct()
{
    QFETCH(bool, autoExposure);
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, QStringLiteral("Colour C1")));
    QVERIFY(rig.trigger);
    const kvsim::ExposureControls c = rig.exposure();
    if (c.autoExp->isChecked() != autoExposure)
        c.autoExp->click();
    QCOMPARE(c.autoExp->isChecked(), autoExposure);
    QTest::mouseClick(rig.capture->snapButton(), Qt::LeftButton);
    KvTabWidget* tabs = rig.window->tabWidget();
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 2, kvtest::kFrameWaitMs);
    KvView* live = rig.window->videoView();
    for (int round = 0; round < 3; ++round) {
        if (round > 0) {
            tabs->setCurrentIndex(1 - tabs->indexOf(live));
            tabs->setCurrentWidget(live);
        }
        QCOMPARE(rig.window->currentPage(), live);
        const QString where = QStringLiteral("round %1").arg(round);
        QVERIFY2(c.target->isEnabled() == autoExposure, qPrintable(where));
        QVERIFY2(c.time->isEnabled() == !autoExposure, qPrintable(where));
        QVERIFY2(c.timeButton->isEnabled() == !autoExposure, qPrintable(where));
        QVERIFY2(c.gain->isEnabled() == !autoExposure, qPrintable(where));
    }
}

void TestReadouts::heldControlsStayHeldOverAPageSwitch_data()
{
    QTest::addColumn<Run>("run");
    QTest::newRow("trigger loop") << TriggerLoop;
    QTest::newRow("recording") << Recording;
}

// A trigger run holds the recording, the live resolution, the gain and the
// mode; a recording holds the live resolution and the frame rate. Looking
// at a still and back while it lasts gives none of them back; its end does.
void TestReadouts::heldControlsStayHeldOverAPageSwitch()
{
    QFETCH(Run, run);
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, QStringLiteral("Colour C1")));
    KvTriggerPanel* t = rig.trigger;
    QVERIFY(t);
    rig.switchAutoExposureOff(); // the gain slider acts
    QTest::mouseClick(rig.capture->snapButton(), Qt::LeftButton);
    KvTabWidget* tabs = rig.window->tabWidget();
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), 2, kvtest::kFrameWaitMs);
    KvView* live = rig.window->videoView();
    QWidget* frameRate = rig.ctrl->framePanel()->content();
    std::vector<QWidget*> held{ t->previewResBox() };
    if (run == TriggerLoop) {
        t->triggerModeButton()->click();
        QVERIFY(t->isTriggerMode());
        t->sourceBox()->setCurrentIndex(t->sourceBox()->findText(textById("ids_sw")));
        QVERIFY(t->loopButton()->isEnabled());
        t->loopButton()->click();
        QVERIFY(t->isTriggerRunning());
        held.insert(held.end(), { t->recordButton(), t->gainSlider(), t->videoModeButton(), t->triggerModeButton() });
    } else {
        QVERIFY(t->gainSlider()->isEnabled());
        QTest::mouseClick(t->recordButton(), Qt::LeftButton);
        QVERIFY(rig.cam->isRecording());
        held.push_back(frameRate);
    }
    QPushButton* stop = run == TriggerLoop ? t->loopButton() : t->recordButton();
    QCOMPARE(stop->text(), textById("ids_stop"));
    for (int round = 0; round < 3; ++round) {
        if (round > 0) {
            tabs->setCurrentIndex(1 - tabs->indexOf(live));
            tabs->setCurrentWidget(live);
        }
        QCOMPARE(rig.window->currentPage(), live);
        for (size_t i = 0; i < held.size(); ++i)
            QVERIFY2(!held[i]->isEnabled(), qPrintable(QStringLiteral("round %1, control %2").arg(round).arg(i)));
        QVERIFY(stop->isEnabled());
    }
    stop->click();
    QCOMPARE(stop->text(), textById(run == TriggerLoop ? "IDD_CAMERATRIGGER.lp" : "ids_reco"));
    QVERIFY(!rig.cam->isRecording());
    for (size_t i = 0; i < held.size(); ++i)
        QVERIFY2(held[i]->isEnabled(), qPrintable(QStringLiteral("after the end, control %1").arg(i)));
}

QTEST_MAIN(TestReadouts)
#include "tst_readouts.moc"
