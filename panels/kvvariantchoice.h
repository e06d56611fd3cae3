#pragma once

#include <QtGlobal>

#include "camera/cameratypes.h"

// Which variant of each panel family an opened camera gets, worked out from
// the camera's kind and capabilities alone. It holds no widgets, so every
// combination can be checked without a camera of that kind at hand.
class KvVariantChoice
{
public:
    enum class Capture { Plain, Trigger, Customer };
    enum class Exposure { Plain, LowLight };
    // Named after the white-balance panels: temperature and tint, automatic
    // only, red/green/blue gains (variant 0 or 1), gains with a rectangle.
    enum class WhiteBalance { TWB, AWB, RGB0, RGB1, ROI };
    // Keep: the current chroma panel is left as it is (and stays hidden).
    enum class Chroma { Keep, Variant0, Variant1 };

    // Capability flags of a network device that choose its panels.
    static constexpr quint32 kNetLowLight = 0x20;
    static constexpr quint32 kNetRgbWb = 0x40;
    static constexpr quint32 kNetRoiWb = 0x800;

    struct Camera
    {
        eCameraKind kind = eCameraNone; // USB, network or one of the sCMOS lines
        bool customer = false;      // the edition has the customer capture panel
        bool trigger = false;       // the camera has a trigger mode
        bool monochrome = false;    // the camera can switch to grey output
        quint32 netFlags = 0;       // the network device's capability flags
        bool exposureRect = false;  // the camera takes an auto-exposure rectangle
    };

    struct Result
    {
        bool known = false; // false: a kind without panels, nothing changes
        Capture capture = Capture::Plain;
        Exposure exposure = Exposure::Plain;
        bool millisecondMode = false;
        WhiteBalance whiteBalance = WhiteBalance::TWB;
        Chroma chroma = Chroma::Keep;
        bool chromaShown = false;
        bool histogramShown = false; // the histogram and dark-field panels
        bool setsTriggerCapable = false; // the trigger-capable flag is written (USB only)
    };

    static Result choose(const Camera& camera);
};
