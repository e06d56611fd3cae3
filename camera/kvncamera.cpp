/*
 * Drives a network camera through SDK functions looked up by name in the entry table, where a
 * missing function counts as a failed call. open connects, reads the parameters, allocates the
 * frame and starts delivery; close stops everything that still uses the handle before giving it
 * up. One table ties SDK parameter ids to record entries and events. m_defaults keeps the values
 * from the device descriptors, while m_current follows what the device reports.
 */
#include "camera/kvncamera.h"

#include <cstring>

#include "base/settingsstore.h"
#include "base/texttable.h"
#include "camera/sdkentrytable.h"

namespace {
using C = CameraParam;

// Parameter id, record entry, event sent when the camera reports a change.
struct ParaRow
{
    unsigned id;
    int entry;
    int event;
};

// loadParamsCfg indexes the descriptors of m_info with these ids unchecked, so each id here must
// be below KOVRANAM_MAX_PARA. The flips and mono are not listed: entryOfPara maps them itself, and
// eventOfPara gives -1 for them.
constexpr ParaRow kParaTable[] = {
    {KOVRANAM_PARA_EXPOTIME, C::ExposureTime, eEvtExposureReported},
    {KOVRANAM_PARA_AGAIN, C::ExposureAGain, eEvtGainReported},
    {KOVRANAM_PARA_EXPOTARGET, C::AutoExposureTarget, eEvtExposureTarget},
    {KOVRANAM_PARA_WBTEMP, C::WhiteBalanceTemp, eEvtTemperature},
    {KOVRANAM_PARA_WBTINT, C::WhiteBalanceTint, eEvtTint},
    {KOVRANAM_PARA_CONTRAST, C::Contrast, eEvtContrast},
    {KOVRANAM_PARA_HUE, C::Hue, eEvtHue},
    {KOVRANAM_PARA_SATURATION, C::Saturation, eEvtSaturation},
    {KOVRANAM_PARA_BRIGHTNESS, C::Brightness, eEvtBrightness},
    {KOVRANAM_PARA_GAMMA, C::Gamma, eEvtGamma},
    {KOVRANAM_PARA_AEXPO, C::AutoExposureEnable, eEvtAutoExposure},
    {KOVRANAM_PARA_AWB, C::AutoWhiteBalance, eEvtAutoWhiteBalance},
    {KOVRANAM_PARA_BINSKIP, C::BinSkip, eEvtSubsampling},
    {KOVRANAM_PARA_HZ, C::PowerFrequency, eEvtPowerFrequency},
    {KOVRANAM_PARA_LOWLIGHT, C::ExposureComp, eEvtLowLightComp},
    {KOVRANAM_PARA_SHARPNESS, C::Sharpness, eEvtSharpening},
    {KOVRANAM_PARA_WBGAIN_R, C::WhiteBalanceR, eEvtRedGain},
    {KOVRANAM_PARA_WBGAIN_G, C::WhiteBalanceG, eEvtGreenGain},
    {KOVRANAM_PARA_WBGAIN_B, C::WhiteBalanceB, eEvtBlueGain},
    {KOVRANAM_PARA_DENOISE, C::Denoise, eEvtDenoise},
};

const ParaRow* findRow(unsigned id)
{
    for (const ParaRow& row : kParaTable)
        if (row.id == id)
            return &row;
    return nullptr;
}
} // namespace

KvNCamera::KvNCamera(const NetDeviceInfo& info)
{
    std::memcpy(&m_info, &info, sizeof(m_info));
    // Both texts are terminated here whatever the record held, since the name is later read as a C
    // string.
    m_info.id[sizeof(m_info.id) - 1] = 0;
    m_info.name[sizeof(m_info.name) - 1] = 0;
}

KvNCamera::~KvNCamera()
{
    close();
}

int KvNCamera::entryOfPara(unsigned id)
{
    if (const ParaRow* row = findRow(id))
        return row->entry;
    // Each flip has two possible ids that share one entry; vflipPara and hflipPara choose which of
    // them the device is asked for.
    switch (id) {
    case KOVRANAM_PARA_VFLIP:
    case KOVRANAM_PARA_VFLIP_ALT:
        return C::VFlip;
    case KOVRANAM_PARA_HFLIP:
    case KOVRANAM_PARA_HFLIP_ALT:
        return C::HFlip;
    case KOVRANAM_PARA_MONO:
        return C::MonochromeEnable;
    default:
        return -1;
    }
}

