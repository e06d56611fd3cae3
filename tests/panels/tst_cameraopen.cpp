#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "base/kvsavepanel.h"
#include "app/kvadvbar.h"
#include "app/kvautocapturedlg.h"
#include "app/kvstatusbaritem.h"
#include "app/kvtabwidget.h"
#include "app/mainwindow.h"
#include "base/texttable.h"
#include "camera/kvcamera.h"
#include "measure/kvview.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvexptimeeditdialog.h"
#include "panels/kvlabel.h"
#include "panels/kvtimerdialog.h"
#include "panels/kvtriggerpanel.h"
#include "tests/support/simunplug.h"
#include "support_panels.h"
#include "tests/support/simconfig.h"

// Opening a simulated USB camera from the camera list, and what closes it.
class TestCameraOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openShowsLivePage();
    void secondClickIsIgnored();
    void listMarksTheOpenCamera();
    void infoTimerFeedsStatusBar();
    void hotPlugClosesOnlyWhenTheOpenCameraIsGone();
    void cameraErrorClosesWithoutDeletingUnderTheSignal();
    void closingLivePageClosesCamera();
    void cameraDialogsCloseWhenTheCameraGoes_data();
    void cameraDialogsCloseWhenTheCameraGoes();
    void timeLapseEndsWithItsCamera_data();
    void timeLapseEndsWithItsCamera();

private:
    void writeConfig(const QByteArray& usbCameras);
    // Opens the first listed USB camera of a fresh main window.
    bool openFirst();

    QTemporaryDir m_dir;
    MainWindow* m_window = nullptr;
};

void TestCameraOpen::writeConfig(const QByteArray& usbCameras)
{
    QVERIFY(kvtest::writeSimConfig(m_dir, "[kovracam]\ncameras = " + usbCameras
                                              + "\n[kovranam]\ncameras = none\n[kvvideoinput]\ndevices = none\n"));
}

void TestCameraOpen::initTestCase()
{
    QVERIFY(m_dir.isValid());
    writeConfig("colour, mono");
    kvtest::setUpProgram();
}

void TestCameraOpen::init()
{
    writeConfig("colour, mono");
    m_window = new MainWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, kvtest::kWaitMs));
}

void TestCameraOpen::cleanup()
{
    kvtest::closeWindow(m_window);
}

bool TestCameraOpen::openFirst()
{
    const QList<KVCamList> entries = m_window->ctrlPanel()->camListPanel()->entries();
    if (entries.isEmpty() || entries.first().kind != eCameraUsb)
        return false;
    QStringList boxes = kvtest::closeModalsDuring([&] { m_window->ctrlPanel()->onCamClicked(entries.first()); });
    return boxes.isEmpty() && m_window->ctrlPanel()->isCameraOpen();
}

void TestCameraOpen::openShowsLivePage()
{
    MainWindow& w = *m_window;
    QVERIFY(!w.advBar()->stitchAction()->isEnabled());
    QVERIFY(openFirst());
    KvCamera* camera = w.ctrlPanel()->camera();
    QCOMPARE(w.tabWidget()->count(), 1);
    QCOMPARE(w.tabWidget()->tabText(0), camera->title());
    QVERIFY(w.currentPage());
    QCOMPARE(w.currentPage()->viewType(), eVideoView);
    QCOMPARE(w.currentPage()->imageSize(), camera->frameSize());
    QVERIFY(w.advBar()->stitchAction()->isEnabled());
    QVERIFY(w.advBar()->edfAction()->isEnabled());
    QVERIFY(w.timeLapseAction()->isEnabled());
    QVERIFY(w.quickSaveAction()->isEnabled());
}

void TestCameraOpen::secondClickIsIgnored()
{
    QVERIFY(openFirst());
    KvCamera* camera = m_window->ctrlPanel()->camera();
    const QList<KVCamList> entries = m_window->ctrlPanel()->camListPanel()->entries();
    QCOMPARE(entries.size(), 2);
    const QStringList boxes = kvtest::closeModalsDuring([&] { m_window->ctrlPanel()->onCamClicked(entries[1]); });
    QVERIFY(boxes.isEmpty());
    QCOMPARE(m_window->ctrlPanel()->camera(), camera);
    QCOMPARE(m_window->tabWidget()->count(), 1);
}

