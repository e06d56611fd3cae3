// Frames of a trigger series and images of a time lapse written to files,
// with a simulated camera in the whole window: where they go when the
// window has just been built, and what the user is told when they cannot
// be written.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/kvautocapturedlg.h"
#include "app/kvtriggeroptiondlg.h"
#include "app/mainwindow.h"
#include "base/kvsavepanel.h"
#include "base/texttable.h"
#include "camera/kvcamera.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvtriggerpanel.h"
#include "support_panels.h"
#include "tests/support/modals.h"
#include "tests/support/programsettings.h"
#include "tests/support/simconfig.h"
#include "tests/support/simidle.h"

namespace {
// A folder that exists but takes no files, even for the superuser.
const char* const kRefusingFolder = "/proc/self/fdinfo";
// The files a save could have left.
const QStringList kImageFiles = { QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.tif"),
                                  QStringLiteral("*.fits"), QStringLiteral("*.tmp") };

// The status bar's text about n dropped trigger frames.
QString droppedText(int n)
{
    return QString(textById("ids_trigframesdropped")).replace(QStringLiteral("%1"), QString::number(n));
}
} // namespace

class TestTriggerSaves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void storedFolderTakesTheFirstSeries();
    void unwritableSeriesIsToldOnce_data();
    void unwritableSeriesIsToldOnce();
    void unwritableTimeLapseIsToldOnce_data();
    void unwritableTimeLapseIsToldOnce();

private:
    // The window built from the program settings, with the colour camera open.
    bool openUsb();
    KvTriggerPanel* trigger() const;
    // Trigger mode with the software source, frames frames a series.
    bool softwareTrigger(int frames);
    // Presses the sequence button, as a user does.
    void pressSequence();
    // The unwritable folder a row names: "file" is one under a regular file.
    QString folderOf(const QString& row);

    QTemporaryDir m_dir;
    MainWindow* m_window = nullptr;
};

void TestTriggerSaves::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(kvtest::writeSimConfig(m_dir, "[kovracam]\ncameras = colour\n[kovranam]\ncameras = none\n"));
    kvtest::setUpProgram();
}

void TestTriggerSaves::cleanup()
{
    kvtest::closeWindow(m_window);
    kvtest::programSettings().clear();
}

bool TestTriggerSaves::openUsb()
{
    return kvtest::openWindowOnUsbCamera(m_window);
}

KvTriggerPanel* TestTriggerSaves::trigger() const
{
    return qobject_cast<KvTriggerPanel*>(m_window->ctrlPanel()->capturePanel());
}

bool TestTriggerSaves::softwareTrigger(int frames)
{
    KvTriggerPanel* trig = trigger();
    if (!trig)
        return false;
    trig->triggerModeButton()->click();
    if (!trig->isTriggerMode())
        return false;
    trig->sourceBox()->setCurrentIndex(trig->sourceBox()->findText(textById("ids_sw")));
    trig->frameCountBox()->setValue(frames);
    return trig->sequenceButton()->isEnabled();
}

void TestTriggerSaves::pressSequence()
{
    QTest::mousePress(trigger()->sequenceButton(), Qt::LeftButton);
    QTest::mouseRelease(trigger()->sequenceButton(), Qt::LeftButton);
}

QString TestTriggerSaves::folderOf(const QString& row)
{
    if (row != QLatin1String("file"))
        return row;
    QFile plain(m_dir.filePath(QStringLiteral("plain-file")));
    if (!plain.exists() && plain.open(QIODevice::WriteOnly))
        plain.close();
    return plain.fileName() + QStringLiteral("/pictures");
}

// The stored image folder takes the frames of a series started as soon as
// the window is built, before the trigger options were ever opened.
void TestTriggerSaves::storedFolderTakesTheFirstSeries()
{
    const QString folder = m_dir.filePath(QStringLiteral("stored"));
    {
        QSettings s = kvtest::programSettings();
        s.setValue("SavePath_Image", folder);
        s.setValue("SavePrefix_Image", "frame");
        s.setValue("SaveRules_Image", int(eNameCounter));
        s.setValue("SaveType_Image", int(eImagePng));
        s.setValue("Trigger_ShowMode", int(eTriggerShowFiles));
    }
    QVERIFY(openUsb());
    QVERIFY(softwareTrigger(2));
    KvCamera* camera = m_window->ctrlPanel()->camera();
    QSignalSpy frames(camera, &KvCamera::multiTriggerd);
    const QStringList boxes = kvtest::closeModalsDuring([&] {
        pressSequence();
        (void)QTest::qWaitFor([&] { return frames.count() >= 2 && !trigger()->isTriggerRunning(); },
                              kvtest::kFrameWaitMs);
        (void)kvtest::roundTrip();
    });
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QStringLiteral(" | "))));
    QCOMPARE(frames.count(), 2);
    const QStringList files = QDir(folder).entryList({ QStringLiteral("*.png") }, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    for (const QString& f : files)
        QVERIFY2(f.startsWith(QLatin1String("frame")), qPrintable(f));
    QCOMPARE(QImage(QDir(folder).filePath(files.first())).size(), camera->frameSize());
}

