// White balance of the simulated sCMOS cameras through the side dock's own
// white-balance panels, with the live picture measured: the one-push button
// takes a cast out of the picture with the device's documented gain
// controls and nothing else, the panel shows the gains the device took,
// and the gains set by hand afterwards are there again when the camera is
// opened again; switching automatic balance off keeps what it reached, in
// the picture and in the panel. A gain moved by hand while automatic
// balance runs takes over from it, "Defaults" brings it back where the
// device's default runs it, and the mode radios show the mode in force
// from the start and keep gains set by hand in manual.
#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QtTest>

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "base/edition.h"
#include "camera/cameraparam.h"
#include "camera/kvscamera.h"
#include "camera/scmos/kvscmoswin.h"
#include "kvvideoinput.h"
#include "panels/kvawbpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvrgbwbpanel.h"
#include "panels/kvroiwbpanel.h"
#include "support_simrig.h"
#include "tests/support/picturecast.h"

using C = CameraParam;
using kvtest::brightestQuarterCast;
using kvtest::PictureCast;

namespace {
// The control file's devices, in order (their index in the video-input layer).
const char* kDevices = "plain, camA, camB, camC, camD, camE, camF, camG, camH, camJ, k4, k5, k5b, k6";
enum Dev { Plain, CamA, CamB, CamC, CamD, CamE, CamF, CamG, CamH, CamJ, K4, K5, K5b, K6 };

const int kEntries[] = {C::WhiteBalanceTemp, C::WhiteBalanceR, C::WhiteBalanceG, C::WhiteBalanceB};

// The slider and value label of the panel that show a white-balance entry;
// null where the panel has none.
QPair<QSlider*, QLabel*> controlsOf(KvWBPanel* wb, int entry)
{
    if (auto* a = qobject_cast<KvAWBPanel*>(wb))
        return entry == C::WhiteBalanceTemp ? qMakePair(a->tempSlider(), a->tempValue()) : QPair<QSlider*, QLabel*>();
    const int channel = entry - C::WhiteBalanceR;
    if (channel < 0 || channel > 2)
        return {};
    if (auto* r = qobject_cast<KvRGBWBPanel*>(wb))
        return qMakePair(r->gainSlider(channel), r->gainValue(channel));
    if (auto* r = qobject_cast<KvROIWBPanel*>(wb))
        return qMakePair(r->gainSlider(channel), r->gainValue(channel));
    return {};
}

int deviceValue(KVSCMOSWIN* d, int entry)
{
    switch (entry) {
    case C::WhiteBalanceTemp: return d->wbTemp();
    case C::WhiteBalanceR: return d->redGain();
    case C::WhiteBalanceG: return d->greenGain();
    default: return d->blueGain();
    }
}

// What the device holds and what the panel shows, for every entry the
// camera supports and the panel has a control of, as "device/slider/label".
struct Balance
{
    QList<int> device;
    QStringList shown;
    bool operator==(const Balance& o) const { return device == o.device; }
    bool panelShowsDevice() const
    {
        for (int i = 0; i < device.size(); ++i) {
            const QString d = QString::number(device[i]);
            if (shown[i] != d + QLatin1Char('/') + d + QLatin1Char('/') + d)
                return false;
        }
        return !device.isEmpty();
    }
    QString text() const { return shown.join(QLatin1Char(' ')); }
};

Balance balanceOf(const kvsim::Rig& rig)
{
    auto* cam = qobject_cast<KvSCamera*>(rig.cam);
    Balance b;
    for (int entry : kEntries) {
        const QPair<QSlider*, QLabel*> c = controlsOf(rig.wb, entry);
        if (!cam->currentParams()[entry].supported || !c.first)
            continue;
        b.device << deviceValue(cam->device(), entry);
        b.shown << QStringLiteral("%1/%2/%3").arg(b.device.last()).arg(c.first->value()).arg(c.second->text());
    }
    return b;
}

// Waits until the device holds one balance over three frames and the
// panel shows it; that balance, or none when that did not come.
Balance settledBalance(const kvsim::Rig& rig)
{
    Balance settled;
    unsigned since = 0;
    const bool held = QTest::qWaitFor([&] {
        const Balance now = balanceOf(rig);
        if (!(now == settled))
            since = rig.cam->totalFrames();
        settled = now;
        return rig.cam->totalFrames() >= since + 3 && now.panelShowsDevice();
    }, kvtest::kFrameWaitMs);
    return held ? settled : Balance();
}

// The panel's own control of automatic white balance: the Auto box, or
// the global-automatic and manual radios.
void switchAutomatic(KvWBPanel* wb, bool on)
{
    if (auto* a = qobject_cast<KvAWBPanel*>(wb)) {
        if (a->autoBox()->isChecked() != on)
            a->autoBox()->click();
    } else if (auto* r = qobject_cast<KvROIWBPanel*>(wb)) {
        (on ? r->globalRadio() : r->manualRadio())->click();
    } else if (auto* r = qobject_cast<KvRGBWBPanel*>(wb)) {
        (on ? r->globalRadio() : r->manualRadio())->click();
    }
}

// The extension-unit models, as the camera list names them, and their
// index in the video-input layer.
const QPair<const char*, int> kUnitModels[] = {{"Sim sCMOS XA", CamA}, {"Sim sCMOS XB", CamB}, {"Sim sCMOS XC", CamC},
                                               {"Sim sCMOS XD", CamD}, {"Sim sCMOS XE", CamE}, {"Sim sCMOS XF", CamF},
                                               {"Sim sCMOS XG", CamG}, {"Sim sCMOS XH", CamH}, {"Sim sCMOS XJ", CamJ}};
// The white-balance requests the extension units document: the automatic
// flag (selector 9, one byte) and the gains (selector 10, six bytes).
const char* kUnitRequests = "^control (set 9 0[01]|get 10 6|set 10( [0-9a-f]{2}){6})$";
// The same with the defaults' probe of automatic balance (the white-balance
// range of the standard properties).
const char* kUnitDefaultsRequests = "^(control (set 9 0[01]|get 10 6|set 10( [0-9a-f]{2}){6})|procamp range 7)$";

// Every line of the log is a request the pattern allows; the first that
// is not, or an empty text.
QString undocumented(const std::vector<std::string>& log, const QString& pattern)
{
    const QRegularExpression allowed(pattern);
    for (const std::string& line : log) {
        const QString l = QString::fromStdString(line);
        if (!allowed.match(l).hasMatch())
            return l;
    }
    return QString();
}

bool logHas(const std::vector<std::string>& log, const char* line)
{
    return std::find(log.begin(), log.end(), std::string(line)) != log.end();
}

// Closes the live page (the camera closes and stores its settings) and
// opens the camera again from the camera list.
bool closeAndReopen(kvsim::Rig& rig)
{
    if (!kvtest::closeModalsDuring([&] { rig.window->tabWidget()->closeWidgetAt(0); }).isEmpty())
        return false;
    if (rig.ctrl->isCameraOpen())
        return false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return rig.reopen();
}

// A model with the red, green and blue gains panel, opened in the rig with
// automatic exposure off, so that what the device is asked from then on is
// the white-balance panel's doing alone; null where the model or panel is
// not there.
struct GainsModel
{
    KvSCamera* cam = nullptr;
    KvRGBWBPanel* rgb = nullptr;
};

GainsModel openGainsModel(kvsim::Rig& rig, const QString& name)
{
    GainsModel m;
    if (!rig.open(eScmosStandard, name))
        return m;
    m.cam = qobject_cast<KvSCamera*>(rig.cam);
    m.rgb = qobject_cast<KvRGBWBPanel*>(rig.wb);
    if (m.cam && m.rgb)
        rig.switchAutoExposureOff();
    return m;
}

// The camera models with the global and manual mode radios.
void addModeRadioModels()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("K4") << QString::fromUtf8(oemCameraModelC());
    QTest::newRow("K5") << QString::fromUtf8(oemCameraModelB());
    QTest::newRow("K5B") << QString::fromUtf8(oemCameraModelA());
}
} // namespace

