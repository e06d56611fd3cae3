#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

#include "base/kvmessagebox.h"
#include "app/kvstatusbaritem.h"
#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "base/texttable.h"
#include "camera/kvcamera.h"
#include "camera/kvcamerahost.h"
#include "camera/kvucamera.h"
#include "measure/kvauxrect.h"
#include "measure/kvimageview.h"
#include "measure/kvpresentwidget.h"
#include "measure/kvvideoview.h"
#include "measure/kvviewgeometry.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvexptimeeditdialog.h"
#include "panels/kvoemcapturepanel_morwen.h"
#include "panels/kvpanelhost.h"
#include "panels/kvtriggerpanel.h"
#include "panels/kvwbpanel.h"
#include "support_panels.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/videoprobe.h"
#include "tests/support/simidle.h"
#include "tests/support/simunplug.h"
#include "tests/support/simconfig.h"
#include "tests/support/programsettings.h"

namespace {
// Frames in a video file and its size, as ffprobe reads them; -1 when unreadable.
struct VideoInfo
{
    int frames = -1;
    QSize size;
};

VideoInfo probeVideo(const QString& path)
{
    const kvtest::VideoProbe probe = kvtest::probeVideo(path);
    VideoInfo info;
    info.frames = probe.frames;
    if (probe.frames >= 0)
        info.size = QSize(probe.width, probe.height);
    return info;
}

quint32 le32(const QByteArray& b, int at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
           | quint32(uchar(b[at + 3])) << 24;
}

// The header of a SER file: size and frame count; -1 frames when not a SER file.
VideoInfo readSerHeader(const QString& path)
{
    VideoInfo info;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return info;
    const QByteArray h = f.read(178);
    if (h.size() < 178 || !h.startsWith("LUCAM-RECORDER"))
        return info;
    info.size = QSize(int(le32(h, 26)), int(le32(h, 30)));
    info.frames = int(le32(h, 38));
    const qint64 frameBytes = qint64(info.size.width()) * info.size.height() * 3 * (le32(h, 34) > 8 ? 2 : 1);
    if (f.size() < 178 + frameBytes * info.frames)
        info.frames = -1; // the header promises more than the file holds
    return info;
}

// Pages in a plain tab widget, and the time-lapse values of the current
// capture panel: the window around a customer-edition container.
class TabHost : public KvPanelHost
{
public:
    QTabWidget tabs;
    QString folder;
    int named = 0;
    bool timed = false;

    KvView* createVideoView() override { return new KvVideoView(&tabs); }
    KvView* createImageView(bool unsaved) override { return new KvImageView(unsaved, &tabs); }
    bool addView(KvView* page, const QString& title, int width, int height, double, bool makeCurrent) override
    {
        page->resetImage(width, height);
        tabs.addTab(page, title);
        if (makeCurrent)
            tabs.setCurrentWidget(page);
        return true;
    }
    KvView* videoView() override
    {
        for (int i = 0; i < tabs.count(); ++i) {
            auto* page = qobject_cast<KvView*>(tabs.widget(i));
            if (page && page->viewType() == eVideoView)
                return page;
        }
        return nullptr;
    }
    KvView* currentPage() override { return qobject_cast<KvView*>(tabs.currentWidget()); }
    void setTimedCaptureMode(bool on) override { timed = on; }
    QString nextTimeLapseFileName() override
    {
        return folder + QStringLiteral("/lapse%1.png").arg(++named);
    }
};

class TimedCameraHost : public KvCameraHost
{
public:
    TabHost* panels = nullptr;
    KvCtrlPanel* ctrl = nullptr;
    KvView* currentPage() override { return panels->currentPage(); }
    double timeLapseInterval() override { return panels->timed ? ctrl->capturePanel()->captureInterval() : 0; }
    int timeLapseCount() override { return panels->timed ? ctrl->capturePanel()->captureCount() : 0; }
    int timedCaptureTotalTime() override { return panels->timed ? ctrl->capturePanel()->captureTotalTime() : -1; }
    int timedCaptureOption() override { return panels->timed ? ctrl->capturePanel()->lightComp() : -1; }
};
} // namespace