// The list's underline: with a camera open it stays on that camera's row,
// also when the user points at and clicks another row (which is ignored)
// and when the list is filled again; without one it follows the pointer.
void TestCameraOpen::listMarksTheOpenCamera()
{
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    auto rowNamed = [&](const QString& name) -> KvLabel* {
        // Rows of an earlier filling are deleted later, and already out of
        // the list's layout.
        QLayout* list = ctrl->camListPanel()->listLayout();
        for (int i = 0; i < list->count(); ++i) {
            auto* label = qobject_cast<KvLabel*>(list->itemAt(i)->widget());
            if (label && label->text() == name)
                return label;
        }
        return nullptr;
    };
    auto underlined = [](const KvLabel* row) { return row->styleSheet().contains(QLatin1String("underline")); };
    auto point = [](KvLabel* row, QEvent::Type type) {
        QEvent event(type);
        QCoreApplication::sendEvent(row, &event);
    };
    const QList<KVCamList> entries = ctrl->camListPanel()->entries();
    QCOMPARE(entries.size(), 2);
    const QString open = entries[0].name;
    const QString other = entries[1].name;

    QVERIFY(openFirst());
    KvCamera* camera = ctrl->camera();
    QVERIFY(underlined(rowNamed(open)));
    // The user points at the other camera and clicks it: ignored, and the
    // mark stays where the camera streams.
    point(rowNamed(other), QEvent::Enter);
    QTest::mouseClick(rowNamed(other), Qt::LeftButton);
    QCOMPARE(ctrl->camera(), camera);
    QVERIFY(!underlined(rowNamed(other)));
    point(rowNamed(other), QEvent::Leave);
    point(rowNamed(open), QEvent::Enter);
    point(rowNamed(open), QEvent::Leave);
    QVERIFY(underlined(rowNamed(open)));
    QVERIFY(!underlined(rowNamed(other)));
    // A device notice fills the list again: the new rows keep the mark.
    emit ctrl->eventHotPlug();
    QCOMPARE(ctrl->camera(), camera);
    QVERIFY(underlined(rowNamed(open)));
    QVERIFY(!underlined(rowNamed(other)));

    // The camera closes with its page: no mark, the pointer underlines.
    m_window->tabWidget()->closeAllExcept(-1);
    QVERIFY(!ctrl->isCameraOpen());
    QVERIFY(!underlined(rowNamed(open)));
    point(rowNamed(other), QEvent::Enter);
    QVERIFY(underlined(rowNamed(other)));
    point(rowNamed(other), QEvent::Leave);
    QVERIFY(!underlined(rowNamed(other)));
}

void TestCameraOpen::infoTimerFeedsStatusBar()
{
    KvStatusBarItem* fps = m_window->statusItems()[2];
    QVERIFY(fps->text().isEmpty());
    QVERIFY(openFirst());
    QSignalSpy info(m_window->ctrlPanel(), &KvCtrlPanel::notifyFpsInfo);
    QTRY_VERIFY_WITH_TIMEOUT(info.count() >= 1, kvtest::kFrameWaitMs);
    QVERIFY(!info.last().at(0).toString().isEmpty());
    QCOMPARE(fps->text(), info.last().at(0).toString());
    QVERIFY(!fps->isHidden());
}

