// Camera enumeration and device changes.
#include "panels/kvctrlpanel.h"

#include <cstring>
#include <cwchar>

#include <QPair>
#include <QVector>

#include "base/texttable.h"
#include "camera/sdkentrytable.h"
#include "kovracam_api.h"
#include "kovranam_api.h"
#include "camera/kvucamera.h"
#include "camera/kvncamera.h"
#include "camera/kvscamera.h"
#include "camera/scmos/kvscmoscamerawin.h"
#include "panels/kvcamlistpanel.h"

namespace {
// The USB enumeration call takes a table pointer and no length, so the table must hold
// KOVRACAM_MAX entries. Making it smaller would let the call write past its end.
constexpr int kUsbTableSize = KOVRACAM_MAX; // 128
constexpr int kNetTableSize = 64;

// Makes a string from a fixed-size wide field that may lack a terminator. The scan stops at the
// first zero or at capacity, so a full 64-character name is read whole and nothing behind the
// field is touched.
QString wideText(const wchar_t* text, int capacity)
{
    int n = 0;
    while (n < capacity && text[n] != 0)
        ++n;
    return QString::fromWCharArray(text, n);
}

// Same bounded scan for a byte field. Capacity counts bytes, not characters, and the bytes are
// decoded as UTF-8 whatever the function's name suggests.
QString latinText(const char* text, int capacity)
{
    int n = 0;
    while (n < capacity && text[n] != 0)
        ++n;
    return QString::fromUtf8(text, n);
}

// Compares two fixed-size fields as strings and ignores whatever follows the terminator. The
// difference test runs before the zero test, so "ab" against "abc" fails at index 2 (0 against c)
// instead of passing as a shared prefix.
[[maybe_unused]] bool sameWideText(const wchar_t* a, const wchar_t* b, int capacity)
{
    for (int i = 0; i < capacity; ++i) {
        if (a[i] != b[i])
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

bool sameText(const char* a, const char* b, int capacity)
{
    for (int i = 0; i < capacity; ++i) {
        if (a[i] != b[i])
            return false;
        if (a[i] == 0)
            return true;
    }
    // Both fields are full to capacity without a terminator and no character differed, which
    // counts as equal.
    return true;
}
} // namespace

// Holds the last enumeration of each camera kind plus a copy of the record picked from it. The
// copies are kept apart because every enumeration overwrites the tables, and the open camera must
// still be recognisable afterwards.
struct KvCtrlPanel::DeviceTables
{
    UsbDeviceInfo usb[kUsbTableSize];
    UsbDeviceInfo selectedUsb;
    int usbCount = 0;
    NetDeviceInfo net[kNetTableSize];
    int netCount = 0;
    NetDeviceInfo selectedNet;
    QVector<QPair<QString, QString>> scmos; // (device path, friendly name)
    QPair<QString, QString> selectedScmos;

    // The SDK records are plain structs without initial values. Zeroing them makes the strings
    // empty and the model pointer null, which currentUsbModelHasIoLines() relies on before a USB
    // camera has been picked.
    DeviceTables()
    {
        std::memset(usb, 0, sizeof usb);
        std::memset(&selectedUsb, 0, sizeof selectedUsb);
        std::memset(net, 0, sizeof net);
        std::memset(&selectedNet, 0, sizeof selectedNet);
    }
};

// The struct's layout is known in this source file alone, so the tables are allocated here. The
// result is owned by the panel and deleted in its destructor.
KvCtrlPanel::DeviceTables* KvCtrlPanel::newDeviceTables()
{
    return new DeviceTables;
}

KvCtrlPanel::~KvCtrlPanel()
{
    // A camera still open when the window goes (no page close ran) is
    // closed here rather than left running.
    if (KvCamera* camera = m_camera) {
        // Clearing m_camera and disconnecting come before close(), so signals sent while closing
        // cannot reach panels that are being torn down.
        m_camera = nullptr;
        disconnect(camera, nullptr, this, nullptr);
        camera->close();
        delete camera;
    }
    delete m_devices;
}

namespace {
int enumerateUsb(UsbDeviceInfo* table)
{
    auto enumV2 = sdkEntry<PKovracam_EnumV2>(&SdkEntryTable::Kovracam_EnumV2);
    if (!enumV2)
        return 0;
    const unsigned n = enumV2(table);
    // The clamp is done on the unsigned value, before the conversion to int: a count of 130
    // becomes 128, and a huge count cannot turn negative.
    return int(qMin<unsigned>(n, kUsbTableSize));
}

int enumerateNet(NetDeviceInfo* table)
{
    auto enumNet = sdkEntry<PKovranam_Enum>(&SdkEntryTable::Kovranam_Enum);
    if (!enumNet)
        return 0;
    const int n = enumNet(table, kNetTableSize);
    // A negative result counts as no devices and a result above the table size is cut: -1 gives 0,
    // 70 gives 64.
    return qBound(0, n, kNetTableSize);
}
} // namespace

// Rebuilds the camera list from scratch. The index stored with an entry is its position in the
// matching table, which selectDevice() uses later, so table and list must be refreshed together.
// The initial call leaves out the network search.
void KvCtrlPanel::enumerateCameras(bool initial)
{
    DeviceTables& d = *m_devices;
    m_camList->clearCameras();

    std::memset(d.usb, 0, sizeof d.usb);
    d.usbCount = enumerateUsb(d.usb);
    for (int i = 0; i < d.usbCount; ++i)
        m_camList->addCamera(wideText(d.usb[i].displayname, 64), eCameraUsb, i);

    enumerateScmos();

    if (!initial) {
        std::memset(d.net, 0, sizeof d.net);
        d.netCount = enumerateNet(d.net);
        if (d.netCount > 0) {
            const QList<KVCamList> now = m_camList->entries();
            if (now.size() == 1 && now.first().kind == eCameraNone)
                m_camList->clearCameras();
            // Only the first network camera is ever listed. While a camera
            // is open the picked record stays its identity.
            if (!m_camera)
                d.selectedNet = d.net[0];
            m_camList->addCamera(latinText(d.net[0].name, sizeof d.net[0].name), eCameraNet, 0);
        }
    }

    // With nothing found, the list gets one placeholder entry of kind eCameraNone, which
    // selectDevice() refuses.
    if (m_camList->entries().isEmpty())
        m_camList->addCamera(textById("ids_nodevice"), eCameraNone, 0);
}

void KvCtrlPanel::enumerateScmos()
{
    // The sCMOS device manager is created on first use; its hot-plug
    // signal is tied to onEventHotPlug exactly once.
    DeviceTables& d = *m_devices;
    KVSCMOSCAMERAWIN* manager = KVSCMOSCAMERAWIN::instance();
    d.scmos = manager->enumerate();
    for (int i = 0; i < d.scmos.size(); ++i)
        m_camList->addCamera(d.scmos.at(i).second, eScmosStandard, i);
    // This runs on each enumeration. Without the disconnect, a third pass would leave three
    // connections, and one hot-plug would enumerate three times.
    disconnect(manager, &KVSCMOSCAMERA::scmosHotPlug, this, &KvCtrlPanel::onEventHotPlug);
    connect(manager, &KVSCMOSCAMERA::scmosHotPlug, this, &KvCtrlPanel::onEventHotPlug);
}

// Copies the picked record out of its table for the create functions. An index outside the current
// table, or a kind without a table, returns false and leaves the earlier selection as it was.
bool KvCtrlPanel::selectDevice(const KVCamList& entry)
{
    DeviceTables& d = *m_devices;
    switch (entry.kind) {
    case eCameraUsb:
        if (entry.index < 0 || entry.index >= d.usbCount)
            return false;
        d.selectedUsb = d.usb[entry.index];
        return true;
    case eCameraNet:
        if (entry.index < 0 || entry.index >= d.netCount)
            return false;
        d.selectedNet = d.net[entry.index];
        return true;
    case eScmosStandard:
        if (entry.index < 0 || entry.index >= d.scmos.size())
            return false;
        d.selectedScmos = d.scmos.at(entry.index);
        return true;
    default:
        return false;
    }
}

// Looks for the picked record in the table of the open kind. It does not enumerate, so the caller
// must refresh that table first. sCMOS devices are matched by device path, since friendly names
// need not be unique.
bool KvCtrlPanel::openCameraIsListed() const
{
    const DeviceTables& d = *m_devices;
    switch (m_openKind) {
    case eCameraUsb:
        for (int i = 0; i < d.usbCount; ++i) {
            if (sameWideText(d.usb[i].id, d.selectedUsb.id, 64))
                return true;
        }
        return false;
    case eCameraNet:
        for (int i = 0; i < d.netCount; ++i) {
            if (sameText(d.net[i].id, d.selectedNet.id, sizeof d.selectedNet.id))
                return true;
        }
        return false;
    case eScmosStandard:
        for (const auto& dev : d.scmos) {
            if (dev.first == d.selectedScmos.first)
                return true;
        }
        return false;
    default:
        // A kind without a table cannot be checked, so it counts as present and the camera is not
        // closed.
        return true;
    }
}

void KvCtrlPanel::onEventHotPlug(const QString&)
{
    // The tables must be fresh before openCameraIsListed() is asked; with the old ones a removed
    // camera would still be found.
    enumerateCameras(false);
    // Only the open camera's own disappearance closes it; another device
    // coming or going leaves it running.
    if (m_camera && !openCameraIsListed()) {
        closeCamera();
        emit errorOccured(eErrRemoved);
    }
}

// Refreshes the network table alone, without touching the visible list or the picked record.
// Returns true when a network camera is open and its id is no longer in the table.
bool KvCtrlPanel::refreshNetworkDevices()
{
    DeviceTables& d = *m_devices;
    std::memset(d.net, 0, sizeof d.net);
    d.netCount = enumerateNet(d.net);
    return m_camera && m_openKind == eCameraNet && !openCameraIsListed();
}

void KvCtrlPanel::onEventEnum()
{
    // The removed camera is closed before the list is rebuilt, because enumerateCameras() takes
    // over a new network record only while no camera is open.
    if (refreshNetworkDevices()) {
        closeCamera();
        emit errorOccured(eErrRemoved);
    }
    enumerateCameras(false);
}

void KvCtrlPanel::onNetworkEvent(unsigned event, unsigned value)
{
    if (event == KOVRANAM_EVENT_DEVICES) {
        onEventEnum();
        return;
    }
    forwardNetworkEvent(event, value);
}

KvCamera* KvCtrlPanel::createUsbCamera()
{
    return new KvUCamera(m_devices->selectedUsb);
}

KvCamera* KvCtrlPanel::createNetCamera()
{
    return new KvNCamera(m_devices->selectedNet);
}

quint32 KvCtrlPanel::netDeviceFlags() const
{
    return m_devices->selectedNet.flags;
}

// The model pointer is null until a USB record has been picked, and that case answers false.
bool KvCtrlPanel::currentUsbModelHasIoLines() const
{
    return m_devices && m_devices->selectedUsb.model && m_devices->selectedUsb.model->ioctrol > 0;
}

KvCamera* KvCtrlPanel::createScmosCamera()
{
    return new KvSCamera(m_devices->selectedScmos);
}
