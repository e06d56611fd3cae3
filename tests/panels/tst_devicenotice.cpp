#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/mainwindow.h"
#include "camera/sdkentrytable.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "support_panels.h"
#include "tests/support/simconfig.h"

// A device notice of a camera library, made on the library's own thread,
// reaches the control panel as a re-enumeration on the GUI thread.
class TestDeviceNotice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void libraryNoticeReenumerates();

private:
    QTemporaryDir m_dir;
};

void TestDeviceNotice::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The second network camera goes away shortly after the library starts
    // (it restarts its clock when the main window registers with it).
    QVERIFY(kvtest::writeSimConfig(m_dir, "[kovracam]\ncameras = none\n[kovranam]\ncameras = colour, mono\n"
                                          "faults = unplug:1@300\n[kvvideoinput]\ndevices = none\n"));
    kvtest::setUpProgram();
    QVERIFY(sdkTable());
}

void TestDeviceNotice::libraryNoticeReenumerates()
{
    MainWindow w;
    QSignalSpy notices(w.ctrlPanel(), &KvCtrlPanel::eventHotPlug);
    KvCamListPanel* list = w.ctrlPanel()->camListPanel();
    // Network cameras are listed only after a device change.
    QCOMPARE(list->entries().size(), 1);
    QCOMPARE(list->entries()[0].kind, eCameraNone);
    QTRY_VERIFY_WITH_TIMEOUT(!list->entries().isEmpty() && list->entries()[0].kind == eCameraNet, kvtest::kFrameWaitMs);
    QCOMPARE(list->entries().size(), 1);
    // The library's notice, not only its network event, came through.
    QTRY_VERIFY_WITH_TIMEOUT(notices.count() >= 1, kvtest::kFrameWaitMs);
}

QTEST_MAIN(TestDeviceNotice)
#include "tst_devicenotice.moc"