class TestScmosWhiteBalance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kvsim::setUp("none", "none", kDevices); }
    void whiteBalanceButtonTakesOutACast_data();
    void whiteBalanceButtonTakesOutACast();
    void switchingAutomaticOffKeepsWhatItReached_data();
    void switchingAutomaticOffKeepsWhatItReached();
    void gainByHandTakesOverFromAutomatic_data();
    void gainByHandTakesOverFromAutomatic();
    void defaultsBringBackAutomaticBalance_data();
    void defaultsBringBackAutomaticBalance();
    void modeRadiosShowTheModeInForceAtStart_data();
    void modeRadiosShowTheModeInForceAtStart();
    void gainsByHandInManualSurviveReopening_data();
    void gainsByHandInManualSurviveReopening();
    void defaultsShowTheAutomaticBalanceInForce_data();
    void defaultsShowTheAutomaticBalanceInForce();
};

void TestScmosWhiteBalance::whiteBalanceButtonTakesOutACast_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("device");
    // The white-balance requests the device conventions document: the
    // extension units' automatic flag (selector 9, off) and gains (selector
    // 10, six bytes); kind 4's automatic flag and red and blue gains
    // (selectors 8, 69, 71 through gamma, the value through hue); kind 5's
    // automatic flag (register 16 through roll and zoom) and red and blue
    // gains packed in focus.
    QTest::addColumn<QString>("documented");
    const QString units = QStringLiteral("^control (set 9 00|get 10 6|set 10( [0-9a-f]{2}){6})$");
    const QString selectors = QStringLiteral("^procamp (set 5 (8|69|71) 0|set 2 \\d+ 0|get 2)$");
    const QString registers = QStringLiteral("^camera (set 2 16 2|set 3 0 2|get 6|set 6 \\d+ 0)$");
    const QPair<const char*, int> units_[] = {{"Sim sCMOS XA", CamA}, {"Sim sCMOS XB", CamB}, {"Sim sCMOS XC", CamC},
                                              {"Sim sCMOS XD", CamD}, {"Sim sCMOS XE", CamE}, {"Sim sCMOS XF", CamF},
                                              {"Sim sCMOS XG", CamG}, {"Sim sCMOS XH", CamH}, {"Sim sCMOS XJ", CamJ}};
    for (const auto& u : units_)
        QTest::newRow(u.first) << QString::fromLatin1(u.first) << u.second << units;
    QTest::newRow("K4") << QString::fromUtf8(oemCameraModelC()) << int(K4) << selectors;
    QTest::newRow("K5") << QString::fromUtf8(oemCameraModelB()) << int(K5) << registers;
    QTest::newRow("K5B") << QString::fromUtf8(oemCameraModelA()) << int(K5b) << registers;
}