// What a user does from the capture panels, through their own buttons.
class TestCaptureFlows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void stillOpensAsImagePage();
    void quickSaveFollowsTheSaveSettings();
    void record_data();
    void record();
    void triggerSequenceGivesTheFramesAsked();
    void timedCaptureTakesTheStillsAsked();
    void rectangleDragsReachTheCamera();
    void unplugWhileTheExposureDialogIsOpen();
    void unplugWhileTheCustomerPanelAsks();
    void unplugWhileACameraMessageIsUp_data();
    void unplugWhileACameraMessageIsUp();
    void recordingFailureIsReported_data();
    void recordingFailureIsReported();
    void unplugClearsTheCameraStatus();

private:
    bool openUsb(const QString& extra = QString());
    KvTriggerPanel* trigger() const;

    QTemporaryDir m_dir;
    MainWindow* m_window = nullptr;
};

void TestCaptureFlows::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(kvtest::writeSimConfig(m_dir, "[kovracam]\ncameras = colour\n[kovranam]\ncameras = none\n"));
    kvtest::setUpProgram();
}

void TestCaptureFlows::cleanup()
{
    kvtest::closeWindow(m_window);
    kvtest::programSettings().clear();
}

bool TestCaptureFlows::openUsb(const QString& extra)
{
    if (!kvtest::writeSimConfig(m_dir, "[kovracam]\ncameras = colour\n" + extra + "[kovranam]\ncameras = none\n"))
        return false;
    return kvtest::openWindowOnUsbCamera(m_window);
}

KvTriggerPanel* TestCaptureFlows::trigger() const
{
    return qobject_cast<KvTriggerPanel*>(m_window->ctrlPanel()->capturePanel());
}

void TestCaptureFlows::stillOpensAsImagePage()
{
    QVERIFY(openUsb());
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    KvView* live = m_window->currentPage();
    QVERIFY(live && live->viewType() == eVideoView);
    // The user picks the still size in the snapshot list, then snaps.
    const QVector<QSize>& sizes = ctrl->camera()->resolutions();
    ctrl->capturePanel()->snapResBox()->setCurrentIndex(sizes.size() - 1);
    QTest::mouseClick(ctrl->capturePanel()->snapButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->tabWidget()->count(), 2, kvtest::kFrameWaitMs);
    auto* still = qobject_cast<KvView*>(m_window->tabWidget()->widget(1));
    QVERIFY(still);
    QCOMPARE(still->viewType(), eImageView);
    QCOMPARE(still->imageSize(), sizes.last());
    QVERIFY(still->isModified()); // not in any file yet
    QCOMPARE(m_window->currentPage(), live);
}

void TestCaptureFlows::quickSaveFollowsTheSaveSettings()
{
    const QString folder = m_dir.path() + "/stills";
    {
        QSettings s = kvtest::programSettings();
        s.setValue("SavePath_Image", folder);
        s.setValue("SavePrefix_Image", "slide");
        s.setValue("SaveType_Image", 1); // png
        s.setValue("SaveRules_Image", 4);
    }
    QVERIFY(openUsb());
    QVERIFY(m_window->quickSaveAction()->isEnabled());
    m_window->quickSaveAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(folder).entryList(QDir::Files).isEmpty(), kvtest::kFrameWaitMs);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith("slide") && files.first().endsWith(".png"), qPrintable(files.first()));
    QImage saved;
    QTRY_VERIFY_WITH_TIMEOUT(saved.load(folder + "/" + files.first()), kvtest::kFrameWaitMs);
    QCOMPARE(saved.size(), m_window->ctrlPanel()->camera()->frameSize());
}

void TestCaptureFlows::record_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("mp4") << 0 << ".mp4";
    QTest::newRow("ser") << 1 << ".ser";
}

