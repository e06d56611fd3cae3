/*
 * Finds cameras by asking the SDK's enumeration entries and copying out the first match, and gives
 * the tests the receiving ends of a camera: a page that keeps the latest frame and a host that
 * hands out file names. The host registers itself as the one KvCameraHost instance while it lives,
 * so it must outlast the use of a camera that reports to it. Frame counts are asked of the USB
 * library itself, so they advance even while the calling thread runs no events.
 */
#include "support_camera.h"

#include <cstring>

#include <QThread>

#include "base/pixelhelpers.h"
#include "camera/sdkentrytable.h"

bool findUsbCamera(const QString& name, UsbDeviceInfo* info)
{
    auto enumFn = sdkEntry<PKovracam_EnumV2>(&SdkEntryTable::Kovracam_EnumV2);
    if (!enumFn)
        return false;
    static UsbDeviceInfo list[KOVRACAM_MAX];
    const unsigned n = enumFn(list);
    // The count returned is also held to the table's size, so a larger one cannot lead past its
    // end.
    for (unsigned i = 0; i < n && i < KOVRACAM_MAX; ++i) {
        if (QString::fromWCharArray(list[i].displayname).contains(name)) {
            *info = list[i];
            return true;
        }
    }
    return false;
}

bool findNetCamera(const char* model, NetDeviceInfo* info)
{
    auto enumFn = sdkEntry<PKovranam_Enum>(&SdkEntryTable::Kovranam_Enum);
    if (!enumFn)
        return false;
    static NetDeviceInfo list[KOVRANAM_MAX_DEVICES];
    const int n = enumFn(list, KOVRANAM_MAX_DEVICES);
    for (int i = 0; i < n && i < KOVRANAM_MAX_DEVICES; ++i) {
        if (QByteArray(list[i].model).contains(model) || QByteArray(list[i].name).contains(model)) {
            *info = list[i];
            return true;
        }
    }
    return false;
}

NetEventRelay::NetEventRelay()
{
    // The QPointer turns null when the camera is deleted, so events arriving after that are
    // dropped.
    connect(&events, &KvNetEventRelay::received, this, [this](uint event, uint value) {
        if (camera && event != KOVRANAM_EVENT_DEVICES)
            emit camera->eventOccurred(event, value);
    });
}

void CountingPage::updateFrame(const uchar* data, int width, int height)
{
    ++frames;
    const qsizetype stride = frameStride24(width);
    // The latest frame goes into the same image while its size stays and
    // no test holds a copy of it: a new image a frame would be a large
    // allocation a frame, the most of a sanitizer build's time with the
    // larger cameras.
    if (last.size() != QSize(width, height) || last.format() != QImage::Format_RGB888 || !last.isDetached())
        last = QImage(width, height, QImage::Format_RGB888);
    const size_t rowBytes = size_t(width) * 3;
    // Copied row by row, since the source stride and the image's own may differ; only the pixel
    // bytes are taken.
    for (int y = 0; y < height; ++y)
        std::memcpy(last.scanLine(y), data + qsizetype(y) * stride, rowBytes);
}

TestCameraHost::TestCameraHost()
{
    KvCameraHost::setInstance(this);
}

TestCameraHost::~TestCameraHost()
{
    KvCameraHost::setInstance(nullptr);
}

QString TestCameraHost::makeSaveFileName(SaveSettings::Kind kind)
{
    if (failNames)
        return QString();
    // The counter goes up with each name given, so names never repeat: file1.png, then file2.mp4
    // for a video.
    const QString name = dir.filePath(QStringLiteral("file%1.%2").arg(++counter).arg(kind == SaveSettings::Video ? videoSuffix : suffix));
    names << name;
    return name;
}

unsigned usbFramesMade(const KvCamera& cam)
{
    auto rate = sdkEntry<PKovracam_get_FrameRate>(&SdkEntryTable::Kovracam_get_FrameRate);
    unsigned frames = 0, ms = 0, total = 0;
    if (rate)
        rate(cam.deviceHandle(), &frames, &ms, &total);
    // Stays 0 when the entry is missing, so a wait for one or more frames then ends at the time
    // limit.
    return total;
}

bool holdUntilUsbFramesMade(const KvCamera& cam, unsigned total)
{
    QElapsedTimer held;
    held.start();
    while (usbFramesMade(cam) < total) {
        if (held.elapsed() > kFrameWaitMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}