void TestScmosWhiteBalance::whiteBalanceButtonTakesOutACast()
{
    QFETCH(QString, name);
    QFETCH(int, device);
    QFETCH(QString, documented);
    kvsim::Rig rig;
    const GainsModel model = openGainsModel(rig, name);
    KvSCamera* cam = model.cam;
    KvRGBWBPanel* rgb = model.rgb;
    QVERIFY(cam && rgb);
    auto press = [&] {
        QVERIFY(rgb->wbButton()->isEnabled());
        rgb->wbButton()->click();
        QVERIFY(kvtest::waitUntil([&] { return !cam->isBalancingOnce(); }, kvtest::kFrameWaitMs));
    };
    // The gains by hand: the extension-unit models balance automatically
    // from the open, and the button takes the gains over from it; the
    // others go to manual.
    if (rgb->variant())
        rgb->manualRadio()->click();
    else
        press();
    QVERIFY(rgb->gainSlider(0)->isEnabled() && rgb->gainSlider(2)->isEnabled());

    // A cast made with the sliders: more red, less blue.
    QSlider* red = rgb->gainSlider(0);
    QSlider* blue = rgb->gainSlider(2);
    kvsim::dragSlider(red, red->value() + (red->maximum() - red->minimum()) / 6);
    kvsim::dragSlider(blue, blue->value() - (blue->maximum() - blue->minimum()) / 8);
    const PictureCast cast = brightestQuarterCast(rig.nextFrame());
    QVERIFY2(cast.rg > 1.05 && cast.bg < 0.95, qPrintable(cast.text()));

    // The button takes it out, asking the device only what its
    // convention documents for white balance.
    QVERIFY(kvvin::sim::setRequestLog(device, true));
    press();
    if (QTest::currentTestFailed())
        return;
    const std::vector<std::string> log = kvvin::sim::requestLog(device);
    kvvin::sim::setRequestLog(device, false);
    const QRegularExpression allowed(documented);
    int gainWrites = 0;
    for (const std::string& line : log) {
        const QString l = QString::fromStdString(line);
        QVERIFY2(allowed.match(l).hasMatch(), qPrintable(l));
        gainWrites += l.startsWith("control set 10") || l.startsWith("procamp set 5 69") || l.startsWith("camera set 6");
    }
    QVERIFY(gainWrites > 0);
    const PictureCast balanced = brightestQuarterCast(rig.nextFrame());
    QVERIFY2(balanced.neutralWithin(0.02), qPrintable(balanced.text()));
    const Balance once = balanceOf(rig);
    QVERIFY2(once.panelShowsDevice(), qPrintable(once.text()));
    QCOMPARE(cam->currentParams()[C::AutoWhiteBalance].value, 0);
    // Made once: over the frames and polls that follow, the same gains,
    // shown as they are, and a neutral picture.
    const PictureCast later = brightestQuarterCast(rig.nextFrame(20));
    QVERIFY2(later.neutralWithin(0.02), qPrintable(later.text()));
    QCOMPARE(balanceOf(rig).text(), once.text());

    // The red gain by hand stays where it is put, and reddens the picture.
    const int redOnce = int(cam->currentParams()[C::WhiteBalanceR].value);
    kvsim::dragSlider(red, redOnce + (red->maximum() - red->minimum()) / 8);
    const int byHand = red->value();
    QVERIFY(byHand > redOnce);
    QCOMPARE(cam->device()->redGain(), byHand);
    const PictureCast redder = brightestQuarterCast(rig.nextFrame(20));
    QVERIFY2(redder.rg > balanced.rg * 1.05, qPrintable(redder.text()));
    QCOMPARE(red->value(), byHand);
    const Balance kept = balanceOf(rig);
    QVERIFY2(kept.panelShowsDevice(), qPrintable(kept.text()));

    // Closed and opened again: the same gains in the device and the panel,
    // and the same picture, frames later.
    QVERIFY(kvtest::closeModalsDuring([&] { rig.window->tabWidget()->closeWidgetAt(0); }).isEmpty());
    QVERIFY(!rig.ctrl->isCameraOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(rig.reopen());
    cam = qobject_cast<KvSCamera*>(rig.cam);
    QCOMPARE(cam->currentParams()[C::AutoWhiteBalance].value, 0);
    const PictureCast reopened = brightestQuarterCast(rig.nextFrame(20));
    QVERIFY2(reopened.sameWithin(redder, 0.01), qPrintable(redder.text() + " then " + reopened.text()));
    QCOMPARE(balanceOf(rig).text(), kept.text());
}

void TestScmosWhiteBalance::switchingAutomaticOffKeepsWhatItReached_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("standard: Auto box, colour temperature") << QStringLiteral("Sim sCMOS S1");
    QTest::newRow("kind 6: manual radio, gains") << QStringLiteral("Sim sCMOS K6");
    QTest::newRow("kind 4: manual radio, gains") << QString::fromUtf8(oemCameraModelC());
    QTest::newRow("kind 5: manual radio, gains") << QString::fromUtf8(oemCameraModelB());
}