void TestCaptureFlows::record()
{
    QFETCH(int, type);
    QFETCH(QString, suffix);
    const QString folder = m_dir.path() + "/video" + suffix;
    {
        QSettings s = kvtest::programSettings();
        s.setValue("SavePath_Video", folder);
        s.setValue("SaveType_Video", type);
        s.setValue("SaveRules_Video", 4);
    }
    QVERIFY(openUsb());
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    auto* camera = qobject_cast<KvUCamera*>(ctrl->camera());
    QVERIFY(camera);
    // The smallest preview keeps the file small.
    ctrl->capturePanel()->previewResBox()->setCurrentIndex(camera->resolutions().size() - 1);
    const QSize size = camera->resolutions().last();
    QTRY_COMPARE_WITH_TIMEOUT(camera->frameSize(), size, kvtest::kFrameWaitMs);
    // Frames of the old size still queued are counted but not written: let
    // them pass first.
    const unsigned settled = camera->pulledFrames();
    QTRY_VERIFY_WITH_TIMEOUT(camera->pulledFrames() > settled + 5, kvtest::kFrameWaitMs);

    QPushButton* record = ctrl->capturePanel()->recordButton();
    QTest::mouseClick(record, Qt::LeftButton);
    const unsigned first = camera->pulledFrames();
    QVERIFY(camera->isRecording());
    QCOMPARE(record->text(), textById("ids_stop"));
    QVERIFY(!ctrl->capturePanel()->previewResBox()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(camera->pulledFrames() >= first + 10, kvtest::kFrameWaitMs);
    QTest::mouseClick(record, Qt::LeftButton);
    const int written = int(camera->pulledFrames() - first);
    QVERIFY(!camera->isRecording());
    QCOMPARE(record->text(), textById("ids_reco"));
    QVERIFY(ctrl->capturePanel()->previewResBox()->isEnabled());

    // The path is shown in the status bar; the file holds what was recorded.
    const QString path = m_window->statusBar()->currentMessage();
    QVERIFY2(path.startsWith(folder) && path.endsWith(suffix), qPrintable(path));
    const VideoInfo info = type == 0 ? probeVideo(path) : readSerHeader(path);
    QCOMPARE(info.size, size);
    if (type == 0) {
        // An MP4 runs at the rate the camera ran when the recording
        // started: a frame that comes sooner than the file has a place for
        // is left out, and not counted as written.
        const long long recorded = camera->recordedFrames();
        QVERIFY2(recorded > 0 && recorded <= written,
                 qPrintable(QStringLiteral("%1 of %2 frames").arg(recorded).arg(written)));
        QCOMPARE(info.frames, int(recorded));
    } else {
        // Every frame pulled while recording but the one on its way at the
        // start, when it was taken before it.
        const long long recorded = camera->recordedFrames();
        QVERIFY2(recorded >= written - 1 && recorded <= written,
                 qPrintable(QStringLiteral("%1 of %2 frames").arg(recorded).arg(written)));
        QCOMPARE(info.frames, int(recorded));
        QCOMPARE(probeVideo(path).frames, int(recorded));
    }
}

void TestCaptureFlows::triggerSequenceGivesTheFramesAsked()
{
    QVERIFY(openUsb());
    KvTriggerPanel* trig = trigger();
    QVERIFY(trig);
    KvCamera* camera = m_window->ctrlPanel()->camera();
    QSignalSpy frames(camera, &KvCamera::multiTriggerd);
    trig->triggerModeButton()->click();
    QVERIFY(trig->isTriggerMode());
    // The software source, three frames.
    trig->sourceBox()->setCurrentIndex(trig->sourceBox()->findText(textById("ids_sw")));
    trig->frameCountBox()->setValue(3);
    QVERIFY(trig->sequenceButton()->isEnabled());
    QTest::mousePress(trig->sequenceButton(), Qt::LeftButton);
    QTest::mouseRelease(trig->sequenceButton(), Qt::LeftButton);
    QVERIFY(trig->isTriggerRunning());
    QVERIFY(!trig->recordButton()->isEnabled()); // locked during the run
    // The camera ends the series itself; the panel is reset.
    QTRY_VERIFY_WITH_TIMEOUT(!trig->isTriggerRunning(), kvtest::kFrameWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(frames.count(), 3, kvtest::kFrameWaitMs);
    // The camera owes no frame, and the notice of each it made has been handled.
    QVERIFY(kvtest::waitUntil([camera] { return kvtest::simCameraIdle(camera); }));
    QVERIFY(kvtest::roundTrip());
    QCOMPARE(frames.count(), 3);
    for (const auto& f : frames)
        QCOMPARE(f.at(0).value<QImage>().size(), camera->frameSize());
    QVERIFY(trig->recordButton()->isEnabled());
    QCOMPARE(trig->sequenceButton()->text(), textById("IDD_CAMERATRIGGER.sq"));
}

void TestCaptureFlows::timedCaptureTakesTheStillsAsked()
{
    QVERIFY(kvtest::writeSimConfig(m_dir, "[kovracam]\ncameras = colour\n[kovranam]\ncameras = none\n"));
    TabHost host;
    host.folder = m_dir.path() + "/lapse";
    QVERIFY(QDir().mkpath(host.folder));
    KvPanelHost::setInstance(&host);
    TimedCameraHost cameraHost;
    KvCameraHost::setInstance(&cameraHost);
    {
        KvCtrlPanel ctrl(nullptr, "Morwen");
        cameraHost.panels = &host;
        cameraHost.ctrl = &ctrl;
        QObject::connect(&ctrl, &KvCtrlPanel::autoCaptureFinished, [&ctrl] { ctrl.camera()->setAutoCapture(false); });
        KvOemCapturePanel_MORWEN* oem = ctrl.customerCapturePanel();
        QVERIFY(oem);
        const KVCamList entry = ctrl.camListPanel()->entries().value(0);
        QCOMPARE(entry.kind, eCameraUsb);
        ctrl.onCamClicked(entry);
        QVERIFY(ctrl.isCameraOpen());
        QCOMPARE(static_cast<KvCapturePanel*>(oem), ctrl.capturePanel());
        QVERIFY(oem->startButton()->isEnabled());

        QSignalSpy shots(ctrl.camera(), &KvCamera::imageAutoCaptured);
        QSignalSpy finished(&ctrl, &KvCtrlPanel::autoCaptureFinished);
        oem->intervalMinutesBox()->setValue(0);
        oem->intervalSecondsBox()->setValue(1);
        oem->countButton()->click();
        oem->countBox()->setValue(3);
        oem->lightLeadBox()->setChecked(false);
        QElapsedTimer clock;
        QList<qint64> times;
        QObject::connect(ctrl.camera(), &KvCamera::imageAutoCaptured, [&](QImage img) {
            if (!img.isNull())
                times << clock.elapsed();
        });
        clock.start();
        QTest::mouseClick(oem->startButton(), Qt::LeftButton);
        QCOMPARE(oem->startButton()->text(), textById("ids_stopdspz"));
        QVERIFY(host.timed);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kvtest::kFrameWaitMs);
        QCOMPARE(times.size(), 3);
        // One still a second, measured from the start press (a coarse timer
        // may fire up to 5 per cent early).
        for (int i = 0; i < 3; ++i)
            QVERIFY2(times[i] >= (i + 1) * 950 - 20, qPrintable(QString::number(times[i])));
        QCOMPARE(oem->startButton()->text(), textById("ids_strtdspz"));
        // Ended: the camera takes no timed still any more, and nothing it
        // posted before is left.
        QVERIFY(!ctrl.camera()->isAutoCapture());
        QVERIFY(kvtest::roundTrip());
        QCOMPARE(times.size(), 3);
        const QStringList files = QDir(host.folder).entryList({ "*.png" }, QDir::Files, QDir::Name);
        QCOMPARE(files, QStringList({ "lapse1.png", "lapse2.png", "lapse3.png" }));
        QCOMPARE(QImage(host.folder + "/lapse1.png").size(), ctrl.camera()->frameSize());
        ctrl.onViewClose(eVideoView);
        QVERIFY(!ctrl.isCameraOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    KvCameraHost::setInstance(nullptr);
    KvPanelHost::setInstance(nullptr);
}

void TestCaptureFlows::rectangleDragsReachTheCamera()
{
    QVERIFY(openUsb());
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    auto* camera = qobject_cast<KvUCamera*>(ctrl->camera());
    auto* live = qobject_cast<KvVideoView*>(m_window->videoView());
    QVERIFY(camera && live);
    KvPresentWidget* canvas = live->canvas();
    // The user shows both rectangles: auto exposure on the capture panel,
    // the white-balance panel expanded.
    KvTriggerPanel* trig = trigger();
    if (!trig->isAutoExp())
        trig->autoExpBox()->click();
    if (ctrl->wbPanel()->isCollapsed())
        ctrl->wbPanel()->hideGroupBox();
    ctrl->onAuxRectChanged();
    // The white-balance rectangle is hit first where both overlap: it is
    // dragged away first, which uncovers the other.
    KvAuxRect* rects[] = { canvas->auxRect(eAuxRectWhiteBalance), canvas->auxRect(eAuxRectExposure) };
    QVERIFY(rects[0] && rects[1]);
    QVERIFY2(!rects[1]->isHidden(), "auto-exposure rectangle hidden");
    QVERIFY2(!rects[0]->isHidden() || !ctrl->wbPanel()->isRoiMode(), "white-balance rectangle hidden");

    for (KvAuxRect* rect : rects) {
        if (rect->isHidden())
            continue;
        const QRect before = rect->rect();
        QVERIFY(before.width() > 30);
        const auto toWidget = [&](const QPointF& p) {
            return KvViewGeometry::mapToWidget(p, canvas->size(), canvas->scale(), canvas->scrollPosition(),
                                               canvas->imageOffset())
                .toPoint();
        };
        const QPointF centre = QRectF(before).center();
        const QPoint from = toWidget(centre);
        const QPoint to = toWidget(centre + QPointF(-before.x() / 4.0, -before.y() / 4.0));
        // The pointer comes over the rectangle, then presses and drags.
        QMouseEvent hover(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &hover);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 5; ++i) {
            const QPoint p = from + (to - from) * i / 5;
            QMouseEvent move(QEvent::MouseMove, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
        const QRect moved = rect->rect();
        QVERIFY2(moved != before, "the drag did not move the rectangle");
        QCOMPARE(moved.size(), before.size());
        // Read back from the device.
        camera->readAuxRects();
        QRect expRect, wbRect;
        camera->getAuxRects(&expRect, &wbRect);
        const QRect device = rect->type() == eAuxRectExposure ? expRect : wbRect;
        QVERIFY2(qAbs(device.left() - moved.left()) <= 2 && qAbs(device.top() - moved.top()) <= 2
                     && qAbs(device.width() - moved.width()) <= 2,
                 qPrintable(QStringLiteral("device %1,%2 %3x%4, page %5,%6 %7x%8")
                                .arg(device.x()).arg(device.y()).arg(device.width()).arg(device.height())
                                .arg(moved.x()).arg(moved.y()).arg(moved.width()).arg(moved.height())));
    }
}

void TestCaptureFlows::unplugWhileTheExposureDialogIsOpen()
{
    QVERIFY(openUsb());
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    KvTriggerPanel* trig = trigger();
    if (trig->isAutoExp())
        trig->autoExpBox()->click();
    QVERIFY(trig->expTimeButton()->isEnabled());
    bool sawDialog = false;
    QStringList messages;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<KvMessageBox*>(modal)) {
            for (QLabel* l : box->findChildren<QLabel*>())
                messages << l->text();
            box->reject();
        } else if (auto* dialog = qobject_cast<KvExpTimeEditDialog*>(modal)) {
            if (!sawDialog) {
                sawDialog = true;
                QVERIFY(kvtest::simUnplugNow(ctrl->camera()));
            }
            if (!ctrl->isCameraOpen()) {
                // The user types a time and presses OK after the camera went.
                dialog->millisecondsBox()->setValue(20.0);
                dialog->onOk();
            }
        }
    });
    poll.start(20);
    QTimer::singleShot(0, trig->expTimeButton(), [trig] { trig->expTimeButton()->click(); });
    QTRY_VERIFY_WITH_TIMEOUT(sawDialog, kvtest::kFrameWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!ctrl->isCameraOpen(), kvtest::kFrameWaitMs);
    // The removal is reported once the camera's call has returned.
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), kvtest::kFrameWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, kvtest::kFrameWaitMs);
    poll.stop();
    QVERIFY(!ctrl->isCameraOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The program goes on: the camera list still answers.
    QVERIFY(!ctrl->camListPanel()->entries().isEmpty());
}

