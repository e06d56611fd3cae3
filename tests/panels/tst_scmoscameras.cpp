// The simulated sCMOS cameras in the program: listed, opened to a live page
// of their size, a still, an MP4 recording, closed; and unplugged mid-stream.
#include <QCheckBox>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "base/texttable.h"
#include "camera/kvcamera.h"
#include "camera/kvscamera.h"
#include "camera/scmos/kvscmoswin.h"
#include "kvvideoinput.h"
#include "measure/kvview.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvexpcontrols.h"
#include "panels/kvexppanel.h"
#include "support_panels.h"
#include "tests/support/simconfig.h"

namespace {
// The position of a device in this list is its number in the simulator: setPresent(4, ...) unplugs
// k6 and framesDelivered(0) counts the frames of plain. kNames and kKinds run parallel to it, so a
// device added or moved here has to be added or moved in both.
const char* kDevices = "plain, camC, k4, k5, k6";
const QStringList kNames = {"Sim sCMOS S1", "Sim sCMOS XC", "HERON20", "ORIOLE21", "Sim sCMOS K6"};
// The kind each camera reports once it is open. The camera list enters all five as eScmosStandard,
// so HERON20, for example, is listed as standard and becomes eScmosSelector on opening.
const QList<eCameraKind> kKinds = {eScmosStandard, eScmosStandard, eScmosSelector, eScmosRegister5, eScmosRegister6};

// Has ffprobe read the first video stream and count its frames, so a file with a good header and
// no readable frames fails. It also returns false when ffprobe cannot be started, so the program
// must be on the path.
bool ffprobeAccepts(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                         "stream=codec_name,width,height,nb_read_frames", "-of", "csv=p=0", path});
    if (!p.waitForFinished(kvtest::kWaitMs) || p.exitCode() != 0)
        return false;
    // The output is one line such as "h264,640,480,12": four fields, the last the frame count. A
    // count given as "N/A" turns into 0 and is refused.
    const QStringList f = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(',');
    return f.size() == 4 && f[3].toInt() > 0;
}
} // namespace

// Each test gets a main window of its own from init(), while the simulated devices are set up once
// and shared by all of them.
class TestScmosCameras : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyCameraIsListed();
    void openStillRecordClose_data();
    void openStillRecordClose();
    void unplugMidStreamCloses();
    void autoExposureShowsTheTimeItReaches();

private:
    KVCamList entryNamed(const QString& name) const;

    QTemporaryDir m_dir;
    MainWindow* m_window = nullptr;
};

void TestScmosCameras::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // With both other camera sources set to none, the five simulated devices are the whole camera
    // list, which the size checks rely on.
    QVERIFY(kvtest::writeSimConfig(
        m_dir, QByteArray("[kovracam]\ncameras = none\n[kovranam]\ncameras = none\n[kvvideoinput]\nfps = 20\ndevices = ")
                   + kDevices + "\n"));
    kvtest::setUpProgram();
}

void TestScmosCameras::init()
{
    // The unplug test leaves device 4 absent. Plugging everything in before the window is made
    // keeps the tests independent of their order.
    for (int i = 0; i < kvvin::sim::deviceCount(); ++i)
        kvvin::sim::setPresent(i, true);
    m_window = new MainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, kvtest::kWaitMs));
}

void TestScmosCameras::cleanup()
{
    kvtest::closeWindow(m_window);
}

KVCamList TestScmosCameras::entryNamed(const QString& name) const
{
    for (const KVCamList& e : m_window->ctrlPanel()->camListPanel()->entries())
        if (e.name == name)
            return e;
    // An unknown name gives a default-made entry, not a failure here.
    return KVCamList();
}

void TestScmosCameras::everyCameraIsListed()
{
    const QList<KVCamList> entries = m_window->ctrlPanel()->camListPanel()->entries();
    QCOMPARE(entries.size(), kNames.size());
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].name, kNames[i]);
        QCOMPARE(entries[i].kind, eScmosStandard);
        QCOMPARE(entries[i].index, i);
    }
}

void TestScmosCameras::openStillRecordClose_data()
{
    QTest::addColumn<int>("which");
    // The row carries the index, not the name, because the test looks up both kNames and kKinds
    // with it.
    for (int i = 0; i < kNames.size(); ++i)
        QTest::newRow(qPrintable(kNames[i])) << i;
}