int KvNCamera::eventOfPara(unsigned id)
{
    const ParaRow* row = findRow(id);
    return row ? row->event : -1;
}

QByteArray KvNCamera::settingsGroup() const
{
    return QByteArray(m_info.name);
}

QString KvNCamera::title() const
{
    return textById("ids_video") + QLatin1Char('[') + QString::fromLocal8Bit(m_info.name) + QLatin1Char(']');
}

bool KvNCamera::isColor() const
{
    // The supported mark of this entry carries the colour decision made in loadParamsCfg; it does
    // not tell whether monochrome is switched on.
    return isOpen() && m_current[C::MonochromeEnable].supported;
}

bool KvNCamera::hasPara(unsigned id) const
{
    if (id < KOVRANAM_MAX_PARA)
        return m_info.para[id].unsupported == 0;
    return true; // ids without a descriptor: the device answers for itself
}

unsigned KvNCamera::vflipPara() const
{
    return hasPara(KOVRANAM_PARA_VFLIP) ? KOVRANAM_PARA_VFLIP : KOVRANAM_PARA_VFLIP_ALT;
}

unsigned KvNCamera::hflipPara() const
{
    return hasPara(KOVRANAM_PARA_HFLIP) ? KOVRANAM_PARA_HFLIP : KOVRANAM_PARA_HFLIP_ALT;
}

int KvNCamera::putPara(unsigned id, int value)
{
    auto put = sdkEntry<PKovranam_put_Para>(&SdkEntryTable::Kovranam_put_Para);
    // A closed camera or a missing function gives -1, so callers need not check the handle first.
    if (!m_handle || !put)
        return -1;
    return put(m_handle, id, value);
}

bool KvNCamera::getPara(unsigned id, int* value) const
{
    auto get = sdkEntry<PKovranam_get_Para>(&SdkEntryTable::Kovranam_get_Para);
    if (!m_handle || !get)
        return false;
    // Read into a local first, so the caller's value stays untouched when the call fails.
    int v = 0;
    if (get(m_handle, id, &v) < 0)
        return false;
    *value = v;
    return true;
}

bool KvNCamera::readInto(unsigned id, int entry)
{
    int v = 0;
    // An id without an entry arrives here as -1 and is skipped without asking the device. After a
    // failed read the entry keeps its earlier value.
    if (entry < 0 || !getPara(id, &v))
        return false;
    m_current[entry].value = v;
    return true;
}

QSize KvNCamera::deviceSize() const
{
    auto getSize = sdkEntry<PKovranam_get_Size>(&SdkEntryTable::Kovranam_get_Size);
    int w = 0, h = 0;
    // A failed call and a zero or negative side all give an invalid QSize, which openDevice tests
    // with one check.
    if (!m_handle || !getSize || getSize(m_handle, &w, &h) < 0 || w <= 0 || h <= 0)
        return QSize();
    return QSize(w, h);
}

// The order matters: the size can be asked only with a handle, and the frame must be allocated
// before delivery starts. Each failure after opening goes through closeDevice, so no handle or
// frame is left behind. The refused flag sets a start the SDK turned down apart from the earlier
// failures, which return 1.
int KvNCamera::openDevice(bool readParams, bool* refused)
{
    if (refused)
        *refused = false;
    auto openFn = sdkEntry<PKovranam_Open>(&SdkEntryTable::Kovranam_Open);
    if (!openFn)
        return 1;
    m_handle = openFn(&m_info);
    if (!m_handle)
        return 1;
    // Called for its effect on m_defaults and m_current; the copy it returns belongs to the caller
    // and is dropped.
    if (readParams)
        delete loadParamsCfg(); // current values only; nothing to apply
    const QSize size = deviceSize();
    if (!size.isValid() || !allocateFrame(size.width(), size.height())) {
        closeDevice();
        return 1;
    }
    auto start = sdkEntry<PKovranam_StartPullModeWithCallback>(&SdkEntryTable::Kovranam_StartPullModeWithCallback);
    // Frames are announced through the callback the main window registered.
    const int result = start ? start(m_handle, this) : -1;
    if (result != 0) {
        closeDevice();
        if (refused)
            *refused = true;
        // Sent after the device is closed, so a directly connected receiver already finds the
        // camera shut.
        emit sendEvent(eEvtError, eCamErrStart);
        return result;
    }
    m_totalFrames = 0;
    // The unique connection keeps onEventCome from running twice for one event if the connection
    // already exists.
    connect(this, &KvCamera::eventOccurred, this, &KvNCamera::onEventCome, Qt::UniqueConnection);
    return 0;
}

