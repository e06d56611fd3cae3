// The network camera is unplugged while it reopens for a new preview size:
// the reopen fails with the preview message. Once it is back and the user
// opens it again, its live page shows new frames of the new size, and the
// status bar and the snapshot list say that size.
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "app/kvstatusbaritem.h"
#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "base/settingsstore.h"
#include "base/texttable.h"
#include "camera/kvcamera.h"
#include "camera/kvncamera.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvvideoview.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvcapturepanel.h"
#include "panels/kvctrlpanel.h"
#include "support_panels.h"
#include "tests/support/programsettings.h"

namespace {

const QString kFirst = QStringLiteral("1920 x 1080");
const QString kChosen = QStringLiteral("1280 x 720");
// Room on either side of a scripted time.
const int kMarginMs = 300;

// The network camera's entry of the camera list; kind 0 when none is listed.
KVCamList networkEntry(KvCtrlPanel* ctrl)
{
    for (const KVCamList& e : ctrl->camListPanel()->entries()) {
        if (e.kind == eCameraNet)
            return e;
    }
    return KVCamList();
}

KvVideoView* livePage(MainWindow* w)
{
    KvView* page = w->videoView();
    return page && page->viewType() == eVideoView ? qobject_cast<KvVideoView*>(page) : nullptr;
}

// The live page's picture once count more frames have left the camera.
QImage frameAfter(MainWindow* w, int count)
{
    KvCamera* cam = w->ctrlPanel()->camera();
    KvVideoView* live = livePage(w);
    if (!cam || !live)
        return QImage();
    const unsigned target = cam->totalFrames() + unsigned(count);
    if (!kvtest::waitUntil([&] { return w->ctrlPanel()->camera() != cam || cam->totalFrames() >= target; },
                           kvtest::kFrameWaitMs))
        return QImage();
    return live->canvas()->currentImage().convertToFormat(QImage::Format_RGB888);
}

} // namespace

class TestNetReopen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void reopenedAfterAFailedSizeChange();

private:
    // One try with the unplug scripted unplugAt ms after the library starts.
    // False with why in *late when the machine was too slow to choose the
    // size before the unplug, so a later try with more time is needed.
    bool attempt(int unplugAt, QString* late);

    QTemporaryDir m_dir;
    MainWindow* m_window = nullptr;
    // From before the window's construction; the library's clock started
    // within the first m_registered ms of it.
    QElapsedTimer m_clock;
    qint64 m_registered = 0;
    int m_replugAt = 0;
};

void TestNetReopen::initTestCase()
{
    QVERIFY(m_dir.isValid());
    kvtest::setUpProgram();
}

void TestNetReopen::cleanupTestCase()
{
    KvNCamera::setReopenWaitMs(5000);
}