void TestScmosWhiteBalance::switchingAutomaticOffKeepsWhatItReached()
{
    QFETCH(QString, name);
    kvsim::Rig rig;
    QVERIFY(rig.open(eScmosStandard, name));
    switchAutomatic(rig.wb, true);
    const Balance reached = settledBalance(rig);
    QVERIFY2(reached.panelShowsDevice(), qPrintable(reached.text()));
    const PictureCast before = brightestQuarterCast(rig.nextFrame());

    // Off: the device keeps the balance reached, the panel shows it, and
    // the picture's colour stays.
    switchAutomatic(rig.wb, false);
    const Balance kept = balanceOf(rig);
    QVERIFY2(kept == reached && kept.panelShowsDevice(), qPrintable(reached.text() + " then " + kept.text()));
    const PictureCast after = brightestQuarterCast(rig.nextFrame());
    QVERIFY2(after.sameWithin(before, 0.01), qPrintable(before.text() + " then " + after.text()));
    QCOMPARE(balanceOf(rig).text(), kept.text());
}

void TestScmosWhiteBalance::gainByHandTakesOverFromAutomatic_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("device");
    for (const auto& u : kUnitModels)
        QTest::newRow(u.first) << QString::fromLatin1(u.first) << u.second;
}

void TestScmosWhiteBalance::gainByHandTakesOverFromAutomatic()
{
    QFETCH(QString, name);
    QFETCH(int, device);
    kvsim::Rig rig;
    const GainsModel model = openGainsModel(rig, name);
    KvSCamera* cam = model.cam;
    KvRGBWBPanel* rgb = model.rgb;
    QVERIFY(cam && rgb && !rgb->variant());
    // At a fresh open automatic balance runs in the device; the panel
    // follows it.
    QCOMPARE(cam->currentParams()[C::AutoWhiteBalance].value, 1);
    const Balance reached = settledBalance(rig);
    QVERIFY2(reached.panelShowsDevice(), qPrintable(reached.text()));
    const PictureCast before = brightestQuarterCast(rig.nextFrame());

    // The red gain moved by hand takes effect at once and stays: automatic
    // balance goes off, through the device's own request, and the panels
    // are told.
    QSlider* red = rgb->gainSlider(0);
    QVERIFY(red->isEnabled());
    const int byHand = red->value() + (red->maximum() - red->minimum()) / 8;
    rig.takeEvents();
    QVERIFY(kvvin::sim::setRequestLog(device, true));
    kvsim::dragSlider(red, byHand);
    const std::vector<std::string> log = kvvin::sim::requestLog(device);
    kvvin::sim::setRequestLog(device, false);
    QCOMPARE(red->value(), byHand);
    QCOMPARE(cam->device()->redGain(), byHand);
    QCOMPARE(cam->currentParams()[C::AutoWhiteBalance].value, 0);
    QVERIFY(rig.takeEvents().contains(qMakePair(int(eEvtAutoWhiteBalance), 0)));
    QVERIFY2(logHas(log, "control set 9 00"), qPrintable(QString::number(log.size())));
    const QString stray = undocumented(log, QString::fromLatin1(kUnitRequests));
    QVERIFY2(stray.isEmpty(), qPrintable(stray));
    // Over the frames and polls that follow: the picture redder, the gain
    // where it was put, shown as the device holds it.
    const PictureCast redder = brightestQuarterCast(rig.nextFrame(20));
    QVERIFY2(redder.rg > before.rg * 1.05, qPrintable(before.text() + " then " + redder.text()));
    QCOMPARE(red->value(), byHand);
    QCOMPARE(cam->device()->redGain(), byHand);
    const Balance kept = balanceOf(rig);
    QVERIFY2(kept.panelShowsDevice(), qPrintable(kept.text()));

    // Closed and opened again: the same gains and the same picture.
    QVERIFY(closeAndReopen(rig));
    cam = qobject_cast<KvSCamera*>(rig.cam);
    QCOMPARE(cam->currentParams()[C::AutoWhiteBalance].value, 0);
    const PictureCast reopened = brightestQuarterCast(rig.nextFrame(20));
    QVERIFY2(reopened.sameWithin(redder, 0.01), qPrintable(redder.text() + " then " + reopened.text()));
    QCOMPARE(balanceOf(rig).text(), kept.text());
}