void TestCameraOpen::hotPlugClosesOnlyWhenTheOpenCameraIsGone()
{
    QVERIFY(openFirst()); // the colour camera
    QPointer<KvCamera> camera = m_window->ctrlPanel()->camera();
    QSignalSpy errors(m_window->ctrlPanel(), &KvCtrlPanel::errorOccured);

    // Another camera goes: the list gets shorter, the open one stays.
    writeConfig("colour");
    QStringList boxes = kvtest::closeModalsDuring([&] { emit m_window->ctrlPanel()->eventHotPlug(); });
    QVERIFY(boxes.isEmpty());
    QCOMPARE(m_window->ctrlPanel()->camListPanel()->entries().size(), 1);
    QCOMPARE(m_window->ctrlPanel()->camera(), camera.data());
    QCOMPARE(errors.count(), 0);

    // The open camera itself goes, although the list keeps its length.
    writeConfig("mono");
    boxes = kvtest::closeModalsDuring([&] { emit m_window->ctrlPanel()->eventHotPlug(); });
    QVERIFY(!m_window->ctrlPanel()->isCameraOpen());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).value<eErrors>(), eErrRemoved);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].contains(textById("ids_surpriseremoval")));
    QVERIFY(!m_window->advBar()->stitchAction()->isEnabled());
    QVERIFY(!m_window->timeLapseAction()->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(camera.isNull());
}

void TestCameraOpen::cameraErrorClosesWithoutDeletingUnderTheSignal()
{
    QVERIFY(openFirst());
    QPointer<KvCamera> camera = m_window->ctrlPanel()->camera();
    QSignalSpy errors(m_window->ctrlPanel(), &KvCtrlPanel::errorOccured);
    bool aliveAfterEmit = false;
    bool closedAfterEmit = false;
    const QStringList boxes = kvtest::closeModalsDuring([&] {
        emit camera->sendEvent(eEvtError, eCamErrCamera);
        aliveAfterEmit = !camera.isNull();
        closedAfterEmit = !m_window->ctrlPanel()->isCameraOpen();
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, kvtest::kFrameWaitMs);
    });
    QVERIFY(aliveAfterEmit);
    QVERIFY(closedAfterEmit);
    QCOMPARE(errors.first().at(0).value<eErrors>(), eErrCamera);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0].contains(textById("ids_streamfail")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(camera.isNull());

    // Its live page went with it; opening it again makes a new one.
    QCOMPARE(m_window->tabWidget()->count(), 0);
    QVERIFY(openFirst());
    QCOMPARE(m_window->tabWidget()->count(), 1);
    KvView* live = m_window->currentPage();
    QVERIFY(live && live->viewType() == eVideoView);
    QCOMPARE(live->imageSize(), m_window->ctrlPanel()->camera()->frameSize());

    // A warning is passed on unchanged and leaves the camera alone.
    QSignalSpy warns(m_window->ctrlPanel(), &KvCtrlPanel::warnOccured);
    // It is passed on once the camera's call has returned.
    kvtest::closeModalsDuring([&] {
        emit m_window->ctrlPanel()->camera()->sendEvent(eEvtWarning, eWarnMakePath);
        QTRY_COMPARE_WITH_TIMEOUT(warns.count(), 1, kvtest::kFrameWaitMs);
    });
    QCOMPARE(warns.count(), 1);
    QCOMPARE(warns.first().at(0).value<eWarnings>(), eWarnMakePath);
    QVERIFY(m_window->ctrlPanel()->isCameraOpen());
}

void TestCameraOpen::closingLivePageClosesCamera()
{
    QVERIFY(openFirst());
    QPointer<KvCamera> camera = m_window->ctrlPanel()->camera();
    QVERIFY(m_window->tabWidget()->closeAllExcept(-1));
    QVERIFY(!m_window->ctrlPanel()->isCameraOpen());
    QCOMPARE(m_window->tabWidget()->count(), 0);
    QVERIFY(!m_window->quickSaveAction()->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(camera.isNull());
    // The list still offers the camera, and it opens again.
    QVERIFY(openFirst());
}

void TestCameraOpen::cameraDialogsCloseWhenTheCameraGoes_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("exposure time") << "KvExpTimeEditDialog";
    QTest::newRow("wait") << "KvTimerDialog";
}