void TestCaptureFlows::unplugWhileTheCustomerPanelAsks()
{
    QVERIFY(kvtest::writeSimConfig(m_dir,
                                   "[kovracam]\ncameras = colour\n[kovranam]\ncameras = none\n"));
    TabHost host;
    KvPanelHost::setInstance(&host);
    {
        KvCtrlPanel ctrl(nullptr, "Morwen");
        QVERIFY(QTest::qWaitFor([&ctrl] {
            ctrl.enumerateCameras(true);
            return ctrl.camListPanel()->entries().value(0).kind == eCameraUsb;
        }, kvtest::kWaitMs));
        ctrl.onCamClicked(ctrl.camListPanel()->entries().value(0));
        QVERIFY(ctrl.isCameraOpen());
        KvOemCapturePanel_MORWEN* oem = ctrl.customerCapturePanel();
        oem->intervalMinutesBox()->setValue(0);
        oem->intervalSecondsBox()->setValue(0); // refused: a message box asks the user
        QSignalSpy errors(&ctrl, &KvCtrlPanel::errorOccured);
        bool sawBox = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<KvMessageBox*>(QApplication::activeModalWidget())) {
                if (!sawBox) {
                    sawBox = true;
                    QVERIFY(kvtest::simUnplugNow(ctrl.camera()));
                }
                if (!ctrl.isCameraOpen())
                    box->reject();
            }
        });
        poll.start(20);
        QTimer::singleShot(0, oem->startButton(), [oem] { oem->startButton()->click(); });
        QTRY_VERIFY_WITH_TIMEOUT(sawBox, kvtest::kFrameWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!ctrl.isCameraOpen(), kvtest::kFrameWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, kvtest::kFrameWaitMs);
        poll.stop();
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, kvtest::kFrameWaitMs);
        QCOMPARE(oem->startButton()->text(), textById("ids_strtdspz"));
        // A start on the closed camera does nothing.
        oem->intervalSecondsBox()->setValue(5);
        emit oem->startCapture(true);
        QVERIFY(!host.timed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    KvPanelHost::setInstance(nullptr);
}