void TestScmosWhiteBalance::defaultsBringBackAutomaticBalance_data()
{
    gainByHandTakesOverFromAutomatic_data();
}

void TestScmosWhiteBalance::defaultsBringBackAutomaticBalance()
{
    QFETCH(QString, name);
    QFETCH(int, device);
    kvsim::Rig rig;
    const GainsModel model = openGainsModel(rig, name);
    KvSCamera* cam = model.cam;
    KvRGBWBPanel* rgb = model.rgb;
    QVERIFY(cam && rgb && !rgb->variant());
    // Balanced once, then a cast by hand: automatic balance is off and
    // stored off.
    rgb->wbButton()->click();
    QVERIFY(kvtest::waitUntil([&] { return !cam->isBalancingOnce(); }, kvtest::kFrameWaitMs));
    QSlider* red = rgb->gainSlider(0);
    kvsim::dragSlider(red, red->value() + (red->maximum() - red->minimum()) / 6);
    const PictureCast cast = brightestQuarterCast(rig.nextFrame());
    QVERIFY2(cast.rg > 1.05, qPrintable(cast.text()));
    QCOMPARE(cam->currentParams()[C::AutoWhiteBalance].value, 0);

    // Defaults: the device's defaults, its automatic balance among them,
    // through its own request; automatic balance takes the lamp's colour
    // out of the picture and the panel follows it.
    QVERIFY(rgb->defaultsButton()->isEnabled());
    rig.takeEvents();
    QVERIFY(kvvin::sim::setRequestLog(device, true));
    rgb->defaultsButton()->click();
    const std::vector<std::string> log = kvvin::sim::requestLog(device);
    kvvin::sim::setRequestLog(device, false);
    QCOMPARE(cam->currentParams()[C::AutoWhiteBalance].value, 1);
    QVERIFY(rig.takeEvents().contains(qMakePair(int(eEvtAutoWhiteBalance), 1)));
    QVERIFY(logHas(log, "control set 9 01"));
    const QString stray = undocumented(log, QString::fromLatin1(kUnitDefaultsRequests));
    QVERIFY2(stray.isEmpty(), qPrintable(stray));
    const PictureCast neutral =
        brightestQuarterCast(rig.frameWhere([](const QImage& f) { return brightestQuarterCast(f).neutralWithin(0.02); }));
    QVERIFY2(neutral.neutralWithin(0.02), qPrintable(cast.text() + " then " + neutral.text()));
    const Balance automatic = settledBalance(rig);
    QVERIFY2(automatic.panelShowsDevice(), qPrintable(automatic.text()));

    // Stored so: opened again, automatic balance runs.
    QVERIFY(closeAndReopen(rig));
    QCOMPARE(rig.cam->currentParams()[C::AutoWhiteBalance].value, 1);
    const PictureCast reopened = brightestQuarterCast(rig.nextFrame(20));
    QVERIFY2(reopened.neutralWithin(0.02), qPrintable(reopened.text()));
}