void KvNCamera::closeDevice()
{
    if (!m_handle)
        return;
    // The SDK must be closed before the frame is freed, or a callback could still run while its
    // memory goes away.
    if (auto closeFn = sdkEntry<PKovranam_Close>(&SdkEntryTable::Kovranam_Close))
        closeFn(m_handle); // no SDK callback runs after this returns
    disconnect(this, &KvCamera::eventOccurred, this, &KvNCamera::onEventCome);
    freeFrame();
    m_header.setSize(0, 0);
    m_handle = nullptr;
    m_totalFrames = 0;
}

int KvNCamera::open()
{
    // Opening an open camera starts over: recording and processing end before the new handle is
    // made.
    close();
    const int result = openDevice(true);
    if (result != 0)
        return result;
    const QSize size = frameSize();
    loadResolutions();
    const QByteArray group = settingsGroup();
    if (!group.isEmpty()) {
        const int w = size.width(), h = size.height();
        // The default rectangle is 320 x 240 in the middle of the frame: at 1920 x 1080 it starts
        // at 800, 420.
        const int left = (w - 320) / 2, top = (h - 240) / 2;
        auto rd = [&](const char* key, int def, int max) {
            return int(readSettingInRange(group.constData(), key, def, 0, max));
        };
        // The stored right and bottom lie one past the last pixel, while QRect takes inclusive
        // corners, hence the - 1. With the defaults at 1920 wide, 800 to 1119 is again 320 pixels.
        m_wbRect = QRect(QPoint(rd("WBRectLeftP", left, w), rd("WBRectTopP", top, h)),
                         QPoint(rd("WBRectRightP", left + 320, w) - 1, rd("WBRectBottomP", top + 240, h) - 1));
    }
    startStreamTimer();
    return 0;
}

void KvNCamera::close()
{
    if (!m_handle)
        return;
    // Recording has to stop while the handle is still valid, because stopRecord passes it to the
    // SDK to finish the file. So closeDevice comes after these steps.
    setAutoCapture(false);
    stopRecord();
    stopProcessing();
    deleteDfc();
    closeDevice();
    m_captureRequested = false;
    m_saveRequested = false;
    m_sliderDrag = false;
    m_heldParas.clear();
}

void KvNCamera::snapToFile(bool save)
{
    m_saveRequested = save;
}

void KvNCamera::getAuxRects(QRect*, QRect* wbRect) const
{
    // The exposure rectangle is left as the caller set it, in line with hasExpRect being false.
    if (wbRect)
        *wbRect = m_wbRect;
}

void KvNCamera::loadResolutions()
{
    m_resolutions.clear();
    auto getRes = sdkEntry<PKovranam_get_Resolution>(&SdkEntryTable::Kovranam_get_Resolution);
    if (!getRes)
        return;
    // The table holds all widths first and then all heights, so entry i pairs table[i] with
    // table[KOVRANAM_MAX_RESOLUTIONS + i]. The count is clamped to the table, and a negative
    // result gives an empty list.
    int32_t table[2 * KOVRANAM_MAX_RESOLUTIONS] = {};
    const int n = qBound(0, getRes(&m_info, table), int(KOVRANAM_MAX_RESOLUTIONS));
    for (int i = 0; i < n; ++i)
        m_resolutions.append(QSize(table[i], table[KOVRANAM_MAX_RESOLUTIONS + i]));
}

