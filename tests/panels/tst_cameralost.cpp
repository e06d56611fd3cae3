// A camera lost while it runs (unplugged, or failed) leaves no control that
// looks usable: its live page goes with it, and switching between the pages
// that stay enables none of the side dock's camera controls or the window's
// camera actions.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "app/kvadvbar.h"
#include "app/kvstatusbaritem.h"
#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "base/settingsstore.h"
#include "base/texttable.h"
#include "camera/kvcamera.h"
#include "kovracam_api.h"
#include "kvvideoinput.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvvideoview.h"
#include "measure/kvview.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvpanel.h"
#include "support_simrig.h"
#include "tests/support/simunplug.h"

namespace {

enum Loss { UsbUnplug, UsbError, ScmosUnplug };

// Every control of the side dock's camera panels and every camera action
// of the window that is shown and can be used, by what it is.
QStringList usableCameraControls(MainWindow* w)
{
    QStringList usable;
    KvCtrlPanel* ctrl = w->ctrlPanel();
    for (KvPanel* panel : ctrl->panels()) {
        if (panel == ctrl->camListPanel() || !panel->content())
            continue;
        for (QWidget* c : panel->content()->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QAbstractSlider*>(c)
                || qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractSpinBox*>(c);
            if (control && c->isVisible() && c->isEnabled()) {
                const auto* b = qobject_cast<QAbstractButton*>(c);
                usable << QStringLiteral("%1 %2 \"%3\"")
                              .arg(QString::fromLatin1(panel->metaObject()->className()),
                                   QString::fromLatin1(c->metaObject()->className()), b ? b->text() : QString());
            }
        }
    }
    const QList<QAction*> actions = { w->quickSaveAction(), w->timeLapseAction(), w->advBar()->stitchAction(),
                                      w->advBar()->edfAction() };
    for (QAction* a : actions) {
        if (a->isEnabled())
            usable << QStringLiteral("action \"%1\"").arg(a->text());
    }
    return usable;
}

int livePages(MainWindow* w)
{
    int n = 0;
    KvTabWidget* tabs = w->tabWidget();
    for (int i = 0; i < tabs->count(); ++i) {
        auto* page = qobject_cast<KvView*>(tabs->widget(i));
        if (page && page->viewType() == eVideoView)
            ++n;
    }
    return n;
}

} // namespace

Q_DECLARE_METATYPE(Loss)

class TestCameraLost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void nothingLooksUsableAfterward_data();
    void nothingLooksUsableAfterward();
    void openedAgainAtOnceTakesThePageUpAtItsSize();

private:
    std::unique_ptr<kvsim::Rig> m_rig;
};

void TestCameraLost::initTestCase()
{
    kvsim::setUp("colour", "none", "plain");
}

void TestCameraLost::cleanup()
{
    // A camera unplugged by a case comes back before the next one opens it.
    for (int i = 0; i < kvvin::sim::deviceCount(); ++i)
        kvvin::sim::setPresent(i, true);
    if (m_rig && m_rig->ctrl) {
        KvCtrlPanel* ctrl = m_rig->ctrl;
        QVERIFY(QTest::qWaitFor([ctrl] {
            ctrl->enumerateCameras(true);
            int cameras = 0;
            for (const KVCamList& e : ctrl->camListPanel()->entries())
                cameras += e.kind != eCameraNone;
            return cameras == 2;
        }, kvtest::kWaitMs));
    }
    kvtest::closeModalsDuring([this] { m_rig.reset(); });
}

void TestCameraLost::nothingLooksUsableAfterward_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Loss>("loss");
    QTest::addColumn<int>("stills");     // image pages of stills open beside the live page
    QTest::addColumn<bool>("liveShown"); // the live page is the current page when the camera goes
    QTest::addColumn<QString>("message");
    const QString usb = QStringLiteral("Colour C1"), scmos = QStringLiteral("Sim sCMOS S1");
    QTest::newRow("USB unplugged, only the live page")
        << int(eCameraUsb) << usb << UsbUnplug << 0 << true << "ids_surpriseremoval";
    QTest::newRow("USB unplugged on the live page, stills behind")
        << int(eCameraUsb) << usb << UsbUnplug << 2 << true << "ids_surpriseremoval";
    QTest::newRow("USB unplugged behind a still")
        << int(eCameraUsb) << usb << UsbUnplug << 2 << false << "ids_surpriseremoval";
    QTest::newRow("USB camera failed, stills behind")
        << int(eCameraUsb) << usb << UsbError << 2 << true << "ids_streamfail";
    QTest::newRow("sCMOS unplugged, stills behind")
        << int(eScmosStandard) << scmos << ScmosUnplug << 2 << true << "ids_surpriseremoval";
}