void TestScmosWhiteBalance::modeRadiosShowTheModeInForceAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before");
    const QPair<const char*, const char*> models[] = {
        {"K4", oemCameraModelC()}, {"K5", oemCameraModelB()}, {"K5B", oemCameraModelA()}};
    for (const auto& m : models) {
        for (const char* before : {"one-push", "manual", "global"})
            QTest::newRow(qPrintable(QStringLiteral("%1 after %2").arg(m.first, before)))
                << QString::fromUtf8(m.second) << QString::fromLatin1(before);
    }
}

void TestScmosWhiteBalance::modeRadiosShowTheModeInForceAtStart()
{
    QFETCH(QString, name);
    QFETCH(QString, before);
    const bool manual = before != QLatin1String("global");
    QList<int> gains;
    {
        // The program's last run: in manual, balanced once, or gains by
        // hand; or back to global.
        kvsim::Rig last;
        QVERIFY(last.open(eScmosStandard, name));
        auto* rgb = qobject_cast<KvRGBWBPanel*>(last.wb);
        auto* cam = qobject_cast<KvSCamera*>(last.cam);
        QVERIFY(rgb && rgb->variant() && cam);
        last.switchAutoExposureOff();
        rgb->manualRadio()->click();
        QSlider* red = rgb->gainSlider(0);
        if (before == QLatin1String("one-push")) {
            rgb->wbButton()->click();
            QVERIFY(kvtest::waitUntil([&] { return !cam->isBalancingOnce(); }, kvtest::kFrameWaitMs));
        } else if (before == QLatin1String("manual")) {
            kvsim::dragSlider(red, red->value() + (red->maximum() - red->minimum()) / 6);
        } else {
            rgb->globalRadio()->click();
        }
        gains << cam->device()->redGain() << cam->device()->blueGain();
    }

    // A new start: the radios show the mode the device is in, and the
    // controls of that mode are the ones enabled.
    kvsim::Rig rig;
    QVERIFY(rig.openAsStored(eScmosStandard, name));
    auto* rgb = qobject_cast<KvRGBWBPanel*>(rig.wb);
    auto* cam = qobject_cast<KvSCamera*>(rig.cam);
    QVERIFY(rgb && cam);
    QCOMPARE(cam->currentParams()[C::AutoWhiteBalance].value, manual ? 0 : 1);
    QCOMPARE(rgb->manualRadio()->isChecked(), manual);
    QCOMPARE(rgb->globalRadio()->isChecked(), !manual);
    QCOMPARE(rgb->gainSlider(0)->isEnabled(), manual);
    QCOMPARE(rgb->gainSlider(2)->isEnabled(), manual);
    QCOMPARE(rgb->wbButton()->isEnabled(), manual);
    if (!manual)
        return;
    // In manual the device holds the gains of the last run, frames later,
    // and they are the panel's.
    rig.nextFrame(20);
    QCOMPARE(QList<int>() << cam->device()->redGain() << cam->device()->blueGain(), gains);
    const Balance held = balanceOf(rig);
    QVERIFY2(held.panelShowsDevice(), qPrintable(held.text()));
}

