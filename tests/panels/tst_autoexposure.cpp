// Automatic exposure against the exposure time the panels show: simulated
// cameras of every kind opened in the program's main window, the target
// moved on the panel as a user drags it, and the time shown (the text and
// slider of the exposure controls wherever the container shows them)
// waited for until it is the one the camera itself uses, read from the
// camera's library or device.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "base/edition.h"
#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "camera/cameraparam.h"
#include "camera/kvcamera.h"
#include "camera/kvscamera.h"
#include "camera/scmos/kvscmoswin.h"
#include "camera/sdkentrytable.h"
#include "kovracam_api.h"
#include "kovranam_api.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvflippanel.h"
#include "panels/kvpowerpanel.h"
#include "support_panels.h"
#include "support_simrig.h"
#include "tests/support/kvtestwait.h"

using C = CameraParam;
using kvsim::channelMeans;

namespace {
// The exposure time the camera uses now, in the unit of its parameter
// record, as its library or device gives it; -1 when it cannot be read.
qint64 ownExposure(const kvsim::Rig& rig)
{
    if (!rig.cam || !rig.cam->isOpen())
        return -1;
    if (rig.kind == eCameraUsb) {
        unsigned us = 0;
        auto get = sdkEntry<PKovracam_get_ExpoTime>(&SdkEntryTable::Kovracam_get_ExpoTime);
        return get(rig.cam->deviceHandle(), &us) >= 0 ? qint64(us) : -1;
    }
    if (rig.kind == eCameraNet) {
        int v = 0;
        auto get = sdkEntry<PKovranam_get_Para>(&SdkEntryTable::Kovranam_get_Para);
        return get(rig.cam->deviceHandle(), KOVRANAM_PARA_EXPOTIME, &v) >= 0 ? qint64(v) : -1;
    }
    auto* scmos = qobject_cast<KvSCamera*>(rig.cam);
    return scmos && scmos->device() ? qint64(scmos->device()->exposureTime()) : -1;
}

// The exposure controls show the camera's own time: the text, and the
// slider where that time puts it (the panels leave it within one step).
bool showsOwnExposure(const kvsim::Rig& rig)
{
    const qint64 own = ownExposure(rig);
    const kvsim::ExposureControls c = rig.exposure();
    return own >= 0 && c.timeButton->text() == rig.expTimeText(quint64(own))
        && qAbs(c.time->value() - rig.cam->expTimeToSliderPos(int(own))) <= 1;
}

QString shownAndOwn(const kvsim::Rig& rig)
{
    const qint64 own = ownExposure(rig);
    const kvsim::ExposureControls c = rig.exposure();
    return QStringLiteral("shown %1 at slider %2, the camera uses %3 (slider %4)")
        .arg(c.timeButton->text())
        .arg(c.time->value())
        .arg(rig.expTimeText(quint64(qMax<qint64>(own, 0))))
        .arg(rig.cam ? rig.cam->expTimeToSliderPos(int(own)) : -1);
}

bool farFrom(qint64 a, qint64 b)
{
    return a > 0 && b > 0 && (a * 4 < b * 3 || a * 3 > b * 4);
}

// Drags the target to half of what it is, holding it until automatic
// exposure has taken the camera's time well away from before, and checks
// that the picture went darker with it.
void halveTarget(kvsim::Rig& rig)
{
    const kvsim::ExposureControls c = rig.exposure();
    QVERIFY(c.target && c.target->isEnabled());
    const double lumaBefore = channelMeans(rig.nextFrame()).luma();
    const qint64 before = ownExposure(rig);
    QVERIFY(before > 0);
    const int start = c.target->value();
    const int target = qMax(c.target->minimum(), start / 2);
    // Let go a few frames after the camera changed its time, as a user who
    // watches the picture go darker.
    unsigned changedAt = 0;
    kvsim::dragSlider(c.target, target, [&] {
        if (!changedAt && farFrom(ownExposure(rig), before))
            changedAt = rig.cam->totalFrames() + 1;
        return changedAt && rig.cam->totalFrames() > changedAt + 3;
    });
    // Where the mouse let go, within a pixel's worth of the slider.
    QVERIFY2(c.target->value() <= (start + target) / 2, qPrintable(QString::number(c.target->value())));
    QVERIFY2(farFrom(ownExposure(rig), before),
             qPrintable(QStringLiteral("the camera's time stayed near %1").arg(before)));
    const QImage darker = rig.frameWhere([&](const QImage& f) { return channelMeans(f).luma() < lumaBefore * 0.8; });
    QVERIFY2(channelMeans(darker).luma() < lumaBefore * 0.8,
             qPrintable(QStringLiteral("mean %1, before %2").arg(channelMeans(darker).luma()).arg(lumaBefore)));
}

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromLatin1(oemCompanyName()),
                     QString::fromLatin1(oemProductName()));
}
} // namespace

