#pragma once
// The colour camera of the simulated USB library, opened at 648x486 on a
// host that names files in a scratch folder, its frames shown on a counting
// page. The camera closes when the rig goes.

#include <QtTest>
#include <memory>

#include "camera/kvucamera.h"
#include "support_camera.h"

template <class Host = TestCameraHost>
struct UsbColourRig
{
    UsbColourRig() { host.page = &page; }

    // Opens the camera at its 648x486 preview size; false, with the reason,
    // when it cannot.
    bool open()
    {
        UsbDeviceInfo info;
        if (!findUsbCamera(QStringLiteral("Colour"), &info)) {
            qWarning("no simulated colour USB camera");
            return false;
        }
        cam = std::make_unique<KvUCamera>(info);
        const int opened = cam->open();
        if (opened != 0) {
            qWarning("open() gave %d", opened);
            return false;
        }
        cam->onCurPreviewResIndexChanged(2);
        return true;
    }

    // Runs events until the counting page has more than `more` frames past
    // those it has now; false, with the counts, at kFrameWaitMs.
    bool waitForFrames(int more)
    {
        const int before = page.frames;
        if (waitUntil([&] { return page.frames > before + more; }, kFrameWaitMs))
            return true;
        qWarning("%d frames in all, %d when the wait began", page.frames, before);
        return false;
    }

    Host host;
    CountingPage page;
    std::unique_ptr<KvUCamera> cam;
};
