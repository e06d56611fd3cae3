/*
 * Checks that the control panel's camera list follows what the simulated USB and network camera
 * libraries report. A configuration file in a temporary directory says which cameras exist. The
 * helpers ask the libraries directly for the names, and the tests compare them with the entries of
 * the panel's list. Changes reach the panel as an emitted hot-plug signal, a direct call, or the
 * network library's callback on another thread. The configuration file is shared by all the tests,
 * so a test that rewrites it changes what later panels find.
 */
#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <thread>

#include "app/mainwindow.h"
#include "base/texttable.h"
#include "camera/kvneteventrelay.h"
#include "camera/sdkentrytable.h"
#include "kovracam_api.h"
#include "kovranam_api.h"
#include "panels/kvcamlistpanel.h"
#include "panels/kvctrlpanel.h"
#include "panels/kvlabel.h"
#include "support_panels.h"
#include "tests/support/simconfig.h"

namespace {
// The names the network library reports now, in its order.
QStringList networkNames()
{
    QStringList names;
    auto enumNet = sdkEntry<PKovranam_Enum>(&SdkEntryTable::Kovranam_Enum);
    if (!enumNet)
        return names;
    // The table is static, so it keeps its contents between calls and has to be cleared before
    // each enumeration.
    static NetDeviceInfo table[64];
    std::memset(table, 0, sizeof table);
    const int n = enumNet(table, 64);
    // The loop stops at the table's 64 entries even if the library returns a larger count; a zero
    // or negative count gives an empty list.
    for (int i = 0; i < n && i < 64; ++i)
        names << QString::fromUtf8(table[i].name);
    return names;
}

// The display names the USB library reports now, in its order.
QStringList usbNames()
{
    QStringList names;
    auto enumV2 = sdkEntry<PKovracam_EnumV2>(&SdkEntryTable::Kovracam_EnumV2);
    if (!enumV2)
        return names;
    static UsbDeviceInfo table[KOVRACAM_MAX];
    std::memset(table, 0, sizeof table);
    const unsigned n = enumV2(table);
    // The count is unsigned here, so only the upper bound needs a guard. Display names are wide
    // strings, unlike the UTF-8 names of the network library.
    for (unsigned i = 0; i < n && i < KOVRACAM_MAX; ++i)
        names << QString::fromWCharArray(table[i].displayname);
    return names;
}

QList<KVCamList> ofKind(const QList<KVCamList>& entries, int kind)
{
    // Keeps the entries in list order, so an index into the result can be compared with the
    // library's own order.
    QList<KVCamList> out;
    for (const KVCamList& e : entries)
        if (e.kind == kind)
            out << e;
    return out;
}
} // namespace

// Qt Test runs the slots in the order declared here. The tests before the USB one rely on the
// configuration without USB cameras that initTestCase writes.
class TestCtrlPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void constructionListsNoNetworkCamera();
    void hotPlugListsFirstNetworkCameraOnce();
    void networkListEventReenumerates();
    void otherNetworkEventsWithoutCameraChangeNothing();
    void placeholderRowIsInert();
    void networkNoticeFromLibraryThreadReachesList();
    void viewCloseWithoutCameraKeepsBarsOff();
    void usbCamerasFollowTheLibrary();

private:
    void writeConfig(const QByteArray& usbCameras);
    QTemporaryDir m_dir;
};

void TestCtrlPanel::writeConfig(const QByteArray& usbCameras)
{
    // Only the USB part varies. Two network cameras are always configured, so a list that shows
    // one of them proves that the panel takes the first and not all.
    QVERIFY(kvtest::writeSimConfig(m_dir, "[kovracam]\ncameras = " + usbCameras
                                              + "\n[kovranam]\ncameras = colour, mono\n[kvvideoinput]\ndevices = none\n"));
}

void TestCtrlPanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    writeConfig("none");
    kvtest::setUpProgram();
    QVERIFY2(sdkTable(), "stand-in SDK libraries not loaded");
    // Confirms that the library reports both configured cameras; otherwise a single listed camera
    // would say nothing about the panel's choice.
    QCOMPARE(networkNames().size(), 2);
}

void TestCtrlPanel::constructionListsNoNetworkCamera()
{
    KvCtrlPanel panel;
    const QList<KVCamList> entries = panel.camListPanel()->entries();
    // No USB camera is configured and the network camera waits for the first
    // device change: only the placeholder.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].kind, eCameraNone);
    QCOMPARE(entries[0].name, textById("ids_nodevice"));
    QVERIFY(!entries[0].name.isEmpty());
    // The cast gives both sides of QCOMPARE the same pointer type.
    QCOMPARE(panel.panels().first(), static_cast<KvPanel*>(panel.camListPanel()));
    QVERIFY(!panel.isCameraOpen());
}

void TestCtrlPanel::hotPlugListsFirstNetworkCameraOnce()
{
    KvCtrlPanel panel;
    const QStringList names = networkNames();
    // The list is read straight after the signal with no event loop in between, so the panel has
    // to rebuild it synchronously.
    emit panel.eventHotPlug();
    QList<KVCamList> entries = panel.camListPanel()->entries();
    QCOMPARE(ofKind(entries, eCameraNone).size(), 0);
    QList<KVCamList> net = ofKind(entries, eCameraNet);
    QCOMPARE(net.size(), 1);
    QCOMPARE(net[0].name, names.first());
    QCOMPARE(net[0].index, 0);

    // A second notice rebuilds the same list, without duplicates.
    emit panel.eventHotPlug(QStringLiteral("ignored"));
    entries = panel.camListPanel()->entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(ofKind(entries, eCameraNet).size(), 1);
}