class TestAutoExposure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A device of each sCMOS convention that has an auto-exposure
        // target; the network camera's specimen holds still, so that its
        // automatic exposure, once at the target, stays there.
        QVERIFY(kvtest::writeSimConfig(m_config, QStringLiteral("[kovracam]\ncameras = colour, mono\n"
                                                                "[kovranam]\ncameras = colour\ndrift = 0\n"
                                                                "[kvvideoinput]\ndevices = camC, k4, k5, k6\n")));
        kvtest::setUpProgram();
    }

    void shownTimeFollowsTheTarget_data();
    void shownTimeFollowsTheTarget();
    void usbSessionReopenedFollowsTheTarget();
    void reportAfterReopenIsShown();

private:
    QTemporaryDir m_config;
    QTemporaryDir m_dir;
};

void TestAutoExposure::shownTimeFollowsTheTarget_data()
{
    // The cameras with a target on their exposure controls. (The network
    // mono model, as the standard sCMOS device, shows the low-light panel,
    // which has none.)
    QTest::addColumn<eCameraKind>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("usb colour") << eCameraUsb << QStringLiteral("Colour");
    QTest::newRow("usb mono") << eCameraUsb << QStringLiteral("Mono");
    QTest::newRow("network colour") << eCameraNet << QStringLiteral("NC20C");
    QTest::newRow("scmos extension unit") << eScmosStandard << QStringLiteral("XC");
    QTest::newRow("scmos selectors") << eScmosStandard << QStringLiteral("HERON20");
    QTest::newRow("scmos registers") << eScmosStandard << QStringLiteral("ORIOLE21");
    QTest::newRow("scmos registers, six") << eScmosStandard << QStringLiteral("K6");
}

void TestAutoExposure::shownTimeFollowsTheTarget()
{
    QFETCH(eCameraKind, kind);
    QFETCH(QString, name);
    kvsim::Rig rig;
    QVERIFY(rig.open(kind, name));
    const kvsim::ExposureControls c = rig.exposure();
    QVERIFY(c.autoExp && c.target && c.time && c.timeButton);
    if (!c.autoExp->isChecked())
        c.autoExp->click();
    QVERIFY(c.autoExp->isChecked());

    halveTarget(rig);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY2_WITH_TIMEOUT(showsOwnExposure(rig), qPrintable(shownAndOwn(rig)), kvtest::kWaitMs);

    // Automatic exposure off: the camera keeps the time it reached, and
    // that is the time shown.
    c.autoExp->click();
    QVERIFY(!c.autoExp->isChecked());
    QVERIFY(c.time->isEnabled());
    QTRY_VERIFY2_WITH_TIMEOUT(showsOwnExposure(rig), qPrintable(shownAndOwn(rig)), kvtest::kWaitMs);
    const qint64 kept = ownExposure(rig);
    rig.nextFrame();
    QCOMPARE(ownExposure(rig), kept);
    QVERIFY2(showsOwnExposure(rig), qPrintable(shownAndOwn(rig)));
}

