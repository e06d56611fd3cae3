// White balance of the simulated sCMOS cameras through the side dock's own
// white-balance panels, with the live picture measured: the one-push button
// of the extension-unit models balances once and the panel shows the gains
// the device took; switching automatic balance off keeps what it reached,
// in the picture and in the panel.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QtTest>

#include "base/edition.h"
#include "camera/cameraparam.h"
#include "camera/kvscamera.h"
#include "camera/scmos/kvscmoswin.h"
#include "panels/kvawbpanel.h"
#include "panels/kvrgbwbpanel.h"
#include "panels/kvroiwbpanel.h"
#include "support_simrig.h"
#include "tests/support/picturecast.h"

using C = CameraParam;
using kvtest::brightestQuarterCast;
using kvtest::PictureCast;

namespace {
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
} // namespace

class TestScmosWhiteBalance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kvsim::setUp("none", "none", "plain, camC, camH, camJ, k4, k5, k6"); }
    void whiteBalanceButtonBalancesOnce_data();
    void whiteBalanceButtonBalancesOnce();
    void switchingAutomaticOffKeepsWhatItReached_data();
    void switchingAutomaticOffKeepsWhatItReached();
};

void TestScmosWhiteBalance::whiteBalanceButtonBalancesOnce_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"Sim sCMOS XC", "Sim sCMOS XH", "Sim sCMOS XJ"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestScmosWhiteBalance::whiteBalanceButtonBalancesOnce()
{
    QFETCH(QString, name);
    kvsim::Rig rig;
    QVERIFY(rig.open(eScmosStandard, name));
    auto* rgb = qobject_cast<KvRGBWBPanel*>(rig.wb);
    QVERIFY(rgb && !rgb->variant());
    // Automatic balance runs from the open (the panel has no box for it);
    // the button is the way to a balance the user then sets by hand.
    QVERIFY(rgb->wbButton()->isEnabled());
    rgb->wbButton()->click();
    const PictureCast balanced = brightestQuarterCast(rig.nextFrame());
    QVERIFY2(balanced.neutralWithin(0.03), qPrintable(balanced.text()));
    const Balance once = balanceOf(rig);
    QVERIFY2(once.panelShowsDevice(), qPrintable(once.text()));
    // Made once: over the frames and polls that follow, the same gains,
    // shown as they are.
    const PictureCast later = brightestQuarterCast(rig.nextFrame(20));
    QVERIFY2(later.neutralWithin(0.03), qPrintable(later.text()));
    QCOMPARE(balanceOf(rig).text(), once.text());

    // The red gain by hand stays where it is put, and reddens the picture.
    QSlider* red = rgb->gainSlider(0);
    kvsim::dragSlider(red, red->value() + 40);
    const int byHand = red->value();
    QVERIFY(byHand > once.device.value(1));
    const PictureCast redder = brightestQuarterCast(rig.nextFrame(20));
    QVERIFY2(redder.rg > balanced.rg * 1.1, qPrintable(redder.text()));
    QCOMPARE(red->value(), byHand);
    QVERIFY2(balanceOf(rig).panelShowsDevice(), qPrintable(balanceOf(rig).text()));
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

QTEST_MAIN(TestScmosWhiteBalance)
#include "tst_scmoswhitebalance.moc"