void TestScmosWhiteBalance::gainsByHandInManualSurviveReopening_data()
{
    addModeRadioModels();
}

void TestScmosWhiteBalance::gainsByHandInManualSurviveReopening()
{
    QFETCH(QString, name);
    kvsim::Rig rig;
    QVERIFY(rig.open(eScmosStandard, name));
    auto* rgb = qobject_cast<KvRGBWBPanel*>(rig.wb);
    QVERIFY(rgb && rgb->variant());
    rig.switchAutoExposureOff();
    // Manual, and a cast by hand, without a one-push.
    rgb->manualRadio()->click();
    QCOMPARE(rig.cam->currentParams()[C::AutoWhiteBalance].value, 0);
    QSlider* red = rgb->gainSlider(0);
    QSlider* blue = rgb->gainSlider(2);
    kvsim::dragSlider(red, red->value() + (red->maximum() - red->minimum()) / 6);
    kvsim::dragSlider(blue, blue->value() - (blue->maximum() - blue->minimum()) / 8);
    const PictureCast cast = brightestQuarterCast(rig.nextFrame(20));
    QVERIFY2(cast.rg > 1.05 && cast.bg < 0.95, qPrintable(cast.text()));
    const Balance byHand = balanceOf(rig);
    QVERIFY2(byHand.panelShowsDevice(), qPrintable(byHand.text()));

    // Closed and opened again: still manual, the same gains in the device
    // and the panel, the same picture frames later.
    QVERIFY(closeAndReopen(rig));
    QCOMPARE(rig.cam->currentParams()[C::AutoWhiteBalance].value, 0);
    rgb = qobject_cast<KvRGBWBPanel*>(rig.wb);
    QVERIFY(rgb->manualRadio()->isChecked());
    const PictureCast reopened = brightestQuarterCast(rig.nextFrame(20));
    QVERIFY2(reopened.sameWithin(cast, 0.01), qPrintable(cast.text() + " then " + reopened.text()));
    QCOMPARE(balanceOf(rig).text(), byHand.text());

    // Global again is stored too: opened again, automatic balance runs.
    rgb->globalRadio()->click();
    QCOMPARE(rig.cam->currentParams()[C::AutoWhiteBalance].value, 1);
    QVERIFY(closeAndReopen(rig));
    QCOMPARE(rig.cam->currentParams()[C::AutoWhiteBalance].value, 1);
    QVERIFY(qobject_cast<KvRGBWBPanel*>(rig.wb)->globalRadio()->isChecked());
}

