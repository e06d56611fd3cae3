/*
 * Turns a camera description into the set of panel variants to show, depending on nothing but its
 * argument. choose() picks a helper by camera kind, and the helper starts from a default Result
 * and changes just the fields its kind decides. Kinds without a helper get the default Result,
 * with known still false.
 */
#include "panels/kvvariantchoice.h"

#include "camera/cameratypes.h"

namespace {
using C = KvVariantChoice;

C::Result usbCamera(const C::Camera& cam)
{
    C::Result r;
    // The customer panel wins over the trigger panel when both flags are set.
    r.capture = cam.customer ? C::Capture::Customer : cam.trigger ? C::Capture::Trigger : C::Capture::Plain;
    r.chroma = C::Chroma::Variant0;
    r.chromaShown = cam.monochrome;
    r.histogramShown = true;
    r.setsTriggerCapable = true;
    return r;
}

// The first flag of the table the device carries decides.
C::Result networkCamera(const C::Camera& cam)
{
    struct Row
    {
        quint32 flag;
        C::Exposure exposure;
        C::WhiteBalance whiteBalance;
    };
    // The order is the priority: flags 0x840 match the first two rows and get ROI. With none of
    // the three flags the defaults stay, plain exposure with TWB.
    static const Row kRows[] = {
        { C::kNetRoiWb, C::Exposure::Plain, C::WhiteBalance::ROI },
        { C::kNetRgbWb, C::Exposure::Plain, C::WhiteBalance::RGB0 },
        { C::kNetLowLight, C::Exposure::LowLight, C::WhiteBalance::AWB },
    };
    C::Result r;
    for (const Row& row : kRows) {
        if (cam.netFlags & row.flag) {
            r.exposure = row.exposure;
            r.whiteBalance = row.whiteBalance;
            break;
        }
    }
    r.chroma = C::Chroma::Variant0;
    r.chromaShown = cam.monochrome;
    return r;
}

// The standard sCMOS line: the models with register access take the
// exposure rectangle and gains; the others only automatic white balance.
C::Result standardScmos(const C::Camera& cam)
{
    C::Result r;
    r.exposure = cam.exposureRect ? C::Exposure::Plain : C::Exposure::LowLight;
    r.whiteBalance = cam.exposureRect ? C::WhiteBalance::RGB0 : C::WhiteBalance::AWB;
    return r;
}

C::Result registerScmos(const C::Camera& cam)
{
    C::Result r;
    r.millisecondMode = true;
    const bool six = cam.kind == eScmosRegister6;
    r.whiteBalance = six ? C::WhiteBalance::ROI : C::WhiteBalance::RGB1;
    r.chroma = six ? C::Chroma::Variant0 : C::Chroma::Variant1;
    // eScmosRegister5 never shows the chroma panel, even when it can switch to grey.
    r.chromaShown = cam.monochrome && cam.kind != eScmosRegister5;
    return r;
}
} // namespace

KvVariantChoice::Result KvVariantChoice::choose(const Camera& camera)
{
    Result r;
    switch (camera.kind) {
    case eCameraUsb:
        r = usbCamera(camera);
        break;
    case eCameraNet:
        r = networkCamera(camera);
        break;
    case eScmosStandard:
        r = standardScmos(camera);
        break;
    case eScmosSelector:
    case eScmosRegister5:
    case eScmosRegister6:
        r = registerScmos(camera);
        break;
    default:
        return r;
    }
    // Set after the switch, because assigning a helper's Result overwrites known with false.
    r.known = true;
    return r;
}