void TestTriggerSaves::unwritableSeriesIsToldOnce_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("folder under a regular file") << "file" << "Failed to make path";
    QTest::newRow("folder takes no files") << kRefusingFolder
                                          << QString(textById("ids_savefilefail2")).section(QStringLiteral("%s"), 0, 0);
}

// A series onto a folder that takes no frame: one message, the frames
// dropped and counted in the status bar, the series' counter at none
// written, and the window usable; the next series tries again.
void TestTriggerSaves::unwritableSeriesIsToldOnce()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    folder = folderOf(folder);
    {
        QSettings s = kvtest::programSettings();
        s.setValue("SavePath_Image", folder);
        s.setValue("SaveRules_Image", int(eNameCounter));
        s.setValue("Trigger_ShowMode", int(eTriggerShowFiles));
    }
    QVERIFY(openUsb());
    const int frameCount = 4;
    QVERIFY(softwareTrigger(frameCount));
    KvCamera* camera = m_window->ctrlPanel()->camera();
    QSignalSpy frames(camera, &KvCamera::multiTriggerd);
    // The series' counter as each frame has been handled.
    QStringList progress;
    connect(camera, &KvCamera::multiTriggerd, this, [&] { progress << camera->videoInfoText(); });
    const QStringList boxes = kvtest::closeModalsDuring([&] {
        pressSequence();
        (void)QTest::qWaitFor([&] { return frames.count() >= frameCount && !trigger()->isTriggerRunning(); },
                              kvtest::kFrameWaitMs);
        (void)kvtest::waitUntil([camera] { return kvtest::simCameraIdle(camera); });
        (void)kvtest::roundTrip();
    });
    QCOMPARE(frames.count(), frameCount);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().contains(message), qPrintable(boxes.first()));
    QCOMPARE(m_window->statusBar()->currentMessage(), droppedText(frameCount));
    QCOMPARE(progress.size(), frameCount);
    for (const QString& p : progress)
        QVERIFY2(p.contains(QStringLiteral("0 / %1, ").arg(frameCount)), qPrintable(p));

    // The window is usable: no box is left, the camera is open and the
    // panel takes the next series, which tries the folder again.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_window->ctrlPanel()->isCameraOpen());
    QVERIFY(trigger()->sequenceButton()->isEnabled());
    const QStringList again = kvtest::closeModalsDuring([&] {
        pressSequence();
        (void)QTest::qWaitFor([&] { return frames.count() >= 2 * frameCount && !trigger()->isTriggerRunning(); },
                              kvtest::kFrameWaitMs);
        (void)kvtest::waitUntil([camera] { return kvtest::simCameraIdle(camera); });
        (void)kvtest::roundTrip();
    });
    QCOMPARE(again.size(), 1);
    QVERIFY2(again.first().contains(message), qPrintable(again.first()));
    QCOMPARE(m_window->statusBar()->currentMessage(), droppedText(frameCount));
    QVERIFY(QDir(folder).entryList(kImageFiles, QDir::Files).isEmpty());
}

void TestTriggerSaves::unwritableTimeLapseIsToldOnce_data()
{
    unwritableSeriesIsToldOnce_data();
}

// A time lapse onto a folder that takes no image: its first lost image is
// told once, its counter counts none written, and it ends as asked.
void TestTriggerSaves::unwritableTimeLapseIsToldOnce()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    folder = folderOf(folder);
    QVERIFY(openUsb());
    KvCamera* camera = m_window->ctrlPanel()->camera();
    const int count = 3;
    QStringList progress;
    connect(camera, &KvCamera::imageAutoCaptured, this, [&](const QImage& img) {
        if (!img.isNull())
            progress << camera->autoCaptureInfoText();
    });
    // Started from the window's time-lapse dialog, one image a second.
    QCOMPARE(kvtest::editDialogsDuring<KvAutoCaptureDlg>(
                 [&] { m_window->timeLapseAction()->trigger(); },
                 [&](KvAutoCaptureDlg* d) {
                     d->intervalButton()->setChecked(true);
                     d->intervalBox()->setValue(1);
                     d->countBox()->setValue(count);
                     SaveSettings save = d->savePanel()->settings();
                     save.image.folder = folder;
                     save.image.namingRule = eNameCounter;
                     d->savePanel()->setSettings(save);
                 },
                 [](KvAutoCaptureDlg* d) { d->accept(); }),
             1);
    QVERIFY(camera->isAutoCapture());
    const QStringList boxes = kvtest::closeModalsDuring([&] {
        (void)QTest::qWaitFor([&] { return !camera->isAutoCapture(); }, kvtest::kFrameWaitMs);
        (void)kvtest::roundTrip();
    });
    QVERIFY(!camera->isAutoCapture());
    QCOMPARE(progress.size(), count);
    for (const QString& p : progress)
        QVERIFY2(p.contains(QStringLiteral(": 0/%1;").arg(count)), qPrintable(p));
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().contains(message), qPrintable(boxes.first()));
    QVERIFY(m_window->ctrlPanel()->isCameraOpen());
    QVERIFY(QDir(folder).entryList(kImageFiles, QDir::Files).isEmpty());
}

QTEST_MAIN(TestTriggerSaves)
#include "tst_triggersaves.moc"