namespace {
enum CameraAction
{
    QuickSave,
    Record,
};

// A folder that cannot be made: a plain file stands where its parent should be.
QString unmakeableFolder(const QTemporaryDir& dir)
{
    QFile blocker(dir.filePath("blocker"));
    if (!blocker.exists() && blocker.open(QIODevice::WriteOnly))
        blocker.close();
    return dir.filePath("blocker/inside");
}

// A folder that exists but takes no files, even for the superuser.
const char* const kRefusingFolder = "/proc/self/fdinfo";

} // namespace

// A message found by the camera's own calls is up when the camera is
// unplugged: the camera goes once its calls have returned, and the program
// goes on (the AddressSanitizer build catches any use of the freed camera).
void TestCaptureFlows::unplugWhileACameraMessageIsUp_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("folderMade");
    QTest::addColumn<QString>("message");
    QTest::newRow("quick save, folder not made") << int(QuickSave) << false << "Failed to make path";
    QTest::newRow("quick save, write refused") << int(QuickSave) << true << textById("ids_savefilefail2").section("%s", 0, 0);
    QTest::newRow("record, folder not made") << int(Record) << false << "Failed to make path";
    QTest::newRow("record, file refused") << int(Record) << true << textById("ids_recordfail1");
}

void TestCaptureFlows::unplugWhileACameraMessageIsUp()
{
    QFETCH(int, action);
    QFETCH(bool, folderMade);
    QFETCH(QString, message);
    QVERIFY(!message.isEmpty());
    const QString folder = folderMade ? QString::fromLatin1(kRefusingFolder) : unmakeableFolder(m_dir);
    {
        QSettings s = kvtest::programSettings();
        s.setValue(action == QuickSave ? "SavePath_Image" : "SavePath_Video", folder);
        s.setValue(action == QuickSave ? "SaveRules_Image" : "SaveRules_Video", 4);
    }
    QVERIFY(openUsb());
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    QStringList messages;
    bool keptUp = false;
    // Boxes already noted (one may come back on top when a box opened over
    // it closes).
    QList<QPointer<KvMessageBox>> seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<KvMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!seen.contains(box)) {
            seen << box;
            QString texts;
            for (QLabel* l : box->findChildren<QLabel*>())
                texts += l->text();
            messages << texts;
        }
        // The camera's message stays up until the camera is gone.
        if (ctrl->isCameraOpen()) {
            if (!keptUp)
                QVERIFY(kvtest::simUnplugNow(ctrl->camera()));
            keptUp = true;
        } else
            box->reject();
    });
    poll.start(20);
    if (action == QuickSave)
        QTimer::singleShot(0, m_window, [this] { m_window->quickSaveAction()->trigger(); });
    else
        QTimer::singleShot(0, ctrl, [ctrl] { QTest::mouseClick(ctrl->capturePanel()->recordButton(), Qt::LeftButton); });
    QTRY_VERIFY_WITH_TIMEOUT(!ctrl->isCameraOpen(), kvtest::kFrameWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(messages.size() >= 2 && QApplication::activeModalWidget() == nullptr, kvtest::kFrameWaitMs);
    poll.stop();
    QVERIFY2(keptUp, "the camera's message was not up before the unplug");
    QVERIFY2(messages.first().contains(message), qPrintable(messages.join(" | ")));
    QVERIFY2(messages.filter(message).size() == 1, qPrintable(messages.join(" | ")));
    QVERIFY2(!messages.filter(textById("ids_surpriseremoval")).isEmpty(), qPrintable(messages.join(" | ")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The program goes on: the camera comes back and opens again.
    QVERIFY(QTest::qWaitFor([ctrl] {
        ctrl->enumerateCameras(true);
        return ctrl->camListPanel()->entries().value(0).kind == eCameraUsb;
    }, kvtest::kWaitMs));
    QVERIFY(kvtest::openCameraOfKind(m_window, eCameraUsb));
}

// A recording that cannot start, or that the disk stops, says so once and
// the record button reads "record" again.
void TestCaptureFlows::recordingFailureIsReported_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("folder takes no files") << false;
    QTest::newRow("disk full while recording") << true;
}

void TestCaptureFlows::recordingFailureIsReported()
{
    QFETCH(bool, fullDisk);
    const QString folder = fullDisk ? m_dir.filePath("fullvideo") : QString::fromLatin1(kRefusingFolder);
    {
        QSettings s = kvtest::programSettings();
        s.setValue("SavePath_Video", folder);
        s.setValue("SaveType_Video", 1); // ser: every frame goes to the file as it is
        s.setValue("SaveRules_Video", 4);
    }
    QVERIFY(openUsb());
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    KvCamera* camera = ctrl->camera();
    QPushButton* record = ctrl->capturePanel()->recordButton();
    QStringList messages;
    const int answered = kvtest::modalsAnswered();
    const QStringList boxes = kvtest::closeModalsDuring([&] {
        std::unique_ptr<kvtest::FileSizeLimit> limit;
        if (fullDisk)
            limit.reset(new kvtest::FileSizeLimit(256 * 1024));
        QTest::mouseClick(record, Qt::LeftButton);
        if (fullDisk)
            QVERIFY(camera->isRecording());
        (void)QTest::qWaitFor([&] { return !camera->isRecording(); }, kvtest::kWaitMs);
        limit.reset();
        // The report comes once the camera's call has returned. A later
        // frame handled brings no second one.
        (void)QTest::qWaitFor([&] { return kvtest::modalsAnswered() > answered; }, kvtest::kWaitMs);
        const unsigned seen = camera->totalFrames();
        (void)QTest::qWaitFor([&] { return camera->totalFrames() > seen; }, kvtest::kWaitMs);
        (void)kvtest::roundTrip();
    });
    QVERIFY(!camera->isRecording());
    QCOMPARE(boxes.filter(textById("ids_recordfail1")).size(), 1);
    // The message names the file and why it failed.
    const QString box = boxes.filter(textById("ids_recordfail1")).first();
    QVERIFY2(box.contains(QDir::toNativeSeparators(folder)), qPrintable(box));
    const QString reason = fullDisk ? textById("ids_recdiskfull") : textById("ids_reccreatefail").section("%s", 0, 0);
    QVERIFY2(!reason.isEmpty() && box.contains(reason), qPrintable(box));
    QCOMPARE(record->text(), textById("ids_reco"));
    QVERIFY(ctrl->isCameraOpen());
}

// After an unplug the status bar shows no frame rate, count or other
// camera state.
void TestCaptureFlows::unplugClearsTheCameraStatus()
{
    QVERIFY(openUsb());
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    KvStatusBarItem* fps = m_window->statusItems().at(2);
    QTRY_VERIFY_WITH_TIMEOUT(!fps->text().isEmpty(), kvtest::kFrameWaitMs);
    QVERIFY(fps->text().contains(textById("ids_framerate")));
    QVERIFY(kvtest::simUnplugNow(ctrl->camera()));
    const int answered = kvtest::modalsAnswered();
    const QStringList boxes = kvtest::closeModalsDuring([&] {
        if (QTest::qWaitFor([ctrl] { return !ctrl->isCameraOpen(); }, kvtest::kWaitMs))
            (void)QTest::qWaitFor([&] { return kvtest::modalsAnswered() > answered; }, kvtest::kWaitMs);
        // Closed, the camera brings no second report: what it posted before
        // is handled, and a device notice finds no camera open to close.
        (void)kvtest::roundTrip();
    });
    QVERIFY(!ctrl->isCameraOpen());
    QCOMPARE(boxes.filter(textById("ids_surpriseremoval")).size(), 1);
    for (KvStatusBarItem* item : m_window->statusItems().mid(0, 4))
        QVERIFY2(item->text().isEmpty() && item->isHidden(), qPrintable(item->text()));
}

QTEST_MAIN(TestCaptureFlows)
#include "tst_captureflows.moc"