void TestCtrlPanel::networkListEventReenumerates()
{
    KvCtrlPanel panel;
    // Event 1 has the same result as a hot-plug notice: the placeholder gives way to the first
    // network camera.
    panel.onNetworkEvent(1, 0);
    const QList<KVCamList> net = ofKind(panel.camListPanel()->entries(), eCameraNet);
    QCOMPARE(net.size(), 1);
    QCOMPARE(net[0].name, networkNames().first());
}

void TestCtrlPanel::otherNetworkEventsWithoutCameraChangeNothing()
{
    KvCtrlPanel panel;
    QSignalSpy errors(&panel, &KvCtrlPanel::errorOccured);
    // With no camera open, neither event may list the network camera or raise an error, whatever
    // the second argument is.
    panel.onNetworkEvent(4, 0);
    panel.onNetworkEvent(3, 7);
    const QList<KVCamList> entries = panel.camListPanel()->entries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].kind, eCameraNone);
    QCOMPARE(errors.count(), 0);
}

void TestCtrlPanel::placeholderRowIsInert()
{
    KvCtrlPanel panel;
    panel.show();
    // The row must be on screen before a simulated mouse click is sent to it.
    QVERIFY(QTest::qWaitForWindowExposed(&panel, kvtest::kWaitMs));
    QSignalSpy errors(&panel, &KvCtrlPanel::errorOccured);
    QSignalSpy clicks(panel.camListPanel(), &KvCamListPanel::camClicked);
    const QList<KvLabel*> rows = panel.camListPanel()->findChildren<KvLabel*>();
    QCOMPARE(rows.size(), 1);
    QTest::mouseClick(rows[0], Qt::LeftButton);
    QCOMPARE(clicks.count(), 0);
    // Calls the slot directly, because the row never emits camClicked for the placeholder. The
    // slot itself must also ignore such an entry.
    panel.onCamClicked(KVCamList{ eCameraNone, textById("ids_nodevice"), 0 });
    QCOMPARE(errors.count(), 0);
    QVERIFY(!panel.isCameraOpen());
}

void TestCtrlPanel::networkNoticeFromLibraryThreadReachesList()
{
    MainWindow w;
    KvCtrlPanel* panel = w.ctrlPanel();
    QCOMPARE(ofKind(panel->camListPanel()->entries(), eCameraNet).size(), 0);
    // The library's event callback emits on a thread of its own.
    std::thread sdkThread([&w] { KvNetEventRelay::callback(KOVRANAM_EVENT_DEVICES, 0, w.netEventRelay()); });
    // The join ends the callback before the list is read and keeps w alive for as long as the
    // thread uses it. The GUI thread has not run its event loop yet, so a queued notice is still
    // waiting.
    sdkThread.join();
    // Delivered queued: nothing happened on the emitting thread.
    QCOMPARE(ofKind(panel->camListPanel()->entries(), eCameraNet).size(), 0);
    // The waiting macro runs the event loop, which delivers the queued notice to the panel.
    QTRY_COMPARE_WITH_TIMEOUT(ofKind(panel->camListPanel()->entries(), eCameraNet).size(), 1, kvtest::kFrameWaitMs);
}

void TestCtrlPanel::viewCloseWithoutCameraKeepsBarsOff()
{
    MainWindow w;
    // Switches the action on first, so that finding it disabled shows the effect of closing the
    // view and not just a starting state.
    w.setTimeLapseEnabled(true);
    w.ctrlPanel()->onViewClose(eVideoView);
    QVERIFY(!w.timeLapseAction()->isEnabled());
    w.ctrlPanel()->onViewClose(eProcessView);
    QVERIFY(!w.timeLapseAction()->isEnabled());
}

void TestCtrlPanel::usbCamerasFollowTheLibrary()
{
    // Written before the panel is built, because its constructor already lists USB cameras. The
    // two equal models check that duplicates stay separate entries, with indexes 1 and 2.
    writeConfig("colour, mono, mono");
    KvCtrlPanel panel;
    const QStringList names = usbNames();
    QCOMPARE(names.size(), 3);
    QList<KVCamList> usb = ofKind(panel.camListPanel()->entries(), eCameraUsb);
    QCOMPARE(usb.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(usb[i].name, names[i]);
        QCOMPARE(usb[i].index, i);
    }
    QCOMPARE(ofKind(panel.camListPanel()->entries(), eCameraNone).size(), 0);

    // A device notice after the list changed gives the new list.
    writeConfig("mono");
    emit panel.eventHotPlug();
    usb = ofKind(panel.camListPanel()->entries(), eCameraUsb);
    QCOMPARE(usb.size(), 1);
    // value(0) gives an empty string for an empty list, where first() would assert.
    QCOMPARE(usb[0].name, usbNames().value(0));
    QCOMPARE(ofKind(panel.camListPanel()->entries(), eCameraNet).size(), 1);

    // Removing the last USB camera must clear its entry, and this also leaves the shared
    // configuration as initTestCase wrote it.
    writeConfig("none");
    emit panel.eventHotPlug();
    QCOMPARE(ofKind(panel.camListPanel()->entries(), eCameraUsb).size(), 0);
}

QTEST_MAIN(TestCtrlPanel)
#include "tst_ctrlpanel.moc"