void TestScmosWhiteBalance::defaultsShowTheAutomaticBalanceInForce_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::newRow("Auto off") << false;
    QTest::newRow("Auto on") << true;
}

// The Auto box and colour temperature of the standard model (S1): after
// "Defaults" the box says whether the device balances by itself: off, the
// default temperature stays in the device and the slider offers it; on,
// the device takes the temperature away from the default again.
void TestScmosWhiteBalance::defaultsShowTheAutomaticBalanceInForce()
{
    QFETCH(bool, automatic);
    kvsim::Rig rig;
    QVERIFY(rig.open(eScmosStandard, QStringLiteral("Sim sCMOS S1")));
    auto* cam = qobject_cast<KvSCamera*>(rig.cam);
    auto* awb = qobject_cast<KvAWBPanel*>(rig.wb);
    QVERIFY(cam && awb);
    switchAutomatic(awb, true);
    const Balance reached = settledBalance(rig);
    QVERIFY2(reached.panelShowsDevice(), qPrintable(reached.text()));
    switchAutomatic(awb, automatic);
    QCOMPARE(awb->autoBox()->isChecked(), automatic);

    const int defaultTemp = int(cam->defaultParams()[C::WhiteBalanceTemp].value);
    QVERIFY2(qAbs(reached.device.value(0) - defaultTemp) > 100,
             qPrintable(QStringLiteral("the balance reached %1 is the default %2").arg(reached.device.value(0)).arg(defaultTemp)));
    awb->defaultsButton()->click();
    const unsigned clicked = rig.cam->totalFrames();
    QVERIFY(kvtest::roundTrip());
    QCOMPARE(awb->autoBox()->isChecked(), automatic);
    QCOMPARE(awb->tempSlider()->isEnabled(), !automatic);
    // Ten frames on, the device has moved or kept its temperature.
    QVERIFY(kvtest::waitUntil([&] { return rig.cam->totalFrames() >= clicked + 10; }, kvtest::kFrameWaitMs));
    const int now = cam->device()->wbTemp();
    if (automatic)
        QVERIFY2(qAbs(now - defaultTemp) > 100, qPrintable(QStringLiteral("still at %1").arg(now)));
    else
        QCOMPARE(now, defaultTemp);
    QCOMPARE(awb->autoBox()->isChecked(), automatic);
}

QTEST_MAIN(TestScmosWhiteBalance)
#include "tst_scmoswhitebalance.moc"