bool TestNetReopen::attempt(int unplugAt, QString* late)
{
    // The camera stays away as long as it was there before.
    const int replugAt = m_replugAt = 2 * unplugAt;
    [&] {
        QVERIFY(kvtest::writeSimConfig(
            m_dir, QStringLiteral("[kovracam]\ncameras = none\n[kovranam]\ncameras = colour\n"
                                  "faults = unplug:0@%1, replug:0@%2\n[kvvideoinput]\ndevices = none\n")
                       .arg(unplugAt)
                       .arg(replugAt)));
    }();
    if (QTest::currentTestFailed())
        return false;
    // The library's clock starts while the window registers with it, that
    // is between these two times.
    QElapsedTimer& clock = m_clock;
    clock.start();
    m_window = new MainWindow;
    const qint64 registered = m_registered = clock.elapsed();
    m_window->show();
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    KvCapturePanel* capture = ctrl->capturePanel();
    [&] {
        QVERIFY(QTest::qWaitForWindowExposed(m_window, kvtest::kWaitMs));
        emit ctrl->eventHotPlug(); // the network camera is listed after a device notice
        const KVCamList entry = networkEntry(ctrl);
        QCOMPARE(entry.kind, int(eCameraNet));
        kvtest::programSettings().remove(entry.name);
        const QStringList boxes = kvtest::closeModalsDuring([&] { ctrl->onCamClicked(entry); });
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(" | ")));
        QVERIFY(ctrl->isCameraOpen());
        // The camera keeps the size of an earlier try: it starts from the
        // first one.
        if (capture->previewResBox()->currentText() != kFirst) {
            KvNCamera::setReopenWaitMs(50);
            capture->previewResBox()->setCurrentIndex(capture->previewResBox()->findText(kFirst));
        }
        QCOMPARE(capture->previewResBox()->currentText(), kFirst);
        QCOMPARE(frameAfter(m_window, 2).size(), QSize(1920, 1080));
    }();
    if (QTest::currentTestFailed())
        return false;

    // The size is chosen before the unplug; the camera comes back for it
    // after the unplug and before the replug, however late the library
    // started within the window's construction.
    const qint64 chosenAt = clock.elapsed();
    const qint64 reopenWait = unplugAt + kMarginMs - chosenAt + registered;
    if (chosenAt > unplugAt - kMarginMs || chosenAt + reopenWait + kMarginMs > replugAt) {
        *late = QStringLiteral("the size was chosen %1 ms after the start, the window took %2 ms")
                    .arg(chosenAt)
                    .arg(registered);
        return false;
    }
    KvNCamera::setReopenWaitMs(int(reopenWait));
    const int index = capture->previewResBox()->findText(kChosen);
    const int answered = kvtest::modalsAnswered();
    const QStringList boxes = kvtest::closeModalsDuring([&] {
        capture->previewResBox()->setCurrentIndex(index);
        if (QTest::qWaitFor([ctrl] { return !ctrl->isCameraOpen(); }, 2 * unplugAt))
            (void)QTest::qWaitFor([&] { return kvtest::modalsAnswered() > answered; }, kvtest::kWaitMs);
    });
    if (ctrl->isCameraOpen()) {
        *late = QStringLiteral("the camera came back before the unplug");
        return false;
    }
    [&] { QVERIFY2(boxes.filter(textById("ids_previewfail")).size() == 1, qPrintable(boxes.join(" | "))); }();
    return !QTest::currentTestFailed();
}

void TestNetReopen::reopenedAfterAFailedSizeChange()
{
    // The scripted times are short; a busy machine that cannot keep to them
    // gets longer ones.
    QString late;
    int unplugAt = 2500;
    for (int tries = 0;; ++tries, unplugAt *= 2) {
        late.clear();
        if (attempt(unplugAt, &late))
            break;
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(tries < 4, qPrintable(late));
        qInfo("%s: again with twice the time", qPrintable(late));
        kvtest::closeModalsDuring([this] { delete m_window; });
        m_window = nullptr;
    }
    MainWindow* w = m_window;
    KvCtrlPanel* ctrl = w->ctrlPanel();

    // Back after the replug, listed again.
    QVERIFY(QTest::qWaitFor([&] {
        return m_clock.elapsed() - m_registered > m_replugAt && networkEntry(ctrl).kind == eCameraNet;
    }, kvtest::kWaitMs));
    QVERIFY(kvtest::roundTrip());
    const KVCamList entry = networkEntry(ctrl);
    QCOMPARE(entry.kind, eCameraNet);
    QStringList boxes = kvtest::closeModalsDuring([&] { ctrl->onCamClicked(entry); });
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(" | ")));
    QVERIFY(ctrl->isCameraOpen());
    KvCamera* cam = ctrl->camera();
    QCOMPARE(cam->frameSize(), QSize(1280, 720));

    // New frames reach the live page at the new size: the picture moves.
    KvVideoView* live = livePage(w);
    QVERIFY(live);
    QCOMPARE(w->currentPage(), static_cast<KvView*>(live));
    const QImage first = frameAfter(w, 3);
    QCOMPARE(first.size(), QSize(1280, 720));
    const QImage later = frameAfter(w, 3);
    QCOMPARE(later.size(), QSize(1280, 720));
    QVERIFY(later != first);
    QCOMPARE(live->imageSize(), QSize(1280, 720));
    QCOMPARE(w->statusItems().at(4)->text(), kChosen);
    QCOMPARE(ctrl->capturePanel()->previewResBox()->currentText(), kChosen);
    QCOMPARE(ctrl->capturePanel()->snapResBox()->currentText(), kChosen);
    // One live page, the camera's.
    int livePages = 0;
    for (int i = 0; i < w->tabWidget()->count(); ++i)
        livePages += qobject_cast<KvVideoView*>(w->tabWidget()->widget(i)) != nullptr;
    QCOMPARE(livePages, 1);

    kvtest::closeModalsDuring([w] { w->close(); });
    delete m_window;
    m_window = nullptr;
}

QTEST_MAIN(TestNetReopen)
#include "tst_netreopen.moc"