// Builds the record in layers: everything unsupported, then the device's descriptors, then fixed
// ranges for entries outside the table, and last the live values. A value that cannot be read
// therefore stays at its default. The caller owns the returned copy; null means the camera is
// closed.
pCameraParam KvNCamera::loadParamsCfg()
{
    if (!m_handle)
        return nullptr;
    CameraParam r;
    for (int e = 0; e < C::Count; ++e)
        r[e].set(0, 0, 0, false);
    for (const ParaRow& row : kParaTable) {
        const NetParaDescriptor& d = m_info.para[row.id];
        r[row.entry].set(d.defValue, d.minimum, d.maximum, d.unsupported == 0);
    }
    r[C::ExposureSpare].set(0, 0, 0, true);
    r[C::HFlip].set(0, 0, 1, true);
    r[C::VFlip].set(0, 0, 1, true);
    r[C::MonochromeEnable].set(0, 0, 1, false);
    r[C::TecSwitch].set(0, 0, 1, false);
    r[C::FanSpeedValue].set(0, 0, 1, false);
    r[C::TriggerSource].set(0, 0, 1, false);
    r[C::TriggerNumber].set(1, 1, 65534, false);
    if (r[C::AutoExposureEnable].supported)
        r[C::AutoExposureEnable].value = 1;
    // Which parameters prove a colour camera depends on its white-balance mode. With the RGB gain
    // flag any one gain is enough, and that flag is tested first; with the temperature and tint
    // flag automatic balance decides; with neither flag, temperature or tint does.
    bool colour = false;
    if (hasFlag(KOVRANAM_FLAG_WB_RGBGAIN))
        colour = hasPara(KOVRANAM_PARA_WBGAIN_R) || hasPara(KOVRANAM_PARA_WBGAIN_G) || hasPara(KOVRANAM_PARA_WBGAIN_B);
    else if (hasFlag(KOVRANAM_FLAG_WB_TEMPTINT))
        colour = hasPara(KOVRANAM_PARA_AWB);
    else
        colour = hasPara(KOVRANAM_PARA_WBTEMP) || hasPara(KOVRANAM_PARA_WBTINT);
    r[C::MonochromeEnable].supported = colour;
    // Copied before any live value is read, so the defaults stay free of the device's current
    // state.
    m_defaults = r;
    m_current = r;

    int v = 0;
    // Read apart from the list below because one id fills two entries: preview and snap start with
    // the same resolution index.
    if (getPara(KOVRANAM_PARA_RESOLUTION, &v)) {
        m_current[C::PreviewResolution].value = v;
        m_current[C::SnapResolution].value = v;
    }
    static const unsigned order[] = {11, 3, 1, 2, 4, 5, 19, 20, 21, 7, 8, 9, 6, 10, 17, 18, 22, 12, 14, 128, 13};
    for (unsigned id : order)
        readInto(id, entryOfPara(id));
    readInto(vflipPara(), C::VFlip);
    readInto(hflipPara(), C::HFlip);
    return new CameraParam(m_current);
}

void KvNCamera::saveParamsCfg()
{
    if (!m_handle)
        return;
    static const unsigned order[] = {11, 3, 1, 2, 4, 5, 19, 20, 21, 7, 8, 9, 6, 10, 17, 18, 22, 12, 14};
    // Refreshes m_current from the device, so changes the camera made by itself are saved too. An
    // id that cannot be read is saved with its last known value.
    for (unsigned id : order)
        readInto(id, entryOfPara(id));
    readInto(vflipPara(), C::VFlip);
    readInto(hflipPara(), C::HFlip);
    readInto(KOVRANAM_PARA_MONO, C::MonochromeEnable);
    readInto(KOVRANAM_PARA_BINSKIP, C::BinSkip);
    writeParamRecord(settingsGroup(), m_current);
}

void KvNCamera::startRecord(int, int)
{
    // A second call while recording acts as the stop button. The width and height are not used.
    if (isRecording()) {
        stopRecord();
        return;
    }
    if (!m_handle)
        return;
    const QString path = recordFilePath();
    if (path.isEmpty())
        return;
    auto record = sdkEntry<PKovranam_Record>(&SdkEntryTable::Kovranam_Record);
    // A refused start is reported as such, not as a running recording.
    const bool started = record && record(m_handle, path.toUtf8().constData()) == 0;
    {
        // The lock covers only the shared recording state and is released before the signals go
        // out: a directly connected slot that called stopRecord would otherwise block on the same
        // mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_videoPath = path;
        m_recordFailure.clear();
        if (started) {
            m_recordStart = QTime::currentTime();
            m_recording = true;
        }
    }
    if (started)
        emit startedRecVideo(0);
    else
        reportRecordFailure(eRecFaultCreate, false);
}

void KvNCamera::stopRecord()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_recording)
            return;
        // Cleared under the lock before the SDK is asked to stop, so a second call returns at once
        // and the end is reported once.
        m_recording = false;
    }
    auto record = sdkEntry<PKovranam_Record>(&SdkEntryTable::Kovranam_Record);
    // The camera finishes the file; one that failed is cut back to what
    // plays, or removed.
    const int result = (record && m_handle) ? record(m_handle, nullptr) : KOVRANAM_VIDEO_E_HANDLE;
    if (result < 0)
        reportRecordFailure(recordFaultOf(result), true);
    else
        emit stopedRecVideo(0, m_videoPath);
}

#include "moc_kvncamera.cpp"