void TestAutoExposure::usbSessionReopenedFollowsTheTarget()
{
    // A session with the USB colour camera: the smallest resolution, mains
    // light of 50 Hz, gain 6.4, a horizontal flip and one recording; then
    // the live page closed and the camera opened again with what it stored.
    {
        QSettings s = store();
        s.setValue("SavePath_Video", m_dir.path() + "/video");
        s.setValue("SaveType_Video", 1); // ser
        s.setValue("SaveRules_Video", 4);
    }
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, QStringLiteral("Colour")));
    QCOMPARE(rig.cam->frameSize(), QSize(648, 486));
    rig.power->ac50Radio()->click();
    QVERIFY(rig.power->ac50Radio()->isChecked());
    rig.switchAutoExposureOff();
    rig.exposure().gain->setValue(640); // as a drag that ends on 6.4
    QCOMPARE(rig.exposure().gainValue->text(), rig.gainText(640));
    rig.exposure().autoExp->click();
    QVERIFY(rig.exposure().autoExp->isChecked());
    rig.flip->hFlipBox()->click();
    QVERIFY(rig.flip->hFlipBox()->isChecked());
    QPushButton* record = rig.capture->recordButton();
    QTest::mouseClick(record, Qt::LeftButton);
    QVERIFY(rig.cam->isRecording());
    rig.nextFrame();
    QTest::mouseClick(record, Qt::LeftButton);
    QVERIFY(!rig.cam->isRecording());
    rig.nextFrame();

    QVERIFY(kvtest::closeModalsDuring([&] { rig.window->tabWidget()->closeWidgetAt(0); }).isEmpty());
    QVERIFY(!rig.ctrl->isCameraOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(rig.reopen());

    // The camera came back as it was left.
    const CameraParam p = rig.cam->currentParams();
    QCOMPARE(rig.cam->frameSize(), QSize(648, 486));
    QCOMPARE(p[C::PowerFrequency].value, qint64(eLightAc50));
    QCOMPARE(p[C::ExposureAGain].value, 640);
    QCOMPARE(p[C::HFlip].value, 1);
    QVERIFY(rig.power->ac50Radio()->isChecked());
    QVERIFY(rig.flip->hFlipBox()->isChecked());
    QVERIFY(rig.exposure().autoExp->isChecked());

    halveTarget(rig);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY2_WITH_TIMEOUT(showsOwnExposure(rig), qPrintable(shownAndOwn(rig)), kvtest::kWaitMs);
}

void TestAutoExposure::reportAfterReopenIsShown()
{
    // A time shown before the camera closed is no reason not to show it
    // when the camera reports it after it opened again.
    kvsim::Rig rig;
    QVERIFY(rig.open(eCameraUsb, QStringLiteral("Colour")));
    rig.switchAutoExposureOff();
    const qint64 stored = rig.cam->currentParams()[C::ExposureTime].value;
    const int reported = int(stored) * 2;
    rig.ctrl->handleEvent(eEvtExposureReported, reported);
    QCOMPARE(rig.exposure().timeButton->text(), rig.expTimeText(quint64(reported)));
    QVERIFY(kvtest::closeModalsDuring([&] { rig.window->tabWidget()->closeWidgetAt(0); }).isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(rig.reopen());
    QCOMPARE(rig.cam->currentParams()[C::ExposureTime].value, stored);
    QCOMPARE(rig.exposure().timeButton->text(), rig.expTimeText(quint64(stored)));

    rig.ctrl->handleEvent(eEvtExposureReported, reported);
    QCOMPARE(rig.exposure().timeButton->text(), rig.expTimeText(quint64(reported)));
    QVERIFY(qAbs(rig.exposure().time->value() - rig.cam->expTimeToSliderPos(reported)) <= 1);
}

QTEST_MAIN(TestAutoExposure)
#include "tst_autoexposure.moc"