void TestCameraOpen::cameraDialogsCloseWhenTheCameraGoes()
{
    // The camera is unplugged while one of its dialogs is open: the dialog
    // closes before the message that the camera is gone, so no dialog is
    // left open under the message (where its buttons could not be used).
    QFETCH(QString, dialog);
    QVERIFY(openFirst());
    KvCtrlPanel* ctrl = m_window->ctrlPanel();
    auto* trig = qobject_cast<KvTriggerPanel*>(ctrl->capturePanel());
    QVERIFY(trig);
    if (trig->autoExpBox()->isChecked())
        trig->autoExpBox()->click();
    QVERIFY(trig->expTimeButton()->isEnabled());

    bool dialogSeen = false;
    QPointer<QDialog> cameraDialog;
    QPointer<QDialog> message;
    bool dialogShownUnderMessage = false;
    QString messageText;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        const bool isCameraDialog = modal->metaObject()->className() == dialog;
        if (!dialogSeen && isCameraDialog) {
            dialogSeen = true;
            cameraDialog = modal;
            QVERIFY(kvtest::simUnplugNow(ctrl->camera()));
            return;
        }
        if (dialogSeen && !isCameraDialog && !message) {
            message = modal;
            dialogShownUnderMessage = cameraDialog && cameraDialog->isVisible();
            for (QLabel* l : modal->findChildren<QLabel*>())
                messageText += l->text();
            modal->reject();
            // An inert dialog left behind is closed here, so the test ends.
            if (cameraDialog)
                cameraDialog->reject();
        }
    });
    poll.start();
    if (dialog == "KvTimerDialog")
        emit ctrl->camera()->sendEvent(eEvtShowWait, 600);
    else
        trig->expTimeButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!messageText.isEmpty(), kvtest::kFrameWaitMs);
    poll.stop();
    QVERIFY(dialogSeen);
    QVERIFY(!ctrl->isCameraOpen());
    QVERIFY(messageText.contains(textById("ids_surpriseremoval")));
    QVERIFY2(!dialogShownUnderMessage, "the camera's dialog stayed open under the message");
}

void TestCameraOpen::timeLapseEndsWithItsCamera_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("live page closed") << "page";
    QTest::newRow("unplugged") << "unplug";
    QTest::newRow("camera error") << "error";
}

void TestCameraOpen::timeLapseEndsWithItsCamera()
{
    // However its camera goes, a running time lapse ends: the action shows
    // its start state, its next use opens the dialog again, and the next
    // series numbers its files from the start.
    QFETCH(QString, how);
    QVERIFY(openFirst());
    QAction* act = m_window->timeLapseAction();
    KvSavePanel* names = m_window->timeLapseDialog()->savePanel();
    QVERIFY(act->isEnabled());
    const QStringList started = kvtest::answerModalsDuring([&] { act->trigger(); }, textById("ids_ok"));
    QCOMPARE(started.size(), 1);
    QPointer<KvCamera> camera = m_window->ctrlPanel()->camera();
    QVERIFY(camera->isAutoCapture());
    QCOMPARE(act->text(), textById("ids_videostoptimelapse"));
    names->setCounter(3); // three files written so far

    if (how == "page") {
        m_window->ctrlPanel()->onViewClose(eVideoView);
    } else {
        kvtest::closeModalsDuring([&] {
            if (how == "unplug")
                QVERIFY(kvtest::simUnplugNow(camera));
            else
                emit camera->sendEvent(eEvtError, eCamErrCamera);
            QTRY_VERIFY_WITH_TIMEOUT(!m_window->ctrlPanel()->isCameraOpen(), kvtest::kFrameWaitMs);
        });
    }
    QVERIFY(!m_window->ctrlPanel()->isCameraOpen());
    QCOMPARE(act->text(), textById("ids_videostarttimelapse"));
    QCOMPARE(names->counter(), 0);
    QVERIFY(camera.isNull() || !camera->isAutoCapture());

    // With a camera again, the action starts a series: its dialog opens.
    QTRY_VERIFY_WITH_TIMEOUT(openFirst(), kvtest::kFrameWaitMs);
    QSignalSpy shown(m_window->timeLapseDialog(), &QDialog::finished);
    kvtest::closeModalsDuring([&] { act->trigger(); });
    QCOMPARE(shown.count(), 1);
    QVERIFY(!m_window->ctrlPanel()->camera()->isAutoCapture());
    QCOMPARE(act->text(), textById("ids_videostarttimelapse"));
}

QTEST_MAIN(TestCameraOpen)
#include "tst_cameraopen.moc"