void TestCameraLost::nothingLooksUsableAfterward()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(Loss, loss);
    QFETCH(int, stills);
    QFETCH(bool, liveShown);
    QFETCH(QString, message);
    m_rig.reset(new kvsim::Rig);
    kvsim::Rig& rig = *m_rig;
    QVERIFY(rig.open(eCameraKind(kind), name));
    MainWindow* w = rig.window;
    KvTabWidget* tabs = w->tabWidget();
    KvView* live = w->videoView();
    QVERIFY(live && live->viewType() == eVideoView);
    for (int i = 0; i < stills; ++i) {
        QTest::mouseClick(rig.capture->snapButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), i + 2, kvtest::kFrameWaitMs);
    }
    if (!liveShown)
        tabs->setCurrentIndex(tabs->count() - 1);
    QCOMPARE(w->currentPage() == live, liveShown);
    // While the camera runs its controls are there to use.
    tabs->setCurrentWidget(live);
    QVERIFY(rig.capture->snapButton()->isEnabled());
    QVERIFY(w->quickSaveAction()->isEnabled());
    if (!liveShown)
        tabs->setCurrentIndex(tabs->count() - 1);

    KvCtrlPanel* ctrl = rig.ctrl;
    KvCamera* cam = rig.cam;
    const int answered = kvtest::modalsAnswered();
    const QStringList boxes = kvtest::closeModalsDuring([&] {
        switch (loss) {
        case UsbUnplug:
            QVERIFY(kvtest::simUnplugNow(cam, 300));
            break;
        case UsbError:
            // As the camera library reports a failed camera.
            emit cam->eventOccurred(KOVRACAM_EVENT_ERROR, 0);
            break;
        case ScmosUnplug:
            kvvin::sim::setPresent(0, false);
            break;
        }
        if (QTest::qWaitFor([ctrl] { return !ctrl->isCameraOpen(); }, kvtest::kFrameWaitMs))
            (void)QTest::qWaitFor([&] { return kvtest::modalsAnswered() > answered; }, kvtest::kWaitMs);
        // What the camera and the window posted on the way is handled.
        (void)kvtest::roundTrip();
    });
    QVERIFY(!ctrl->isCameraOpen());
    QVERIFY2(boxes.filter(textById(message.toLatin1().constData())).size() == 1, qPrintable(boxes.join(" | ")));

    // The picture of a camera that is gone is not shown as if it were live.
    QCOMPARE(livePages(w), 0);
    QCOMPARE(tabs->count(), stills);
    QStringList usable = usableCameraControls(w);
    QVERIFY2(usable.isEmpty(), qPrintable(usable.join(", ")));
    // The user looks at every page that stays, twice round.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCOMPARE(w->currentPage(), qobject_cast<KvView*>(tabs->widget(i)));
            usable = usableCameraControls(w);
            QVERIFY2(usable.isEmpty(), qPrintable(QStringLiteral("page %1: ").arg(i) + usable.join(", ")));
        }
    }
    // The camera list still offers the cameras.
    QVERIFY(ctrl->camListPanel()->isEnabled());
}

// The camera fails and is opened again, at another size, before the window
// has taken its live page away: the page stays and is taken up again, set to
// the new frame size before frames arrive, as a new page is.
void TestCameraLost::openedAgainAtOnceTakesThePageUpAtItsSize()
{
    m_rig.reset(new kvsim::Rig);
    kvsim::Rig& rig = *m_rig;
    QVERIFY(rig.open(eCameraUsb, QStringLiteral("Colour C1")));
    MainWindow* w = rig.window;
    KvCtrlPanel* ctrl = rig.ctrl;
    QPointer<KvView> live = w->videoView();
    QVERIFY(qobject_cast<KvVideoView*>(live.data()));
    QVERIFY(live && live->viewType() == eVideoView);
    const QVector<QSize> sizes = rig.cam->resolutions();
    QVERIFY(sizes.size() >= 2);
    const QSize before = rig.cam->frameSize();
    QCOMPARE(before, sizes.last());
    QCOMPARE(live->imageSize(), before);
    KVCamList entry;
    for (const KVCamList& e : ctrl->camListPanel()->entries()) {
        if (e.kind == eCameraUsb)
            entry = e;
    }
    QCOMPARE(entry.kind, int(eCameraUsb));

    const QStringList boxes = kvtest::closeModalsDuring([&] {
        // As the camera library reports a failed camera; the user's click
        // on the camera list is handled before anything else.
        emit rig.cam->eventOccurred(KOVRACAM_EVENT_ERROR, 0);
        QVERIFY(!ctrl->isCameraOpen());
        writeSetting(entry.name.toUtf8().constData(), "PreviewResolution", 0);
        ctrl->onCamClicked(entry);
        QVERIFY(ctrl->isCameraOpen());
        (void)kvtest::roundTrip();
    });
    QVERIFY2(boxes.filter(textById("ids_streamfail")).size() == 1, qPrintable(boxes.join(" | ")));
    QVERIFY(ctrl->isCameraOpen());
    KvCamera* cam = ctrl->camera();
    const QSize size = cam->frameSize();
    QCOMPARE(size, sizes.first());
    // The same page, current, one of its kind, of the camera's new size.
    QVERIFY(live);
    QCOMPARE(w->videoView(), live.data());
    QCOMPARE(w->currentPage(), live.data());
    QCOMPARE(livePages(w), 1);
    QCOMPARE(live->imageSize(), size);
    QCOMPARE(w->statusItems().at(4)->text(), QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
    QCOMPARE(ctrl->capturePanel()->previewResBox()->currentIndex(), 0);
    // Frames of that size land on it.
    auto frameAfter = [&](unsigned count) {
        const unsigned target = cam->totalFrames() + count;
        kvtest::waitUntil([&] { return ctrl->camera() != cam || cam->totalFrames() >= target; }, kvtest::kFrameWaitMs);
        auto* page = qobject_cast<KvVideoView*>(live.data());
        return page ? page->canvas()->currentImage() : QImage();
    };
    const QImage first = frameAfter(3);
    const QImage later = frameAfter(3);
    QCOMPARE(first.size(), size);
    QCOMPARE(later.size(), size);
    QVERIFY(later != first);
}

QTEST_MAIN(TestCameraLost)
#include "tst_cameralost.moc"