void TestScmosCameras::openStillRecordClose()
{
    QFETCH(int, which);
    MainWindow& w = *m_window;
    KvCtrlPanel* panel = w.ctrlPanel();
    const KVCamList entry = entryNamed(kNames[which]);
    QCOMPARE(entry.kind, eScmosStandard);
    QStringList boxes = kvtest::closeModalsDuring([&] { panel->onCamClicked(entry); });
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('|')));
    QVERIFY(panel->isCameraOpen());
    // A QPointer becomes null when its object is deleted, which is how the end of the test sees
    // that the camera is gone.
    QPointer<KvCamera> camera = panel->camera();
    QCOMPARE(camera->cameraKind(), kKinds[which]);

    // A live page of the camera's size, with frames.
    QCOMPARE(w.tabWidget()->count(), 1);
    KvView* live = w.currentPage();
    QVERIFY(live);
    QCOMPARE(live->viewType(), eVideoView);
    QVERIFY(camera->frameSize().width() > 0);
    QCOMPARE(live->imageSize(), camera->frameSize());
    // The camera opens at the first resolution it lists. With an empty list value(0) gives an
    // invalid size, so the comparison fails without an out-of-range access.
    QCOMPARE(camera->frameSize(), camera->resolutions().value(0));
    QTRY_VERIFY_WITH_TIMEOUT(camera->totalFrames() >= 3, kvtest::kFrameWaitMs);

    // A still opens as an image page of the frame's size.
    panel->onCaptureStill();
    QTRY_COMPARE_WITH_TIMEOUT(w.tabWidget()->count(), 2, kvtest::kFrameWaitMs);
    KvView* still = qobject_cast<KvView*>(w.tabWidget()->widget(1));
    QVERIFY(still);
    QCOMPARE(still->viewType(), eImageView);
    QCOMPARE(still->imageSize(), camera->frameSize());
    w.tabWidget()->setCurrentIndex(0);

    // An MP4 through the network library's writer.
    QSignalSpy stopped(camera.data(), &KvCamera::stopedRecVideo);
    // The same slot starts and stops a recording, so the second call below ends it. The spy is
    // already listening by then.
    camera->onRecordVideoClicked();
    QVERIFY(camera->isRecording());
    // Counting from here leaves out the frames that came before the recording. At 20 frames a
    // second, ten more take about half a second.
    const unsigned from = camera->totalFrames();
    QTRY_VERIFY_WITH_TIMEOUT(camera->totalFrames() >= from + 10, kvtest::kFrameWaitMs);
    boxes = kvtest::closeModalsDuring([&] { camera->onRecordVideoClicked(); });
    QCOMPARE(stopped.size(), 1);
    QCOMPARE(stopped.first().at(0).toInt(), 0);
    const QString path = stopped.first().at(1).toString();
    QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
    QVERIFY(path.endsWith(QLatin1String(".mp4")));
    QVERIFY(ffprobeAccepts(path));
    QFile::remove(path);

    // Closing the live page closes the camera; the still stays.
    boxes = kvtest::closeModalsDuring([&] { w.tabWidget()->closeWidgetAt(0); });
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join('|')));
    QCOMPARE(w.tabWidget()->count(), 1);
    // With page 0 gone the still moves from index 1 to index 0.
    QCOMPARE(w.tabWidget()->widget(0), still);
    QVERIFY(!panel->isCameraOpen());
    // Objects released with deleteLater() go only when their deferred delete event is handled.
    // Sending it here makes that happen before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(camera.isNull());
}

void TestScmosCameras::unplugMidStreamCloses()
{
    KvCtrlPanel* panel = m_window->ctrlPanel();
    const KVCamList entry = entryNamed(kNames[4]);
    QVERIFY(kvtest::closeModalsDuring([&] { panel->onCamClicked(entry); }).isEmpty());
    QVERIFY(panel->isCameraOpen());
    QPointer<KvCamera> camera = panel->camera();
    QTRY_VERIFY_WITH_TIMEOUT(camera->totalFrames() >= 3, kvtest::kFrameWaitMs);
    QSignalSpy errors(panel, &KvCtrlPanel::errorOccured);
    const QStringList boxes = kvtest::closeModalsDuring([&] {
        kvvin::sim::setPresent(4, false);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isCameraOpen(), kvtest::kFrameWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, kvtest::kFrameWaitMs);
        // Nothing else follows: the device notice has re-made the list, and
        // what the camera posted before it closed is handled.
        QTRY_COMPARE_WITH_TIMEOUT(panel->camListPanel()->entries().size(), kNames.size() - 1, kvtest::kFrameWaitMs);
        QVERIFY(kvtest::roundTrip());
    });
    // A failed wait inside the lambda returns from the lambda alone, so the results are checked
    // again out here. This also catches a second error that came while the list was re-made.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).value<eErrors>(), eErrRemoved);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].contains(textById("ids_surpriseremoval")));
    QCOMPARE(panel->camListPanel()->entries().size(), kNames.size() - 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(camera.isNull());
}

void TestScmosCameras::autoExposureShowsTheTimeItReaches()
{
    // The standard device: a long time by hand, then the auto-exposure box.
    KvCtrlPanel* panel = m_window->ctrlPanel();
    QVERIFY(kvtest::closeModalsDuring([&] { panel->onCamClicked(entryNamed(kNames[0])); }).isEmpty());
    QPointer<KvCamera> camera = panel->camera();
    QVERIFY(camera);
    KvExpControls* exp = panel->expPanel()->controls();
    // A click toggles the box, so it is clicked only when ticked.
    if (exp->autoExp->isChecked())
        exp->autoExp->click();
    // The value is in microseconds: 500000 is shown as 500.00ms.
    camera->onExpTimeValueChanged(500000);
    QCOMPARE(exp->timeButton->text(), QStringLiteral("500.00ms"));
    // "500.00ms" gives 500. Text that is no number once "ms" is removed gives 0, which the wait
    // below refuses with its lower bound.
    auto shownMs = [exp] { return exp->timeButton->text().remove(QStringLiteral("ms")).toDouble(); };
    exp->autoExp->click();
    QVERIFY(exp->autoExp->isChecked());
    // The poll shows the shorter times automatic exposure reaches.
    QTRY_VERIFY_WITH_TIMEOUT(shownMs() > 0 && shownMs() < 100, kvtest::kFrameWaitMs);
    // p is read again at each try and after the later waits, so it has to refer to the camera's
    // own parameters, not to a copy. The limit of 100000 microseconds is the 100 ms asked of the
    // button.
    const CameraParam& p = camera->currentParams();
    QTRY_VERIFY_WITH_TIMEOUT(p[CameraParam::ExposureTime].value < 100000, kvtest::kFrameWaitMs);
    // Unticked, the time stays the one reached, and so does what is shown.
    exp->autoExp->click();
    QVERIFY(!exp->autoExp->isChecked());
    // Lets updates already posted arrive before the text and the time are noted as the reference.
    QVERIFY(kvtest::roundTrip());
    const QString shown = exp->timeButton->text();
    const qint64 reached = p[CameraParam::ExposureTime].value;
    auto* scmos = qobject_cast<KvSCamera*>(camera.data());
    QVERIFY(scmos && scmos->device());
    QCOMPARE(qint64(scmos->device()->exposureTime()), reached); // the time the device has now
    // Automatic exposure steps with each frame: frames later the device
    // still has that time, so no poll can bring another.
    const long long frames = kvvin::sim::framesDelivered(0);
    QTRY_VERIFY_WITH_TIMEOUT(kvvin::sim::framesDelivered(0) >= frames + 3, kvtest::kFrameWaitMs);
    QCOMPARE(qint64(scmos->device()->exposureTime()), reached);
    QVERIFY(kvtest::roundTrip());
    QCOMPARE(p[CameraParam::ExposureTime].value, reached);
    QCOMPARE(exp->timeButton->text(), shown);
    kvtest::closeModalsDuring([&] { m_window->tabWidget()->closeWidgetAt(0); });
}

// The moc file is included because the Q_OBJECT class is declared in this source file, not in a
// header.
QTEST_MAIN(TestScmosCameras)
#include "tst_scmoscameras.moc"
